// The choice of the block engine's frame path (engine/frame_path.h): AVX2
// where the processor and the operating system run it, as libgcc's own check
// sees them; a setting of ORVALUNE_FRAME_PATH forces a path that runs, and
// nothing else; every new instance takes the process's choice.

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/frame_path.h"
#include "engine_test_plugin.h"

namespace {

TEST(FramePath, Avx2WhereTheProcessorAndTheSystemRunIt) {
    EXPECT_TRUE(canRun(FramePath::Sse2));
#if ORVALUNE_AVX2_PATH
    EXPECT_EQ(canRun(FramePath::Avx2), __builtin_cpu_supports("avx2") != 0);
#else
    EXPECT_FALSE(canRun(FramePath::Avx2));  // a 32-bit build has the SSE2 path alone
#endif
}

TEST(FramePath, SettingForcesAPathThatRuns) {
    const FramePath fastest = canRun(FramePath::Avx2) ? FramePath::Avx2 : FramePath::Sse2;
    const struct {
        const char* setting;
        FramePath path;
    } cases[] = {
        {nullptr, fastest}, {"", fastest},     {"sse2", FramePath::Sse2}, {"avx2", fastest},
        {"AVX2", fastest},  {"sse", fastest}, {"sse2 ", fastest},         {"avx512", fastest},
    };
    for (const auto& c : cases)
        EXPECT_EQ(framePathFor(c.setting), c.path) << (c.setting ? c.setting : "(unset)");
}

TEST(FramePath, NewInstancesTakeTheEnvironmentsChoice) {
    const FramePath chosen = framePathFor(std::getenv("ORVALUNE_FRAME_PATH"));
    EXPECT_EQ(framePathForNewInstances(), chosen);
    EngineTestPlugin first, second;
    EXPECT_EQ(first.framePath(), chosen);
    EXPECT_EQ(second.framePath(), chosen);
}

}  // namespace
