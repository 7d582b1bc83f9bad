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
#include "signal_stats.h"
#include "spectrogram.h"
#include "summary.h"

namespace render {

namespace {

constexpr double kDefaultRate = 44100.0;
// After a MIDI file's last event: room for the release and the filters' ring.
constexpr double kMidiTailSeconds = 1.0;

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

// The program or parameter events of the --at options.
void addChanges(const std::vector<TimedChange>& changes, HostSession& session, std::vector<TimedEvent>& events) {
    for (const TimedChange& change : changes) {
        const std::int64_t frame = change.time.frameAt(session.sampleRate());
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

// Keeps a mono mix of what the input delivers, for its spectrogram.
class RecordingSource : public AudioSource {
public:
    explicit RecordingSource(AudioSource& source) : source_(source) {}
    int read(float* left, float* right, int frames) override {
        const int real = source_.read(left, right, frames);
        for (int i = 0; i < frames; ++i) mono.push_back(0.5f * (left[i] + right[i]));
        return real;
    }
    std::vector<float> mono;

private:
    AudioSource& source_;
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
// one file when both options name it. Each "wrote" line goes to `report`.
void writeSpectrograms(const Options& options, const std::vector<float>* input, const std::vector<float>& output,
                       double rate, std::FILE* report) {
    std::vector<std::pair<std::string, std::vector<SpectrogramPanel>>> pictures;
    if (!options.inputSpectrogram.empty()) pictures.push_back({options.inputSpectrogram, {{"input", input}}});
    if (!options.spectrogram.empty()) {
        if (stacksSpectrograms(options)) pictures.back().second.push_back({"output", &output});
        else pictures.push_back({options.spectrogram, {{"output", &output}}});
    }
    for (const auto& [path, panels] : pictures) {
        OutputFile file(path);
        const std::vector<std::uint8_t> png = picture_file::encode(spectrogramPicture(spectrogramTitle(options), panels, rate));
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
    const std::optional<TimeSpec> tail = options.tail.empty() ? std::nullopt : std::optional(parseTime(options.tail));
    const std::string plugin = pluginPath(options);
    // The spectrograms may share one file (both stacked), nothing else may.
    std::vector<std::string> outputs = {options.output, options.spectrogram};
    if (!stacksSpectrograms(options)) outputs.push_back(options.inputSpectrogram);
    refuseToOverwrite({options.input, options.midi, plugin}, outputs);
    const OutputFormat format = chooseOutputFormat(options.output, options.format);
    if (options.output == "-" && isatty(STDOUT_FILENO))
        throw UsageError("-o - writes audio to standard output, which is a terminal: pipe it or give a file name");
    OutputFile output(options.output);

    std::unique_ptr<AudioFileReader> input;
    double rate = options.sampleRate.value_or(kDefaultRate);
    if (!options.input.empty()) {
        input = std::make_unique<AudioFileReader>(options.input);
        if (options.sampleRate && *options.sampleRate != input->sampleRate())
            throw UsageError("'" + options.input + "' is " + std::to_string(std::lround(input->sampleRate())) +
                             " Hz and --rate asks for " + std::to_string(*options.sampleRate) +
                             " Hz; the tool does not resample");
        rate = input->sampleRate();
        if (!(rate >= kMinRate && rate <= kMaxRate))
            throw std::runtime_error("'" + options.input + "' has a sample rate outside 1000..768000 Hz");
    }

    MidiSong song;
    if (!options.midi.empty()) song = loadMidiFile(options.midi, rate);

    HostSession session(plugin, rate, options.blockSize);
    session.configure(options.program, options.settings);

    // The length: as asked, or the input's real end (read to the end of its
    // data, whatever its header declares) and the song's end, plus the tail.
    RenderJob job;
    if (length) {
        job.frames = length->frameAt(rate);
    } else {
        if (!song.events.empty()) job.frames = song.events.back().frame;
        const double defaultTail = options.midi.empty() ? 0.0 : kMidiTailSeconds;
        job.tail = tail ? tail->frameAt(rate) : static_cast<std::int64_t>(std::llround(defaultTail * rate));
        job.untilSourceEnds = input != nullptr;
        if (input) job.expectedFrames = std::max(job.frames, input->declaredFrames()) + job.tail;
        else job.frames += job.tail;
    }
    if (!job.untilSourceEnds && job.frames <= 0) throw UsageError("nothing to render: the length is 0");

    job.blockSize = options.blockSize;
    job.events = song.events;
    addChanges(changes, session, job.events);
    sortByFrame(job.events);
    std::unique_ptr<RecordingSource> recorder;
    if (input && !options.inputSpectrogram.empty()) recorder = std::make_unique<RecordingSource>(*input);
    job.source = recorder ? static_cast<AudioSource*>(recorder.get()) : input.get();

    AudioFileWriter writer(output.descriptor(), output.name(), rate, format,
                           job.untilSourceEnds ? job.expectedFrames : job.frames);
    SignalStats stats;
    std::vector<float> outputMono;
    ProgressBar bar(!options.quiet && ProgressBar::stderrIsTerminal());
    session.switchOn();
    if (!options.fadeIn) session.startAtFullLevel();
    const RenderCounts counts = render(
        session.plugin(), job,
        [&](const float* left, const float* right, int count) {
            writer.write(left, right, count);
            stats.add(left, right, count);
            if (!options.spectrogram.empty())
                for (int i = 0; i < count; ++i) outputMono.push_back(0.5f * (left[i] + right[i]));
        },
        [&](std::int64_t done, std::int64_t total) {
            stopIfInterrupted();
            bar.update(done, total);
        });
    bar.finish();
    session.switchOff();
    if (counts.frames == 0) throw std::runtime_error("nothing to render: '" + options.input + "' holds no audio");
    for (const TimedChange& change : changes)
        if (change.time.frameAt(rate) >= counts.frames)
            throw UsageError("change at " + change.time.text + " lies past the end of the render (" +
                             secondsText(counts.frames, rate) + ")");
    writer.close();
    if (recorder) recorder->mono.resize(static_cast<std::size_t>(counts.frames));  // the last block may read past the end
    // With the audio on standard output, the report goes to standard error.
    std::FILE* report = options.output == "-" ? stderr : stdout;
    writeSpectrograms(options, recorder ? &recorder->mono : nullptr, outputMono, rate, report);
    output.commit();

    if (!options.quiet) {
        std::fprintf(report, "wrote %s (%s, stereo)\n", output.name().c_str(), format.description.c_str());
        printSummary(report, counts, stats, rate, "  ");
        if (song.skipped > 0)
            std::fprintf(report, "  skipped   %d system-exclusive MIDI messages\n", song.skipped);
    }
    if (stats.silent()) std::fprintf(stderr, "orvalune-render: warning: output is silent (peak -inf dBFS)\n");
    return 0;
}

}  // namespace render
