// Which frame loop the block engine (formant_bank.h) runs. The paths give
// the same output bits and differ only in speed:
//   Sse2  two filters per register (a|e, i|o, u|unused); every build has it
//         and every processor the plug-in supports runs it
//   Avx2  four filters per register (a|e|i|o, u|unused); in the 64-bit
//         builds, run only where the processor and the operating system
//         support AVX2
#pragma once

enum class FramePath { Sse2, Avx2 };

// "sse2" or "avx2": the path's name, as ORVALUNE_FRAME_PATH spells it.
const char* nameOf(FramePath path);

// Whether this build has the path and this machine runs it. AVX2 runs where
// the processor reports it (CPUID) and the operating system saves the AVX
// registers on a thread switch (XCR0, read with XGETBV).
bool canRun(FramePath path);

// The path for `setting`, a value of ORVALUNE_FRAME_PATH (null when unset):
// the path it names, when it can run here; otherwise the fastest one that
// can.
FramePath framePathFor(const char* setting);

// The path of every new instance: framePathFor the environment variable
// ORVALUNE_FRAME_PATH, which lets the tests and the benchmarks force a path.
// Read on the first call and kept for the life of the process.
FramePath framePathForNewInstances();
