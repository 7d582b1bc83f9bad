/*
 * Builds spectrogram pictures from a streamed short-time spectrum. SpectrumAnalyser::add gathers
 * samples in pending_ until a full window is there, then analyseWindow windows and transforms it,
 * sums its power into the current column and drops hop samples. When the column count reaches
 * maxColumns, mergePairs halves it. Callers feed every sample, then call finish, which pads the
 * last windows with zeros, before reading magnitudes. spectrogramPicture then widens all panels to
 * one column hop, picks the top frequency and draws the title, the panels, both axes, the marks
 * and the colour bar.
 */
#include "spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include <fftw3.h>

#include "gui/canvas.h"
#include "gui/font.h"

extern const gui::FontFace kSpectrogramFont;

namespace render {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The layout around the panels, in pixels.
constexpr int kMargin = 8;
constexpr int kAxisWidth = 44;    // left of a panel: the kHz labels
constexpr int kBarWidth = 14;     // the colour bar
constexpr int kBarLabels = 52;    // right of the colour bar
constexpr std::uint32_t kBackground = 0x202020;
constexpr std::uint32_t kInk = 0xE0E0E0;
constexpr std::uint32_t kTick = 0xA0A0A0;
constexpr std::uint32_t kMark = 0x00FF80;  // the times of timed changes: in no palette or text colour
// The vowels' resonances reach 4950 Hz at 44.1 kHz and move with the rate.
constexpr double kVowelTop = 6000.0;
constexpr double kVowelRate = 44100.0;
// The share of the energy that the automatic top frequency keeps below it.
constexpr double kEnergyShown = 0.99;

// Rounds and clamps to 0..255, so an interpolated value can never spill into a neighbouring byte
// of the packed colour.
std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

// "0.5", "2", "10": a number as short as it can be written.
std::string number(double value) {
    char buffer[32];
    // "%g" drops trailing zeros and keeps six significant digits, so 2.0 prints as "2".
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// A step for axis labels at least `minimum` apart: 1, 2 or 5 times a power of ten.
double niceStep(double minimum) {
    // For example, minimum 0.75 gives power 0.1, and the factors try 0.1, 0.2, 0.5 and 1.0, so the
    // step is 1. Minimum 3 gives 5.
    const double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= minimum) return factor * power;
    return 10.0 * power;
}

class Drawing {
public:
    // Every label is clipped to the whole picture, held in all_.
    explicit Drawing(picture_file::Picture& picture)
        : canvas_(picture.pixels.data(), picture.width, picture.height), all_{0, 0, picture.width, picture.height} {}

    void fill(int x, int y, int width, int height, std::uint32_t colour) { canvas_.fill({x, y, width, height}, colour); }
    void label(int x, int y, const std::string& words) {
        gui::drawText(canvas_, kSpectrogramFont, x, y, words, kInk, all_);
    }
    void labelRight(int right, int y, const std::string& words) {
        // Right-aligns the text: its right edge lands on `right`.
        label(right - gui::textWidth(kSpectrogramFont, words), y, words);
    }
    void labelCentred(int centre, int y, const std::string& words) {
        label(centre - gui::textWidth(kSpectrogramFont, words) / 2, y, words);
    }
    static int lineHeight() { return kSpectrogramFont.lineHeight(); }

private:
    gui::Canvas canvas_;
    gui::Rect all_;
};

// A small triangle pointing down at each marked time, its tip on row `tip`.
void drawMarks(Drawing& drawing, const std::vector<double>& marks, int plotLeft, int tip, int columns,
               double pixelsPerSecond) {
    for (double seconds : marks) {
        // Marks that fall left of the plot or past its last column, including negative times, are
        // skipped.
        const int x = plotLeft + static_cast<int>(std::lround(seconds * pixelsPerSecond));
        if (x < plotLeft || x >= plotLeft + columns) continue;
        // Row r is 2r+1 pixels wide, centred on x, and rises above the tip. The widths run 1, 3,
        // 5, 7, so the triangle points down at `tip`.
        for (int row = 0; row < 4; ++row) drawing.fill(x - row, tip - row, 2 * row + 1, 1, kMark);
    }
}

}  // namespace

std::uint32_t spectrogramColour(double level) {
    struct Stop {
        double at;
        double r, g, b;
    } static const kStops[] = {
        {0.0, 0, 0, 0}, {0.3, 45, 10, 95}, {0.55, 175, 30, 90}, {0.8, 250, 135, 25}, {1.0, 255, 250, 205},
    };
    level = std::clamp(level, 0.0, 1.0);
    // Finds the segment that holds the level. For level 0.4, i stops at 2 (0.3 < 0.4 ≤ 0.55) and t
    // = 0.1/0.25 = 0.4. Red is 45+130·0.4 = 97, green 18 and blue 93, which gives 0x61125D.
    std::size_t i = 1;
    while (i + 1 < std::size(kStops) && level > kStops[i].at) ++i;
    const Stop& a = kStops[i - 1];
    const Stop& b = kStops[i];
    const double t = (level - a.at) / (b.at - a.at);
    // Packed as 0xRRGGBB, the same layout as the colour constants above.
    return (std::uint32_t{channel(a.r + (b.r - a.r) * t)} << 16) | (std::uint32_t{channel(a.g + (b.g - a.g) * t)} << 8) |
           channel(a.b + (b.b - a.b) * t);
}

// Owns the FFTW buffers and the plan. The real input has `size` values and the complex output has
// size/2+1 bins, as a real-to-complex transform produces. The plan is made once, and each
// fftw_execute reads input and writes output. Copying is deleted so that two owners never free the
// same buffers.
struct SpectrumAnalyser::Fft {
    explicit Fft(int size)
        : input(fftw_alloc_real(static_cast<std::size_t>(size))),
          output(fftw_alloc_complex(static_cast<std::size_t>(size) / 2 + 1)),
          plan(fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE)) {}
    ~Fft() {
        fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
    }
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    double* input;
    fftw_complex* output;
    fftw_plan plan;
};

// The pending_ buffer starts with fftSize/2 zeros so that the first window is centred on sample 0.
// With 2048, the first window is analysed after 1024 real samples. maxColumns is held at least 2.
SpectrumAnalyser::SpectrumAnalyser(int fftSize, int hop, int maxColumns)
    : fftSize_(fftSize), hop_(hop), maxColumns_(std::max(maxColumns, 2)), window_(static_cast<std::size_t>(fftSize)),
      pending_(static_cast<std::size_t>(fftSize / 2), 0.0f),  // the first window starts half a window before 0
      fft_(std::make_unique<Fft>(fftSize)) {
    // Periodic Hann: dividing by fftSize rather than fftSize-1 gives 0 at the start and 1 at the
    // middle. For size 4 the values are 0, 0.5, 1, 0.5.
    for (std::size_t i = 0; i < window_.size(); ++i)
        window_[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(fftSize));
}

SpectrumAnalyser::~SpectrumAnalyser() = default;

void SpectrumAnalyser::add(const float* samples, int count) {
    for (int i = 0; i < count; ++i) {
        pending_.push_back(samples[i]);
        // analyseWindow removes hop samples from a full window, so hop must not exceed fftSize,
        // and pending_ never holds more than fftSize.
        if (pending_.size() == static_cast<std::size_t>(fftSize_)) analyseWindow();
    }
    // Counts real input only, never the padding; finish works from this count.
    samples_ += count;
}

void SpectrumAnalyser::add(const float* left, const float* right, int count) {
    for (int i = 0; i < count; ++i) {
        const float mono = 0.5f * (left[i] + right[i]);
        // Each mono sample goes through the single-channel add, so samples_ counts frames.
        add(&mono, 1);
    }
}

void SpectrumAnalyser::finish() {
    // One window per hop of the signal, at least one.
    const std::int64_t total = std::max<std::int64_t>(1, (samples_ + hop_ - 1) / hop_);
    while (windows_ < total) {
        // Only the missing tail is zero-filled; samples already pending are kept.
        pending_.resize(static_cast<std::size_t>(fftSize_), 0.0f);
        analyseWindow();
    }
}

void SpectrumAnalyser::analyseWindow() {
    for (std::size_t i = 0; i < window_.size(); ++i) fft_->input[i] = pending_[i] * window_[i];
    fftw_execute(fft_->plan);
    // A column index equal to the column count opens a new column with zeroed power and no
    // windows.
    const std::int64_t column = windows_ / group_;
    if (column == static_cast<std::int64_t>(power_.size())) {
        power_.emplace_back(static_cast<std::size_t>(fftSize_ / 2 + 1), 0.0f);
        counts_.push_back(0);
    }
    std::vector<float>& power = power_[static_cast<std::size_t>(column)];
    for (std::size_t bin = 0; bin < power.size(); ++bin)
        power[bin] += static_cast<float>(fft_->output[bin][0] * fft_->output[bin][0] + fft_->output[bin][1] * fft_->output[bin][1]);
    ++counts_[static_cast<std::size_t>(column)];
    ++windows_;
    pending_.erase(pending_.begin(), pending_.begin() + hop_);
    // Merging happens only when the column count reaches maxColumns and the last column has just
    // filled. With 1200, window 1200 leaves 600 columns of 2 windows, and the next merge comes
    // after window 2400.
    if (static_cast<int>(power_.size()) == maxColumns_ && windows_ % group_ == 0) mergePairs();
}

void SpectrumAnalyser::mergePairs() {
    std::size_t kept = 0;
    // Pairs (0,1), (2,3) and so on are summed into slot kept, which is never ahead of i. The swap
    // moves column i there without copying, and an odd last column is carried alone with its
    // count.
    for (std::size_t i = 0; i < power_.size(); i += 2, ++kept) {
        power_[kept].swap(power_[i]);
        counts_[kept] = counts_[i];
        if (i + 1 < power_.size()) {
            for (std::size_t bin = 0; bin < power_[kept].size(); ++bin) power_[kept][bin] += power_[i + 1][bin];
            counts_[kept] += counts_[i + 1];
        }
    }
    power_.resize(kept);
    counts_.resize(kept);
    group_ *= 2;
}

void SpectrumAnalyser::widenTo(std::int64_t hop) {
    while (columnHop() < hop) mergePairs();
}

std::vector<float> SpectrumAnalyser::magnitudes(std::size_t column) const {
    std::vector<float> result(power_[column].size());
    // The window count is held at 1 so an empty column never divides by zero. The result is the
    // square root of the mean power per bin.
    const double count = static_cast<double>(std::max<std::int64_t>(counts_[column], 1));
    for (std::size_t bin = 0; bin < result.size(); ++bin)
        result[bin] = static_cast<float>(std::sqrt(power_[column][bin] / count));
    return result;
}

std::vector<std::vector<float>> shortTimeSpectrum(const std::vector<float>& signal, int fftSize, int hop) {
    // With the largest int as the limit no merge ever happens, so each column is one window at the
    // given hop.
    SpectrumAnalyser analyser(fftSize, hop, std::numeric_limits<int>::max());
    analyser.add(signal.data(), static_cast<int>(signal.size()));
    analyser.finish();
    std::vector<std::vector<float>> spectrum;
    for (std::size_t column = 0; column < analyser.columns(); ++column) spectrum.push_back(analyser.magnitudes(column));
    return spectrum;
}

double automaticTopFrequency(const std::vector<SpectrogramPanel>& panels, double sampleRate) {
    const double nyquist = sampleRate / 2.0;
    std::vector<double> energy;
    for (const SpectrogramPanel& panel : panels)
        for (std::size_t column = 0; column < panel.spectrum->columns(); ++column) {
            const std::vector<float> magnitudes = panel.spectrum->magnitudes(column);
            // Energy is mean power per bin, summed over every column of every panel.
            energy.resize(magnitudes.size(), 0.0);
            for (std::size_t bin = 0; bin < magnitudes.size(); ++bin)
                energy[bin] += static_cast<double>(magnitudes[bin]) * magnitudes[bin];
        }
    double total = 0.0;
    for (double e : energy) total += e;
    double content = 0.0;
    if (total > 0.0) {
        double below = 0.0;
        std::size_t bin = 0;
        while (bin + 1 < energy.size() && (below += energy[bin]) < kEnergyShown * total) ++bin;
        content = static_cast<double>(bin) * sampleRate / (2.0 * static_cast<double>(energy.size() - 1));
    }
    // The floor is 6000 Hz scaled by the rate, about 6531 Hz at 48 kHz. The result is rounded up
    // to whole kHz (7000 Hz there) and capped at Nyquist. The −1e-9 keeps an exact 6000 Hz at 6
    // kHz.
    const double wanted = std::max(kVowelTop * sampleRate / kVowelRate, content);
    return std::min(nyquist, std::ceil(wanted / 1000.0 - 1e-9) * 1000.0);
}

picture_file::Picture spectrogramPicture(const std::string& title, const std::vector<SpectrogramPanel>& panels,
                                         double sampleRate, const SpectrogramShape& shape,
                                         const std::vector<double>& marks) {
    // The panels share the time axis: each column stands for the same samples.
    std::int64_t hop = 1, longest = 1;
    // Every panel is widened to the coarsest column hop: with hops of 512 and 2048, the first
    // panel is merged twice.
    for (const SpectrogramPanel& panel : panels) hop = std::max(hop, panel.spectrum->columnHop());
    int columns = 1;
    for (const SpectrogramPanel& panel : panels) {
        panel.spectrum->widenTo(hop);
        columns = std::max(columns, static_cast<int>(panel.spectrum->columns()));
        longest = std::max(longest, panel.spectrum->samples());
    }
    // An explicit top frequency is capped at Nyquist; zero or less chooses the automatic one.
    const double topFrequency = shape.topFrequency > 0.0 ? std::min(shape.topFrequency, sampleRate / 2.0)
                                                         : automaticTopFrequency(panels, sampleRate);

    const int line = Drawing::lineHeight();
    const int titleHeight = line + kMargin;
    const int panelGap = line + 4;  // room for each panel's name above it
    const int plotLeft = kMargin + kAxisWidth;
    // One pixel column per spectrum column, between the kHz axis on the left and the colour bar
    // with its labels on the right.
    const int width = plotLeft + columns + kMargin + kBarWidth + kBarLabels;
    const int panelsHeight = static_cast<int>(panels.size()) * (panelGap + shape.height);
    const int axisHeight = 4 + 2 * line;  // under the last panel: ticks, seconds and the unit
    const int height = kMargin + titleHeight + panelsHeight + axisHeight + kMargin;
    picture_file::Picture picture(width, height, kBackground);
    Drawing drawing(picture);
    drawing.label(kMargin, kMargin, title);

    // At least an eighth of the range per step: a 6 kHz top gives 0.75, hence a step of 1 kHz and
    // labels from 0 to 6.
    const double kHzStep = niceStep(topFrequency / 1000.0 / 8.0);
    int top = kMargin + titleHeight;
    for (const SpectrogramPanel& panel : panels) {
        drawing.label(plotLeft, top, panel.name);
        top += panelGap;
        // Marks sit just above each panel's first row, in its name strip.
        drawMarks(drawing, marks, plotLeft, top - 1, columns, sampleRate / static_cast<double>(hop));
        std::vector<std::vector<float>> spectrum;
        for (std::size_t column = 0; column < panel.spectrum->columns(); ++column)
            spectrum.push_back(panel.spectrum->magnitudes(column));
        // Each panel is scaled to its own loudest bin, so 0 dB differs from panel to panel.
        float loudest = 0.0f;
        for (const auto& column : spectrum)
            for (float magnitude : column) loudest = std::max(loudest, magnitude);
        const double binsPerHz = panel.spectrum->fftSize() / sampleRate;
        const double lastBin = panel.spectrum->fftSize() / 2.0;
        const int panelColumns = std::min(columns, static_cast<int>(spectrum.size()));
        for (int y = 0; y < shape.height; ++y) {
            // Row 0 is topFrequency and the last row is 0 Hz. This needs height above 1, since it
            // divides by height−1.
            const double frequency = topFrequency * (shape.height - 1 - y) / (shape.height - 1);
            // A fractional bin is blended linearly with its upper neighbour. At 2048 points and
            // 44100 Hz, 1000 Hz is bin 46.44, so low is 46 and blend is 0.44.
            const double bin = std::min(frequency * binsPerHz, lastBin);
            const std::size_t low = static_cast<std::size_t>(bin);
            const std::size_t high = std::min(low + 1, static_cast<std::size_t>(lastBin));
            const double blend = bin - static_cast<double>(low);
            std::uint32_t* row = &picture.pixels[static_cast<std::size_t>(top + y) * width + plotLeft];
            for (int x = 0; x < columns; ++x) {
                // Columns past this panel's end, and zero magnitudes, keep −1e9 dB, which clamps
                // to black.
                double decibels = -1e9;
                if (x < panelColumns) {
                    const auto& column = spectrum[static_cast<std::size_t>(x)];
                    const double magnitude = column[low] * (1.0 - blend) + column[high] * blend;
                    if (loudest > 0.0f && magnitude > 0.0) decibels = 20.0 * std::log10(magnitude / loudest);
                }
                // A level of 0 dB maps to 1 and −range to 0. With range 90, −45 dB gives 0.5.
                row[x] = spectrogramColour(1.0 + decibels / shape.range);
            }
        }
        // The frequency axis: a tick and a label at every step.
        for (double kHz = 0.0; kHz <= topFrequency / 1000.0 + 1e-9; kHz += kHzStep) {
            const int y = top + shape.height - 1 - static_cast<int>(std::lround(kHz * 1000.0 / topFrequency * (shape.height - 1)));
            drawing.fill(plotLeft - 4, y, 4, 1, kTick);
            // Labels are centred on their ticks but kept within half a line of the panel's edges.
            drawing.labelRight(plotLeft - 6, std::clamp(y - line / 2, top - line / 2, top + shape.height - line / 2),
                               number(kHz));
        }
        top += shape.height;
    }
    // The unit label sits in the axis column, half-way down the first panel.
    drawing.label(kMargin, kMargin + titleHeight + panelGap + shape.height / 2 - line, "kHz");

    // The time axis under the last panel.
    const double seconds = static_cast<double>(longest) / sampleRate;
    // Each pixel column covers hop samples. At 44100 Hz with hop 256 that is about 172 px/s, so
    // niceStep(0.348) gives labels every 0.5 s.
    const double pixelsPerSecond = sampleRate / static_cast<double>(hop);
    const double secondStep = niceStep(60.0 / pixelsPerSecond);  // labels at least 60 pixels apart
    for (double t = 0.0; t <= seconds + 1e-9; t += secondStep) {
        const int x = plotLeft + static_cast<int>(std::lround(t * pixelsPerSecond));
        // Ticks stop at the plot's right edge even if the sound runs longer.
        if (x >= plotLeft + columns) break;
        drawing.fill(x, top, 1, 4, kTick);
        drawing.labelCentred(x, top + 4, number(t));
    }
    drawing.labelRight(plotLeft + columns, top + 4 + line, "s");
    drawMarks(drawing, marks, plotLeft, top + 4 + line + line / 2, columns, pixelsPerSecond);

    // The colour bar beside the panels: the loudest bin at the top, the floor at the bottom.
    const int barLeft = plotLeft + columns + kMargin;
    const int barTop = kMargin + titleHeight + panelGap;
    const int barHeight = top - barTop;
    for (int y = 0; y < barHeight; ++y)
        drawing.fill(barLeft, barTop + y, kBarWidth, 1, spectrogramColour(1.0 - static_cast<double>(y) / (barHeight - 1)));
    // A label every 30 dB: range 90 gives 0, −30, −60 and −90.
    for (double dB = 0.0; dB <= shape.range + 1e-9; dB += 30.0) {
        const int y = barTop + static_cast<int>(std::lround(dB / shape.range * (barHeight - 1)));
        drawing.fill(barLeft + kBarWidth, y, 3, 1, kTick);
        drawing.label(barLeft + kBarWidth + 5, std::clamp(y - line / 2, barTop - line / 2, barTop + barHeight - line / 2),
                      dB == 0.0 ? "0 dB" : "-" + number(dB));
    }
    return picture;
}

}  // namespace render
