// Spectrogram pictures: a short-time Fourier transform (FFTW) with a Hann
// window, magnitudes in decibels below the loudest bin, frequency rising
// upwards on a linear scale. The picture has a title line, one panel per
// signal (stacked, each named), a time axis in seconds, a frequency axis in
// kilohertz and a colour bar in dB. The palette runs from black (the floor,
// `range` dB below the loudest bin) through violet, red and orange to pale
// yellow (the loudest bin): formants show as bright horizontal bands.
#pragma once

#include <string>
#include <vector>

#include "picture_file.h"

namespace render {

struct SpectrogramShape {
    int fftSize = 2048;           // samples per analysis window, a power of two
    int hop = 256;                // samples between windows at the most: one column each
    int maxColumns = 1200;        // longer signals take a wider hop
    double topFrequency = 6000.0; // Hz at a panel's top row: above the highest formant
    int height = 320;             // rows of each panel
    double range = 90.0;          // dB from the loudest bin down to black
};

// Magnitudes (linear) of each window: one vector of fftSize/2+1 bins per column.
std::vector<std::vector<float>> shortTimeSpectrum(const std::vector<float>& signal, int fftSize, int hop);

struct SpectrogramPanel {
    std::string name;           // "input", "output"
    const std::vector<float>* signal = nullptr;  // mono
};

picture_file::Picture spectrogramPicture(const std::string& title, const std::vector<SpectrogramPanel>& panels,
                                         double sampleRate, const SpectrogramShape& shape = {});

// The palette: 0 the floor, 1 the loudest bin.
std::uint32_t spectrogramColour(double level);

}  // namespace render
