// The block engine's parts common to both paths: the history moved in and
// out of the run buffer, the last ten outputs carried to the next run, and
// the recovery from a non-finite output. The frame loops are in
// formant_bank_sse2.cpp and formant_bank_avx2.cpp.

#include "engine/formant_bank.h"

#include <cmath>
#include <cstring>

#include "engine/formant_bank_paths.h"

FormantBank::FormantBank(FramePath path)
    : path_(canRun(path) ? path : FramePath::Sse2), frameLoop_(frameLoopOf(path_)) {}

void FormantBank::loadHistory(const double (&memory)[kNumVowels][kFilterOrder]) {
    for (int vowel = 0; vowel < kNumVowels; ++vowel)
        for (int j = 0; j < kFilterOrder; ++j) history[kFilterOrder - 1 - j][vowel] = memory[vowel][j];
}

void FormantBank::storeHistory(double (&memory)[kNumVowels][kFilterOrder]) const {
    for (int vowel = 0; vowel < kNumVowels; ++vowel)
        for (int j = 0; j < kFilterOrder; ++j) memory[vowel][j] = history[kFilterOrder - 1 - j][vowel];
}

void FormantBank::run(int frames, const Morph& morph, const Mix& mix, float* left, float* right) {
    frameLoop_(*this, frames, morph, mix, left, right);
    // The last ten outputs become the history before the next run.
    std::memmove(history, history[frames], sizeof history[0] * kFilterOrder);
}

void FormantBank::clearNonFinite(int frame) {
    for (int vowel = 0; vowel < kNumVowels; ++vowel) {
        if (std::isfinite(history[kFilterOrder + frame][vowel])) continue;
        for (int j = 0; j < kFilterOrder; ++j) history[kFilterOrder + frame - j][vowel] = 0.0;
    }
}
