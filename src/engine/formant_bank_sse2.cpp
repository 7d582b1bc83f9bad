// The block engine's frame loop in SSE2, which every build has and every
// supported processor runs: the five filters in three registers, a|e, i|o
// and u|unused. Each lane performs exactly the scalar operations in the
// scalar order.

#include <emmintrin.h>

#include "engine/formant_bank_loop.h"
#include "engine/formant_bank_paths.h"

namespace {

struct Sse2Lanes {
    struct Values {
        __m128d ae, io, u;
    };

    static Values load(const Row& row) { return {loadPair(row, 0), loadPair(row, 2), loadPair(row, 4)}; }

    static Values ofVowels(const float (&values)[kNumVowels]) {
        return {_mm_setr_pd(values[0], values[1]), _mm_setr_pd(values[2], values[3]), _mm_setr_pd(values[4], 0.0)};
    }

    static Values step(__m128d x, const Values& newest, Row* row) {
        const Values next{pairStep(0, x, newest.ae, row), pairStep(2, x, newest.io, row),
                          pairStep(4, x, newest.u, row)};
        storePair(*row, 0, next.ae);
        storePair(*row, 2, next.io);
        storePair(*row, 4, next.u);
        return next;
    }

    static Values morphGains(const Values& from, const Values& to, double t) {
        const __m128d share = _mm_set1_pd(t);
        const __m128d rest = _mm_set1_pd(1.0 - t);
        return {blendPair(from.ae, to.ae, rest, share), blendPair(from.io, to.io, rest, share),
                blendPair(from.u, to.u, rest, share)};
    }

    static __m128d bankSum(const Values& y, const Values& gains) {
        return sumLeftToRight(termPair(0, y.ae, gains.ae), termPair(2, y.io, gains.io), termPair(4, y.u, gains.u));
    }
};

}  // namespace

void sse2FrameLoop(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                   float* left, float* right) {
    runAllFrames<Sse2Lanes>(bank, frames, morph, mix, left, right);
}
