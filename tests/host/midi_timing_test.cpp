// MIDI placed inside the block through deltaFrames, as hosts send it: each
// message takes effect just before its frame, so a played part sounds the
// same whatever the host's block size. The reference is a host that starts a
// new block at every message's frame and sends it there with deltaFrames 0.

#include <cstdint>
#include <vector>

#include "audio_fixture.h"

namespace {

// A message at a frame counted from the start of the run.
struct Timed {
    std::int64_t frame;
    EventList::Midi message;
};

// An instance whose output shows the voice (square, quick attack) and the
// filtered input around it.
Player listener() {
    Player player;
    player.set(kWaveform, kSquare);
    player.set(kAttack, 1.0f);
    player.set(kRelease, 0.5f);
    player.set(kDryWet, 0.3f);
    return player;
}

// Plays `input` in blocks of `block` frames, sending before each block the
// messages that fall inside it with their frame in the block as deltaFrames.
Stereo playInBlocks(const Stereo& input, const std::vector<Timed>& timed, std::size_t block) {
    Player player = listener();
    Stereo out;
    std::size_t next = 0;
    for (std::size_t start = 0; start < input.frames(); start += block) {
        const std::size_t end = std::min(input.frames(), start + block);
        EventList list;
        for (; next < timed.size() && timed[next].frame < static_cast<std::int64_t>(end); ++next) {
            EventList::Midi message = timed[next].message;
            message.deltaFrames = static_cast<VstInt32>(timed[next].frame - static_cast<std::int64_t>(start));
            list.add(message);
        }
        if (!list.empty()) player->dispatch(effProcessEvents, 0, 0, list.get());
        out.append(player.run(input.slice(start, end), end - start));
    }
    return out;
}

// The reference: a new block at every message's frame, deltaFrames 0.
Stereo playSplit(const Stereo& input, const std::vector<Timed>& timed) {
    Player player = listener();
    Stereo out;
    std::size_t start = 0, next = 0;
    while (start < input.frames()) {
        EventList list;
        for (; next < timed.size() && timed[next].frame <= static_cast<std::int64_t>(start); ++next)
            list.add(timed[next].message);
        if (!list.empty()) player->dispatch(effProcessEvents, 0, 0, list.get());
        const std::size_t end =
            next < timed.size() ? static_cast<std::size_t>(timed[next].frame) : input.frames();
        out.append(player.run(input.slice(start, end), end - start));
        start = end;
    }
    return out;
}

// The same phrase in blocks of any size sounds the same, and as the
// reference: notes, overlapping notes, releases and the stop controller, on
// frames that fall anywhere in a block.
TEST(MidiTiming, BlockSizeDoesNotMoveNotes) {
    const std::vector<Timed> phrase = {
        {448, noteOn(60)},         {2000, noteOn(67)},   {2000, noteOff(60)},  {3217, noteOff(67)},
        {5000, noteOn(72)},        {5001, noteOn(48)},   {7777, controller(123, 0)}, {7777, noteOn(55)},
        {9100, noteOff(55)},       {9100, noteOn(57, 0)}, {11000, noteOn(64)}, {13999, controller(120, 0)},
    };
    const Stereo input = Stereo::noise(16000, 0.3f, 11);
    const Stereo reference = playSplit(input, phrase);
    for (std::size_t block : {1, 32, 441, 512, 1024, 4096})
        EXPECT_EQ(playInBlocks(input, phrase, block), reference) << "blocks of " << block;
}

// The placing rule on one block of n frames: deltaFrames clamped to 0..n-1,
// raised to the frame of the message that arrived before it; several lists
// before one block are kept in arrival order; calls with no frames keep them.
TEST(MidiTiming, PlacesMessagesAsHostsSendThem) {
    auto at = [](EventList::Midi message, VstInt32 delta) {
        message.deltaFrames = delta;
        return message;
    };
    const EventList::Midi bend{0xE0, 0, 90};
    struct Case {
        const char* what;
        VstInt32 frames;
        std::vector<std::vector<EventList::Midi>> lists;
        std::vector<Timed> expected;
        bool emptyCallsFirst;
    } cases[] = {
        {"inside the block", 512, {{at(noteOn(60), 100), at(noteOff(60), 300), at(noteOn(72), 300)}},
         {{100, noteOn(60)}, {300, noteOff(60)}, {300, noteOn(72)}}, false},
        {"past the end", 256, {{at(noteOn(60), 1000)}}, {{255, noteOn(60)}}, false},
        {"before the start", 256, {{at(noteOn(60), -7), at(noteOn(72), 9)}}, {{0, noteOn(60)}, {9, noteOn(72)}}, false},
        {"held back", 512, {{at(noteOn(60), 400), at(noteOn(72), 100)}}, {{400, noteOn(60)}, {400, noteOn(72)}}, false},
        {"held back by an ignored message", 512, {{at(bend, 300), at(noteOn(60), 100)}}, {{300, noteOn(60)}}, false},
        {"two lists", 512, {{at(noteOn(60), 200)}, {at(noteOn(72), 50), at(noteOff(72), 300)}},
         {{200, noteOn(60)}, {200, noteOn(72)}, {300, noteOff(72)}}, false},
        {"calls of no frames keep the queue", 512, {{at(noteOn(60), 100), at(noteOff(60), 300)}},
         {{100, noteOn(60)}, {300, noteOff(60)}}, true},
    };
    for (const Case& c : cases) {
        const Stereo input = Stereo::noise(static_cast<std::size_t>(c.frames) + 3000, 0.3f, 5);
        Player player = listener();
        for (const auto& messages : c.lists) {
            EventList list;
            for (const EventList::Midi& message : messages) list.add(message);
            EXPECT_EQ(player->dispatch(effProcessEvents, 0, 0, list.get()), 1);
        }
        if (c.emptyCallsFirst) {
            float* none[2] = {nullptr, nullptr};
            Stereo scratch(1);
            float* buffers[2] = {scratch.left.data(), scratch.right.data()};
            player->processReplacing(buffers, buffers, 0);
            player->process(buffers, buffers, -1);
            player->processReplacing(none, none, -512);
        }
        Stereo out = player.run(input.slice(0, static_cast<std::size_t>(c.frames)), static_cast<std::size_t>(c.frames));
        out.append(player.run(input.slice(static_cast<std::size_t>(c.frames), input.frames())));
        EXPECT_EQ(out, playSplit(input, c.expected)) << c.what;
    }
}

// The queue holds 4096 messages. On the processing thread a message that
// finds it full makes room by applying the oldest one at once: the order
// stays, and only that message moves to the block's start. So 4095 note-ons
// with their note-offs and controller 123 leave nothing sounding, and a note
// behind 4096 stray note-offs still starts at its frame.
TEST(MidiTiming, FullQueueKeepsTheOrder) {
    const Stereo input = Stereo::noise(4000, 0.3f, 9);
    struct Case {
        const char* what;
        std::vector<EventList::Midi> sent;
        std::vector<Timed> expected;
    } cases[] = {
        {"4095 notes, their note-offs, controller 123", {}, {{1, noteOn(69)}, {51, noteOff(69)}}},
        {"4096 stray note-offs, then a note", {}, {{101, noteOn(69)}}},
    };
    for (int i = 0; i < 4095; ++i) cases[0].sent.push_back({kNoteOnStatus, 69, 100, 0});
    for (int i = 0; i < 4095; ++i) cases[0].sent.push_back({kNoteOffStatus, 69, 0, 50});
    cases[0].sent.push_back({0xB0, 123, 0, 60});
    for (int i = 0; i < 4096; ++i) cases[1].sent.push_back({kNoteOffStatus, 69, 0, 100});
    cases[1].sent.push_back({kNoteOnStatus, 69, 100, 100});
    for (const Case& c : cases) {
        EventList list;
        for (const EventList::Midi& message : c.sent) list.add(message);
        Player player = listener();
        Stereo out = player.run(input.slice(0, 1));  // a first block: the processing thread is known
        EXPECT_EQ(player->dispatch(effProcessEvents, 0, 0, list.get()), 1);
        out.append(player.run(input.slice(1, input.frames())));
        EXPECT_EQ(out, playSplit(input, c.expected)) << c.what;
    }
}

}  // namespace
