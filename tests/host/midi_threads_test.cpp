// MIDI sent from another thread than the one that processes, as a few hosts
// do: while blocks run, a second thread sends its event lists. No note-off may
// be lost, and a flood that fills the queue may drop messages but never
// leave a note sounding. The ThreadSanitizer build runs these too.

#include <atomic>
#include <thread>

#include "audio_fixture.h"

namespace {

// The voice alone: a square at full level while a note sounds, silence
// otherwise (the input is silent), with a release of 10000 frames.
Player squareVoice() {
    Player player;
    player.set(kWaveform, kSquare);
    player.set(kAttack, 1.0f);
    player.set(kRelease, 1.0f);
    player.set(kDryWet, 1.0f);
    player.set(kVolume, 0.5f);
    return player;
}

bool silent(const Stereo& out) { return out == Stereo(out.frames()); }

// Processes blocks of 64 frames until `stop` is set, then a release's
// length more, and answers the 1000 frames after that.
Stereo processUntil(Player& player, const std::atomic<bool>& stop) {
    while (!stop.load()) player.run(64, 0.0f, 0.0f, 64);
    player.run(10064, 0.0f, 0.0f, 64);
    return player.run(1000, 0.0f, 0.0f, 64);
}

TEST(MidiThreads, NoNoteOffIsLostAtOrdinaryRates) {
    for (int round = 0; round < 20; ++round) {
        Player player = squareVoice();
        player.run(64, 0.0f, 0.0f);  // the processing thread is this one
        std::atomic<bool> sent{false};
        std::thread sender([&] {
            for (int pair = 0; pair < 50; ++pair) {
                player.midi({noteOn(60 + pair % 12)});
                std::this_thread::yield();
                player.midi({noteOff(60 + pair % 12)});
            }
            sent.store(true);
        });
        const Stereo after = processUntil(player, sent);
        sender.join();
        EXPECT_TRUE(silent(after)) << "round " << round << ": a note still sounds";
    }
}

TEST(MidiThreads, AFloodThatFillsTheQueueLeavesNothingSounding) {
    Player player = squareVoice();
    player.run(64, 0.0f, 0.0f);  // the processing thread is this one
    // 5000 note-ons in one list from another thread: more than the queue
    // holds, so the last ones are dropped, their note-offs never come.
    std::thread sender([&] {
        EventList flood;
        for (int i = 0; i < 5000; ++i) flood.add(noteOn(69));
        player->dispatch(effProcessEvents, 0, 0, flood.get());
    });
    sender.join();
    const Stereo first = player.run(64, 0.0f, 0.0f);
    EXPECT_FALSE(silent(first)) << "the notes that fitted play";
    player.run(10000, 0.0f, 0.0f);  // the release
    EXPECT_TRUE(silent(player.run(1000, 0.0f, 0.0f))) << "the dropped messages released the voice";

    // The voice plays again on the next note.
    player.midi({noteOn(69)});
    EXPECT_FALSE(silent(player.run(64, 0.0f, 0.0f)));
}

}  // namespace
