// The block engine's frame loop in AVX2, for the processors and operating
// systems that run it (frame_path.cpp): the five filters in two registers,
// a|e|i|o in 256 bits and u|unused in 128. Each lane performs exactly the
// scalar operations in the scalar order, so the output bits are those of the
// SSE2 path.
//
// This source alone is compiled with AVX2 enabled, and without fused
// multiply-add, which would round differently (cmake/Flags.cmake). It
// defines one symbol with external linkage, avx2FrameLoop; everything else
// it defines or instantiates stays internal (formant_bank_loop.h).

#include <immintrin.h>

#include "engine/formant_bank_loop.h"
#include "engine/formant_bank_paths.h"

namespace {

// Four rounded to float and held as doubles.
inline __m256d toFloatQuad(__m256d value) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(value)); }

struct Avx2Lanes {
    struct Values {
        __m256d aeio;
        __m128d u;
    };

    static Values load(const Row& row) { return {_mm256_loadu_pd(row), loadPair(row, 4)}; }

    static Values ofVowels(const float (&values)[kNumVowels]) {
        return {_mm256_setr_pd(values[0], values[1], values[2], values[3]), _mm_setr_pd(values[4], 0.0)};
    }

    // a|e|i|o as the pair step does it (formant_bank_loop.h), four lanes
    // wide; u by the pair step itself. Rows of six lanes are 16-byte aligned
    // at best, hence the unaligned loads of the four constants.
    static Values step(__m128d x, const Values& newest, Row* row) {
        const __m256d x4 = _mm256_broadcastsd_pd(x);
        __m256d sum = _mm256_mul_pd(_mm256_loadu_pd(kLaneTable.coeffs[0]), x4);
        sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(kLaneTable.coeffs[1]), newest.aeio));
#pragma GCC unroll 9
        for (int j = 2; j <= kFilterOrder; ++j)
            sum = _mm256_add_pd(sum, _mm256_mul_pd(_mm256_loadu_pd(kLaneTable.coeffs[j]), _mm256_loadu_pd(row[-j])));
        sum = _mm256_add_pd(sum, _mm256_set1_pd(kDenormalBias));
        const Values next{toFloatQuad(sum), pairStep(4, x, newest.u, row)};
        _mm256_storeu_pd(*row, next.aeio);
        storePair(*row, 4, next.u);
        return next;
    }

    static Values morphGains(const Values& from, const Values& to, double t) {
        const __m256d share = _mm256_set1_pd(t);
        const __m256d rest = _mm256_set1_pd(1.0 - t);
        const __m256d aeio = _mm256_add_pd(_mm256_mul_pd(rest, from.aeio), _mm256_mul_pd(share, to.aeio));
        return {toFloatQuad(aeio),
                blendPair(from.u, to.u, _mm256_castpd256_pd128(rest), _mm256_castpd256_pd128(share))};
    }

    static __m128d bankSum(const Values& y, const Values& gains) {
        const __m256d scaled = _mm256_mul_pd(y.aeio, _mm256_loadu_pd(kLaneTable.scale));
        const __m256d terms = _mm256_mul_pd(_mm256_mul_pd(scaled, gains.aeio), _mm256_loadu_pd(kLaneTable.weights));
        return sumLeftToRight(_mm256_castpd256_pd128(terms), _mm256_extractf128_pd(terms, 1),
                              termPair(4, y.u, gains.u));
    }
};

}  // namespace

void avx2FrameLoop(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                   float* left, float* right) {
    runAllFrames<Avx2Lanes>(bank, frames, morph, mix, left, right);
}
