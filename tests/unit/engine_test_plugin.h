// TestPlugin with the engine's sound state and its per-frame definition open
// to the engine's unit tests.
#pragma once

#include <vector>

#include "event_list.h"
#include "test_plugin.h"

class EngineTestPlugin : public TestPlugin {
public:
    SynthVoice& fVoice = EngineProbe::voice(fEngine);
    double (&fFilterMem)[kNumVowels][kFilterOrder] = EngineProbe::filterMem(fEngine);

    void processSample(float& left, float& right) { EngineProbe::processSample(fEngine, left, right); }
    float formantFilter(int vowel, float input) { return EngineProbe::formantFilter(fEngine, vowel, input); }
    // A block frame by frame, written over the outputs or, accumulating, added
    // to them as the host's accumulating call does.
    void processFrameByFrame(float** inputs, float** outputs, VstInt32 frames, bool accumulate) {
        if (!accumulate) return EngineProbe::processFrameByFrame(fEngine, inputs, outputs, frames);
        const auto length = static_cast<std::size_t>(frames > 0 ? frames : 0);
        std::vector<float> left(length), right(length);
        float* own[2] = {left.data(), right.data()};
        EngineProbe::processFrameByFrame(fEngine, inputs, own, frames);
        for (std::size_t i = 0; i < length; ++i) {
            outputs[0][i] += left[i];
            outputs[1][i] += right[i];
        }
    }

    // The block engine's frame path; a forced one acts from the next block.
    FramePath framePath() const { return EngineProbe::framePath(fEngine); }
    void useFramePath(FramePath path) { EngineProbe::useFramePath(fEngine, path); }

    // The host's rate request: stores the rate and nothing else.
    void setRate(float rate) { setSampleRate(rate); }

    // One MIDI message in a list of one, as a host sends it, for frame
    // `deltaFrames` of the next block.
    VstInt32 midi(unsigned char status, unsigned char data1, unsigned char data2, VstInt32 deltaFrames = 0) {
        host::EventList list({{status, data1, data2, deltaFrames}});
        return processEvents(list.get());
    }
};
