#include "spectrogram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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

std::uint8_t channel(double value) { return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 255.0))); }

struct FftwPlan {
    explicit FftwPlan(int size)
        : input(fftw_alloc_real(static_cast<std::size_t>(size))),
          output(fftw_alloc_complex(static_cast<std::size_t>(size) / 2 + 1)),
          plan(fftw_plan_dft_r2c_1d(size, input, output, FFTW_ESTIMATE)) {}
    ~FftwPlan() {
        fftw_destroy_plan(plan);
        fftw_free(output);
        fftw_free(input);
    }
    FftwPlan(const FftwPlan&) = delete;
    FftwPlan& operator=(const FftwPlan&) = delete;

    double* input;
    fftw_complex* output;
    fftw_plan plan;
};

// "0.5", "2", "10": a number as short as it can be written.
std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// A step for axis labels at least `minimum` apart: 1, 2 or 5 times a power of ten.
double niceStep(double minimum) {
    const double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (double factor : {1.0, 2.0, 5.0, 10.0})
        if (factor * power >= minimum) return factor * power;
    return 10.0 * power;
}

class Drawing {
public:
    explicit Drawing(picture_file::Picture& picture)
        : canvas_(picture.pixels.data(), picture.width, picture.height), all_{0, 0, picture.width, picture.height} {}

    void fill(int x, int y, int width, int height, std::uint32_t colour) { canvas_.fill({x, y, width, height}, colour); }
    void label(int x, int y, const std::string& words) {
        gui::drawText(canvas_, kSpectrogramFont, x, y, words, kInk, all_);
    }
    void labelRight(int right, int y, const std::string& words) {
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

}  // namespace

std::uint32_t spectrogramColour(double level) {
    struct Stop {
        double at;
        double r, g, b;
    } static const kStops[] = {
        {0.0, 0, 0, 0}, {0.3, 45, 10, 95}, {0.55, 175, 30, 90}, {0.8, 250, 135, 25}, {1.0, 255, 250, 205},
    };
    level = std::clamp(level, 0.0, 1.0);
    std::size_t i = 1;
    while (i + 1 < std::size(kStops) && level > kStops[i].at) ++i;
    const Stop& a = kStops[i - 1];
    const Stop& b = kStops[i];
    const double t = (level - a.at) / (b.at - a.at);
    return (std::uint32_t{channel(a.r + (b.r - a.r) * t)} << 16) | (std::uint32_t{channel(a.g + (b.g - a.g) * t)} << 8) |
           channel(a.b + (b.b - a.b) * t);
}

std::vector<std::vector<float>> shortTimeSpectrum(const std::vector<float>& signal, int fftSize, int hop) {
    const std::size_t size = static_cast<std::size_t>(fftSize);
    std::vector<double> window(size);
    for (std::size_t i = 0; i < size; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(size));

    // One column per hop, each window centred on its column.
    const std::size_t columns = std::max<std::size_t>(1, (signal.size() + static_cast<std::size_t>(hop) - 1) / hop);
    std::vector<std::vector<float>> spectrum(columns, std::vector<float>(size / 2 + 1));
    FftwPlan fft(fftSize);
    for (std::size_t column = 0; column < columns; ++column) {
        const long long start = static_cast<long long>(column) * hop - fftSize / 2;
        for (std::size_t i = 0; i < size; ++i) {
            const long long at = start + static_cast<long long>(i);
            const double sample = at >= 0 && at < static_cast<long long>(signal.size()) ? signal[static_cast<std::size_t>(at)] : 0.0;
            fft.input[i] = sample * window[i];
        }
        fftw_execute(fft.plan);
        for (std::size_t bin = 0; bin <= size / 2; ++bin)
            spectrum[column][bin] = static_cast<float>(std::hypot(fft.output[bin][0], fft.output[bin][1]));
    }
    return spectrum;
}

picture_file::Picture spectrogramPicture(const std::string& title, const std::vector<SpectrogramPanel>& panels,
                                         double sampleRate, const SpectrogramShape& shape) {
    std::size_t longest = 1;
    for (const SpectrogramPanel& panel : panels) longest = std::max(longest, panel.signal->size());
    const int hop = std::max(shape.hop, static_cast<int>((longest + shape.maxColumns - 1) / shape.maxColumns));
    const int columns = static_cast<int>((longest + static_cast<std::size_t>(hop) - 1) / hop);

    const int line = Drawing::lineHeight();
    const int titleHeight = line + kMargin;
    const int panelGap = line + 4;  // room for each panel's name above it
    const int plotLeft = kMargin + kAxisWidth;
    const int width = plotLeft + columns + kMargin + kBarWidth + kBarLabels;
    const int panelsHeight = static_cast<int>(panels.size()) * (panelGap + shape.height);
    const int axisHeight = 4 + 2 * line;  // under the last panel: ticks, seconds and the unit
    const int height = kMargin + titleHeight + panelsHeight + axisHeight + kMargin;
    picture_file::Picture picture(width, height, kBackground);
    Drawing drawing(picture);
    drawing.label(kMargin, kMargin, title);

    const double kHzStep = niceStep(shape.topFrequency / 1000.0 / 8.0);
    int top = kMargin + titleHeight;
    for (const SpectrogramPanel& panel : panels) {
        drawing.label(plotLeft, top, panel.name);
        top += panelGap;
        const auto spectrum = shortTimeSpectrum(*panel.signal, shape.fftSize, hop);
        float loudest = 0.0f;
        for (const auto& column : spectrum)
            for (float magnitude : column) loudest = std::max(loudest, magnitude);
        const double binsPerHz = shape.fftSize / sampleRate;
        const double lastBin = shape.fftSize / 2.0;
        const int panelColumns = std::min(columns, static_cast<int>(spectrum.size()));
        for (int y = 0; y < shape.height; ++y) {
            const double frequency = shape.topFrequency * (shape.height - 1 - y) / (shape.height - 1);
            const double bin = std::min(frequency * binsPerHz, lastBin);
            const std::size_t low = static_cast<std::size_t>(bin);
            const std::size_t high = std::min(low + 1, static_cast<std::size_t>(lastBin));
            const double blend = bin - static_cast<double>(low);
            std::uint32_t* row = &picture.pixels[static_cast<std::size_t>(top + y) * width + plotLeft];
            for (int x = 0; x < columns; ++x) {
                double decibels = -1e9;
                if (x < panelColumns) {
                    const auto& column = spectrum[static_cast<std::size_t>(x)];
                    const double magnitude = column[low] * (1.0 - blend) + column[high] * blend;
                    if (loudest > 0.0f && magnitude > 0.0) decibels = 20.0 * std::log10(magnitude / loudest);
                }
                row[x] = spectrogramColour(1.0 + decibels / shape.range);
            }
        }
        // The frequency axis: a tick and a label at every step.
        for (double kHz = 0.0; kHz <= shape.topFrequency / 1000.0 + 1e-9; kHz += kHzStep) {
            const int y = top + shape.height - 1 - static_cast<int>(std::lround(kHz * 1000.0 / shape.topFrequency * (shape.height - 1)));
            drawing.fill(plotLeft - 4, y, 4, 1, kTick);
            drawing.labelRight(plotLeft - 6, std::clamp(y - line / 2, top - line / 2, top + shape.height - line / 2),
                               number(kHz));
        }
        top += shape.height;
    }
    drawing.label(kMargin, kMargin + titleHeight + panelGap + shape.height / 2 - line, "kHz");

    // The time axis under the last panel.
    const double seconds = static_cast<double>(longest) / sampleRate;
    const double pixelsPerSecond = sampleRate / hop;
    const double secondStep = niceStep(60.0 / pixelsPerSecond);  // labels at least 60 pixels apart
    for (double t = 0.0; t <= seconds + 1e-9; t += secondStep) {
        const int x = plotLeft + static_cast<int>(std::lround(t * pixelsPerSecond));
        if (x >= plotLeft + columns) break;
        drawing.fill(x, top, 1, 4, kTick);
        drawing.labelCentred(x, top + 4, number(t));
    }
    drawing.labelRight(plotLeft + columns, top + 4 + line, "s");

    // The colour bar beside the panels: the loudest bin at the top, the floor at the bottom.
    const int barLeft = plotLeft + columns + kMargin;
    const int barTop = kMargin + titleHeight + panelGap;
    const int barHeight = top - barTop;
    for (int y = 0; y < barHeight; ++y)
        drawing.fill(barLeft, barTop + y, kBarWidth, 1, spectrogramColour(1.0 - static_cast<double>(y) / (barHeight - 1)));
    for (double dB = 0.0; dB <= shape.range + 1e-9; dB += 30.0) {
        const int y = barTop + static_cast<int>(std::lround(dB / shape.range * (barHeight - 1)));
        drawing.fill(barLeft + kBarWidth, y, 3, 1, kTick);
        drawing.label(barLeft + kBarWidth + 5, std::clamp(y - line / 2, barTop - line / 2, barTop + barHeight - line / 2),
                      dB == 0.0 ? "0 dB" : "-" + number(dB));
    }
    return picture;
}

}  // namespace render
