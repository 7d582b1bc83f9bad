// The MIDI messages a host sends before a block, kept until that block plays
// each one at its frame.
//
// Hosts place every event inside the next block with deltaFrames; taking
// them all at the block's start would play notes up to a block early, by an
// amount that depends on the host's buffer size. A message with deltaFrames
// d takes effect just before frame d of the next block (clamped to the
// block), never before a message that arrived earlier; messages due at the
// same frame take effect in arrival order.
//
// Fixed capacity inside the instance, so that nothing allocates; audio
// thread only (hosts send event lists between processing calls).
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/synth_voice.h"

class MidiQueue {
public:
    static constexpr int kCapacity = 4096;

    // ---- processEvents ------------------------------------------------------------
    // Keeps `message` for the next block. Answers false when the queue is full:
    // the caller then applies the message at once, so that no note-off is lost.
    // A message the voice ignores takes no room, but holds back the messages
    // after it to its frame all the same.
    bool push(std::int32_t deltaFrames, VoiceMessage message) {
        latest_ = std::max(latest_, deltaFrames);
        if (message.kind == VoiceMessage::kIgnored) return true;
        if (size_ == kCapacity) return false;
        entries_[size_++] = {latest_, message};
        return true;
    }

    // ---- A block of `blockFrames` frames (at least 1) -----------------------------
    // The frame at which the next message takes effect; blockFrames when none
    // is left.
    std::int32_t nextFrame(std::int32_t blockFrames) const {
        return next_ < size_ ? std::min(entries_[next_].frame, blockFrames - 1) : blockFrames;
    }
    // Applies the messages due at `frame` (and any still left from before it)
    // to the voice, in arrival order.
    void applyDue(SynthVoice& voice, std::int32_t frame, std::int32_t blockFrames) {
        while (next_ < size_ && std::min(entries_[next_].frame, blockFrames - 1) <= frame)
            voice.apply(entries_[next_++].message);
    }
    // After the block, which applied every message.
    void clear() { size_ = next_ = latest_ = 0; }

private:
    struct Entry {
        std::int32_t frame;  // deltaFrames, raised to the latest one before it, at least 0
        VoiceMessage message;
    };
    Entry entries_[kCapacity];
    int size_ = 0;
    int next_ = 0;         // the first entry not yet applied
    std::int32_t latest_ = 0;  // the largest deltaFrames so far
};
