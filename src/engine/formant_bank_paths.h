// The block engine's frame loops, one source per path, and the choice among
// them (frame_path.cpp). Only the bank and the choice include this.
#pragma once

#include "engine/formant_bank.h"
#include "engine/frame_path.h"

// formant_bank_sse2.cpp: two filters per SSE2 register.
void sse2FrameLoop(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                   float* left, float* right);

// formant_bank_avx2.cpp, compiled for AVX2 in the builds that have the path
// (ORVALUNE_AVX2_PATH): four filters per AVX register.
void avx2FrameLoop(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                   float* left, float* right);

// The loop of `path`, where this machine can run it (canRun), else SSE2's.
FormantBank::FrameLoop frameLoopOf(FramePath path);
