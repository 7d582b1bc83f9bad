#include "engine/formant_bank.h"

#include <emmintrin.h>

#include <cmath>

#include "engine/formant_coeffs.h"

namespace {

using Pair = double[2];

// The constants rearranged into lanes: lane l of pair p belongs to vowel
// 2p + l; the sixth lane, which no vowel uses, is all zero.
struct LaneTable {
    Pair coeffs[FormantBank::kPairs][kFilterOrder + 1];
    Pair weights[FormantBank::kPairs];
    Pair scaleA;  // filter a is halved; y x 1.0 in the other lane is exact
};

constexpr LaneTable makeLaneTable() {
    LaneTable table{};
    for (int vowel = 0; vowel < kNumVowels; ++vowel) {
        for (int j = 0; j <= kFilterOrder; ++j) table.coeffs[vowel / 2][j][vowel % 2] = kFormantCoeffs[vowel][j];
        table.weights[vowel / 2][vowel % 2] = kVowelWeights[vowel];
    }
    table.scaleA[0] = kVowelAScale;
    table.scaleA[1] = 1.0;
    return table;
}

alignas(16) constexpr LaneTable kLanes = makeLaneTable();

// The constant table is aligned by the linker. The instance is not always:
// 32-bit Windows allocates on 8-byte boundaries, so the history in it is
// read and written without an alignment assumption.
inline __m128d load(const Pair& pair) { return _mm_load_pd(pair); }
inline __m128d loadAny(const Pair& pair) { return _mm_loadu_pd(pair); }
inline void storeAny(Pair& pair, __m128d value) { _mm_storeu_pd(pair, value); }

// Both lanes rounded to float and held as doubles.
inline __m128d toFloatPair(__m128d value) { return _mm_cvtps_pd(_mm_cvtpd_ps(value)); }

// One step of two filters: the sum in the fixed order c0 x, c1 h0 (the newest
// output, kept in a register), c2 h1 ... c10 h9, then the bias; the result
// rounded to float and held as a double. `older` points at h1; h(j) lies j - 1
// places before it.
inline __m128d filterStep(const Pair* coeffs, __m128d x, __m128d newest, const Pair* older) {
    __m128d sum = _mm_mul_pd(load(coeffs[0]), x);
    sum = _mm_add_pd(sum, _mm_mul_pd(load(coeffs[1]), newest));
#pragma GCC unroll 9
    for (int j = 2; j <= kFilterOrder; ++j) sum = _mm_add_pd(sum, _mm_mul_pd(load(coeffs[j]), loadAny(older[2 - j])));
    sum = _mm_add_pd(sum, _mm_set1_pd(kDenormalBias));
    return toFloatPair(sum);
}

// The steps of one frame, in the order runFrames takes them. Each lane
// performs exactly the scalar operations in the scalar order.

// The three registers' lanes of five per-vowel values; the sixth lane is 0.
inline FormantBank::Lanes lanesOf(const float (&values)[kNumVowels]) {
    return {_mm_setr_pd(values[0], values[1]), _mm_setr_pd(values[2], values[3]), _mm_setr_pd(values[4], 0.0)};
}

// The morph's gains from both end points at share t, each rounded to float.
inline FormantBank::Lanes morphGains(const FormantBank::Lanes& from, const FormantBank::Lanes& to, double t) {
    const __m128d share = _mm_set1_pd(t);
    const __m128d rest = _mm_set1_pd(1.0 - t);
    auto blend = [&](__m128d a, __m128d b) { return toFloatPair(_mm_add_pd(_mm_mul_pd(rest, a), _mm_mul_pd(share, b))); };
    return {blend(from.ae, to.ae), blend(from.io, to.io), blend(from.u, to.u)};
}

// The bank sum in the low lane: each term ((y x scale) x gain) x weight,
// added a, e, i, o, u from left to right.
inline __m128d bankSum(const FormantBank::Lanes& y, const FormantBank::Lanes& gains) {
    const __m128d termAE = _mm_mul_pd(_mm_mul_pd(_mm_mul_pd(y.ae, load(kLanes.scaleA)), gains.ae), load(kLanes.weights[0]));
    const __m128d termIO = _mm_mul_pd(_mm_mul_pd(y.io, gains.io), load(kLanes.weights[1]));
    const __m128d termU = _mm_mul_pd(_mm_mul_pd(y.u, gains.u), load(kLanes.weights[2]));
    __m128d wet = _mm_add_sd(termAE, _mm_unpackhi_pd(termAE, termAE));
    wet = _mm_add_sd(wet, termIO);
    wet = _mm_add_sd(wet, _mm_unpackhi_pd(termIO, termIO));
    return _mm_add_sd(wet, termU);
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

}  // namespace

FormantBank::Lanes FormantBank::newestBefore(int frame) const {
    return {loadAny(history_[0][kFilterOrder + frame - 1]), loadAny(history_[1][kFilterOrder + frame - 1]),
            loadAny(history_[2][kFilterOrder + frame - 1])};
}

// The five filters' step for frame i, their outputs stored in the run buffer.
inline FormantBank::Lanes FormantBank::filterFrame(int i, Lanes newest) {
    const __m128d x = _mm_set1_pd(static_cast<double>(input[i]));
    const Lanes next{filterStep(kLanes.coeffs[0], x, newest.ae, &history_[0][kFilterOrder + i - 2]),
                     filterStep(kLanes.coeffs[1], x, newest.io, &history_[1][kFilterOrder + i - 2]),
                     filterStep(kLanes.coeffs[2], x, newest.u, &history_[2][kFilterOrder + i - 2])};
    storeAny(history_[0][kFilterOrder + i], next.ae);
    storeAny(history_[1][kFilterOrder + i], next.io);
    storeAny(history_[2][kFilterOrder + i], next.u);
    return next;
}

// Inline, so that only a local copy of the newest outputs goes through
// memory: were their own address taken, they would live on the stack.
inline FormantBank::Lanes FormantBank::recoverFrame(int frame, Lanes newest) {
    double outputs[kPairs][2];
    storeAny(outputs[0], newest.ae);
    storeAny(outputs[1], newest.io);
    storeAny(outputs[2], newest.u);
    clearNonFinite(frame, outputs);
    return {loadAny(outputs[0]), loadAny(outputs[1]), loadAny(outputs[2])};
}

void FormantBank::loadHistory(const double (&memory)[kNumVowels][kFilterOrder]) {
    for (int pair = 0; pair < kPairs; ++pair)
        for (int lane = 0; lane < 2; ++lane)
            for (int j = 0; j < kFilterOrder; ++j) {
                const int vowel = 2 * pair + lane;
                history_[pair][kFilterOrder - 1 - j][lane] = vowel < kNumVowels ? memory[vowel][j] : 0.0;
            }
}

void FormantBank::storeHistory(double (&memory)[kNumVowels][kFilterOrder]) const {
    for (int vowel = 0; vowel < kNumVowels; ++vowel)
        for (int j = 0; j < kFilterOrder; ++j) memory[vowel][j] = history_[vowel / 2][kFilterOrder - 1 - j][vowel % 2];
}

void FormantBank::run(int frames, const Morph& morph, const Mix& mix, float* left, float* right) {
    const int morphing = morph.frames < frames ? morph.frames : frames;
    runFrames<true>(0, morphing, morph, mix, left, right);
    runFrames<false>(morphing, frames, morph, mix, left, right);
    // The last ten outputs become the history before the next run.
    for (int pair = 0; pair < kPairs; ++pair)
        for (int j = 0; j < kFilterOrder; ++j) storeAny(history_[pair][j], loadAny(history_[pair][frames + j]));
}

template <bool kMorphing>
void FormantBank::runFrames(int begin, int end, const Morph& morph, const Mix& mix, float* left, float* right) {
    if (begin >= end) return;
    // The newest outputs stay in registers between frames, where they lie on
    // the critical path, rather than passing through memory.
    Lanes newest = newestBefore(begin);
    // The morph's end points in lanes; a settled morph rests on `to`.
    const Lanes from = lanesOf(morph.from);
    const Lanes to = lanesOf(morph.to);
    Lanes gains = to;
    // Copied out of `morph`: the stores into the history could alias it.
    const double length = morph.length;
    double position = static_cast<double>(morph.position + begin);  // exact: below 2^53
    const MixLanes mixLanes = mixLanesOf(mix);

    for (int i = begin; i < end; ++i) {
        newest = filterFrame(i, newest);
        if (kMorphing) {
            position += 1.0;
            gains = morphGains(from, to, static_cast<float>(position / length));
        }
        __m128d wet = bankSum(newest, gains);
        if (!std::isfinite(_mm_cvtsd_f64(wet))) newest = recoverFrame(i, newest);
        storeFrame(mixAndClip(wet, dry[i], mixLanes), left[i], right[i]);
    }
}

void FormantBank::clearNonFinite(int frame, double (&newest)[kPairs][2]) {
    for (int pair = 0; pair < kPairs; ++pair)
        for (int lane = 0; lane < 2; ++lane) {
            if (std::isfinite(newest[pair][lane])) continue;
            newest[pair][lane] = 0.0;
            for (int j = 0; j < kFilterOrder; ++j) history_[pair][kFilterOrder + frame - j][lane] = 0.0;
        }
}
