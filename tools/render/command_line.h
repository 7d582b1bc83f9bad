// The command line of orvalune-render, parsed with CLI11 into Options.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace render {

struct Options {
    enum class Mode { Demo, Render, Info, EditorSnapshot, Version };
    Mode mode = Mode::Demo;

    std::string pluginPath;     // empty: the plug-in next to the program
    std::string input;          // audio file, "-" standard input; empty: silence
    std::string midi;           // Standard MIDI File; empty: none
    std::string output;         // audio file to write, "-" standard output
    std::optional<std::string> format;  // sample format; none: the output format's default
    std::optional<int> sampleRate;     // whole hertz
    std::optional<int> renderRate;     // the plug-in's rate, when it differs from the files'
    bool noDither = false;             // 16-bit output without dither
    int blockSize = 512;
    std::optional<int> program;
    std::vector<std::string> settings;                         // --set NAME=VALUE[,...]
    std::vector<std::pair<std::string, std::string>> changes;  // --at TIME NAME=VALUE[,...]
    std::string length;                                        // TIME; empty: from the input
    std::string tail;                                          // TIME or "auto"; empty: the default
    bool fadeIn = false;                                       // the plug-in's own start, from silence
    std::string spectrogram;                                   // PNG file of the output
    std::string inputSpectrogram;                              // PNG file of the input
    std::optional<int> spectrogramTop;                         // Hz at the pictures' top; none: automatic
    std::string editorSnapshot;                                // PNG file
    std::string demoDirectory = "out";
    bool quiet = false;
};

class CommandLine {
public:
    CommandLine();
    ~CommandLine();

    // Throws CLI::CallForHelp for --help, CLI::ParseError (one-line message)
    // and UsageError for options that do not go together.
    Options parse(int argc, const char* const* argv);
    std::string help() const;

private:
    std::unique_ptr<CLI::App> app_;
    Options options_;
    std::string rateText_, renderRateText_;  // -r and --render-rate as written
};

}  // namespace render
