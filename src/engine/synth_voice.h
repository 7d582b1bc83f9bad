// The one-voice synthesiser: MIDI note handling, glide, a linear attack and
// release envelope, and a sawtooth, square or noise oscillator.
//
// A plain value that the instance holds once (APlugin::fVoice), owned by the
// audio thread: the block engine steps it frame by frame and applies each
// MIDI message at its frame (MidiQueue). Every step rounds to float exactly
// where the fields are floats, with double arithmetic in between.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/formant_coeffs.h"
#include "engine/parameter_list.h"
#include "engine/random.h"

// Envelope states of the synthesiser voice.
enum EnvState : std::int32_t { esIdle = 0, esAttack, esSustain, esRelease };

// What a MIDI message asks of the voice. The channel is not looked at, so all
// sixteen channels play it.
struct VoiceMessage {
    enum Kind : unsigned char {
        kIgnored,     // every message not below
        kNoteOn,      // note on with a velocity above 0
        kNoteOff,     // note off, or note on with velocity 0
        kAllNotesOff,  // controllers 123 and 126, any value
        kAllSoundOff   // controller 120, any value
    };
    Kind kind;
    unsigned char note;  // of a note-on, 0..127
};
VoiceMessage voiceMessageOf(unsigned char status, unsigned char data1, unsigned char data2);

// The parameters the voice reads, taken once per block.
struct VoiceSettings {
    float glide;
    float attack;
    float release;
    float waveform;
    float sampleRate;
};

struct SynthVoice {
    bool fVoiceOn = false;        // the voice's sample replaces the input this frame
    std::int32_t fEnvState = esIdle;
    float fEnvLevel = 0.0f;       // 0..1; may overshoot 1 on the frame the attack ends
    float fFreq = 0.0f;           // Hz, glides towards fTargetFreq
    float fTargetFreq = 0.0f;     // Hz, of the last note-on
    float fPhase = 0.0f;          // samples into the current period
    std::int32_t fNotesHeld = 0;      // note-ons minus note-offs, never below 0

    // ---- MIDI (between two frames) --------------------------------------------
    void apply(VoiceMessage message);
    void noteOn(int midiNote);
    void noteOff();
    void releaseAll();  // controllers 123 and 126: every note released
    void silence();     // controller 120: the voice ends at once

    // ---- Per frame, in this order ---------------------------------------------
    // Moves fFreq one step of 0.0001 + 0.3 x glide Hz towards the target; with
    // no stop at the target it then alternates around it.
    void glideStep(float glide);
    // Advances the envelope and decides fVoiceOn for this frame; the ramps rise by
    // attack / 10000 and fall by release / 10000 per frame.
    void envelopeStep(float attack, float release);
    // The oscillator's sample for this frame, scaled by the envelope; call only
    // while fVoiceOn. The waveform parameter picks the shape (waveformOf).
    // Without a period (a sample rate of 0, below 0 or not finite) the wave
    // is silent rather than a constant at full scale.
    float sourceSample(float sampleRate, float waveform) { return sampleOfPeriod(periodAt(sampleRate), waveform); }

    // sourceSample's two parts, for a caller that keeps the period of a
    // frequency it has seen: the period of fFreq in frames, then the sample.
    float periodAt(float sampleRate) const;
    float sampleOfPeriod(float period, float waveform);
};

// A period the oscillator can play: above 0 and finite (NaN is neither).
inline bool isPlayablePeriod(float period) noexcept {
    return period > 0.0f && period <= std::numeric_limits<float>::max();
}

// fPhase after one frame's advance: while it is at or past the period, the
// period is subtracted (each result rounded to float). Where that would take
// more than a few steps (a sample rate near 0 Hz) the remainder is taken at
// once, and where it would never end (a period of zero or below) the phase
// restarts at 0: a host's audio thread must never hang on a nonsense rate.
inline float wrapPhase(float phase, float period) noexcept;
float wrapPhasePastPeriod(float phase, float period) noexcept;  // the rare part

// ---- The per-frame steps, inline: a block runs them once per frame -------------

namespace voice_detail {
inline float toFloat(double value) noexcept { return static_cast<float>(value); }
}  // namespace voice_detail

inline float wrapPhase(float phase, float period) noexcept {
    return phase >= period ? wrapPhasePastPeriod(phase, period) : phase;
}

inline void SynthVoice::glideStep(float glide) {
    using voice_detail::toFloat;
    if (fFreq < fTargetFreq)
        fFreq = toFloat((static_cast<double>(fFreq) + 0.0001) + 0.3 * static_cast<double>(glide));
    else if (fFreq > fTargetFreq)
        fFreq = toFloat((static_cast<double>(fFreq) - 0.0001) - 0.3 * static_cast<double>(glide));
}

inline void SynthVoice::envelopeStep(float attack, float release) {
    using voice_detail::toFloat;
    switch (fEnvState) {
        case esAttack:
            fVoiceOn = true;
            fEnvLevel = toFloat((static_cast<double>(attack) / 10000.0 + static_cast<double>(fEnvLevel)) + kDenormalBias);
            if (fEnvLevel >= 1.0f) fEnvState = esSustain;  // kept above 1 on this frame
            break;
        case esSustain:
            fVoiceOn = true;
            fEnvLevel = 1.0f;
            break;
        case esRelease:
            fVoiceOn = true;
            fEnvLevel = toFloat((static_cast<double>(fEnvLevel) - static_cast<double>(release) / 10000.0) + kDenormalBias);
            if (!(fEnvLevel > 0.0f)) {
                fEnvState = esIdle;
                fEnvLevel = 0.0f;
                fVoiceOn = false;
            }
            break;
        default:
            fEnvLevel = 0.0f;
            fVoiceOn = false;
            break;
    }
}

inline float SynthVoice::periodAt(float sampleRate) const {
    return voice_detail::toFloat(static_cast<double>(sampleRate) / static_cast<double>(fFreq));
}

inline float SynthVoice::sampleOfPeriod(float period, float waveform) {
    using voice_detail::toFloat;
    // The position in the period before this frame's advance: 0 to below 1,
    // or a little above 1 just after the glide shortened the period.
    const float position = toFloat(static_cast<double>(fPhase) / static_cast<double>(period) + kDenormalBias);
    fPhase = wrapPhase(toFloat(static_cast<double>(fPhase) + 1.0), period);

    float sample = 0.0f;
    if (isPlayablePeriod(period)) {
        switch (waveformOf(waveform)) {
            case Waveform::Noise: sample = toFloat(2.0 * random_source::next() - 1.0); break;
            case Waveform::Square: sample = position < 0.5f ? 1.0f : -1.0f; break;
            default: {
                // Sawtooth: 0 at the start of the period, just below 1 at
                // mid-period, then -1 rising back to 0.
                const double doubled = 2.0 * static_cast<double>(position);
                sample = toFloat(position < 0.5f ? doubled : doubled - 2.0);
                break;
            }
        }
    }
    return toFloat(static_cast<double>(sample) * static_cast<double>(fEnvLevel) + kDenormalBias);
}
