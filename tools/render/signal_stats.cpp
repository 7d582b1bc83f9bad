/*
 * Gathers peak, RMS, full-scale and non-finite counts over stereo blocks passed to add in any
 * number of calls, and formats a level as dBFS text.
 */
#include "signal_stats.h"

#include <cmath>
#include <cstdio>

namespace render {

void SignalStats::add(const float* left, const float* right, int frames) {
    for (int i = 0; i < frames; ++i) {
        for (float sample : {left[i], right[i]}) {
            if (!std::isfinite(sample)) {
                ++nonFinite_;
                continue;
            }
            peak_ = std::fmax(peak_, std::fabs(sample));
            if (std::fabs(sample) >= 1.0f) ++fullScale_;
            sumOfSquares_ += static_cast<double>(sample) * sample;
        }
    }
    frames_ += frames;
}

double SignalStats::rms() const noexcept {
    // The sum is divided by every sample, both channels, that frames counts. Non-finite samples
    // add nothing to the sum but still count.
    return frames_ > 0 ? std::sqrt(sumOfSquares_ / (2.0 * static_cast<double>(frames_))) : 0.0;
}

std::string decibelText(double level) {
    // The negated test also sends NaN to "-inf dBFS", because any comparison with NaN is false.
    if (!(level >= kSilence)) return "-inf dBFS";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
    return text;
}

}  // namespace render
