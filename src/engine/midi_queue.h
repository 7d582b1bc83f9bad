// The MIDI messages for the coming blocks, each kept until its block plays it
// at its frame.
//
// Hosts place every event inside the next block with a frame offset; taking
// them all at the block's start would play notes up to a block early, by an
// amount that depends on the host's buffer size. A message with frame d takes
// effect just before frame d of its block (clamped to the block), never
// before a message queued earlier; messages due at the same frame take effect
// in the order they were queued.
//
// A single-producer, single-consumer ring of fixed capacity inside the
// engine, so that nothing allocates and nothing locks: one thread at a time
// pushes (hosts send their event lists on the processing thread, a few from
// another thread), and the processing thread takes them. A block takes
// exactly the messages pushed before it began; those pushed while it runs
// wait for the next one.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

#include "engine/synth_voice.h"

class MidiQueue {
public:
    static constexpr std::uint32_t kCapacity = 4096;  // a power of two

    // ---- The pushing thread --------------------------------------------------------
    // Keeps `message` for the next block; false when the ring is full.
    bool push(std::int32_t frame, VoiceMessage message) {
        const std::uint32_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == kCapacity) return false;
        entries_[tail % kCapacity] = {frame, message};
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }

    // ---- The processing thread -----------------------------------------------------
    // Applies the oldest message kept to the voice at once, making room: for
    // a full ring on the processing thread, so that the order stays and only
    // that message's frame moves earlier. False when nothing is kept.
    bool applyOldest(SynthVoice& voice) {
        const std::uint32_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        apply(voice, head);
        return true;
    }

    // A block of `blockFrames` frames (at least 1): it takes the messages
    // pushed so far.
    void beginBlock() { blockEnd_ = tail_.load(std::memory_order_acquire); }
    // The frame at which the block's next message takes effect; blockFrames
    // when none is left.
    std::int32_t nextFrame(std::int32_t blockFrames) const {
        const std::uint32_t head = head_.load(std::memory_order_relaxed);
        return head != blockEnd_ ? frameOf(entries_[head % kCapacity], blockFrames) : blockFrames;
    }
    // Applies the block's messages due at `frame` (and any still left from
    // before it) to the voice, in the order they were queued.
    void applyDue(SynthVoice& voice, std::int32_t frame, std::int32_t blockFrames) {
        for (std::uint32_t head = head_.load(std::memory_order_relaxed);
             head != blockEnd_ && frameOf(entries_[head % kCapacity], blockFrames) <= frame; ++head)
            apply(voice, head);
    }
    // After the block, whose last frame applied every message it took.
    void endBlock() { latest_ = 0; }

private:
    struct Entry {
        std::int32_t frame;
        VoiceMessage message;
    };

    // An entry's frame in a block: raised to the latest one applied before
    // it, at least 0, at most the block's last frame.
    std::int32_t frameOf(const Entry& entry, std::int32_t blockFrames) const {
        return std::min(std::max(latest_, entry.frame), blockFrames - 1);
    }
    void apply(SynthVoice& voice, std::uint32_t head) {
        const Entry& entry = entries_[head % kCapacity];
        latest_ = std::max(latest_, entry.frame);
        voice.apply(entry.message);
        head_.store(head + 1, std::memory_order_release);  // the entry may be reused now
    }

    Entry entries_[kCapacity];
    std::atomic<std::uint32_t> head_{0};  // the next entry to apply; the processing thread's
    std::atomic<std::uint32_t> tail_{0};  // the next entry to fill; the pushing thread's
    std::uint32_t blockEnd_ = 0;          // processing thread: the running block's entries end here
    std::int32_t latest_ = 0;             // processing thread: the largest frame applied for this block
};
