// Standard MIDI Files for a render: the channel messages of every track
// (tools/smf), with their times turned into sample positions.
#pragma once

#include <string>
#include <vector>

#include "renderer.h"

namespace render {

struct MidiSong {
    std::vector<TimedEvent> events;  // channel messages, in time order
    double seconds = 0.0;            // time of the last event
    int skipped = 0;                 // system-exclusive messages, not sent
};

// Throws std::runtime_error naming the file and the problem for a missing,
// unreadable or malformed file.
MidiSong loadMidiFile(const std::string& path, double sampleRate);

// Whether the file starts like a Standard MIDI File (for a hint when one is
// given as the audio input).
bool looksLikeMidiFile(const std::string& path);

}  // namespace render
