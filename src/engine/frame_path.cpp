// The choice of the block engine's frame loop, made here and nowhere else:
// the build's paths, the processor's and the operating system's support for
// them, and the environment's override.

#include "engine/frame_path.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/formant_bank_paths.h"

#if ORVALUNE_AVX2_PATH
#include <cpuid.h>
#endif

namespace {

#if ORVALUNE_AVX2_PATH
bool processorRunsAvx2() {
    unsigned eax, ebx, ecx, edx;
    if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) return false;
    // XGETBV exists once the operating system has enabled XSAVE (OSXSAVE);
    // XCR0 bits 1 and 2 then say that it saves the SSE and the AVX state.
    if (!(ecx & bit_OSXSAVE) || !(ecx & bit_AVX)) return false;
    unsigned xcr0, xcr0High;
    __asm__("xgetbv" : "=a"(xcr0), "=d"(xcr0High) : "c"(0));
    if ((xcr0 & 0x6) != 0x6) return false;
    if (!__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx)) return false;
    return (ebx & bit_AVX2) != 0;
}
#endif

}  // namespace

const char* nameOf(FramePath path) { return path == FramePath::Avx2 ? "avx2" : "sse2"; }

bool canRun(FramePath path) {
    if (path == FramePath::Sse2) return true;
#if ORVALUNE_AVX2_PATH
    static const bool avx2 = processorRunsAvx2();
    return avx2;
#else
    return false;
#endif
}

FramePath framePathFor(const char* setting) {
    for (FramePath path : {FramePath::Sse2, FramePath::Avx2})
        if (setting && std::strcmp(setting, nameOf(path)) == 0 && canRun(path)) return path;
    return canRun(FramePath::Avx2) ? FramePath::Avx2 : FramePath::Sse2;
}

FramePath framePathForNewInstances() {
    static const FramePath path = framePathFor(std::getenv("ORVALUNE_FRAME_PATH"));
    return path;
}

FormantBank::FrameLoop frameLoopOf(FramePath path) {
#if ORVALUNE_AVX2_PATH
    if (path == FramePath::Avx2 && canRun(path)) return avx2FrameLoop;
#else
    (void)path;
#endif
    return sse2FrameLoop;
}
