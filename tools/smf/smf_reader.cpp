#include "smf_reader.h"

#include <algorithm>
#include <cstring>

namespace smf {

namespace {

constexpr std::uint8_t kMeta = 0xFF;
constexpr std::uint8_t kEndOfTrack = 0x2F;
constexpr std::uint8_t kSetTempo = 0x51;
constexpr std::uint32_t kDefaultTempo = 500000;  // microseconds per quarter note: 120 beats per minute

std::uint32_t bigEndian(const std::uint8_t* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// A channel message or a tempo at a tick of one track.
struct TrackEvent {
    std::uint64_t tick;
    int track;
    std::size_t order;  // position in the file, for a stable merge
    bool isTempo;
    std::uint32_t tempo;  // microseconds per quarter note
    ChannelMessage message;
};

// Walks the events of one track chunk, which must end with the end-of-track
// event and hold nothing after it.
class TrackReader {
public:
    TrackReader(const std::uint8_t* begin, const std::uint8_t* end, int track)
        : at_(begin), end_(end), track_(track) {}

    void read(std::vector<TrackEvent>& events, int& skipped) {
        std::uint8_t running = 0;
        std::uint64_t tick = 0;
        while (at_ < end_) {
            tick += variableLength();
            std::uint8_t status = byte();
            if (status < 0x80) {
                if (!running) fail("has data without a status byte");
                status = running;
                --at_;  // the byte was the first data byte
            } else if (status < 0xF0) {
                running = status;
            }

            if (status == kMeta) {
                const std::uint8_t type = byte();
                const std::uint32_t length = variableLength();
                const std::uint8_t* data = take(length);
                if (type == kEndOfTrack) {
                    if (at_ != end_) fail("has data after its end-of-track event");
                    return;
                }
                if (type == kSetTempo) {
                    if (length != 3) fail("has a set-tempo event of " + std::to_string(length) + " bytes, not 3");
                    const std::uint32_t tempo = bigEndian(data, 3);
                    if (tempo == 0) fail("has a set-tempo event of zero");
                    events.push_back({tick, track_, events.size(), true, tempo, {}});
                }
            } else if (status == 0xF0 || status == 0xF7) {
                // A system-exclusive message or a packet of one: not played.
                take(variableLength());
                ++skipped;
            } else if (status > 0xF0) {
                fail("has a system message that does not belong in a file");
            } else {
                const int kind = status & 0xF0;
                const int dataBytes = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
                ChannelMessage message;
                message.status = status;
                message.data1 = dataByte();
                if (dataBytes == 2) message.data2 = dataByte();
                events.push_back({tick, track_, events.size(), false, 0, message});
            }
        }
        fail("does not end with an end-of-track event");
    }

private:
    [[noreturn]] void fail(const std::string& problem) const {
        throw FormatError("track " + std::to_string(track_) + " " + problem);
    }
    std::uint8_t byte() {
        if (at_ >= end_) fail("is truncated");
        return *at_++;
    }
    std::uint8_t dataByte() {
        const std::uint8_t b = byte();
        if (b >= 0x80) fail("has a message with a missing data byte");
        return b;
    }
    std::uint32_t variableLength() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t b = byte();
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80)) return value;
        }
        fail("has a number longer than four bytes");
    }
    const std::uint8_t* take(std::uint32_t bytes) {
        if (bytes > static_cast<std::size_t>(end_ - at_)) fail("is truncated");
        const std::uint8_t* data = at_;
        at_ += bytes;
        return data;
    }

    const std::uint8_t* at_;
    const std::uint8_t* end_;
    int track_;
};

// Ticks to seconds: metrical time through the tempo changes, or SMPTE time
// (frames per second and ticks per frame) where tempo does not apply.
class Clock {
public:
    explicit Clock(std::uint32_t division) {
        if (division & 0x8000) {
            const int framesPerSecond = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
            const int ticksPerFrame = static_cast<int>(division & 0xFF);
            if (framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
                throw FormatError("the time division has an unknown frame rate");
            if (ticksPerFrame == 0) throw FormatError("the file declares no time division");
            const double rate = framesPerSecond == 29 ? 30000.0 / 1001.0 : framesPerSecond;
            fixedSecondsPerTick_ = 1.0 / (rate * ticksPerFrame);
        } else {
            if (division == 0) throw FormatError("the file declares no time division");
            ticksPerQuarter_ = division;
        }
    }

    // Events come in tick order; a tempo event changes the time of the ticks after it.
    double seconds(const TrackEvent& event) {
        if (fixedSecondsPerTick_ > 0.0) return static_cast<double>(event.tick) * fixedSecondsPerTick_;
        const double at = secondsAtTempoChange_ + static_cast<double>(event.tick - tempoChangeTick_) * tempo_ /
                                                      (1e6 * ticksPerQuarter_);
        if (event.isTempo) {
            secondsAtTempoChange_ = at;
            tempoChangeTick_ = event.tick;
            tempo_ = event.tempo;
        }
        return at;
    }

private:
    double fixedSecondsPerTick_ = 0.0;
    double ticksPerQuarter_ = 0.0;
    double tempo_ = kDefaultTempo;
    double secondsAtTempoChange_ = 0.0;
    std::uint64_t tempoChangeTick_ = 0;
};

}  // namespace

Song read(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0) throw FormatError("not a Standard MIDI File");
    const std::uint32_t headerLength = bigEndian(data + 4, 4);
    if (headerLength < 6 || headerLength > size - 8) throw FormatError("the header chunk has the wrong length");
    const std::uint32_t format = bigEndian(data + 8, 2);
    const std::uint32_t tracks = bigEndian(data + 10, 2);
    if (format > 2) throw FormatError("unknown format " + std::to_string(format));
    if (tracks == 0) throw FormatError("the file declares no track");
    Clock clock(bigEndian(data + 12, 2));

    Song song;
    std::vector<TrackEvent> events;
    std::uint32_t found = 0;
    std::size_t at = 8 + headerLength;
    while (at < size) {
        if (size - at < 8) throw FormatError("the file ends inside a chunk header");
        const std::uint32_t length = bigEndian(data + at + 4, 4);
        if (length > size - at - 8) throw FormatError("a chunk is truncated");
        if (std::memcmp(data + at, "MTrk", 4) == 0) {
            ++found;
            TrackReader(data + at + 8, data + at + 8 + length, static_cast<int>(found)).read(events, song.skipped);
        }
        at += 8 + length;  // chunks of other kinds are skipped
    }
    if (found != tracks)
        throw FormatError("the header declares " + std::to_string(tracks) + " tracks but the file has " +
                          std::to_string(found));

    // One time line for all tracks: the tempo events of any track apply to all.
    std::stable_sort(events.begin(), events.end(), [](const TrackEvent& a, const TrackEvent& b) {
        if (a.tick != b.tick) return a.tick < b.tick;
        if (a.track != b.track) return a.track < b.track;
        return a.order < b.order;
    });
    for (const TrackEvent& event : events) {
        const double seconds = clock.seconds(event);
        if (!(seconds <= kMaxSeconds)) throw FormatError("an event lies beyond a day");
        if (event.isTempo) continue;
        ChannelMessage message = event.message;
        message.seconds = seconds;
        song.messages.push_back(message);
        song.seconds = std::max(song.seconds, seconds);
    }
    return song;
}

}  // namespace smf
