// Sample-rate conversion of stereo audio through libsoxr (high quality, one
// thread, so that the same input always gives the same bits), for rendering
// at another rate than the files': the input is converted to the render's
// rate on its way in and the output back on its way out. libsoxr removes
// its filter's delay, so the converted signal keeps its timing.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer.h"

struct soxr;

namespace render {

class Resampler {
public:
    // Throws std::runtime_error when libsoxr refuses the rates.
    Resampler(double from, double to);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    double ratio() const noexcept { return to_ / from_; }
    // Converts `frames` stereo frames; appends what comes out (interleaved).
    void process(const float* left, const float* right, int frames, std::vector<float>& out);
    // Appends what the filter still holds, once all input is in.
    void flush(std::vector<float>& out);

private:
    void run(const float* interleaved, std::size_t frames, std::vector<float>& out);

    double from_, to_;
    soxr* soxr_ = nullptr;
    std::vector<float> in_, chunk_;
};

// A source read at its own rate and delivered at another: exactly
// round(real frames x ratio) real frames, then silence.
class ResamplingSource : public AudioSource {
public:
    ResamplingSource(AudioSource& source, double from, double to);
    int read(float* left, float* right, int frames) override;
    // The source's real frames at its own rate, and whether it has ended.
    std::int64_t sourceFrames() const noexcept { return sourceFrames_; }
    bool ended() const noexcept { return ended_; }
    // round(sourceFrames x ratio): where the converted source ends.
    std::int64_t convertedFrames() const noexcept;

private:
    AudioSource& source_;
    Resampler resampler_;
    std::vector<float> left_, right_;  // a block read from the source
    std::vector<float> ready_;         // converted frames not yet delivered (interleaved)
    std::size_t readyAt_ = 0;
    std::int64_t sourceFrames_ = 0, delivered_ = 0;
    bool ended_ = false;
};

// Blocks converted to another rate and passed on to `sink`; finish() says
// how many frames the converted signal holds in all.
class ResamplingSink {
public:
    ResamplingSink(const BlockSink& sink, double from, double to);
    void operator()(const float* left, const float* right, int frames);
    // Passes on the rest, so that exactly `total` frames went out (padded
    // with silence or cut when the filter's count differs by a frame).
    void finish(std::int64_t total);

private:
    void pass(const std::vector<float>& interleaved, std::int64_t limit);

    BlockSink sink_;
    Resampler resampler_;
    std::vector<float> out_, left_, right_;
    std::int64_t passed_ = 0;
};

}  // namespace render
