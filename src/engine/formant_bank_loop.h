// The block engine's frame loop, written once for both paths: each path's
// source (formant_bank_sse2.cpp, formant_bank_avx2.cpp) runs it with its own
// lanes, compiled for its own instruction set. The steps of one frame that
// work on one filter pair, or on the bank sum and the output, are here too;
// both paths take them in 128-bit registers.
//
// Everything here has internal linkage (an unnamed namespace): were one of
// these functions shared by name between the sources, the linker could keep
// the AVX2 source's copy for all of them, and the SSE2 path would run AVX
// instructions on a processor without them.
#pragma once

#include <emmintrin.h>

#include "engine/formant_bank.h"
#include "engine/formant_coeffs.h"

namespace {

using Row = double[FormantBank::kLanes];

// The constants in the lanes of a history row: lane k belongs to vowel k;
// the lane that no vowel uses is zero, and its filter stays at the bias.
struct LaneTable {
    Row coeffs[kFilterOrder + 1];
    Row weights;
    Row scale;  // filter a is halved; y x 1.0 in the other lanes is exact
};

constexpr LaneTable makeLaneTable() {
    LaneTable table{};
    for (int vowel = 0; vowel < kNumVowels; ++vowel) {
        for (int j = 0; j <= kFilterOrder; ++j) table.coeffs[j][vowel] = kFormantCoeffs[vowel][j];
        table.weights[vowel] = kVowelWeights[vowel];
        table.scale[vowel] = vowel == 0 ? kVowelAScale : 1.0;
    }
    return table;
}

// Aligned by the linker: a pair of lanes from an even lane lies on a 16-byte
// boundary. The instance is not always aligned (32-bit Windows allocates on
// 8-byte boundaries), so the history is read and written without an
// alignment assumption.
alignas(16) constexpr LaneTable kLaneTable = makeLaneTable();

// ---- One filter pair: lanes `lane` and `lane` + 1 of a row ----------------

inline __m128d loadPair(const Row& row, int lane) { return _mm_loadu_pd(row + lane); }
inline void storePair(Row& row, int lane, __m128d value) { _mm_storeu_pd(row + lane, value); }

// Both lanes rounded to float and held as doubles.
inline __m128d toFloatPair(__m128d value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }

// One step of two filters for the frame whose row is `row`: the sum in the
// fixed order c0 x, c1 h0 (the newest output, kept in a register), c2 h1 ...
// c10 h9, then the bias; the result rounded to float and held as a double.
// h(j) lies j + 1 rows before `row`.
inline __m128d pairStep(int lane, __m128d x, __m128d newest, const Row* row) {
    __m128d sum = _mm_mul_pd(_mm_load_pd(kLaneTable.coeffs[0] + lane), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(kLaneTable.coeffs[1] + lane), newest));
#pragma GCC unroll 9
    for (int j = 2; j <= kFilterOrder; ++j)
        sum = _mm_add_pd(sum, _mm_mul_pd(_mm_load_pd(kLaneTable.coeffs[j] + lane), loadPair(row[-j], lane)));
    sum = _mm_add_pd(sum, _mm_set1_pd(kDenormalBias));
    return toFloatPair(sum);
}

// The morph's gains of two vowels from both end points, with rest = 1 - t,
// each rounded to float.
inline __m128d blendPair(__m128d from, __m128d to, __m128d rest, __m128d share) {
    return toFloatPair(_mm_add_pd(_mm_mul_pd(rest, from), _mm_mul_pd(share, to)));
}

// The bank term of two vowels: ((y x scale) x gain) x weight.
inline __m128d termPair(int lane, __m128d y, __m128d gains) {
    const __m128d scaled = _mm_mul_pd(y, _mm_load_pd(kLaneTable.scale + lane));
    return _mm_mul_pd(_mm_mul_pd(scaled, gains), _mm_load_pd(kLaneTable.weights + lane));
}

// ---- The bank sum and the output ------------------------------------------

// The bank sum in the low lane: the terms added a, e, i, o, u from left to
// right, from the pairs a|e, i|o and u|unused.
inline __m128d sumLeftToRight(__m128d ae, __m128d io, __m128d u) {
    __m128d wet = _mm_add_sd(ae, _mm_unpackhi_pd(ae, ae));
    wet = _mm_add_sd(wet, io);
    wet = _mm_add_sd(wet, _mm_unpackhi_pd(io, io));
    return _mm_add_sd(wet, u);
}

// The mix's constants in registers, once per run.
struct MixLanes {
    __m128d dryWet, wetShare, gain;
};

inline MixLanes mixLanesOf(const FormantBank::Mix& mix) {
    return {_mm_set1_pd(mix.dryWet), _mm_set1_pd(mix.wetShare), _mm_set1_pd(mix.gain)};
}

// The wet sum rounded to float once, mixed with the frame's dry pair and
// scaled for left and right together, then clipped: above 1 gives 1,
// anything not at least -1 (NaN too) gives -1.
inline __m128 mixAndClip(__m128d wet, const float (&dryPair)[2], const MixLanes& mix) {
    wet = _mm_cvtss_sd(wet, _mm_cvtsd_ss(_mm_castpd_ps(wet), wet));
    wet = _mm_unpacklo_pd(wet, wet);
    const __m128d dry = _mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dryPair))));
    const __m128d mixed = _mm_mul_pd(mix.gain, _mm_add_pd(_mm_mul_pd(dry, mix.dryWet), _mm_mul_pd(mix.wetShare, wet)));
    return _mm_max_ps(_mm_min_ps(_mm_set1_ps(1.0f), _mm_cvtpd_ps(mixed)), _mm_set1_ps(-1.0f));
}

// Writes the frame's left and right outputs.
inline void storeFrame(__m128 out, float& left, float& right) {
    left = _mm_cvtss_f32(out);
    right = _mm_cvtss_f32(_mm_shuffle_ps(out, out, 1));
}

// ---- The loop --------------------------------------------------------------
// `Lanes` is a path's view of the five filters in registers:
//   Lanes::Values                 the five filters' values (and the unused lane)
//   load(row), ofVowels(values)   from a history row, from five floats
//   step(x, newest, row)          the five filters' step for the frame whose
//                                 row is `row`, stored there
//   morphGains(from, to, t)       the gains at share t, rounded to float
//   bankSum(y, gains)             the bank sum in the low lane

// Frames begin to end - 1: filters, morph, bank sum, recovery, mix and clip,
// store.
template <class Lanes, bool kMorphing>
void runFrames(FormantBank& bank, int begin, int end, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
               float* left, float* right) {
    using Values = typename Lanes::Values;
    if (begin >= end) return;
    Row* const rows = bank.history + kFilterOrder;
    // The morph's end points in lanes; a settled morph rests on `to`.
    const Values from = Lanes::ofVowels(morph.from);
    const Values to = Lanes::ofVowels(morph.to);
    // Copied out of `morph`: the stores into the history could alias it.
    const double length = morph.length;
    double position = static_cast<double>(morph.position + begin);  // exact: below 2^53
    const MixLanes mixLanes = mixLanesOf(mix);

    // A frame filtered whose output is still to come: its filters' outputs,
    // kept in registers, where they lie on the critical path, and its gains.
    struct Pending {
        Values outputs;
        Values gains;
    };
    // The steps below are lambdas forced inline: GCC would call one that is
    // used in several places out of line and pass its vectors through memory.

    // Frame i's filter step after the outputs `before` of frame i - 1.
    auto step = [&](int i, const Values& before) __attribute__((always_inline)) {
        return Lanes::step(_mm_set1_pd(static_cast<double>(bank.input[i])), before, rows + i);
    };
    // Frame i's gains, then its filter step: the gains need nothing from the
    // filters, and first in the loop they are done early, not in the way of
    // the critical path.
    auto filter = [&](int i, const Values& before) __attribute__((always_inline)) {
        if constexpr (kMorphing) {
            position += 1.0;
            const Values gains = Lanes::morphGains(from, to, static_cast<float>(position / length));
            return Pending{step(i, before), gains};
        } else {
            return Pending{step(i, before), to};
        }
    };
    // Frame k's bank sum, mix and store; false when the bank sum is not
    // finite, after clearing the filters whose output was not.
    auto output = [&](int k, const Pending& frame) __attribute__((always_inline)) {
        const __m128d wet = Lanes::bankSum(frame.outputs, frame.gains);
        storeFrame(mixAndClip(wet, bank.dry[k], mixLanes), left[k], right[k]);
        // A builtin, not std::isfinite: that one may be an out-of-line
        // function shared by name with the other sources.
        if (__builtin_isfinite(_mm_cvtsd_f64(wet))) return true;
        bank.clearNonFinite(k);
        return false;
    };

    // Each frame's output comes two frames after its filter step: its bank
    // sum and mix then take outputs that are ready, instead of waiting for
    // them in the processor's queues, in the way of the next frames' steps.
    // When a frame's outputs are cleared, the frames already filtered after
    // it, from the values before the clearing, are filtered again.
    Pending older = filter(begin, Lanes::load(rows[begin - 1]));
    if (begin + 1 == end) {
        output(begin, older);
        return;
    }
    Pending newer = filter(begin + 1, older.outputs);
    for (int i = begin + 2; i < end; ++i) {
        Pending next = filter(i, newer.outputs);
        if (!output(i - 2, older)) {
            newer.outputs = step(i - 1, Lanes::load(rows[i - 2]));
            next.outputs = step(i, newer.outputs);
        }
        older = newer;
        newer = next;
    }
    if (!output(end - 2, older)) newer.outputs = step(end - 1, Lanes::load(rows[end - 2]));
    output(end - 1, newer);
}

// A whole run: the morphing frames, then the settled ones.
template <class Lanes>
void runAllFrames(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                  float* left, float* right) {
    const int morphing = morph.frames < frames ? morph.frames : frames;
    runFrames<Lanes, true>(bank, 0, morphing, morph, mix, left, right);
    runFrames<Lanes, false>(bank, morphing, frames, morph, mix, left, right);
}

}  // namespace
