// The sound engine: everything that makes sound and nothing of a plug-in
// format. A format binding (vst2/, lv2/) owns one Engine per instance, sets
// its sample rate and parameters, queues the MIDI it receives and processes
// blocks through it.
//
// One source per concern:
//   engine.cpp         creation, parameters and the morph hand-over
//   filter_path.cpp    a block: voice or input per frame, morph, bank;
//                      and the definition of one frame the tests hold it to
//   formant_bank*      the block engine: filters, morph, bank sum, mix, clip,
//                      its frame loop in SSE2 and in AVX2 lanes
//   frame_path.*       which frame loop an instance runs
//   synth_voice.*      the voice and what each MIDI message does to it
//   midi_queue.h       MIDI kept until its frame of the next block
//
// Threads: process() runs on the processing thread, which owns the sound
// state; setSampleRate, setParameter and the getters run on any thread. Every
// field that crosses threads is a SharedValue (a relaxed atomic) or handed
// over without a lock (the morph).
#pragma once

#include <atomic>
#include <cstdint>

#include "engine/formant_bank.h"
#include "engine/formant_coeffs.h"
#include "engine/midi_queue.h"
#include "engine/parameter_list.h"
#include "engine/shared_value.h"
#include "engine/synth_voice.h"

class Engine {
public:
    // Silent filters, an idle voice, and every parameter at its default, set
    // in the order a program applies its values at 44100 Hz: the filtered
    // sound fades in to vowel a over the default morph time.
    Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // ---- Set-up and parameters; any thread ------------------------------------
    // The sample rate in Hz. Stored only: a morph length follows at the next
    // morph-time change, the voice's pitch from the next block.
    void setSampleRate(float rate) { fSampleRate.set(rate); }
    float sampleRate() const { return fSampleRate.get(); }

    // Stores a parameter's value, clamped (clampParameter); an index outside
    // 0..7 changes nothing. A vowel restarts the morph from the present blend
    // towards it; a morph time sets the morph length and holds a running
    // morph where it is, except the start-up fade-in (until it lands or a
    // vowel is chosen), which goes on from its blend over the new length.
    // Takes effect from the next block.
    void setParameter(std::int32_t index, float value);
    // The stored value; 0 for an index outside 0..7.
    float parameter(std::int32_t index) const;
    ParameterValues parameters() const;

    // ---- MIDI; one thread at a time ---------------------------------------------
    // Which thread queues a message: the processing thread (between its
    // blocks), or another one, while the processing thread may be running.
    enum class MidiFrom { ProcessingThread, OtherThread };
    // Keeps a MIDI message (status byte and two data bytes; the channel is not
    // looked at) for the next block: it takes effect just before frame
    // `frame` of that block (clamped to the block), never before a message
    // queued earlier. When the queue is full, the processing thread applies
    // the oldest message at once to make room (the order stays); another
    // thread, which must never touch the voice, drops the message, and the
    // next block ends with the voice released so that no note stays stuck.
    void queueMidi(std::int32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2, MidiFrom from);
    // Messages dropped so far because another thread found the queue full.
    std::uint32_t droppedMidi() const { return fMidiDropped.load(std::memory_order_relaxed); }

    // ---- Audio; the processing thread -------------------------------------------
    // One block: reads inputs[0..1] and writes outputs[0..1], which may be
    // the same buffers. Nothing happens for no frames or a missing buffer.
    void process(const float* const* inputs, float* const* outputs, std::int32_t frames);

protected:
    // ---- The definition the block engine is held to (filter_path.cpp) ----------
    // One stereo frame through the whole path, one step after the other: the
    // voice's glide, envelope and sample, the input fold, the morph, the five
    // formant filters, the bank sum, the mix and the clip.
    void processSample(float& left, float& right);
    // A block through processSample, frame by frame, each queued MIDI message
    // applied just before its frame.
    void processFrameByFrame(const float* const* inputs, float* const* outputs, std::int32_t frames);
    // One step of formant filter `vowel` (0..4): the new output, also pushed
    // into row `vowel` of fFilterMem.
    float formantFilter(int vowel, float input);

    // The processing thread's half of the morph hand-over: applies the vowel
    // and morph-time changes made since the last call (engine.cpp). Called
    // before each block, so a block sees one consistent morph state.
    void takeMorphRequest();

private:
    friend class EngineProbe;  // the unit tests' view of the sound state

    // Frames of the block: fills fBank's per-frame input and dry values of
    // `frames` frames from the voice or the input, starting at frame `offset`
    // of a block of `blockFrames` frames, and applies the MIDI due in them.
    void prepareSources(const VoiceSettings& settings, const float* const* inputs, std::int32_t offset, int frames,
                        std::int32_t blockFrames);
    // The same for frames begin to end - 1 of fBank's run, with no MIDI
    // message due inside them; `left` and `right` point at the run's input.
    void prepareFrames(const VoiceSettings& settings, const float* left, const float* right, int begin, int end);
    // The morph over the next `frames` frames for fBank, and the morph state
    // advanced past them.
    FormantBank::Morph morphOver(std::int32_t morphLength, int frames);
    // One frame's morph step: counts the frame and sets fGain.
    void morphStep(std::int32_t morphLength);
    // After a block whose morph had `morphLength` frames: the MIDI queue's
    // block ends, a landed start-up fade-in is over, and a MIDI message that
    // another thread had to drop releases the voice.
    void endBlock(std::int32_t morphLength);

    // ---- Fields; the processing thread owns what is not shared ----------------
    double fFilterMem[kNumVowels][kFilterOrder] = {};  // entry 0 newest
    SynthVoice fVoice;  // fVoiceOn, fEnvState, fEnvLevel, fFreq, fTargetFreq, fPhase, fNotesHeld
    std::int32_t fMorphPos = 0;
    SharedValue<std::int32_t> fMorphLen{0};
    float fGainFrom[kNumVowels] = {};
    float fGainTo[kNumVowels] = {};
    float fGain[kNumVowels] = {};

    SharedValue<float> fSampleRate{44100.0f};
    // Parameter values by index, clamped to 0..1, and the names the sound
    // engine reads them by.
    SharedValue<float> fParameters[kNumParams];
    SharedValue<float>& fWaveform = fParameters[kWaveform];
    SharedValue<float>& fRelease = fParameters[kRelease];
    SharedValue<float>& fGlide = fParameters[kGlide];
    SharedValue<float>& fAttack = fParameters[kAttack];
    SharedValue<float>& fDryWet = fParameters[kDryWet];
    SharedValue<float>& fVolume = fParameters[kVolume];

    // Morph hand-over, one atomic word so that the processing thread takes a
    // change's target and its restart together or not at all: the target
    // vowel (or kMorphHold) in the low bits, then a flag for a restart not
    // yet served, then the number of requests made. Requests that meet before
    // the processing thread serves them compose like the setter's steps one
    // after the other: any restart among them restarts, the last target wins.
    static constexpr std::uint32_t kMorphHold = 7;
    static constexpr std::uint32_t kMorphSameTarget = ~0u;  // requestMorph: keep the last target
    static constexpr std::uint32_t kMorphTargetBits = 0x7;
    static constexpr std::uint32_t kMorphRestart = 0x8;
    static constexpr std::uint32_t kMorphRequestShift = 4;
    std::atomic<std::uint32_t> fMorphRequest{kMorphHold};
    std::uint32_t fMorphRequestsServed = 0;  // processing thread's own
    // Records a morph request for the processing thread (setParameter):
    // towards `target` (a vowel, kMorphHold, or kMorphSameTarget), restarting
    // the morph or not.
    void requestMorph(std::uint32_t target, bool restart);
    // True from creation until the start-up fade-in completes or a vowel is
    // chosen: a morph-time change meanwhile restarts the fade-in over the new
    // length instead of holding it where it reached.
    SharedValue<bool> fFadingIn{false};

    // MIDI that another thread could not queue (queueMidi): counted, and the
    // voice released at the end of the next block.
    std::atomic<std::uint32_t> fMidiDropped{0};
    std::atomic<bool> fReleaseAfterDrop{false};

    // The block engine's working memory and the MIDI for the next block
    // (processing thread only).
    FormantBank fBank;
    MidiQueue fMidiQueue;
};
