#include "smf_reader.h"

#include <algorithm>
#include <cstring>
#include <queue>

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
    std::uint64_t tick = 0;
    bool isTempo = false;
    std::uint32_t tempo = 0;  // microseconds per quarter note
    ChannelMessage message;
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

// Walks the events of one track chunk, which must end with the end-of-track
// event and hold nothing after it.
class TrackReader {
public:
    TrackReader(const std::uint8_t* begin, const std::uint8_t* end, int track) : at_(begin), end_(end), track_(track) {}

    int track() const noexcept { return track_; }

    // The next tempo or channel event; false after the end-of-track event.
    // Counts the system-exclusive messages it passes in `skipped`.
    bool next(TrackEvent& event, int& skipped) {
        while (at_ < end_) {
            tick_ += variableLength();
            std::uint8_t status = byte();
            if (status < 0x80) {
                if (!running_) fail("has data without a status byte");
                status = running_;
                --at_;  // the byte was the first data byte
            } else if (status < 0xF0) {
                running_ = status;
            }

            if (status == kMeta) {
                const std::uint8_t type = byte();
                const std::uint32_t length = variableLength();
                const std::uint8_t* data = take(length);
                if (type == kEndOfTrack) {
                    if (at_ != end_) fail("has data after its end-of-track event");
                    ended_ = true;
                    return false;
                }
                if (type == kSetTempo) {
                    if (length != 3) fail("has a set-tempo event of " + std::to_string(length) + " bytes, not 3");
                    const std::uint32_t tempo = bigEndian(data, 3);
                    if (tempo == 0) fail("has a set-tempo event of zero");
                    event = TrackEvent{tick_, true, tempo, {}};
                    return true;
                }
            } else if (status == 0xF0 || status == 0xF7) {
                // A system-exclusive message or a packet of one: not played.
                take(variableLength());
                ++skipped;
            } else if (status > 0xF0) {
                fail("has a system message that does not belong in a file");
            } else {
                const int kind = status & 0xF0;
                ChannelMessage message;
                message.status = status;
                message.data1 = dataByte();
                if (kind != 0xC0 && kind != 0xD0) message.data2 = dataByte();
                event = TrackEvent{tick_, false, 0, message};
                return true;
            }
        }
        if (!ended_) fail("does not end with an end-of-track event");
        return false;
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
    std::uint64_t tick_ = 0;
    std::uint8_t running_ = 0;
    bool ended_ = false;
};

// The tracks merged by tick: each track's next event waits in a queue that
// hands out the earliest (the lower track first on a tie); a track's events
// keep their file order because only one of them waits at a time.
struct File::Cursor::State {
    struct Pending {
        TrackEvent event;
        std::size_t track;
        bool operator>(const Pending& other) const {
            return event.tick != other.event.tick ? event.tick > other.event.tick : track > other.track;
        }
    };

    explicit State(const File& file) : clock(file.division_) {
        for (std::size_t i = 0; i < file.tracks_.size(); ++i)
            readers.emplace_back(file.tracks_[i].first, file.tracks_[i].second, static_cast<int>(i + 1));
        for (std::size_t i = 0; i < readers.size(); ++i) advance(i);
    }

    void advance(std::size_t track) {
        TrackEvent event;
        if (readers[track].next(event, skipped)) waiting.push({event, track});
    }

    std::vector<TrackReader> readers;
    std::priority_queue<Pending, std::vector<Pending>, std::greater<Pending>> waiting;
    Clock clock;
    int skipped = 0;
};

File::Cursor::Cursor(const File& file) : state_(std::make_unique<State>(file)) {}
File::Cursor::~Cursor() = default;
File::Cursor::Cursor(Cursor&&) noexcept = default;
File::Cursor& File::Cursor::operator=(Cursor&&) noexcept = default;

bool File::Cursor::next(ChannelMessage& message) {
    State& s = *state_;
    while (!s.waiting.empty()) {
        const State::Pending earliest = s.waiting.top();
        s.waiting.pop();
        s.advance(earliest.track);
        const double seconds = s.clock.seconds(earliest.event);
        if (!(seconds <= kMaxSeconds)) throw FormatError("an event lies beyond a day");
        if (earliest.event.isTempo) continue;
        message = earliest.event.message;
        message.seconds = seconds;
        return true;
    }
    return false;
}

File::File(const std::uint8_t* data, std::size_t size) {
    if (size < 14 || std::memcmp(data, "MThd", 4) != 0) throw FormatError("not a Standard MIDI File");
    const std::uint32_t headerLength = bigEndian(data + 4, 4);
    if (headerLength < 6 || headerLength > size - 8) throw FormatError("the header chunk has the wrong length");
    const std::uint32_t format = bigEndian(data + 8, 2);
    const std::uint32_t tracks = bigEndian(data + 10, 2);
    if (format > 2) throw FormatError("unknown format " + std::to_string(format));
    if (tracks == 0) throw FormatError("the file declares no track");
    division_ = bigEndian(data + 12, 2);
    Clock check(division_);  // refuses a bad division before any track is read

    std::size_t at = 8 + headerLength;
    while (at < size) {
        if (size - at < 8) throw FormatError("the file ends inside a chunk header");
        const std::uint32_t length = bigEndian(data + at + 4, 4);
        if (length > size - at - 8) throw FormatError("a chunk is truncated");
        if (std::memcmp(data + at, "MTrk", 4) == 0) tracks_.emplace_back(data + at + 8, data + at + 8 + length);
        at += 8 + length;  // chunks of other kinds are skipped
    }
    // Every track read to its end once, in its own order, so that a broken
    // track is named whatever the others hold.
    for (std::size_t i = 0; i < tracks_.size(); ++i) {
        TrackReader reader(tracks_[i].first, tracks_[i].second, static_cast<int>(i + 1));
        TrackEvent event;
        while (reader.next(event, skipped_)) {}
    }
    if (tracks_.size() != tracks)
        throw FormatError("the header declares " + std::to_string(tracks) + " tracks but the file has " +
                          std::to_string(tracks_.size()));
    // The merged walk: the times, which must stay within a day.
    Cursor walk(*this);
    ChannelMessage message;
    while (walk.next(message)) {
        ++messages_;
        seconds_ = std::max(seconds_, message.seconds);
    }
}

Song read(const std::uint8_t* bytes, std::size_t size) {
    const File file(bytes, size);
    Song song;
    song.messages.reserve(file.messages());
    File::Cursor cursor = file.cursor();
    ChannelMessage message;
    while (cursor.next(message)) song.messages.push_back(message);
    song.seconds = file.seconds();
    song.skipped = file.skipped();
    return song;
}

}  // namespace smf
