// Writes the LV2 bundle's description at build time, from the same tables
// the plug-in and its editor use (the parameters, the port layout, the
// editor's waveform and vowel values), so that the two cannot disagree:
//
//   orvalune_lv2_describe FOLDER MAJOR MINOR PATCH
//
// writes FOLDER/manifest.ttl and FOLDER/kessaron.ttl. The project version
// MAJOR.MINOR.PATCH becomes LV2's minor and micro version: both even, as
// LV2 marks a release (odd numbers and minor version 0 mean a development
// version), and growing with every release.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "engine/parameter_list.h"
#include "lv2/ports.h"
#include "product/identity.h"

namespace {

// A float written so that reading it back gives the same float.
std::string exact(float value) {
    // Nine significant digits are enough for every finite float to read back as the same value;
    // 0.1f, for instance, prints as 0.100000001.
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string result = text;
    // Turtle reads a bare number such as "1" as an integer, so 1.0f becomes "1.0"; text that
    // already has a point or an exponent, such as "1e+10", is kept as it is.
    if (result.find_first_of(".e") == std::string::npos) result += ".0";
    return result;
}

// The text is wrapped in double quotes as it stands.
std::string quoted(const std::string& text) { return '"' + text + '"'; }

// Both generated files start with these prefixes.
const char* kPrefixes =
    "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
    "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
    "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
    "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
    "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
    "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
    "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
    "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
    "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
    "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n\n";

// The manifest names the plug-in and its user interface with their binaries and points the host to
// kessaron.ttl for everything else.
std::string manifest() {
    std::string text = kPrefixes;
    text += "<" + std::string(lv2::kPluginUri) + ">\n    a lv2:Plugin ;\n    lv2:binary <" + lv2::kPluginBinary +
            "> ;\n    rdfs:seeAlso <kessaron.ttl> .\n\n";
    text += "<" + std::string(lv2::kUiUri) + ">\n    a ui:X11UI ;\n    ui:binary <" + lv2::kUiBinary +
            "> ;\n    rdfs:seeAlso <kessaron.ttl> .\n";
    return text;
}

// The choices of a control, as the editor offers them.
std::string scalePoints(std::int32_t index) {
    struct Point {
        const char* label;
        float value;
    };
    std::string text;
    // The first point goes in without a separator, and each later one is preceded by " ,\n", so
    // the points form one comma-separated Turtle list.
    auto add = [&text](const Point& point) {
        text += std::string(text.empty() ? "" : " ,\n") + "            [ rdfs:label " + quoted(point.label) +
                " ; rdf:value " + exact(point.value) + " ]";
    };
    if (index == kWaveform) {
        for (const Point& point : {Point{"sawtooth", kSawtoothValue}, Point{"square", kSquareValue},
                                   Point{"noise", kNoiseValue}})
            add(point);
    } else if (index == kVowel) {
        for (int vowel = 0; vowel < kNumVowels; ++vowel) {
            // A one-character C string made from the vowel's letter.
            const char letter[2] = {kVowelLetters[vowel], '\0'};
            add({letter, kVowelValues[vowel]});
        }
    }
    // Any control other than the waveform and the vowel gets no enumeration and no scale points.
    if (text.empty()) return text;
    return " ;\n        lv2:portProperty lv2:enumeration ;\n        lv2:scalePoint\n" + text;
}

// Every control is declared with the range 0 to 1, the same normalised range the VST 2 parameters
// use, and its default is written with exact() so that it reads back as the same float.
std::string controlPort(const ParameterInfo& parameter) {
    return "    [\n        a lv2:InputPort , lv2:ControlPort ;\n        lv2:index " + std::to_string(parameter.index) +
           " ;\n        lv2:symbol " + quoted(parameter.symbol) + " ;\n        lv2:name " + quoted(parameter.name) +
           " ;\n        lv2:default " + exact(parameter.defaultValue) +
           " ;\n        lv2:minimum 0.0 ;\n        lv2:maximum 1.0" + scalePoints(parameter.index) + "\n    ]";
}

std::string streamPort(const lv2::StreamPort& port) {
    std::string text = "    [\n        a lv2:";
    // The MIDI input is an atom sequence of MIDI events with an optional connection. Every other
    // stream port is an audio port, and only the left and right inputs are input ports.
    if (port.port == lv2::kMidiIn)
        text += "InputPort , atom:AtomPort ;\n        atom:bufferType atom:Sequence ;\n        atom:supports "
                "midi:MidiEvent ;\n        lv2:designation lv2:control ;\n        lv2:portProperty "
                "lv2:connectionOptional";
    else
        text += std::string(port.port == lv2::kInLeft || port.port == lv2::kInRight ? "InputPort" : "OutputPort") +
                " , lv2:AudioPort";
    return text + " ;\n        lv2:index " + std::to_string(port.port) + " ;\n        lv2:symbol " +
           quoted(port.symbol) + " ;\n        lv2:name " + quoted(port.name) + "\n    ]";
}

std::string description(int major, int minor, int patch) {
    std::string text = kPrefixes;
    text += "<" + std::string(lv2::kPluginUri) + ">\n    a lv2:Plugin , lv2:FilterPlugin , doap:Project ;\n";
    text += "    doap:name " + quoted(kProductName) + " ;\n";
    text += "    doap:maintainer [ foaf:name " + quoted(kMakerName) + " ] ;\n";
    // Project version 1.3.5, for example, gives LV2 minor version 2 × (1000 × 1 + 3) = 2006 and
    // micro version 2 × 5 = 10.
    text += "    lv2:minorVersion " + std::to_string(2 * (1000 * major + minor)) + " ;\n";
    text += "    lv2:microVersion " + std::to_string(2 * patch) + " ;\n";
    text += "    lv2:optionalFeature lv2:hardRTCapable , urid:map , log:log ;\n";
    text += "    ui:ui <" + std::string(lv2::kUiUri) + "> ;\n    lv2:port\n";
    std::string ports;
    // The parameter ports come first, with a comma only between them. Each stream port then
    // follows after a comma, and " ." closes the whole port list.
    for (const ParameterInfo& parameter : kParameters) ports += (ports.empty() ? "" : " ,\n") + controlPort(parameter);
    for (const lv2::StreamPort& port : lv2::kStreamPorts) ports += " ,\n" + streamPort(port);
    text += ports + " .\n\n";
    text += "<" + std::string(lv2::kUiUri) + ">\n    a ui:X11UI ;\n";
    text += "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n    lv2:optionalFeature ui:resize ;\n";
    text += "    lv2:extensionData ui:idleInterface .\n";
    return text;
}

bool write(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary);
    file << text;
    // The stream's failure state persists through flush(), so this is false when the file could
    // not be opened or any write failed.
    return static_cast<bool>(file.flush());
}

}  // namespace

int main(int argc, char** argv) {
    // The exit status is 2 for a wrong argument count, 1 for a write failure and 0 for success.
    if (argc != 5) {
        std::cerr << "usage: orvalune_lv2_describe FOLDER MAJOR MINOR PATCH\n";
        return 2;
    }
    const std::string folder = argv[1];
    // atoi() gives 0 for text that is not a number, so a bad version argument is read as 0 rather
    // than rejected.
    const int major = std::atoi(argv[2]), minor = std::atoi(argv[3]), patch = std::atoi(argv[4]);
    // The manifest is written first; when it fails, kessaron.ttl is not attempted.
    if (!write(folder + "/manifest.ttl", manifest()) || !write(folder + "/kessaron.ttl", description(major, minor, patch))) {
        std::cerr << "orvalune_lv2_describe: cannot write into " << folder << "\n";
        return 1;
    }
    return 0;
}
