// The audio thread's calls neither allocate nor lock: processing in every
// mode and handling event lists, counted by this program's own malloc family
// and lock calls (realtime_calls.h). The test runs once per frame path of the
// block engine (ORVALUNE_FRAME_PATH, set by the test's definition).

#include <mutex>

#include "audio_fixture.h"
#include "realtime_calls.h"

namespace {

VstIntPtr VSTCALLBACK bareHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The counter sees the plug-in's own allocations: `main` creates an instance
// with a host callback that allocates nothing. And it sees a lock taken.
TEST(RealTime, CounterSeesThePluginsAllocationsAndALock) {
    const host::PluginEntry entry = pluginLibrary().entry();
    long allocations, locks;
    {
        RealTimeCalls counted;
        AEffect* effect = entry(&bareHost);
        ASSERT_NE(effect, nullptr);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        allocations = counted.allocations();
        std::mutex mutex;
        std::lock_guard<std::mutex> locked(mutex);
        locks = counted.locks();
    }
    EXPECT_GT(allocations, 1);
    EXPECT_GE(locks, 1);
}

TEST(RealTime, ProcessingAndEventsNeitherAllocateNorLock) {
    Player player;
    constexpr VstInt32 kFrames = 700;
    Stereo in = Stereo::noise(kFrames, 0.5f), out(kFrames);
    float* inputs[2] = {in.left.data(), in.right.data()};
    float* outputs[2] = {out.left.data(), out.right.data()};
    // Messages inside the blocks and past them, and a flood that overfills
    // the plug-in's queue.
    EventList notes({{0x90, 60, 100, 0}, {0x93, 67, 90, 350}, {0x80, 60, 0, 699}, {0x90, 72, 0, 5000}});
    EventList release({{0xB0, 126, 0, 10}, {0x80, 67, 0, 20}, {0xB0, 1, 64, 30}, {0xB0, 123, 0, 40}});
    EventList flood;
    for (int i = 0; i < 5000; ++i)
        flood.add({static_cast<unsigned char>(i % 2 ? 0x90 : 0x80), static_cast<unsigned char>(48 + i % 24), 100, i % kFrames});
    VstEvents* noteList = notes.get();
    VstEvents* releaseList = release.get();
    VstEvents* floodList = flood.get();
    player.run(in);  // first calls resolve the plug-in's symbols

    // Effect mode with a morph running and settled, synth mode with each
    // waveform, both entries, in place.
    long allocations = 0, locks = 0;
    player.set(kMorphTime, 0.01f);
    for (float waveform : {0.0f, 0.4f, 0.8f}) {
        player.set(kWaveform, waveform);
        player.set(kVowel, waveform / 2.0f);
        {
            RealTimeCalls counted;
            player->processReplacing(inputs, outputs, kFrames);
            player->process(inputs, outputs, kFrames);
            player->dispatch(effProcessEvents, 0, 0, noteList);
            for (int block = 0; block < 20; ++block) player->processReplacing(inputs, outputs, kFrames);
            player->process(inputs, inputs, kFrames);
            player->dispatch(effProcessEvents, 0, 0, releaseList);
            player->processReplacing(inputs, inputs, kFrames);
            player->dispatch(effProcessEvents, 0, 0, floodList);
            player->processReplacing(inputs, outputs, kFrames);
            allocations += counted.allocations();
            locks += counted.locks();
        }
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

}  // namespace
