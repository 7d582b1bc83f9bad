// Audio files through libsndfile: the input read as a stream of stereo frames
// until its data really ends (any format libsndfile reads, from a file or a
// pipe; mono is played on both channels), and the output written in the
// format its name asks for.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <sndfile.h>

#include "renderer.h"

namespace render {

class AudioFileReader : public AudioSource {
public:
    // "-" reads standard input. Throws std::runtime_error for a missing,
    // unreadable or unknown file and for more than two channels.
    explicit AudioFileReader(const std::string& path);
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    double sampleRate() const noexcept { return sampleRate_; }
    int channels() const noexcept { return channels_; }
    // The length the header declares: a hint for progress, never trusted.
    std::int64_t declaredFrames() const noexcept { return declaredFrames_; }

    // The next frames, silence once the data has ended; answers how many
    // were real.
    int read(float* left, float* right, int frames) override;

private:
    SNDFILE* file_ = nullptr;
    double sampleRate_ = 0.0;
    int channels_ = 0;
    std::int64_t declaredFrames_ = 0;
    std::vector<float> interleaved_;
};

// What an output file holds: the container (from the file name) and the
// samples (from -f, or the container's default).
struct OutputFormat {
    int sndfileFormat = 0;    // SF_FORMAT_* container | sample type
    std::string description;  // "WAV, 32-bit float"
    bool dither = false;      // 16-bit samples with TPDF dither
};

// The format for an output name (".wav", ".flac", ".ogg", ".aiff"/".aif";
// "-" is a WAV stream) and a sample format ("16", "24", "32", "float"; none:
// the container's default). 16-bit samples are dithered when `dither16`
// asks for it. Throws UsageError for an unknown extension, an unknown
// sample format or one the container cannot hold.
OutputFormat chooseOutputFormat(const std::string& outputName, const std::optional<std::string>& samples,
                                bool dither16 = true);

class AudioFileWriter {
public:
    // Writes stereo frames to the open file `descriptor` (which stays open);
    // messages name the file as `name`. A WAV file expected to pass 4 GiB
    // is written as RF64. Throws std::runtime_error.
    AudioFileWriter(int descriptor, const std::string& name, double sampleRate, const OutputFormat& format,
                    std::int64_t expectedFrames = 0);
    ~AudioFileWriter();
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // Throws std::runtime_error when the data cannot be written (disk full).
    // With the format's dither, adds triangular noise of one 16-bit step
    // (two uniform values, seeded the same in every run, so that the same
    // render gives the same bytes) before the samples are rounded.
    void write(const float* left, const float* right, int frames);
    // Finishes the header; throws std::runtime_error.
    void close();

private:
    double uniform();  // 0 to 1, from the dither's generator

    std::string name_;
    SNDFILE* file_ = nullptr;
    std::int64_t framesLeft_ = std::numeric_limits<std::int64_t>::max();
    std::vector<float> interleaved_;
    bool dither_ = false;
    std::uint32_t noise_ = 0x2545F491u;  // the dither's generator (xorshift32), seeded alike in every run
};

}  // namespace render
