/*
 * Prints a render report: the duration from frames and rate, then peak and RMS as dBFS. Clipping,
 * non-finite samples and speed get a line only when they have something to show.
 */
#include "summary.h"

#include <cinttypes>

namespace render {

void printSummary(std::FILE* out, const RenderCounts& counts, const SignalStats& stats, double sampleRate,
                  const std::string& indent) {
    const double seconds = static_cast<double>(counts.frames) / sampleRate;
    std::fprintf(out, "%sduration  %.2f s (%" PRId64 " frames at %.0f Hz, %" PRId64 " blocks, %" PRId64
                      " MIDI events)\n",
                 indent.c_str(), seconds, counts.frames, sampleRate, counts.blocks, counts.midiEvents);
    std::fprintf(out, "%speak      %s (%.4f)\n", indent.c_str(), decibelText(stats.peak()).c_str(),
                 static_cast<double>(stats.peak()));
    std::fprintf(out, "%sRMS       %s\n", indent.c_str(), decibelText(stats.rms()).c_str());
    if (stats.fullScale() > 0)
        std::fprintf(out, "%sclipped   %" PRId64 " samples reached full scale (%.2f %% of all), where the plug-in clips\n",
                     indent.c_str(), stats.fullScale(),
                     100.0 * static_cast<double>(stats.fullScale()) / (2.0 * static_cast<double>(stats.frames())));
    if (stats.nonFinite() > 0)
        std::fprintf(out, "%swarning   %" PRId64 " samples were not finite\n", indent.c_str(), stats.nonFinite());
    // Skipped when no wall time was measured, so there is no division by zero. 10 s rendered in
    // 0.5 s prints 20x.
    if (counts.wallSeconds > 0.0)
        std::fprintf(out, "%sspeed     %.0fx real time (%.3f s)\n", indent.c_str(), seconds / counts.wallSeconds,
                     counts.wallSeconds);
}

}  // namespace render
