// The block engine's frame loop, in its own source. Only the bank includes
// this.
#pragma once

#include "engine/formant_bank.h"

// formant_bank_sse2.cpp: two filters per SSE2 register.
void sse2FrameLoop(FormantBank& bank, int frames, const FormantBank::Morph& morph, const FormantBank::Mix& mix,
                   float* left, float* right);
