// A reader of Standard MIDI Files (formats 0, 1 and 2): the channel messages
// of every track, merged in time order, with their times in seconds through
// the file's tempo map. It reads from memory, checks every length against
// the bytes it has, and turns any malformed file into one exception with a
// short reason, so that no input can crash or mislead the program.
//
// The messages are walked, not stored: a File checks the whole file once
// and then hands out cursors that merge the tracks as they go, so the
// memory needed beyond the file's bytes grows with its number of tracks
// only.
//
// What it accepts beyond the strict letter of the format, because real files
// do it: running status kept across system-exclusive and meta events,
// system-exclusive messages split into packets (F0 ... then F7 continuations)
// and of zero length, header chunks longer than six bytes, and chunks of
// unknown kinds (skipped).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace smf {

// A file the reader refuses; what() is the reason ("track 2 is truncated").
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A channel message: note, key or channel pressure, controller, program or
// pitch bend. Programs and channel pressure have one data byte (data2 is 0).
struct ChannelMessage {
    double seconds = 0.0;
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;
    std::uint8_t data2 = 0;
};

struct Song {
    std::vector<ChannelMessage> messages;  // in time order; ties keep track, then file order
    double seconds = 0.0;                  // time of the last channel message
    int skipped = 0;                       // system-exclusive messages (packets), which are not played
};

// Events later than this many seconds make the file malformed.
constexpr double kMaxSeconds = 86400.0;

class TrackReader;

// A checked file. The bytes must outlive it and its cursors.
class File {
public:
    // Reads the whole file once; throws FormatError.
    File(const std::uint8_t* bytes, std::size_t size);

    double seconds() const noexcept { return seconds_; }       // time of the last channel message
    int skipped() const noexcept { return skipped_; }          // system-exclusive messages (packets)
    std::size_t messages() const noexcept { return messages_; }  // channel messages

    // The channel messages in time order; ties keep track, then file order.
    class Cursor {
    public:
        explicit Cursor(const File& file);
        ~Cursor();
        Cursor(Cursor&&) noexcept;
        Cursor& operator=(Cursor&&) noexcept;
        // The next message; false after the last. Throws FormatError (only
        // while the File's constructor checks the file).
        bool next(ChannelMessage& message);

    private:
        struct State;
        std::unique_ptr<State> state_;
    };
    Cursor cursor() const { return Cursor(*this); }

private:
    friend class Cursor;
    std::vector<std::pair<const std::uint8_t*, const std::uint8_t*>> tracks_;  // each track chunk's data
    std::uint32_t division_ = 0;
    double seconds_ = 0.0;
    int skipped_ = 0;
    std::size_t messages_ = 0;
};

// All channel messages at once (for small files and the tests). Throws FormatError.
Song read(const std::uint8_t* bytes, std::size_t size);
inline Song read(const std::vector<std::uint8_t>& bytes) { return read(bytes.data(), bytes.size()); }

}  // namespace smf
