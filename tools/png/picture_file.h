// PNG files of 8-bit RGB pictures, for everything in the project that writes
// or reads one: the command-line host's spectrograms and editor snapshots,
// and the reference pictures of the editor tests (on every build, cross
// builds included). The compression and the checksums are zlib's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace picture_file {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first

    Picture() = default;
    Picture(int w, int h, std::uint32_t colour = 0)
        : width(w), height(h), pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), colour) {}
};

// The bytes of a PNG file holding the picture: the same picture always
// gives the same bytes.
std::vector<std::uint8_t> encode(const Picture& picture);

bool write(const std::string& path, const Picture& picture);
// Reads an 8-bit RGB PNG file without interlacing whose scan lines are
// unfiltered (as encode() makes them); answers false with a reason for
// anything else (other formats, a damaged file).
bool read(const std::string& path, Picture& picture, std::string& error);

}  // namespace picture_file
