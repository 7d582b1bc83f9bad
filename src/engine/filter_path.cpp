// Audio processing: a block, the vowel morph, and the definition of one frame
// (processSample and formantFilter).
//
// A block goes in runs of up to FormantBank::kMaxFrames frames: the voice or
// the host's input gives each frame's filter input and dry values, then
// FormantBank does the morph, the filters, the bank sum, the mix and the
// clip. MIDI messages change only the voice, so the voice's part of a run
// stops at each message's frame to apply it, and the bank's part runs on
// unbroken. Parameters are read once per block, so a change made during a
// block acts from the next one.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/engine.h"
#include "engine/formant_coeffs.h"
#include "engine/synth_voice.h"

namespace {

float toFloat(double value) noexcept { return static_cast<float>(value); }

bool hasStereo(const float* const* buffers) noexcept { return buffers && buffers[0] && buffers[1]; }

// Left and right folded into the filter input.
float foldToMono(float left, float right) noexcept {
    return toFloat((static_cast<double>(left) + static_cast<double>(right)) * 0.5);
}

// Above 1 gives 1; anything not at least -1, NaN included, gives -1.
float clip(float value) noexcept {
    if (value > 1.0f) return 1.0f;
    if (!(value >= -1.0f)) return -1.0f;
    return value;
}

}  // namespace

// ---- A block ------------------------------------------------------------------------

void Engine::process(const float* const* inputs, float* const* outputs, std::int32_t sampleFrames) {
    if (sampleFrames <= 0 || !hasStereo(inputs) || !hasStereo(outputs)) return;
    takeMorphRequest();
    fMidiQueue.beginBlock();

    const VoiceSettings voiceSettings{fGlide.get(), fAttack.get(), fRelease.get(), fWaveform.get(), fSampleRate.get()};
    const double dryWet = fDryWet.get();
    const FormantBank::Mix mix{dryWet, 1.0 - dryWet, outputGain(fVolume.get())};
    const std::int32_t morphLength = fMorphLen.get();

    fBank.loadHistory(fFilterMem);
    for (std::int64_t offset = 0; offset < sampleFrames; offset += FormantBank::kMaxFrames) {
        const int frames = static_cast<int>(std::min<std::int64_t>(FormantBank::kMaxFrames, sampleFrames - offset));
        const auto first = static_cast<std::int32_t>(offset);
        prepareSources(voiceSettings, inputs, first, frames, sampleFrames);
        fBank.run(frames, morphOver(morphLength, frames), mix, outputs[0] + first, outputs[1] + first);
    }
    fBank.storeHistory(fFilterMem);
    endBlock(morphLength);
}

void Engine::endBlock(std::int32_t morphLength) {
    fMidiQueue.endBlock();
    if (fMorphPos >= morphLength && fFadingIn.get()) fFadingIn.set(false);
    if (fReleaseAfterDrop.load(std::memory_order_relaxed) && fReleaseAfterDrop.exchange(false))
        fVoice.releaseAll();  // as controller 123 does
}

void Engine::prepareSources(const VoiceSettings& settings, const float* const* inputs, std::int32_t offset, int frames,
                            std::int32_t blockFrames) {
    const float* left = inputs[0] + offset;
    const float* right = inputs[1] + offset;
    for (int begin = 0; begin < frames;) {
        fMidiQueue.applyDue(fVoice, offset + begin, blockFrames);
        const int end = static_cast<int>(std::min<std::int64_t>(frames, fMidiQueue.nextFrame(blockFrames) - offset));
        prepareFrames(settings, left, right, begin, end);
        begin = end;
    }
}

void Engine::prepareFrames(const VoiceSettings& settings, const float* left, const float* right, int begin, int end) {
    SynthVoice& voice = fVoice;
    // An idle voice at rest stays silent for the whole run: only the input
    // passes.
    if (voice.fEnvState == esIdle && voice.fFreq == voice.fTargetFreq) {
        voice.fEnvLevel = 0.0f;
        voice.fVoiceOn = false;
        for (int i = begin; i < end; ++i) {
            fBank.dry[i][0] = left[i];
            fBank.dry[i][1] = right[i];
            fBank.input[i] = foldToMono(left[i], right[i]);
        }
        return;
    }
    // A local copy, so that its fields can stay in registers across frames.
    SynthVoice local = voice;
    // Once past its target the glide alternates between two values for good:
    // the same frequency, target and step always give the same next one. When
    // a step lands on the value of the step before last, further steps are
    // swaps, which take the glide's arithmetic off the per-frame path, and
    // so are the periods of the two frequencies, which take a division off.
    float previous = std::numeric_limits<float>::quiet_NaN();
    float period = 0.0f, previousPeriod = 0.0f;
    bool alternating = false;
    for (int i = begin; i < end; ++i) {
        if (alternating) {
            std::swap(local.fFreq, previous);
            std::swap(period, previousPeriod);
        } else {
            const float before = local.fFreq;
            local.glideStep(settings.glide);
            alternating = local.fFreq == previous;
            previous = before;
            previousPeriod = period;  // of `before`, from the frame before
            period = local.periodAt(settings.sampleRate);
        }
        local.envelopeStep(settings.attack, settings.release);
        if (local.fVoiceOn) {
            const float sample = local.sampleOfPeriod(period, settings.waveform);
            fBank.dry[i][0] = fBank.dry[i][1] = fBank.input[i] = sample;
        } else {
            fBank.dry[i][0] = left[i];
            fBank.dry[i][1] = right[i];
            fBank.input[i] = foldToMono(left[i], right[i]);
        }
    }
    voice = local;
}

// ---- Vowel morph ----------------------------------------------------------------

FormantBank::Morph Engine::morphOver(std::int32_t morphLength, int frames) {
    // The frames of the run in which the counter, once incremented, is still
    // below the length; from the next frame on the gains rest on fGainTo.
    const std::int64_t running =
        std::max<std::int64_t>(0, std::min<std::int64_t>(frames, std::int64_t{morphLength} - fMorphPos - 1));
    FormantBank::Morph morph{static_cast<int>(running), fMorphPos, static_cast<double>(morphLength), {}, {}};
    for (int k = 0; k < kNumVowels; ++k) {
        morph.from[k] = fGainFrom[k];
        morph.to[k] = fGainTo[k];
    }
    // Leave the counter and the gains where frame-by-frame steps would.
    if (running == frames) {
        fMorphPos = static_cast<std::int32_t>(fMorphPos + running - 1);
        morphStep(morphLength);
    } else {
        fMorphPos = morphLength;
        for (int k = 0; k < kNumVowels; ++k) fGain[k] = fGainTo[k];
    }
    return morph;
}

// The gains are recomputed from both end points on every frame, never stepped
// from the previous frame, and land exactly on fGainTo. The counter stops at
// the length, so it cannot overflow.
void Engine::morphStep(std::int32_t morphLength) {
    if (fMorphPos < INT32_MAX) ++fMorphPos;
    if (morphLength > fMorphPos) {
        const double t = toFloat(static_cast<double>(fMorphPos) / static_cast<double>(morphLength));
        for (int k = 0; k < kNumVowels; ++k)
            fGain[k] = toFloat((1.0 - t) * static_cast<double>(fGainFrom[k]) + t * static_cast<double>(fGainTo[k]));
    } else {
        fMorphPos = morphLength;
        for (int k = 0; k < kNumVowels; ++k) fGain[k] = fGainTo[k];
    }
}

// ---- One frame --------------------------------------------------------------------

void Engine::processFrameByFrame(const float* const* inputs, float* const* outputs, std::int32_t sampleFrames) {
    if (sampleFrames <= 0 || !hasStereo(inputs) || !hasStereo(outputs)) return;
    takeMorphRequest();
    fMidiQueue.beginBlock();
    for (std::int32_t i = 0; i < sampleFrames; ++i) {
        fMidiQueue.applyDue(fVoice, i, sampleFrames);
        float left = inputs[0][i], right = inputs[1][i];
        processSample(left, right);
        outputs[0][i] = left;
        outputs[1][i] = right;
    }
    endBlock(fMorphLen.get());
}

void Engine::processSample(float& left, float& right) {
    // Voice: glide, envelope, then its sample replaces the input.
    fVoice.glideStep(fGlide.get());
    fVoice.envelopeStep(fAttack.get(), fRelease.get());
    float input;
    if (fVoice.fVoiceOn) {
        left = fVoice.sourceSample(fSampleRate.get(), fWaveform.get());
        right = left;
        input = left;
    } else {
        input = foldToMono(left, right);
    }

    morphStep(fMorphLen.get());

    // The bank, in the order a, e, i, o, u, summed from left to right.
    const double y0 = formantFilter(0, input);
    const double y1 = formantFilter(1, input);
    const double y2 = formantFilter(2, input);
    const double y3 = formantFilter(3, input);
    const double y4 = formantFilter(4, input);
    const float wet = toFloat(((y0 * kVowelAScale) * fGain[0]) * kVowelWeights[0] + (y1 * fGain[1]) * kVowelWeights[1] +
                               (y2 * fGain[2]) * kVowelWeights[2] + (y3 * fGain[3]) * kVowelWeights[3] +
                               (y4 * fGain[4]) * kVowelWeights[4]);

    const double dryWet = fDryWet.get();
    const double gain = outputGain(fVolume.get());
    left = toFloat(gain * (left * dryWet + (1.0 - dryWet) * wet));
    right = toFloat(gain * (right * dryWet + (1.0 - dryWet) * wet));
    left = clip(left);
    right = clip(right);
}

float Engine::formantFilter(int vowel, float input) {
    const double* c = kFormantCoeffs[vowel];
    double* history = fFilterMem[vowel];
    double sum = c[0] * static_cast<double>(input);
    for (int j = 1; j <= kFilterOrder; ++j) sum += c[j] * history[j - 1];
    sum += kDenormalBias;
    const float output = toFloat(sum);

    for (int j = kFilterOrder - 1; j > 0; --j) history[j] = history[j - 1];
    history[0] = output;
    // A NaN or infinity would stay in the recursion for good and pin every
    // later output to full scale: start this filter afresh instead.
    if (!std::isfinite(output))
        for (int j = 0; j < kFilterOrder; ++j) history[j] = 0.0;
    return output;
}
