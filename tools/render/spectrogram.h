// Spectrogram pictures: a short-time Fourier transform (FFTW) with a Hann
// window, magnitudes in decibels below the loudest bin, frequency rising
// upwards on a linear scale. The picture has a title line, one panel per
// signal (stacked, each named), a time axis in seconds with the times of
// timed changes marked, a frequency axis in kilohertz and a colour bar in
// dB. The palette runs from black (the floor, `range` dB below the loudest
// bin) through violet, red and orange to pale yellow (the loudest bin):
// formants show as bright horizontal bands.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "picture_file.h"

namespace render {

// The short-time spectrum of a signal that arrives piece by piece: a window
// every `hop` samples, each centred on its column's first sample. Memory
// stays bounded whatever the length: when the columns would pass
// `maxColumns`, neighbours are merged in pairs (their power averaged) and
// each column then stands for twice as many windows.
class SpectrumAnalyser {
public:
    explicit SpectrumAnalyser(int fftSize = 2048, int hop = 256, int maxColumns = 1200);
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    void add(const float* samples, int count);
    // The mono mix of two channels, as the plug-in folds its input.
    void add(const float* left, const float* right, int count);
    // Analyses the windows that reach past the end (zeros there); call once
    // all samples are in.
    void finish();

    int fftSize() const noexcept { return fftSize_; }
    std::int64_t samples() const noexcept { return samples_; }
    // Samples between columns now: the hop times the windows per column.
    std::int64_t columnHop() const noexcept { return static_cast<std::int64_t>(hop_) * group_; }
    std::size_t columns() const noexcept { return power_.size(); }
    // Merges columns until each stands for `hop` samples (a power-of-two
    // multiple of the present one), for panels that share a time axis.
    void widenTo(std::int64_t hop);
    // Root mean power of the windows in one column: fftSize/2+1 bins.
    std::vector<float> magnitudes(std::size_t column) const;

private:
    struct Fft;
    void analyseWindow();
    void mergePairs();

    int fftSize_, hop_, maxColumns_;
    std::int64_t group_ = 1;       // windows per column
    std::int64_t windows_ = 0;     // analysed so far
    std::int64_t samples_ = 0;
    std::vector<double> window_;   // the Hann window
    std::vector<float> pending_;   // samples from the next window's start on
    std::vector<std::vector<float>> power_;  // per column: summed power per bin
    std::vector<std::int64_t> counts_;       // per column: windows summed
    std::unique_ptr<Fft> fft_;
};

// Magnitudes (linear) of a whole signal at a fixed hop: one vector of
// fftSize/2+1 bins per column.
std::vector<std::vector<float>> shortTimeSpectrum(const std::vector<float>& signal, int fftSize, int hop);

struct SpectrogramShape {
    double topFrequency = 0.0;    // Hz at a panel's top row; 0: from the sample rate and the content
    int height = 320;             // rows of each panel
    double range = 90.0;          // dB from the loudest bin down to black
};

struct SpectrogramPanel {
    std::string name;                       // "input", "output"
    SpectrumAnalyser* spectrum = nullptr;   // finished
};

// `marks`: times in seconds to mark on the time axis (the timed changes).
picture_file::Picture spectrogramPicture(const std::string& title, const std::vector<SpectrogramPanel>& panels,
                                         double sampleRate, const SpectrogramShape& shape = {},
                                         const std::vector<double>& marks = {});

// The automatic top frequency: the vowels' range at this rate (6 kHz at
// 44.1 kHz, scaling with the rate), or higher where 1 % of the signals'
// energy lies above it; whole kilohertz, at most half the rate.
double automaticTopFrequency(const std::vector<SpectrogramPanel>& panels, double sampleRate);

// The palette: 0 the floor, 1 the loudest bin.
std::uint32_t spectrogramColour(double level);

}  // namespace render
