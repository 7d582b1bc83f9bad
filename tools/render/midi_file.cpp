#include "midi_file.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "smf_reader.h"

namespace render {

namespace {

// Far beyond any song.
constexpr std::size_t kMaxBytes = 64u * 1024 * 1024;

}  // namespace

MidiSong loadMidiFile(const std::string& path, double sampleRate) {
    const std::string what = "cannot read MIDI file '" + path + "': ";
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(what + "it is a directory");
    std::vector<std::uint8_t> bytes;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) throw std::runtime_error(what + std::strerror(errno));
    std::uint8_t buffer[65536];
    std::size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0 && bytes.size() <= kMaxBytes)
        bytes.insert(bytes.end(), buffer, buffer + got);
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) throw std::runtime_error(what + "read error");
    if (bytes.size() > kMaxBytes) throw std::runtime_error(what + "the file is larger than 64 MB");

    smf::Song parsed;
    try {
        parsed = smf::read(bytes);
    } catch (const smf::FormatError& problem) {
        throw std::runtime_error(what + problem.what());
    }
    MidiSong song;
    for (const smf::ChannelMessage& message : parsed.messages)
        song.events.push_back(TimedEvent::midiMessage(std::llround(message.seconds * sampleRate), message.status,
                                                      message.data1, message.data2));
    song.seconds = parsed.seconds;
    song.skipped = parsed.skipped;
    return song;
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
