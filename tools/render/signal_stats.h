// Level figures of a rendered signal, gathered block by block.
#pragma once

#include <cstdint>
#include <string>

namespace render {

// Half the smallest step of 24-bit samples, about -144.5 dBFS.
constexpr double kSilence = 1.0 / 16777216.0;

class SignalStats {
public:
    void add(const float* left, const float* right, int frames);

    float peak() const noexcept { return peak_; }        // largest magnitude, both channels
    double rms() const noexcept;                         // over both channels
    std::int64_t frames() const noexcept { return frames_; }
    std::int64_t nonFinite() const noexcept { return nonFinite_; }
    // Samples (of both channels) at full scale: where the plug-in clips.
    std::int64_t fullScale() const noexcept { return fullScale_; }
    // Nothing above kSilence: what the plug-in's filters leave of silence
    // (a residue far below what any output format can hold) counts as none.
    bool silent() const noexcept { return peak_ < kSilence; }

private:
    float peak_ = 0.0f;
    double sumOfSquares_ = 0.0;
    std::int64_t frames_ = 0;
    std::int64_t nonFinite_ = 0;
    std::int64_t fullScale_ = 0;
};

// "-6.0 dBFS"; "-inf dBFS" for silence (below kSilence).
std::string decibelText(double level);

}  // namespace render
