// The hand-over of vowel and morph-time changes to the processing thread
// while it runs: the processing thread must take a vowel change's target and
// its restart together, never the target alone, which would make the gains
// jump to the vowel within one block. Another thread alternates morph-time
// and vowel changes (as selecting a program or the dice do) while small
// blocks run; after every block the morph state shows how the changes were
// served. The ThreadSanitizer build runs this too.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "test_plugin.h"

namespace {

// True when `gains` is vowel k alone.
bool isVowel(const float (&gains)[kNumVowels], int k) {
    for (int i = 0; i < kNumVowels; ++i)
        if (gains[i] != (i == k ? 1.0f : 0.0f)) return false;
    return true;
}

TEST(MorphHandover, AVowelChangeNeverSkipsItsMorph) {
    constexpr int kChanges = 100000;
    constexpr std::int32_t kBlock = 8;
    TestPlugin plugin;
    float silence[kBlock] = {}, left[kBlock], right[kBlock];
    float* inputs[2] = {silence, silence};
    float* outputs[2] = {left, right};

    std::atomic<bool> done{false};
    std::thread changer([&] {
        for (int i = 0; i < kChanges; ++i) {
            // A long morph, so that a restarted one is still at its start
            // after the block that served it.
            plugin.setParameter(kMorphTime, i % 2 ? 1.0f : 0.9f);
            plugin.setParameter(kVowel, kVowelValues[i % kNumVowels]);
        }
        done.store(true);
    });

    int served = 0, skipped = 0, target = -1;
    while (!done.load()) {
        plugin.processReplacing(inputs, outputs, kBlock);
        // A new vowel as the morph's end means a vowel change was served; its
        // restart put the counter back, so it is at most one block in.
        int now = -1;
        for (int k = 0; k < kNumVowels; ++k)
            if (isVowel(plugin.fGainTo, k)) now = k;
        if (now >= 0 && now != target) {
            ++served;
            if (plugin.fMorphPos > kBlock) ++skipped;
        }
        target = now;
    }
    changer.join();
    EXPECT_GT(served, 0);
    EXPECT_EQ(skipped, 0) << "of " << served << " vowel changes served, " << skipped << " without their restart";
}

}  // namespace
