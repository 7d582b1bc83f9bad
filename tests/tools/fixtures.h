// Small files made by the tests themselves: a temporary directory, WAV files
// through libsndfile and MIDI files written byte by byte.
#pragma once

#include <gtest/gtest.h>

#include <sndfile.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <filesystem>
#include <string>
#include <vector>

#include "midi_bytes.h"

namespace fixtures {

class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the trailing six X characters in place, so the pattern has to be a
        // writable string that ends in exactly those six.
        std::string pattern = (std::filesystem::temp_directory_path() / "orvalune-render-test-XXXXXX").string();
        // A failure throws, so a test that makes a TempDir stops here instead of running on
        // without a directory.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // The error_code overload reports a failed removal in the code instead of throwing out of
        // the destructor.
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // `dir / "name"` gives the full path of a file inside the directory as a string, which the C
    // calls and the fixtures take directly.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

    // Names of the files in the directory, sorted.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // Only file names are kept, not full paths, and subdirectories are not entered;
        // directory_iterator gives no set order, hence the sort.
        for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path path_;
};

// The frame count is the sample count divided by the channel count, so a trailing partial frame is
// not written; subformat sets how libsndfile stores the samples, 32-bit float unless given.
inline void writeWav(const std::string& path, int rate, int channels, const std::vector<float>& interleaved,
                     int subformat = SF_FORMAT_FLOAT) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | subformat;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    // ASSERT_NE returns from this void function on failure, so the calling test goes on past the
    // call with a fatal failure recorded.
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    sf_writef_float(file, interleaved.data(), static_cast<sf_count_t>(interleaved.size() / channels));
    sf_close(file);
}

struct WavContents {
    int rate = 0;
    int channels = 0;
    int format = 0;
    std::vector<float> interleaved;
    // Zero channels, as after a failed read, gives zero frames instead of a division by zero.
    std::size_t frames() const { return channels ? interleaved.size() / channels : 0; }
};

// libsndfile converts any stored subformat to float; if the file cannot be opened a non-fatal
// failure is recorded and the contents come back with zero fields and no samples.
inline WavContents readWav(const std::string& path) {
    WavContents contents;
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (!file) {
        ADD_FAILURE() << "cannot read " << path << ": " << sf_strerror(nullptr);
        return contents;
    }
    contents.rate = info.samplerate;
    contents.channels = info.channels;
    contents.format = info.format;
    // One float per sample of every frame: 441 stereo frames need 882 floats.
    contents.interleaved.resize(static_cast<std::size_t>(info.frames * info.channels));
    sf_readf_float(file, contents.interleaved.data(), info.frames);
    sf_close(file);
    return contents;
}

struct MidiMessage {
    int pulses;  // at 96 pulses per quarter note and 120 beats per minute: 1/192 s each
    int status, data1, data2;
};

using midi_bytes::Bytes;
using midi_bytes::midiFile;
using midi_bytes::variableLength;

// One track, default tempo (120 beats per minute), 96 pulses per quarter note.
inline void writeMidi(const std::string& path, const std::vector<MidiMessage>& messages) {
    // Each message's pulses is an absolute time and the delta written is its difference from the
    // previous message's, so messages must come in non-decreasing time order.
    Bytes track;
    int pulses = 0;
    for (const MidiMessage& m : messages) {
        const Bytes delta = variableLength(static_cast<std::uint32_t>(m.pulses - pulses));
        pulses = m.pulses;
        track.insert(track.end(), delta.begin(), delta.end());
        track.push_back(static_cast<unsigned char>(m.status));
        track.push_back(static_cast<unsigned char>(m.data1));
        // Program change (0xC0) and channel pressure (0xD0) carry one data byte, so data2 is
        // dropped for them; every message gets its own status byte, with no running status.
        const int kind = m.status & 0xF0;
        if (kind != 0xC0 && kind != 0xD0) track.push_back(static_cast<unsigned char>(m.data2));
    }
    // Format 0 with one track; midiFile adds the end-of-track event and uses its default division
    // of 96.
    const Bytes bytes = midiFile({track}, 0);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

inline void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

// A file that cannot be opened gives an empty string, the same as an empty file; binary bytes,
// zeros included, are kept as they are.
inline std::string readBytes(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, got);
        std::fclose(file);
    }
    return bytes;
}

}  // namespace fixtures
