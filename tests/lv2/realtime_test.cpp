// The LV2 plug-in's run() neither allocates nor locks, in effect and synth
// mode, with control changes and MIDI in the sequence (also more than the
// plug-in's queue holds), counted by this program's own malloc family and
// lock calls (tests/host/realtime_calls.h). The test runs once per frame path
// of the block engine (ORVALUNE_FRAME_PATH, set by the test's definition).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/parameter_list.h"
#include "lv2/ports.h"
#include "lv2_instance.h"
#include "realtime_calls.h"

namespace {

TEST(Lv2RealTime, InstantiatingIsCountedRunningNeitherAllocatesNorLocks) {
    host::Lv2World world(ORVALUNE_LV2_BUNDLE);
    const LilvPlugin* plugin = world.plugin(lv2::kPluginUri);
    ASSERT_NE(plugin, nullptr);
    long instantiating;
    std::unique_ptr<host::Lv2Instance> instance;
    {
        RealTimeCalls counted;
        instance = std::make_unique<host::Lv2Instance>(plugin, 48000.0);
        instantiating = counted.allocations();
    }
    ASSERT_TRUE(instance->ok());
    EXPECT_GT(instantiating, 0) << "the counter sees the plug-in's allocations";

    constexpr std::uint32_t kFrames = 700;
    float controls[kNumParams];
    for (const ParameterInfo& parameter : kParameters) controls[parameter.index] = parameter.defaultValue;
    std::vector<float> left(kFrames, 0.3f), right(kFrames, -0.2f), outLeft(kFrames), outRight(kFrames);
    for (std::uint32_t port = 0; port < kNumParams; ++port) instance->connect(port, &controls[port]);
    instance->connect(lv2::kInLeft, left.data());
    instance->connect(lv2::kInRight, right.data());
    instance->connect(lv2::kOutLeft, outLeft.data());
    instance->connect(lv2::kOutRight, outRight.data());
    instance->connectMidi(lv2::kMidiIn);
    instance->activate();
    instance->run(kFrames);  // first calls resolve the plug-in's symbols

    long allocations = 0, locks = 0;
    for (float waveform : {0.0f, 0.4f, 0.8f}) {
        controls[kWaveform] = waveform;
        controls[kVowel] = waveform / 2.0f;
        controls[kMorphTime] = 0.01f + waveform;
        instance->clearSequence();
        instance->addMidi(0, {0x90, 60, 100});
        instance->addMidi(350, {0x93, 67, 90});
        instance->addMidi(699, {0x80, 60, 0});
        for (int i = 0; i < 5000; ++i)  // more than the queue holds
            instance->addMidi(i % kFrames, {static_cast<std::uint8_t>(i % 2 ? 0x90 : 0x80), 60, 100});
        RealTimeCalls counted;
        for (int block = 0; block < 10; ++block) instance->run(kFrames);
        allocations += counted.allocations();
        locks += counted.locks();
    }
    instance->deactivate();
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

}  // namespace
