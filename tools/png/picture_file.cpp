/*
 * Encodes and decodes one narrow kind of PNG file: 8-bit RGB, zlib-compressed image data, every
 * scan line with filter byte 0 and no interlacing. encode() packs the pixels into scan lines,
 * deflates them and wraps them in IHDR, IDAT and IEND chunks, each with a length and a CRC;
 * write() saves those bytes. read() walks the chunks checking every CRC, keeps the header and all
 * IDAT data joined in order, checks header and size, inflates the data and unpacks it into
 * 0x00RRGGBB pixels.
 */
#include "picture_file.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include <zlib.h>

namespace picture_file {

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Caps each side on reading so the buffers stay bounded: at 16384 a row is 49153 bytes and the
// image data about 805 MB.
constexpr int kMaxSide = 16384;

// Big-endian, as PNG stores its integers: 300 becomes 00 00 01 2C.
void put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// crc32(0L, Z_NULL, 0) gives zlib's starting CRC; callers pass the four type bytes and the data,
// never the length.
std::uint32_t chunkCrc(const std::uint8_t* typeAndData, std::size_t size) {
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), typeAndData, static_cast<uInt>(size)));
}

// Only the first four characters of type are copied; start marks the type so the CRC spans type
// and data.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, chunkCrc(out.data() + start, out.size() - start));
}

}  // namespace

std::vector<std::uint8_t> encode(const Picture& picture) {
    // Scan lines: filter type 0, then red, green, blue per pixel.
    std::vector<std::uint8_t> raw;
    // Each row is one filter byte plus three per pixel: width 10 and height 2 give 62 bytes.
    raw.reserve(static_cast<std::size_t>(picture.height) * (static_cast<std::size_t>(picture.width) * 3 + 1));
    for (int y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < picture.width; ++x) {
            // Pixels are row-major, so picture.pixels must hold width * height entries, as the
            // sized constructor makes it.
            const std::uint32_t p = picture.pixels[static_cast<std::size_t>(y) * picture.width + x];
            raw.push_back(static_cast<std::uint8_t>(p >> 16));
            raw.push_back(static_cast<std::uint8_t>(p >> 8));
            raw.push_back(static_cast<std::uint8_t>(p));
        }
    }
    // compressBound gives the worst-case size; compress2 then sets packedSize to the real length,
    // which the resize keeps.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> packed(packedSize);
    // An empty result marks failure, which write() reports as false.
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
        return {};
    packed.resize(packedSize);

    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(picture.width));
    put32(header, static_cast<std::uint32_t>(picture.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter choice, no interlacing

    std::vector<std::uint8_t> file(std::begin(kSignature), std::end(kSignature));
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    return file;
}

bool write(const std::string& path, const Picture& picture) {
    const std::vector<std::uint8_t> bytes = encode(picture);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // False when encoding failed or the stream reported an error.
    return !bytes.empty() && static_cast<bool>(out);
}

bool read(const std::string& path, Picture& picture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < 8 || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin())) {
        error = path + " is not a PNG file";
        return false;
    }
    std::vector<std::uint8_t> header;
    std::vector<std::uint8_t> packed;
    // Each chunk needs 12 bytes beyond its data (length, type, CRC); a shorter tail ends the scan.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = get32(&file[at]);
        // A chunk that runs past the end stops the scan without reading beyond it; what was
        // gathered so far is still checked below.
        if (length > file.size() - at - 12) break;
        if (chunkCrc(&file[at + 4], length + 4) != get32(&file[at + 8 + length])) {
            error = path + ": damaged (a chunk's checksum does not match)";
            return false;
        }
        const std::string type(file.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               file.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const auto data = file.begin() + static_cast<std::ptrdiff_t>(at + 8);
        // A later IHDR replaces an earlier one; IDAT chunks are joined in file order.
        if (type == "IHDR") header.assign(data, data + length);
        if (type == "IDAT") packed.insert(packed.end(), data, data + length);
        at += 12 + length;
    }
    // Bytes 8, 9 and 12 are bit depth, colour type (2 is RGB) and interlace method.
    if (header.size() != 13 || header[8] != 8 || header[9] != 2 || header[12] != 0) {
        error = path + ": expected 8-bit RGB without interlacing";
        return false;
    }
    const std::uint32_t width = get32(&header[0]);
    const std::uint32_t height = get32(&header[4]);
    if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) {
        error = path + ": bad size";
        return false;
    }

    const std::size_t stride = static_cast<std::size_t>(width) * 3 + 1;
    std::vector<std::uint8_t> raw(stride * height + 1);  // one byte more shows data that is too long
    uLongf rawSize = static_cast<uLongf>(raw.size());
    const int status = uncompress(raw.data(), &rawSize, packed.data(), static_cast<uLong>(packed.size()));
    // Z_BUF_ERROR is let through so the exact length decides: data too long fills the spare byte,
    // so width 2 and height 1 give stride 7 and rawSize 8, which fails.
    if ((status != Z_OK && status != Z_BUF_ERROR) || rawSize != stride * height) {
        error = path + ": image data has the wrong length or is damaged";
        return false;
    }
    // If a filter byte below is rejected, picture is left resized and partly filled.
    picture = Picture(static_cast<int>(width), static_cast<int>(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = &raw[y * stride];
        if (row[0] != 0) {
            error = path + ": unexpected scan-line filter";
            return false;
        }
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* rgb = row + 1 + 3 * x;
            picture.pixels[static_cast<std::size_t>(y) * width + x] =
                (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
        }
    }
    return true;
}

}  // namespace picture_file
