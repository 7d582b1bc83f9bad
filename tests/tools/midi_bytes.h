// Standard MIDI Files built byte by byte, for the tests of the MIDI reader
// and of the tool.
#pragma once

#include <cstdint>
#include <vector>

namespace midi_bytes {

using Bytes = std::vector<unsigned char>;

// A variable-length number as MIDI files write it.
inline Bytes variableLength(std::uint32_t value) {
    Bytes bytes{static_cast<unsigned char>(value & 0x7F)};
    while (value >>= 7) bytes.insert(bytes.begin(), static_cast<unsigned char>(0x80 | (value & 0x7F)));
    return bytes;
}

// A Standard MIDI File: the header, then one track chunk per event list
// (each list is the events without the end-of-track event, which is added).
inline Bytes midiFile(const std::vector<Bytes>& tracks, int format = 1, int division = 96) {
    Bytes bytes{'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<unsigned char>(format),
                static_cast<unsigned char>(tracks.size() >> 8), static_cast<unsigned char>(tracks.size() & 0xFF),
                static_cast<unsigned char>(division >> 8), static_cast<unsigned char>(division & 0xFF)};
    for (Bytes track : tracks) {
        track.insert(track.end(), {0, 0xFF, 0x2F, 0});
        const std::size_t n = track.size();
        bytes.insert(bytes.end(), {'M', 'T', 'r', 'k', static_cast<unsigned char>(n >> 24),
                                   static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 8),
                                   static_cast<unsigned char>(n)});
        bytes.insert(bytes.end(), track.begin(), track.end());
    }
    return bytes;
}

}  // namespace midi_bytes
