// Creation, parameters and MIDI input of the sound engine, and the hand-over
// of vowel and morph-time changes to the processing thread.

#include "engine/engine.h"

#include <climits>
#include <cmath>

namespace {

constexpr float kDefaultSampleRate = 44100.0f;

// The vowel 0 to 4 (a, e, i, o, u) of a vowel value: value x 10 rounded to
// nearest (ties to even), modulo 5.
std::uint32_t vowelOf(float value) {
    return static_cast<std::uint32_t>(std::nearbyint(static_cast<double>(value) * 10.0)) % kNumVowels;
}

// A morph of `value` x 4 seconds in frames, rounded to nearest (the product is
// exact in double). A rate that is huge or not a number would not fit a 32-bit
// integer: the result saturates, one below the largest integer so that the
// morph counter can always step one past it.
std::int32_t morphLengthFrames(float value, float sampleRate) {
    const double frames = std::nearbyint(static_cast<double>(value) * static_cast<double>(sampleRate) * 4.0);
    if (std::isnan(frames)) return 0;
    if (frames >= static_cast<double>(INT32_MAX - 1)) return INT32_MAX - 1;
    if (frames <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    return static_cast<std::int32_t>(frames);
}

}  // namespace

Engine::Engine() {
    fSampleRate.set(kDefaultSampleRate);
    for (PluginParameter index : kApplyOrder) setParameter(index, kParameters[index].defaultValue);
    // The defaults' vowel starts the filtered sound's fade-in from silence.
    fFadingIn.set(true);
}

// ---- Parameters -------------------------------------------------------------------

void Engine::setParameter(std::int32_t index, float value) {
    if (index < 0 || index >= kNumParams) return;
    value = clampParameter(value);
    if (index == kMorphTime) {
        fMorphLen.set(morphLengthFrames(value, fSampleRate.get()));
        if (fFadingIn.get()) {
            // The start-up fade-in goes on from the blend reached towards its
            // vowel, over the new length: holding it would keep the filtered
            // sound at whatever share of its level it had reached, silence
            // at first.
            requestMorph(kMorphSameTarget, true);
        } else {
            // Hold a running morph at its present blend, with the new length.
            requestMorph(kMorphHold, false);
        }
    } else if (index == kVowel) {
        // Restart the morph from the present blend towards the vowel.
        fFadingIn.set(false);
        requestMorph(vowelOf(value), true);
    }
    fParameters[index].set(value);
}

void Engine::requestMorph(std::uint32_t target, bool restart) {
    std::uint32_t word = fMorphRequest.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        const std::uint32_t bits = target == kMorphSameTarget ? word & kMorphTargetBits : target;
        next = ((word & ~kMorphTargetBits) | bits) + (1u << kMorphRequestShift);
        if (restart) next |= kMorphRestart;
    } while (!fMorphRequest.compare_exchange_weak(word, next, std::memory_order_release, std::memory_order_relaxed));
}

float Engine::parameter(std::int32_t index) const {
    return index >= 0 && index < kNumParams ? fParameters[index].get() : 0.0f;
}

ParameterValues Engine::parameters() const {
    ParameterValues values;
    for (std::int32_t index = 0; index < kNumParams; ++index) values.value[index] = fParameters[index].get();
    return values;
}

void Engine::takeMorphRequest() {
    if (fMorphRequest.load(std::memory_order_acquire) >> kMorphRequestShift == fMorphRequestsServed) return;
    // Takes the request and its restart flag in one step: a change made after
    // it is served at the next block, with its own restart.
    const std::uint32_t word = fMorphRequest.fetch_and(~kMorphRestart, std::memory_order_acquire);
    fMorphRequestsServed = word >> kMorphRequestShift;
    if (word & kMorphRestart) fMorphPos = 0;
    // The start is the present blend either way; the end is the vowel, or the
    // present blend when the last request held the morph.
    const std::uint32_t target = word & kMorphTargetBits;
    for (int k = 0; k < kNumVowels; ++k) {
        fGainFrom[k] = fGain[k];
        if (target == kMorphHold)
            fGainTo[k] = fGain[k];
        else
            fGainTo[k] = static_cast<std::uint32_t>(k) == target ? 1.0f : 0.0f;
    }
}

// ---- MIDI ---------------------------------------------------------------------------

void Engine::queueMidi(std::int32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2,
                       MidiFrom from) {
    const VoiceMessage message = voiceMessageOf(status, data1, data2);
    if (fMidiQueue.push(frame, message)) return;
    if (from == MidiFrom::ProcessingThread) {
        fMidiQueue.applyOldest(fVoice);
        fMidiQueue.push(frame, message);
        return;
    }
    fMidiDropped.fetch_add(1, std::memory_order_relaxed);
    // A message the voice ignores changes nothing when it is lost.
    if (message.kind != VoiceMessage::kIgnored) fReleaseAfterDrop.store(true, std::memory_order_relaxed);
}
