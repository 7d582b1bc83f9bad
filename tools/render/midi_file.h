// Standard MIDI Files for a render: the channel messages of every track
// (tools/smf), handed out in time order with their times turned into sample
// positions. The file is checked when it is loaded and then walked, never
// unpacked: memory grows with its bytes, not with its messages.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "renderer.h"
#include "smf_reader.h"

namespace render {

class MidiSong {
public:
    // No file: no events.
    MidiSong() = default;
    // Throws std::runtime_error naming the file and the problem for a
    // missing, unreadable or malformed file.
    explicit MidiSong(const std::string& path);
    // The checked file points into the bytes, whose buffer a move keeps.
    MidiSong(MidiSong&&) = default;
    MidiSong& operator=(MidiSong&&) = default;
    MidiSong(const MidiSong&) = delete;
    MidiSong& operator=(const MidiSong&) = delete;

    bool empty() const noexcept { return !file_ || file_->messages() == 0; }
    double seconds() const noexcept { return file_ ? file_->seconds() : 0.0; }  // time of the last message
    int skipped() const noexcept { return file_ ? file_->skipped() : 0; }       // system-exclusive messages, not sent

    // The messages as events at `sampleRate` (seconds rounded to the
    // nearest frame), in time order. The song must outlive the stream.
    std::unique_ptr<EventStream> events(double sampleRate) const;

private:
    std::vector<std::uint8_t> bytes_;
    std::optional<smf::File> file_;
};

// Whether the file starts like a Standard MIDI File (for a hint when one is
// given as the audio input).
bool looksLikeMidiFile(const std::string& path);

}  // namespace render
