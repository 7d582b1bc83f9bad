// The Standard MIDI File reader (tools/smf): files that real programs write,
// including the ones that crashed the library it replaced, play; malformed
// files end in one reason; and a fuzz run over a corpus in the repository
// and over generated files finds no crash, which the AddressSanitizer build
// would report.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "midi_bytes.h"
#include "smf_reader.h"

namespace {

using midi_bytes::Bytes;
using midi_bytes::midiFile;

// Concatenates the parts in order, so one track body can be assembled from several event pieces.
Bytes join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// A note-on at delta 0: the delta byte, the status, the key and the velocity.
const Bytes kNoteOn{0, 0x90, 60, 100};

TEST(MidiReader, FilesThatRealProgramsWritePlay) {
    // messages is how many channel messages the reader must keep, and skipped how many events it
    // must count as skipped. In these cases each sysex (0xF0) and continuation (0xF7) event counts
    // as skipped, while a meta event or an unknown chunk does not. The longer header declares 8
    // bytes, so its two extra bytes must be passed over to reach the track.
    struct Case {
        const char* name;
        Bytes file;
        std::size_t messages;
        int skipped;
    } const cases[] = {
        {"sysex continuation packets", midiFile({join({{0, 0xF0, 2, 0x43, 0x10}, {0, 0xF7, 2, 0x4C, 0xF7}, kNoteOn})}), 1, 2},
        {"running status after a sysex", midiFile({join({kNoteOn, {0, 0xF0, 1, 0xF7}, {10, 62, 100}})}), 2, 1},
        {"zero-length sysex then data", midiFile({join({{0, 0xF0, 0}, kNoteOn, {0, 0xF7, 0}})}), 1, 2},
        {"running status after a meta event", midiFile({join({kNoteOn, {0, 0xFF, 0x01, 1, 'x'}, {5, 64, 90}})}), 2, 0},
        {"program and pressure: one data byte", midiFile({{0, 0xC0, 5, 0, 0xD0, 40, 3, 41}}), 3, 0},
        {"an unknown chunk is skipped", join({midiFile({kNoteOn}), {'X', 'Y', 'Z', 'W', 0, 0, 0, 1, 7}}), 1, 0},
        {"format 2, three tracks", midiFile({kNoteOn, kNoteOn, {}}, 2), 2, 0},
        {"a longer header chunk", Bytes{'M', 'T', 'h', 'd', 0, 0, 0, 8, 0, 0, 0, 1, 0, 96, 0xAA, 0xBB,
                                        'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0}, 0, 0},
    };
    // SCOPED_TRACE adds the case's name to any failure inside the loop; smf::read is given the
    // bytes in memory.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const smf::Song song = smf::read(c.file);
        EXPECT_EQ(song.messages.size(), c.messages);
        EXPECT_EQ(song.skipped, c.skipped);
    }
}

TEST(MidiReader, TempoChangesAndTimeCodeDivisionSetTheTimes) {
    // 96 pulses per quarter; 120 bpm for one quarter, then 60 bpm (1 s per quarter).
    const Bytes tempoTrack{0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 96, 0xFF, 0x51, 3, 0x0F, 0x42, 0x40};
    // Deltas of 96 and 96 pulses put the note-off at one quarter, 0.5 s at the first tempo, and
    // the next note-on one quarter later at the new tempo, 0.5 + 1.0 = 1.5 s. The tempo events sit
    // in the other track, so the reader must apply one track's tempo map to every track.
    const Bytes notes{0, 0x90, 60, 100, 96, 0x80, 60, 0, 96, 0x90, 62, 100};
    const smf::Song song = smf::read(midiFile({tempoTrack, notes}));
    // The note-off counts as a message, so the note track yields three.
    ASSERT_EQ(song.messages.size(), 3u);
    EXPECT_DOUBLE_EQ(song.messages[1].seconds, 0.5);
    EXPECT_DOUBLE_EQ(song.messages[2].seconds, 1.5);
    EXPECT_DOUBLE_EQ(song.seconds, 1.5);
    EXPECT_EQ(song.messages[2].data1, 62);

    // 25 frames per second, 40 ticks per frame: a millisecond per tick; tempo does not apply.
    const int division = (0x100 - 25) << 8 | 40;
    // In one format 0 track the tempo events take 96 ticks, and the delta 0x83 0x60 is 3 × 128 +
    // 96 = 480, so the note-on falls at 576 ticks.
    const smf::Song timeCode = smf::read(midiFile({join({tempoTrack, {0x83, 0x60, 0x90, 60, 1}})}, 0, division));
    ASSERT_EQ(timeCode.messages.size(), 1u);
    EXPECT_DOUBLE_EQ(timeCode.messages[0].seconds, 0.48 + 0.096);  // 96 ticks, then 480
}

// Each case must throw smf::FormatError with the case's reason somewhere in its text; any other
// exception escapes and fails the test.
TEST(MidiReader, MalformedFilesEndInOneReason) {
    // A valid format 0 header with one track and 96 pulses per quarter, used unless a case passes
    // its own head.
    const Bytes header{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96};
    // The events go in exactly as given, with no end-of-track added; only the two low bytes of the
    // chunk length are filled, which is enough for lists under 65,536 bytes.
    auto track = [&](const Bytes& events, Bytes head = {}) {
        Bytes bytes = head.empty() ? header : head;
        const std::size_t n = events.size();
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', 0, 0, static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n & 0xFF)});
        bytes.insert(bytes.end(), events.begin(), events.end());
        return bytes;
    };
    const Bytes end{0, 0xFF, 0x2F, 0};
    // Appends the end-of-track event, for cases whose fault lies before it.
    auto with = [&](Bytes events) {
        events.insert(events.end(), end.begin(), end.end());
        return events;
    };
    // Removing the final byte leaves the chunk's declared length running one byte past the end of
    // the file.
    auto withoutLastByte = [](Bytes bytes) {
        bytes.pop_back();
        return bytes;
    };
    // reason is a fragment the message must contain, and tracks are numbered from 1. In "sysex
    // length past the end" the length 0x81 0x00 is 128 with two bytes present; in "endless number"
    // four bytes in a row carry the continuation bit. In "beyond a day" each delta 0x8F 0xFF 0xFF
    // 0x7F is 2^25 − 1 pulses, which alone is about 174,763 s at the default tempo, past the
    // 86,400 s of a day.
    struct Case {
        const char* name;
        Bytes bytes;
        const char* reason;
    } const cases[] = {
        {"no end-of-track", track({0, 0x90, 60, 100}), "track 1 does not end with an end-of-track event"},
        {"data after end-of-track", track({0, 0xFF, 0x2F, 0, 0, 0x90, 60, 100}), "data after its end-of-track"},
        {"message cut short", track({0, 0x90, 60}), "track 1 is truncated"},
        {"missing data byte", track(with({0, 0x90, 60, 0x80})), "missing data byte"},
        {"data before any status", track(with({0, 60, 100})), "without a status byte"},
        {"meta length past the end", track({0, 0xFF, 0x01, 50, 'x'}), "track 1 is truncated"},
        {"sysex length past the end", track({0, 0xF0, 0x81, 0x00, 1, 2}), "track 1 is truncated"},
        {"endless number", track(with({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100})), "longer than four bytes"},
        {"system message in a file", track(with({0, 0xF8})), "system message"},
        {"set-tempo of no bytes", track(with({0, 0xFF, 0x51, 0})), "set-tempo event of 0 bytes, not 3"},
        {"set-tempo of one byte", track(with({0, 0xFF, 0x51, 1, 9})), "set-tempo event of 1 bytes, not 3"},
        {"set-tempo of zero", track(with({0, 0xFF, 0x51, 3, 0, 0, 0})), "set-tempo event of zero"},
        {"beyond a day", track(with({0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 1, 0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 1,
                                     0, 0xFF, 0x51, 3, 0xFF, 0xFF, 0xFF, 0x8F, 0xFF, 0xFF, 0x7F, 0x90, 60, 1})),
         "beyond a day"},
        {"chunk longer than the file", withoutLastByte(track(end)), "a chunk is truncated"},
        {"too few tracks", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 2, 0, 96}), "declares 2 tracks but"},
        {"no tracks", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 0, 0, 96}), "declares no track"},
        {"no division", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0, 0}), "no time division"},
        {"odd frame rate", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, 1, 0xE0, 4}), "unknown frame rate"},
        {"short header", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 5, 0, 1, 0, 1, 0, 96}), "wrong length"},
        {"format 3", track(end, {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 3, 0, 1, 0, 96}), "unknown format 3"},
        {"not MIDI", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 0, 0}, "not a Standard MIDI File"},
        {"empty", Bytes{}, "not a Standard MIDI File"},
    };
    // A read that returns is reported as accepted; only a FormatError whose text holds the reason
    // passes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            smf::read(c.bytes);
            ADD_FAILURE() << "accepted";
        } catch (const smf::FormatError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

// A random file of the kinds real programs write, and the number of channel
// messages in it.
std::pair<Bytes, std::size_t> generatedFile(std::mt19937& random) {
    // pick(n) gives 0 to n − 1 from the shared generator, so each file depends only on the
    // generator's state; every bound passed here is positive.
    auto pick = [&](int below) { return static_cast<int>(random() % static_cast<unsigned>(below)); };
    // One to four tracks, then zero to 39 events in each.
    const int trackCount = 1 + pick(4);
    std::vector<Bytes> tracks;
    std::size_t messages = 0;
    for (int t = 0; t < trackCount; ++t) {
        Bytes track;
        // running is the last status byte written in this track, reset for each track; it is kept
        // across the sysex and meta events between channel messages, which the reader must accept,
        // as the first test's cases show.
        int running = 0;
        for (int e = pick(40); e > 0; --e) {
            // One delta in four is under 20,000 pulses and may need a three-byte number, since
            // 19,999 exceeds 16,383; the others are under 100 and take one byte.
            const Bytes delta = midi_bytes::variableLength(static_cast<std::uint32_t>(pick(4) == 0 ? pick(20000) : pick(100)));
            track.insert(track.end(), delta.begin(), delta.end());
            switch (pick(6)) {
                case 0: {  // a system-exclusive message, maybe in packets, maybe empty
                    // A third of sysex events are empty. The data bytes stay under 128 and no
                    // closing 0xF7 is appended, so the length alone bounds the event.
                    const int length = pick(3) == 0 ? 0 : pick(300);
                    // A third of sysex events begin with 0xF7, the continuation form, and the rest
                    // with 0xF0.
                    track.push_back(pick(3) == 0 ? 0xF7 : 0xF0);
                    const Bytes size = midi_bytes::variableLength(static_cast<std::uint32_t>(length));
                    track.insert(track.end(), size.begin(), size.end());
                    for (int i = 0; i < length; ++i) track.push_back(static_cast<unsigned char>(pick(128)));
                    break;
                }
                case 1: {  // a meta event: tempo or text
                    track.push_back(0xFF);
                    if (pick(2)) {
                        // The top tempo byte is under 8 and the lowest is 1 to 255, so the tempo
                        // is never zero and stays under 2^19 microseconds per quarter.
                        track.insert(track.end(), {0x51, 3, static_cast<unsigned char>(pick(8)),
                                                   static_cast<unsigned char>(pick(256)),
                                                   static_cast<unsigned char>(1 + pick(255))});
                    } else {
                        const int length = pick(20);
                        // Meta types 1 to 9 with a one-byte length under 20, so neither
                        // end-of-track (0x2F) nor set-tempo (0x51) is generated here.
                        track.insert(track.end(), {static_cast<unsigned char>(1 + pick(9)), static_cast<unsigned char>(length)});
                        for (int i = 0; i < length; ++i) track.push_back(static_cast<unsigned char>(pick(256)));
                    }
                    break;
                }
                default: {  // a channel message, with running status when it may
                    // 0x80 to 0xEF: seven channel-message kinds on any of 16 channels, never a
                    // system byte.
                    const int status = 0x80 + pick(7) * 0x10 + pick(16);
                    // The status byte is left out (running status) only when it repeats the
                    // previous one, and then only half the time.
                    if (status != running || pick(2)) track.push_back(static_cast<unsigned char>(status));
                    running = status;
                    track.push_back(static_cast<unsigned char>(pick(128)));
                    // Program change and channel pressure take one data byte and the other kinds
                    // take two, matching what writeMidi writes.
                    if ((status & 0xF0) != 0xC0 && (status & 0xF0) != 0xD0) track.push_back(static_cast<unsigned char>(pick(128)));
                    // Only channel messages are counted; the test compares this with the reader's
                    // message count.
                    ++messages;
                }
            }
        }
        tracks.push_back(track);
    }
    // A quarter of the files use 25-frame time code with 1 to 80 ticks per frame, and the rest use
    // 1 to 960 pulses per quarter; the division is never zero.
    const int division = pick(4) == 0 ? ((0x100 - 25) << 8 | (1 + pick(80))) : 1 + pick(960);
    // A single track may be format 0, 1 or 2, but several tracks get format 1 or 2, because format
    // 0 holds exactly one track.
    return {midiFile(tracks, trackCount == 1 ? pick(3) : 1 + pick(2), division), messages};
}

// The corpus folder comes from a build macro. directory_iterator gives no set order, and because
// the generator is shared, that order decides which damages each file gets.
std::vector<Bytes> corpus() {
    std::vector<Bytes> files;
    for (const auto& entry : std::filesystem::directory_iterator(ORVALUNE_MIDI_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
}

// One of a few damages: flipped, inserted, removed or overwritten bytes, a
// cut, or a large length written over four bytes.
Bytes damaged(Bytes file, std::mt19937& random) {
    // pick(0) returns 0, so a file cut down to nothing does not divide by zero; the loop also
    // stops once the file is empty.
    auto pick = [&](std::size_t below) { return below == 0 ? 0 : static_cast<std::size_t>(random() % below); };
    for (std::size_t damages = 1 + pick(4); damages > 0 && !file.empty(); --damages) {
        // at always indexes an existing byte, because the loop runs only while the file is
        // non-empty.
        const std::size_t at = pick(file.size());
        switch (pick(6)) {
            case 0: file[at] ^= static_cast<unsigned char>(1u << pick(8)); break;
            case 1: file.insert(file.begin() + static_cast<std::ptrdiff_t>(at), static_cast<unsigned char>(pick(256))); break;
            case 2: file.erase(file.begin() + static_cast<std::ptrdiff_t>(at)); break;
            // Overwrites one byte with a value that matters at MIDI boundaries: zero, the largest
            // data byte, the smallest status byte, the two sysex starts and 0xFF.
            case 3: file[at] = static_cast<unsigned char>(std::initializer_list<int>{0x00, 0x7F, 0x80, 0xF0, 0xF7, 0xFF}.begin()[pick(6)]); break;
            // Cuts the file to at bytes; at zero it becomes empty and the remaining damages are
            // skipped.
            case 4: file.resize(at); break;
            default:
                // std::min stops the run of 0xFF bytes at the end of the file, so fewer than four
                // are written near the end.
                for (std::size_t i = at; i < std::min(file.size(), at + 4); ++i) file[i] = 0xFF;
        }
    }
    return file;
}

// How many files: ORVALUNE_FUZZ_FILES, by default 2000 generated ones and
// 20 damaged copies of each file of the corpus and of every tenth generated.
int fuzzFiles() {
    // A value atoi cannot read gives 0, which generates no files at all.
    const char* text = std::getenv("ORVALUNE_FUZZ_FILES");
    return text ? std::atoi(text) : 2000;
}

TEST(MidiReaderFuzz, GeneratedFilesPlayAndDamagedOnesNeverCrash) {
    const auto start = std::chrono::steady_clock::now();
    // The fixed seed makes every run generate and damage the same files.
    std::mt19937 random(20240611);
    std::vector<Bytes> seeds = corpus();
    ASSERT_FALSE(seeds.empty());
    int played = 0, refused = 0, read = 0;
    for (const Bytes& seed : seeds) {
        // Only the corpus files are checked here; the generated files join the seeds afterwards.
        EXPECT_NO_THROW(smf::read(seed));  // the corpus holds files that must play
    }
    // fuzzFiles() is called again on each pass, so the environment is read once per file.
    for (int i = 0; i < fuzzFiles(); ++i) {
        const auto [file, messages] = generatedFile(random);
        try {
            // A generated file must read back with exactly its counted channel messages; a refusal
            // counts as a failure.
            EXPECT_EQ(smf::read(file).messages.size(), messages);
            ++played;
        } catch (const smf::FormatError& error) {
            ADD_FAILURE() << "a valid file was refused: " << error.what();
        }
        // Every tenth generated file (i = 0, 10, 20, …) joins the seeds: 200 more at the default
        // count.
        if (i % 10 == 0) seeds.push_back(file);
    }
    // Each seed gets 20 damaged copies. Reading or refusing both pass, so this loop fails only on
    // a crash or an exception other than FormatError.
    for (const Bytes& seed : seeds) {
        for (int copy = 0; copy < 20; ++copy) {
            try {
                // Each call takes a fresh copy of the seed, so damages do not build up from one
                // copy to the next.
                smf::read(damaged(seed, random));
                ++read;
            } catch (const smf::FormatError&) {
                ++refused;
            }
        }
    }
    // The time and the counts are only printed; nothing is asserted on them.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("midi fuzz: %d generated files played, %d damaged files read, %d refused, in %.1f s\n", played, read,
                refused, seconds);
}

}  // namespace
