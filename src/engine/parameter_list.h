// The plug-in's eight parameters: their indices towards the host, and per
// index the name text, label and default in a new program. Also the values
// that give a parameter its meaning outside the sound engine's arithmetic:
// the waveform ranges and the values the editor's waveform switch and vowel
// buttons send, and the output gain of a volume value.
//
// Header-only and free of the rest of the sound engine, so that the format
// bindings, the editor window, the command-line host and the tests can use it.
// A parameter is an enumerator and a row of kParameters; the engine, the
// programs, the editor window's copies and the tests loop over the table.
#pragma once

#include <cstdint>

enum PluginParameter : std::int32_t {
    kWaveform = 0,
    kRelease,
    kGlide,
    kMorphTime,
    kAttack,
    kVowel,
    kDryWet,
    kVolume,
    kNumParams
};

// Every parameter is shown in percent of its 0 to 1 range.
constexpr const char* kPercentLabel = "%";

struct ParameterInfo {
    std::int32_t index;
    const char* name;    // effGetParamName, the LV2 port's name
    const char* symbol;  // the LV2 port's symbol: the name's first word, letters only
    const char* label;   // effGetParamLabel
    float defaultValue;  // in a new program
};

constexpr ParameterInfo kParameters[kNumParams] = {
    {kWaveform, "waveform", "waveform", kPercentLabel, 0.0f},
    {kRelease, "release time", "release", kPercentLabel, 0.9f},
    {kGlide, "glide", "glide", kPercentLabel, 0.9f},
    {kMorphTime, "morph time", "morph", kPercentLabel, 0.3f},
    {kAttack, "attack time", "attack", kPercentLabel, 0.9f},
    {kVowel, "vowel", "vowel", kPercentLabel, 0.0f},
    {kDryWet, "dry/wet", "drywet", kPercentLabel, 0.0f},
    {kVolume, "volume", "volume", kPercentLabel, 1.0f / 3.0f},
};

constexpr bool rowsFollowTheIndices() {
    for (std::int32_t i = 0; i < kNumParams; ++i)
        if (kParameters[i].index != i) return false;
    return true;
}
static_assert(rowsFollowTheIndices(), "kParameters must hold one row per index, in index order");

// One value of every parameter, by index.
struct ParameterValues {
    float value[kNumParams];
};

// A value as every setter stores it: above 1 gives 1; anything not at least 0,
// NaN included, gives 0.
constexpr float clampParameter(float value) {
    if (value > 1.0f) return 1.0f;
    if (!(value >= 0.0f)) return 0.0f;
    return value;
}

// The order in which a whole set of values is applied (selecting a program,
// a new engine's defaults): index order, but the vowel right after the morph
// time, so that the morph time holds a running morph before the vowel starts
// a new one from the present blend.
constexpr PluginParameter kApplyOrder[kNumParams] = {kWaveform, kRelease, kGlide,  kMorphTime,
                                                     kVowel,    kAttack,  kDryWet, kVolume};

// ---- Waveform -----------------------------------------------------------------
// Sawtooth up to 0.3, square above 0.3 up to 0.6, noise above 0.6. The
// thresholds are compared in double: no float lies exactly on them, so a
// float 0.3 (0.300000012) is already a square.
enum class Waveform { Sawtooth, Square, Noise };
constexpr double kSquareAbove = 0.3;
constexpr double kNoiseAbove = 0.6;

constexpr Waveform waveformOf(float value) {
    const double shape = value;
    return shape > kNoiseAbove ? Waveform::Noise : shape > kSquareAbove ? Waveform::Square : Waveform::Sawtooth;
}

// The values the editor's waveform switch sends for each waveform.
constexpr float kSawtoothValue = 0.0f;
constexpr float kSquareValue = 0.4f;
constexpr float kNoiseValue = 0.8f;

// ---- Vowel ------------------------------------------------------------------------
// The vowels in the order of their numbers 0 to 4, and the values the
// editor's vowel buttons send for them.
constexpr int kNumVowels = 5;
constexpr char kVowelLetters[kNumVowels + 1] = "aeiou";
constexpr float kVowelValues[kNumVowels] = {0.0f, 0.1f, 0.2f, 0.3f, 0.4f};

// ---- Volume -------------------------------------------------------------------------
// The output gain of a volume value: 1.5 at 0, silent at 1.
constexpr double outputGain(float volume) { return (1.0 - static_cast<double>(volume)) * 1.5; }
