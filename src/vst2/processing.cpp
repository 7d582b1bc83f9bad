// The host's blocks and MIDI event lists, handed to the sound engine.

#include <algorithm>
#include <cstdint>

#include "vst2/plugin.h"

VstInt32 APlugin::processEvents(VstEvents* events) {
    if (!events) return 0;
    // The host allocates as many pointers as it sends; the record declares two.
    VstEvent* const* list = events->events;
    const Engine::MidiFrom from =
        fProcessingThread.isAnother() ? Engine::MidiFrom::OtherThread : Engine::MidiFrom::ProcessingThread;
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
        const VstEvent* event = list[i];
        if (!event || event->type != kVstMidiType) continue;
        const auto* midi = reinterpret_cast<const VstMidiEvent*>(event);
        fEngine.queueMidi(midi->deltaFrames, static_cast<std::uint8_t>(midi->midiData[0]),
                          static_cast<std::uint8_t>(midi->midiData[1]), static_cast<std::uint8_t>(midi->midiData[2]),
                          from);
    }
    return 1;
}

void APlugin::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
    fProcessingThread.record();
    fEngine.process(inputs, outputs, sampleFrames);
}

// The engine writes each block into fAddBuffer, whose sums with the host's
// outputs are rounded to float like any sum of two floats. A block longer
// than the buffer goes through as consecutive engine blocks: the same bits,
// but for a MIDI event placed past the buffer's length, which then takes
// effect at its last frame.
void APlugin::process(float** inputs, float** outputs, VstInt32 sampleFrames) {
    fProcessingThread.record();
    if (!inputs || !inputs[0] || !inputs[1] || !outputs || !outputs[0] || !outputs[1]) return;
    for (std::int64_t offset = 0; offset < sampleFrames; offset += kAddFrames) {
        const auto frames = static_cast<VstInt32>(std::min<std::int64_t>(kAddFrames, sampleFrames - offset));
        const float* in[2] = {inputs[0] + offset, inputs[1] + offset};
        float* added[2] = {fAddBuffer[0], fAddBuffer[1]};
        fEngine.process(in, added, frames);
        for (int channel = 0; channel < 2; ++channel) {
            float* out = outputs[channel] + offset;
            for (VstInt32 i = 0; i < frames; ++i) out[i] += fAddBuffer[channel][i];
        }
    }
}
