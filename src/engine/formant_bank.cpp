// The block engine around its frame loop (formant_bank_sse2.cpp): the
// history moved in and out of the run buffer, the last ten outputs carried
// to the next run, and the recovery from a non-finite output.

#include "engine/formant_bank.h"

#include <cmath>
#include <cstring>

#include "engine/formant_bank_paths.h"

void FormantBank::loadHistory(const double (&memory)[kNumVowels][kFilterOrder]) {
    for (int vowel = 0; vowel < kNumVowels; ++vowel)
        for (int j = 0; j < kFilterOrder; ++j) history[kFilterOrder - 1 - j][vowel] = memory[vowel][j];
}

void FormantBank::storeHistory(double (&memory)[kNumVowels][kFilterOrder]) const {
    for (int vowel = 0; vowel < kNumVowels; ++vowel)
        for (int j = 0; j < kFilterOrder; ++j) memory[vowel][j] = history[kFilterOrder - 1 - j][vowel];
}

void FormantBank::run(int frames, const Morph& morph, const Mix& mix, float* left, float* right) {
    sse2FrameLoop(*this, frames, morph, mix, left, right);
    // The last ten outputs become the history before the next run.
    std::memmove(history, history[frames], sizeof history[0] * kFilterOrder);
}

void FormantBank::clearNonFinite(int frame) {
    for (int vowel = 0; vowel < kNumVowels; ++vowel) {
        if (std::isfinite(history[kFilterOrder + frame][vowel])) continue;
        for (int j = 0; j < kFilterOrder; ++j) history[kFilterOrder + frame - j][vowel] = 0.0;
    }
}
