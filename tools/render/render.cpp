// The render command: input audio and MIDI through the plug-in into an audio
// file, and spectrogram pictures of the input and output when asked.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

#include <unistd.h>

#include "audio_files.h"
#include "commands.h"
#include "errors.h"
#include "host_session.h"
#include "interrupt.h"
#include "midi_file.h"
#include "output_file.h"
#include "progress_bar.h"
#include "resampler.h"
#include "signal_stats.h"
#include "spectrogram.h"
#include "summary.h"

namespace render {

namespace {

constexpr double kDefaultRate = 44100.0;
// The automatic tail (-t auto): the output counts as ended once it has
// stayed below -90 dBFS for 100 ms, and the tail stops at 30 s anyway
// (with release 0 a note never ends).
constexpr double kQuietLevel = 3.1622776601683795e-05;  // -90 dBFS
constexpr double kQuietSeconds = 0.1;
constexpr double kMaxTailSeconds = 30.0;

// A timed change from --at, parsed before the plug-in is loaded.
struct TimedChange {
    TimeSpec time;
    std::vector<Setting> settings;
};

std::string secondsText(std::int64_t frames, double rate) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / rate);
    return text;
}

// The files' rate (the input's, or -r) and the rate the plug-in renders at
// (--render-rate, or the files'). Times in seconds hold at either rate;
// sample positions count at the files' rate.
struct Rates {
    double file = 0.0;
    double render = 0.0;

    bool converts() const noexcept { return render != file; }
    double ratio() const noexcept { return render / file; }
    // A time as a frame of the render.
    std::int64_t frames(const TimeSpec& time) const {
        return time.inSeconds ? time.frameAt(render) : std::llround(static_cast<double>(time.frame) * ratio());
    }
};

// The frames of the output at the files' rate: the render converted back.
// Where the render ends at the converted input's end, the output has the
// input's length exactly, so that stems stay aligned.
std::int64_t outputLength(const RenderCounts& counts, const Rates& rates, const ResamplingSource* input) {
    const double back = 1.0 / rates.ratio();
    if (input && input->convertedFrames() <= counts.frames && counts.contentFrames == input->convertedFrames())
        return input->sourceFrames() + std::llround(static_cast<double>(counts.frames - counts.contentFrames) * back);
    return std::llround(static_cast<double>(counts.frames) * back);
}

// The program or parameter events of the --at options.
void addChanges(const std::vector<TimedChange>& changes, const Rates& rates, HostSession& session,
                std::vector<TimedEvent>& events) {
    for (const TimedChange& change : changes) {
        const std::int64_t frame = rates.frames(change.time);
        for (const Setting& setting : change.settings) {
            if (setting.name == "program") {
                events.push_back(TimedEvent::program(frame, parseProgram(setting.value, session.effect().numPrograms)));
                continue;
            }
            const VstInt32 index = session.parameters().resolve(setting.name);
            events.push_back(TimedEvent::parameter(frame, index, session.parameters().value(index, setting.value)));
        }
    }
}

// Passes the input on and analyses what it really delivers, for its spectrogram.
class AnalysedSource : public AudioSource {
public:
    AnalysedSource(AudioSource& source, SpectrumAnalyser& spectrum) : source_(source), spectrum_(spectrum) {}
    int read(float* left, float* right, int frames) override {
        const int real = source_.read(left, right, frames);
        spectrum_.add(left, right, real);
        return real;
    }

private:
    AudioSource& source_;
    SpectrumAnalyser& spectrum_;
};

// Whether both spectrogram options name one file, under any spelling.
bool stacksSpectrograms(const Options& options) {
    return !options.spectrogram.empty() && !options.inputSpectrogram.empty() &&
           sameFile(options.spectrogram, options.inputSpectrogram);
}

// "voice.wav, -s vowel=e --at 1s vowel=o": the title line of a spectrogram.
std::string spectrogramTitle(const Options& options) {
    std::string title = options.input.empty() ? (options.midi.empty() ? "silence" : options.midi) : options.input;
    if (!options.input.empty() && !options.midi.empty()) title += " + " + options.midi;
    if (options.program) title += "  -p " + std::to_string(*options.program);
    for (const std::string& settings : options.settings) title += "  -s " + settings;
    for (const auto& [time, settings] : options.changes) title += "  --at " + time + " " + settings;
    if (options.fadeIn) title += "  --fade-in";
    return title;
}

// The pictures asked for: the input's and the output's, or both stacked in
// one file when both options name it; the times of the timed changes are
// marked. Each "wrote" line goes to `report`.
void writeSpectrograms(const Options& options, SpectrumAnalyser* input, SpectrumAnalyser* output, double rate,
                       const std::vector<double>& marks, std::FILE* report) {
    std::vector<std::pair<std::string, std::vector<SpectrogramPanel>>> pictures;
    if (input) pictures.push_back({options.inputSpectrogram, {{"input", input}}});
    if (output) {
        if (stacksSpectrograms(options)) pictures.back().second.push_back({"output", output});
        else pictures.push_back({options.spectrogram, {{"output", output}}});
    }
    // One frequency range for every picture, set by what the plug-in made:
    // a wide-band input would otherwise squeeze the vowels into the bottom.
    SpectrogramShape shape;
    shape.topFrequency = options.spectrogramTop ? *options.spectrogramTop
                         : output                ? automaticTopFrequency({{"output", output}}, rate)
                                                 : 0.0;
    for (const auto& [path, panels] : pictures) {
        OutputFile file(path);
        const std::vector<std::uint8_t> png =
            picture_file::encode(spectrogramPicture(spectrogramTitle(options), panels, rate, shape, marks));
        stopIfInterrupted();
        if (png.empty()) throw std::runtime_error("cannot write " + file.name());
        file.write(png.data(), png.size());
        file.commit();
        if (!options.quiet) std::fprintf(report, "wrote %s\n", file.name().c_str());
    }
}

}  // namespace

int renderCommand(const Options& options) {
    catchInterrupts();  // before any file is created
    // Everything that needs no plug-in instance is checked before one is made,
    // the inputs' safety first.
    std::vector<TimedChange> changes;
    for (const auto& [time, settings] : options.changes) changes.push_back({parseTime(time), parseSettings(settings)});
    const std::optional<TimeSpec> length = options.length.empty() ? std::nullopt : std::optional(parseTime(options.length));
    const bool automaticTail = options.tail == "auto" || (options.tail.empty() && !options.midi.empty());
    const std::optional<TimeSpec> tail =
        options.tail.empty() || options.tail == "auto" ? std::nullopt : std::optional(parseTime(options.tail));
    const std::string plugin = pluginPath(options);
    // The spectrograms may share one file (both stacked), nothing else may.
    std::vector<std::string> outputs = {options.output, options.spectrogram};
    if (!stacksSpectrograms(options)) outputs.push_back(options.inputSpectrogram);
    refuseToOverwrite({options.input, options.midi, plugin}, outputs);
    const OutputFormat format = chooseOutputFormat(options.output, options.format, !options.noDither);
    if (options.output == "-" && isatty(STDOUT_FILENO))
        throw UsageError("-o - writes audio to standard output, which is a terminal: pipe it or give a file name");
    OutputFile output(options.output);

    std::unique_ptr<AudioFileReader> input;
    Rates rates;
    rates.file = options.sampleRate.value_or(kDefaultRate);
    if (!options.input.empty()) {
        input = std::make_unique<AudioFileReader>(options.input);
        if (options.sampleRate && *options.sampleRate != input->sampleRate())
            throw UsageError("'" + options.input + "' is " + std::to_string(std::lround(input->sampleRate())) +
                             " Hz and --rate asks for " + std::to_string(*options.sampleRate) +
                             " Hz; to render at another rate, give --render-rate");
        rates.file = input->sampleRate();
        if (!(rates.file >= kMinRate && rates.file <= kMaxRate))
            throw std::runtime_error("'" + options.input + "' has a sample rate outside 1000..768000 Hz");
    }
    rates.render = options.renderRate.value_or(rates.file);
    const double rate = rates.render;

    MidiSong song;
    if (!options.midi.empty()) song = MidiSong(options.midi);

    HostSession session(plugin, rate, options.blockSize);
    session.configure(options.program, options.settings);

    // The length: as asked, or the later of the input's real end (read to
    // the end of its data, whatever its header declares) and the song's
    // end, plus the tail.
    RenderJob job;
    if (length) {
        job.frames = rates.frames(*length);
    } else {
        job.frames = song.empty() ? 0 : std::llround(song.seconds() * rate);
        job.untilSourceEnds = input != nullptr;
        if (automaticTail)
            job.autoTail = AutoTail{static_cast<float>(kQuietLevel), std::llround(kQuietSeconds * rate),
                                    std::llround(kMaxTailSeconds * rate)};
        else if (tail)
            job.tail = rates.frames(*tail);
        if (input)
            job.expectedFrames =
                std::max<std::int64_t>(job.frames, std::llround(static_cast<double>(input->declaredFrames()) * rates.ratio())) +
                job.tail;
    }
    if (!job.untilSourceEnds && !job.autoTail && job.frames + job.tail <= 0)
        throw UsageError("nothing to render: the length is 0");

    job.blockSize = options.blockSize;
    const std::unique_ptr<EventStream> midi = song.events(rate);
    job.midi = midi.get();
    addChanges(changes, rates, session, job.events);
    sortByFrame(job.events);
    // The input: analysed for its spectrogram at its own rate, then converted
    // to the render's rate when that differs.
    std::unique_ptr<SpectrumAnalyser> inputSpectrum, outputSpectrum;
    std::unique_ptr<AnalysedSource> analysed;
    AudioSource* source = input.get();
    if (input && !options.inputSpectrogram.empty()) {
        inputSpectrum = std::make_unique<SpectrumAnalyser>();
        analysed = std::make_unique<AnalysedSource>(*input, *inputSpectrum);
        source = analysed.get();
    }
    std::unique_ptr<ResamplingSource> converted;
    if (source && rates.converts()) {
        converted = std::make_unique<ResamplingSource>(*source, rates.file, rates.render);
        source = converted.get();
    }
    job.source = source;
    if (!options.spectrogram.empty()) outputSpectrum = std::make_unique<SpectrumAnalyser>();

    // The output at the file's rate: written, measured and analysed.
    const std::int64_t expected = job.untilSourceEnds ? job.expectedFrames : job.frames + job.tail;
    AudioFileWriter writer(output.descriptor(), output.name(), rates.file, format,
                           std::llround(static_cast<double>(expected) / rates.ratio()));
    SignalStats stats;
    const BlockSink sink = [&](const float* left, const float* right, int count) {
        writer.write(left, right, count);
        stats.add(left, right, count);
        if (outputSpectrum) outputSpectrum->add(left, right, count);
    };
    std::optional<ResamplingSink> convertBack;
    if (rates.converts()) convertBack.emplace(sink, rates.render, rates.file);
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal());
    session.switchOn();
    if (!options.fadeIn) session.startAtFullLevel();
    RenderCounts counts = render(
        session.plugin(), job,
        [&](const float* left, const float* right, int count) {
            if (convertBack) (*convertBack)(left, right, count);
            else sink(left, right, count);
        },
        [&](std::int64_t done, std::int64_t total) {
            stopIfInterrupted();
            bar.update(done, total);
        });
    bar.finish();
    session.switchOff();
    if (counts.frames == 0) throw std::runtime_error("nothing to render: '" + options.input + "' holds no audio");
    std::vector<double> marks;
    for (const TimedChange& change : changes) {
        const std::int64_t frame = rates.frames(change.time);
        if (frame >= counts.frames)
            throw UsageError("change at " + change.time.text + " lies past the end of the render (" +
                             secondsText(counts.frames, rate) + ")");
        marks.push_back(static_cast<double>(frame) / rate);
    }
    const std::int64_t renderedFrames = counts.frames;
    if (convertBack) {
        counts.frames = outputLength(counts, rates, converted.get());
        convertBack->finish(counts.frames);
    }
    writer.close();
    if (inputSpectrum) inputSpectrum->finish();
    if (outputSpectrum) outputSpectrum->finish();
    // With the audio on standard output, the report goes to standard error.
    std::FILE* report = options.output == "-" ? stderr : stdout;
    writeSpectrograms(options, inputSpectrum.get(), outputSpectrum.get(), rates.file, marks, report);
    output.commit();

    if (!options.quiet) {
        std::fprintf(report, "wrote %s (%s, stereo)\n", output.name().c_str(), format.description.c_str());
        printSummary(report, counts, stats, rates.file, "  ");
        if (rates.converts())
            std::fprintf(report, "  rendered  at %.0f Hz (%" PRId64 " frames), resampled with libsoxr\n", rates.render,
                         renderedFrames);
        if (song.skipped() > 0)
            std::fprintf(report, "  skipped   %d system-exclusive MIDI messages\n", song.skipped());
    }
    if (counts.tailCut)
        std::fprintf(stderr,
                     "orvalune-render: warning: the output still sounded when the automatic tail stopped at %g s "
                     "after the input and MIDI (a release of 0 never ends); give -t TIME for a longer tail\n",
                     kMaxTailSeconds);
    if (stats.silent()) std::fprintf(stderr, "orvalune-render: warning: output is silent (peak -inf dBFS)\n");
    return 0;
}

}  // namespace render
