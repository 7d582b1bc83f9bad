/*
 * Loads a Standard MIDI File into memory under a size limit and hands out its channel messages as
 * timed events. The constructor reads every byte, then lets smf::File check them in place.
 * SongEvents walks that checked file with a cursor and turns each time into a sample position only
 * when the message is fetched.
 */
#include "midi_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace render {

namespace {

// Far beyond any song.
constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

class SongEvents : public EventStream {
public:
    SongEvents(const smf::File& file, double sampleRate) : cursor_(file.cursor()), sampleRate_(sampleRate) { fetch(); }
    const TimedEvent* peek() override { return more_ ? &next_ : nullptr; }
    void pop() override { fetch(); }

private:
    // Runs once in the constructor and once per pop, so next_ always holds the event peek returns;
    // once the cursor runs out, more_ goes false and peek returns null.
    void fetch() {
        smf::ChannelMessage message;
        more_ = cursor_.next(message);
        // At 48000 Hz a message at 0.5 s lands on frame 24000; llround picks the nearest frame.
        if (more_)
            next_ = TimedEvent::midiMessage(std::llround(message.seconds * sampleRate_), message.status, message.data1,
                                            message.data2);
    }

    smf::File::Cursor cursor_;
    double sampleRate_;
    TimedEvent next_;
    bool more_ = false;
};

}  // namespace

MidiSong::MidiSong(const std::string& path) {
    const std::string what = "cannot read MIDI file '" + path + "': ";
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(what + "it is a directory");
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error(what + std::strerror(errno));
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // The size only sets the reservation; the read loop below decides the real length.
    if (!error && size <= kMaxBytes) bytes_.reserve(static_cast<std::size_t>(size));
    std::uint8_t buffer[65536];
    std::size_t got;
    // The limit is checked after each read, so the bytes pass 64 MB by at most one buffer before
    // the loop stops and the error below is thrown.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes_.size() <= kMaxBytes)
        bytes_.insert(bytes_.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error(what + "read error");
    if (bytes_.size() > kMaxBytes) throw std::runtime_error(what + "the file is larger than 64 MB");
    try {
        file_.emplace(bytes_.data(), bytes_.size());
    } catch (const smf::FormatError& problem) {
        throw std::runtime_error(what + problem.what());
    }
}

std::unique_ptr<EventStream> MidiSong::events(double sampleRate) const {
    // A default-constructed song has no file and gives an empty list.
    if (!file_) return std::make_unique<EventList>(std::vector<TimedEvent>{});
    return std::make_unique<SongEvents>(*file_, sampleRate);
}

bool looksLikeMidiFile(const std::string& path) {
    char magic[4] = {};
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    const bool midi = std::fread(magic, 1, 4, file) == 4 && std::memcmp(magic, "MThd", 4) == 0;
    std::fclose(file);
    return midi;
}

}  // namespace render
