// Creation, parameters and MIDI input of the sound engine, and the hand-over
// of vowel and morph-time changes to the processing thread.

#include "engine/engine.h"

#include <climits>
#include <cmath>

namespace {

constexpr float kDefaultSampleRate = 44100.0f;

// The vowel 0 to 4 (a, e, i, o, u) of a vowel value: value x 10 rounded to
// nearest (ties to even), modulo 5.
std::int32_t vowelOf(float value) {
    return static_cast<std::int32_t>(std::nearbyint(static_cast<double>(value) * 10.0)) % kNumVowels;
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
}

// ---- Parameters -------------------------------------------------------------------

void Engine::setParameter(std::int32_t index, float value) {
    if (index < 0 || index >= kNumParams) return;
    value = clampParameter(value);
    if (index == kMorphTime) {
        // Hold a running morph at its present blend, with the new length.
        fMorphLen.set(morphLengthFrames(value, fSampleRate.get()));
        fMorphTarget.set(kMorphHold);
        fMorphRequests.fetch_add(1, std::memory_order_release);
    } else if (index == kVowel) {
        // Restart the morph from the present blend towards the vowel.
        fMorphTarget.set(vowelOf(value));
        fMorphRestarts.fetch_add(1, std::memory_order_relaxed);
        fMorphRequests.fetch_add(1, std::memory_order_release);
    }
    fParameters[index].set(value);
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
    const std::uint32_t requests = fMorphRequests.load(std::memory_order_acquire);
    if (requests == fMorphRequestsServed) return;
    fMorphRequestsServed = requests;

    const std::uint32_t restarts = fMorphRestarts.load(std::memory_order_relaxed);
    if (restarts != fMorphRestartsServed) {
        fMorphRestartsServed = restarts;
        fMorphPos = 0;
    }
    // Requests served together compose like the setter's steps applied one
    // after the other: the start is the present blend either way, the end is
    // the last vowel chosen, or the present blend after a morph-time change.
    const std::int32_t target = fMorphTarget.get();
    for (int k = 0; k < kNumVowels; ++k) {
        fGainFrom[k] = fGain[k];
        if (target == kMorphHold)
            fGainTo[k] = fGain[k];
        else
            fGainTo[k] = k == target ? 1.0f : 0.0f;
    }
}

// ---- MIDI ---------------------------------------------------------------------------

void Engine::queueMidi(std::int32_t frame, std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const VoiceMessage message = voiceMessageOf(status, data1, data2);
    if (!fMidiQueue.push(frame, message)) fVoice.apply(message);
}
