/*
 * Builds the CLI11 parser once and turns argv into an Options value with a chosen mode. The
 * constructor binds each option straight to a member of options_ (or, for the two rates, to raw
 * text), and parse copies that struct once CLI11 has filled it. parse then converts the rate
 * texts, rejects mode flags that clash, picks the mode from which options were given, and checks
 * what that mode needs. --info and --editor-snapshot accept -p and -s, but none of the render-only
 * options.
 */
#include "command_line.h"

#include <CLI/CLI.hpp>

#include "errors.h"
#include "values.h"

namespace render {

// Each add_option below writes into options_ or the rate strings during app.parse, so these
// members must stay alive as long as app_.
CommandLine::CommandLine()
    : app_(std::make_unique<CLI::App>(
          "orvalune-render: renders audio and MIDI through the Orvalune plug-in, loaded like a host loads it.\n"
          "Without arguments it renders a demo into out/.",
          "orvalune-render")) {
    CLI::App& app = *app_;
    Options& o = options_;
    // The footer is printed after the option list by help(), and by CLI11's own --help.
    app.footer(
        "\nExamples:\n"
        "  orvalune-render                                       the demo: sounds and spectrograms in out/\n"
        "  orvalune-render --info                                identity, parameters and programs\n"
        "  orvalune-render voice.wav -o vowels.wav -s vowel=e,drywet=0.2\n"
        "  orvalune-render voice.wav -o morph.flac -s morph=0.1 --at 1.5s vowel=o --at 3s vowel=u\n"
        "  orvalune-render -m song.mid -o song.wav -s waveform=square,glide=0.05 --at 96000 program=2\n"
        "  orvalune-render voice.wav -o e.wav -s vowel=e --spectrogram e.png\n"
        "  sox voice.wav -t wav - | orvalune-render - -o - -s vowel=o | aplay\n"
        "\nParameters: waveform, release, glide, morph, attack, vowel, drywet, volume (or 0-7, or a unique\n"
        "prefix); values 0-1, vowel also a/e/i/o/u, waveform also saw/square/noise. -s takes program=N too.\n"
        "TIME: seconds (1.5s), milliseconds (250ms) or a sample position (66150).\n"
        "\nThe start: -p and -s are set as a host restores a preset (the program, then the parameters in\n"
        "index order), then 16 frames of silence run through the plug-in with a morph time of 0 and are\n"
        "discarded, so the render starts with the chosen vowel at full level. --fade-in skips this: the\n"
        "plug-in's own start fades its filters in from silence over the morph time.\n"
        "During the render, --at changes act exactly as on the plug-in: a vowel change morphs over the\n"
        "morph time; a morph-time change freezes a running morph at its present blend until the next\n"
        "vowel change.");
    app.add_option("input", o.input, "Audio file to play through the plug-in (WAV, FLAC, Ogg, AIFF, ...; mono or "
                                     "stereo; - reads standard input); read to the real end of its data")
        ->type_name("FILE");
    app.add_option("-m,--midi", o.midi, "Standard MIDI File to play on the plug-in's voice")->type_name("FILE");
    app.add_option("-o,--output", o.output,
                   "File to write, its format from its name: .wav, .flac, .ogg, .aiff/.aif; - writes a WAV "
                   "stream to standard output")
        ->type_name("FILE");
    app.add_option("-f,--format", o.format,
                   "Output samples: 16, 24, 32 or float (default: float for WAV, 24 for FLAC and AIFF; Ogg "
                   "takes none)")
        ->type_name("FORMAT");
    // The rate is taken as text and only converted in parse, and only when -r was given, so an
    // absent -r leaves sampleRate empty.
    app.add_option("-r,--rate", rateText_,
                   "Sample rate in whole Hz without an input file (default 44100); must match the input file's")
        ->type_name("HZ");
    app.add_option("--render-rate", renderRateText_,
                   "Render at this rate in whole Hz: the input is resampled to it (libsoxr) and the output back to "
                   "the input's rate; --render-rate 44100 gives the vowels as they were made at any file rate")
        ->type_name("HZ");
    app.add_flag("--no-dither", o.noDither, "Write 16-bit output without its TPDF dither");
    app.add_option("-b,--block-size", o.blockSize, "Largest processing block in frames, 1-65536 (default 512)")
        ->type_name("FRAMES");
    app.add_option("-p,--program", o.program, "Program to select before the settings (0-7)")->type_name("N");
    // allow_extra_args(false) keeps each -s to a single SETTINGS word, so a word after it, such as
    // the input file, stays positional.
    app.add_option("-s,--set", o.settings,
                   "Start values: NAME=VALUE[,NAME=VALUE...], set in parameter-index order; NAME may be "
                   "'program'")
        ->type_name("SETTINGS")
        ->allow_extra_args(false);
    // Each --at fills one pair: its TIME word and its SETTINGS word, in that order.
    app.add_option("-a,--at", o.changes,
                   "Parameter or program change during the render: TIME NAME=VALUE[,...] (TIME: 1.5s, 250ms "
                   "or a sample position; NAME may be 'program')")
        ->type_name("TIME SETTINGS")
        ->allow_extra_args(false);
    app.add_option("-l,--length", o.length, "Length of the render; default: the input's and MIDI's length plus the tail")
        ->type_name("TIME");
    app.add_option("-t,--tail", o.tail,
                   "Time rendered after the input and the MIDI end, or 'auto': until the output stays below "
                   "-90 dBFS for 100 ms, at most 30 s (default: auto with MIDI, else 0, so that stems stay aligned)")
        ->type_name("TIME|auto");
    app.add_flag("--fade-in", o.fadeIn, "Start as the plug-in does, its filters fading in from silence (see below)");
    app.add_option("--spectrogram", o.spectrogram, "Also draw the output as a spectrogram PNG")->type_name("FILE.png");
    app.add_option("--spectrogram-top", o.spectrogramTop,
                   "Top frequency of the spectrograms in Hz (default: from the sample rate and the content)")
        ->type_name("HZ")
        ->check(CLI::Range(100, 384000));
    app.add_option("--spectrogram-input", o.inputSpectrogram,
                   "Also draw the input as a spectrogram PNG; the same file as --spectrogram stacks both")
        ->type_name("FILE.png");
    app.add_option("--plugin", o.pluginPath,
                   "Plug-in binary (default: $ORVALUNE_PLUGIN, else Orvalune.so next to this program or in "
                   "../lib/vst/)")
        ->type_name("FILE");
    app.add_flag("-q,--quiet", o.quiet, "Print nothing but errors");
    // --info and --version bind no variable; parse reads whether they were given through
    // app.count.
    app.add_flag("-i,--info", "Print what a host sees of the plug-in and exit");
    app.add_flag("-V,--version", "Print the tool's and the plug-in's versions and exit");
    app.add_option("--editor-snapshot", o.editorSnapshot,
                                    "Write a PNG picture of the editor with the parameter values set and exit")
                         ->type_name("FILE");
    // expected(0, 1) lets --demo stand alone or take one directory.
    app.add_option("--demo", o.demoDirectory, "Render the built-in demo into DIR (default out)")
                     ->type_name("[DIR]")
                     ->expected(0, 1);
}

// Defined here rather than in the header, because the header only forward-declares CLI::App and
// unique_ptr needs the complete type to delete it.
CommandLine::~CommandLine() = default;

std::string CommandLine::help() const { return app_->help(); }

Options CommandLine::parse(int argc, const char* const* argv) {
    CLI::App& app = *app_;
    app.parse(argc, argv);
    // A copy, so the bound members of options_ are not changed by the defaults and conversions
    // below.
    Options o = options_;
    // An empty directory, which --demo without DIR can leave, falls back to out.
    if (o.demoDirectory.empty()) o.demoDirectory = "out";
    if (app.count("--rate") > 0) o.sampleRate = parseRate(rateText_, "-r");
    if (app.count("--render-rate") > 0) o.renderRate = parseRate(renderRateText_, "--render-rate");
    // The counts add up across flags, so e.g. --info --demo gives 2 and is refused before any mode
    // is chosen.
    if (app.count("--info") + app.count("--editor-snapshot") + app.count("--demo") + app.count("--version") > 1)
        throw UsageError("choose one of --info, --editor-snapshot, --demo and --version");
    // Checked before the mode, so even --info with -b 0 fails here.
    if (o.blockSize < 1 || o.blockSize > 65536)
        throw UsageError("block size " + std::to_string(o.blockSize) + " is out of range 1..65536");

    // True when any option that only a render uses was given; -p and -s are left out because
    // --info and --editor-snapshot also take them.
    const bool renders = !o.input.empty() || !o.midi.empty() || !o.output.empty() || !o.changes.empty() ||
                         !o.length.empty() || !o.tail.empty() || o.format || o.fadeIn || !o.spectrogram.empty() ||
                         !o.inputSpectrogram.empty() || o.spectrogramTop || o.renderRate || o.noDither;
    // The first match wins; since at most one mode flag can remain here, the order only matters
    // for the last two branches. With no option at all, as well as with --demo, the mode is Demo.
    if (app.count("--version") > 0) o.mode = Options::Mode::Version;
    else if (app.count("--info") > 0) o.mode = Options::Mode::Info;
    else if (app.count("--editor-snapshot") > 0) o.mode = Options::Mode::EditorSnapshot;
    else if (app.count("--demo") > 0 || !(renders || o.program || !o.settings.empty())) o.mode = Options::Mode::Demo;
    else o.mode = Options::Mode::Render;

    switch (o.mode) {
        case Options::Mode::Version:
            // Version is the only mode that also refuses -p and -s.
            if (renders || o.program || !o.settings.empty()) throw UsageError("--version takes no other options");
            break;
        case Options::Mode::Info:
        case Options::Mode::EditorSnapshot:
            // -p and -s pass here, as they set the parameters that these modes show.
            if (renders)
                throw UsageError(std::string(o.mode == Options::Mode::Info ? "--info" : "--editor-snapshot") +
                                 " renders nothing: it takes no input, MIDI, output or timed change");
            break;
        case Options::Mode::Demo:
            if (renders || o.program || !o.settings.empty())
                throw UsageError("the demo takes no other options than its directory");
            break;
        case Options::Mode::Render:
            // Render needs -o; every other render option is optional.
            if (o.output.empty()) throw UsageError("no output file: give -o FILE.wav (or .flac, .ogg, .aiff, or -)");
            if (!o.inputSpectrogram.empty() && o.input.empty())
                throw UsageError("--spectrogram-input needs an input audio file");
            if (o.spectrogramTop && o.spectrogram.empty() && o.inputSpectrogram.empty())
                throw UsageError("--spectrogram-top needs --spectrogram or --spectrogram-input");
            // Without input audio or MIDI the length cannot be derived, so -l must give it.
            if (o.input.empty() && o.midi.empty() && o.length.empty())
                throw UsageError("nothing to render: give an input audio file, a MIDI file (-m) or a length (-l)");
            break;
    }
    return o;
}

}  // namespace render
