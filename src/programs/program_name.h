// A program's name, renamed and read from any thread without a lock.
//
// The name is kept twice, and a counter tells readers which copy to read: an
// even count copy 0, an odd count copy 1. A rename counts once (readers move
// to copy 1, which still holds the old name), rewrites copy 0, counts again
// (readers move to copy 0, the new name) and rewrites copy 1. A reader copies
// its copy and keeps the result if the counter did not move meanwhile, else it
// reads again; it waits only while renames make progress, never on a rename
// that stalls. Every character is an atomic, so no access is a data race.
#pragma once

#include <atomic>
#include <cstdint>

constexpr int kProgramNameMax = 48;  // characters, not counting the terminating zero

class ProgramName {
public:
    explicit ProgramName(const char* text);
    ProgramName(const ProgramName&) = delete;
    ProgramName& operator=(const ProgramName&) = delete;

    // Stores the text cut to kProgramNameMax characters; reads no further than
    // that, so the text need not be terminated. A rename that finds another
    // one under way on this name is dropped: the one under way lands after it.
    void set(const char* text);

    // Writes the name and its terminating zero, at most `size` bytes (at
    // most kProgramNameMax + 1), always a name that was set as a whole. A
    // name too long for `size` is cut before the character that does not
    // fit, also one of several UTF-8 bytes.
    void copyTo(char* destination, int size = kProgramNameMax + 1) const;

private:
    using Text = std::atomic<char>[kProgramNameMax + 1];

    static void write(Text& copy, const char* text, int length);

    std::atomic<std::uint32_t> fRenames{0};  // counted twice per rename; parity = the copy to read
    std::atomic<bool> fRenaming{false};      // a rename is under way
    Text fCopies[2];
};
