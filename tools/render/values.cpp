/*
 * Turns command-line text into checked values: times, sample rates, program numbers, NAME=VALUE
 * lists, and parameter names and values through ParameterTable. Each rejection throws UsageError
 * with a hint at the accepted form. ParameterTable::resolve turns a name or index into a parameter
 * index. value then reads text as one of that parameter's named choices or as a number in 0..1.
 */
#include "values.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "errors.h"
#include "engine/parameter_list.h"

namespace render {

namespace {

// The highest sample rate the tool accepts times a day: the largest sample
// position that can mean anything.
constexpr double kMaxFrames = kMaxSeconds * kMaxRate;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Digits with at most one decimal point and at least one digit; no sign, no
// exponent, no spaces.
bool isPlainDecimal(const std::string& text) {
    // "1.5" and ".5" pass, while ".", "1.2.3", "-1" and "1e3" fail.
    int digits = 0, points = 0;
    for (char c : text) {
        if (isDigit(c)) ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    return digits > 0 && points <= 1;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string trimmed(const std::string& text) {
    std::size_t begin = 0, end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
    return text.substr(begin, end - begin);
}

// Lower case letters and digits only: "Dry/Wet" and "dry wet" both become "drywet".
std::string normalised(const std::string& text) {
    std::string result;
    for (char c : text)
        if (std::isalnum(static_cast<unsigned char>(c))) result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return result;
}

// Takes the first run of letters and digits, lower-cased, after any leading punctuation: "
// Dry/Wet" gives "dry".
std::string firstWord(const std::string& text) {
    std::string word;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            if (!word.empty()) break;
            continue;
        }
        word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return word;
}

std::string joined(const std::vector<std::string>& items) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
    return text;
}

}  // namespace

std::int64_t TimeSpec::frameAt(double sampleRate) const {
    // Seconds are rounded to the nearest frame: 1.5 s at 44100 Hz is frame 66150.
    return inSeconds ? std::llround(seconds * sampleRate) : frame;
}

TimeSpec parseTime(const std::string& text) {
    const std::string hint = "bad time '" + text +
                             "': write seconds (1.5s), milliseconds (250ms) or a sample position (66150)";
    TimeSpec time;
    time.text = text;
    std::string number = text;
    double scale = 1.0;
    // "ms" is tested first, because "250ms" also ends in "s".
    if (endsWith(text, "ms")) {
        number = text.substr(0, text.size() - 2);
        scale = 0.001;
        time.inSeconds = true;
    } else if (endsWith(text, "s")) {
        number = text.substr(0, text.size() - 1);
        time.inSeconds = true;
    }
    if (!isPlainDecimal(number)) throw UsageError(hint);
    // A sample position must be whole: "66150.5" fails, though "1.5s" is allowed.
    if (!time.inSeconds && number.find('.') != std::string::npos) throw UsageError(hint);

    const double value = std::strtod(number.c_str(), nullptr);
    if (time.inSeconds) {
        time.seconds = value * scale;
        if (time.seconds > kMaxSeconds) throw UsageError("time '" + text + "' is longer than a day");
    } else {
        // Compared as a double before the cast, so a very long digit string fails here rather than
        // overflowing the integer.
        if (value > kMaxFrames) throw UsageError("time '" + text + "' is longer than a day");
        time.frame = static_cast<std::int64_t>(value);
    }
    return time;
}

int parseRate(const std::string& text, const std::string& option) {
    // At most nine digits, so strtol's result stays below 10^9 and fits an int.
    const bool digits = !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), isDigit);
    if (!digits) throw UsageError(option + " " + text + ": give the sample rate in whole hertz, for example 44100");
    const long rate = std::strtol(text.c_str(), nullptr, 10);
    if (rate < kMinRate || rate > kMaxRate)
        throw UsageError(option + " " + text + ": the sample rate must lie in " + std::to_string(kMinRate) + ".." +
                         std::to_string(kMaxRate) + " Hz");
    return static_cast<int>(rate);
}

bool hasPngExtension(const std::string& name) {
    // The last four characters are normalised, which drops the dot and lowers ".PNG". The dot is
    // then checked on its own, so "x_png" fails while "a.PNG" passes.
    return name.size() > 4 && normalised(name.substr(name.size() - 4)) == "png" && name[name.size() - 4] == '.';
}

VstInt32 parseProgram(const std::string& text, VstInt32 count) {
    const bool digits = !text.empty() && text.size() <= 9 && std::all_of(text.begin(), text.end(), isDigit);
    // Text that is not digits becomes −1 and so falls into the range error.
    const long program = digits ? std::strtol(text.c_str(), nullptr, 10) : -1;
    if (program < 0 || program >= count)
        throw UsageError("program '" + text + "' is out of range 0.." + std::to_string(count - 1));
    return static_cast<VstInt32>(program);
}

std::vector<Setting> parseSettings(const std::string& text) {
    std::vector<Setting> settings;
    std::size_t start = 0;
    // Using ≤ lets a trailing comma give an empty last item, which fails like any item without
    // NAME=VALUE. Empty text fails the same way.
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        const std::size_t equals = item.find('=');
        Setting setting;
        // Only the first '=' splits an item, so "a=b=c" gives name "a" and value "b=c".
        if (equals != std::string::npos) {
            setting.name = trimmed(item.substr(0, equals));
            setting.value = trimmed(item.substr(equals + 1));
        }
        if (setting.name.empty() || setting.value.empty())
            throw UsageError("bad setting '" + item + "': write NAME=VALUE, for example vowel=0.2");
        settings.push_back(setting);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return settings;
}

ParameterTable::ParameterTable(std::vector<std::string> names) : names_(std::move(names)) {}

VstInt32 ParameterTable::resolve(const std::string& name) const {
    const VstInt32 count = static_cast<VstInt32>(names_.size());
    // A name made of one to nine digits is read as an index.
    if (!name.empty() && name.size() <= 9 && std::all_of(name.begin(), name.end(), isDigit)) {
        const long index = std::strtol(name.c_str(), nullptr, 10);
        if (index >= count)
            throw UsageError("parameter index " + name + " is out of range 0.." + std::to_string(count - 1));
        return static_cast<VstInt32>(index);
    }

    const std::string wanted = normalised(name);
    std::vector<VstInt32> exact, prefixed;
    for (VstInt32 i = 0; i < count; ++i) {
        const std::string full = normalised(names_[i]);
        // A name with no letters or digits matches nothing and is reported as unknown.
        if (wanted.empty()) break;
        // Exact matches on the whole name or its first word win over prefixes. With "Vowel
        // Position" and "Volume", "vowel" picks the first, "vol" the second, and "vo" is
        // ambiguous.
        if (wanted == full || wanted == firstWord(names_[i])) exact.push_back(i);
        else if (full.compare(0, wanted.size(), wanted) == 0) prefixed.push_back(i);
    }
    const std::vector<VstInt32>& found = exact.empty() ? prefixed : exact;
    if (found.size() == 1) return found.front();

    if (found.empty()) throw UsageError("unknown parameter '" + name + "' (the plug-in has: " + joined(names_) + ")");
    std::vector<std::string> candidates;
    for (VstInt32 i : found) candidates.push_back(names_[i]);
    throw UsageError("ambiguous parameter '" + name + "': " + joined(candidates));
}

float ParameterTable::value(VstInt32 index, const std::string& text) const {
    // at() throws for an index outside the table.
    const std::string& name = names_.at(static_cast<std::size_t>(index));
    const std::string kind = normalised(name);
    const std::string word = normalised(text);
    // The editor's vowel buttons and waveform switch send these values.
    struct Named {
        const char* parameter;
        const char* text;
        float value;
    };
    static const Named kNamed[] = {
        {"vowel", "a", kVowelValues[0]},         {"vowel", "e", kVowelValues[1]},
        {"vowel", "i", kVowelValues[2]},         {"vowel", "o", kVowelValues[3]},
        {"vowel", "u", kVowelValues[4]},         {"waveform", "saw", kSawtoothValue},
        {"waveform", "sawtooth", kSawtoothValue}, {"waveform", "square", kSquareValue},
        {"waveform", "noise", kNoiseValue},
    };
    // Both sides are normalised, so "SAW" matches for a parameter whose normalised name is
    // "waveform".
    for (const Named& named : kNamed)
        if (kind == named.parameter && word == named.text) return named.value;

    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be a finite number. Leading spaces, which strtod would skip, and "inf"
    // or "nan", which it accepts, are rejected, as is "0.5x".
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) ||
        std::isspace(static_cast<unsigned char>(text.front()))) {
        // The accepted names too, for the parameters that have them.
        std::string names;
        for (const Named& named : kNamed)
            if (kind == named.parameter) names += std::string(named.text) + ", ";
        throw UsageError("bad value '" + text + "' for " + name + ": give " + names + "or a number from 0 to 1");
    }
    if (value < 0.0 || value > 1.0)
        throw UsageError("value " + text + " for " + name + " is out of range 0..1");
    return static_cast<float>(value);
}

}  // namespace render
