// orvalune-render run as a user runs it, in a temporary directory with small
// fixture files made by the test.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "fixtures.h"
#include "program_runner.h"

namespace {

using program_runner::contains;
using program_runner::isOneErrorLine;
using program_runner::Result;
using program_runner::run;
using program_runner::Tool;

// Interleaved stereo: left constant, right constant.
std::vector<float> constantStereo(std::size_t frames, float left, float right) {
    // The samples are interleaved: frame i has its left sample at index 2i and its right sample at
    // 2i+1.
    std::vector<float> samples(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) samples[2 * i] = left, samples[2 * i + 1] = right;
    return samples;
}

// What the plug-in makes of an input sample with dry/wet at 1: the sample
// times the output gain (1 - volume) x 1.5, rounded once.
float dryOutput(float input, float volume) {
    // The gain is formed in double and the product rounded to float only once, because the tests
    // compare the output exactly. For example, volume 0.2 gives a gain of 1.2, so an input of 0.5
    // becomes 0.6; volume 0 gives 1.5.
    const double gain = (1.0 - static_cast<double>(volume)) * 1.5;
    return static_cast<float>(gain * input);
}

TEST(Program, FailuresPrintOneLineExitNonZeroAndLeaveNoFile) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, constantStereo(4410, 0.1f, 0.2f));
    // 300 zero samples over 3 channels make 100 frames, just enough to be a valid file with an
    // unsupported channel count.
    fixtures::writeWav(dir / "three.wav", 44100, 3, std::vector<float>(300, 0.0f));
    fixtures::writeBytes(dir / "text.wav", "not audio at all\n");
    fixtures::writeMidi(dir / "song.mid", {{0, 0x90, 60, 100}, {96, 0x80, 60, 0}});
    const std::string song = fixtures::readBytes(dir / "song.mid");
    // Cutting the last 5 bytes leaves a MIDI file that ends before its data does.
    fixtures::writeBytes(dir / "broken.mid", song.substr(0, song.size() - 5));
    // A directory with an audio name, used to make writing the output fail.
    std::filesystem::create_directory(dir / "folder.wav");
    // A snapshot of the fixtures, taken before any run. Each failing case must leave the directory
    // exactly like this, with no partial or temporary output.
    const std::vector<std::string> fixtureFiles = dir.files();

    struct Case {
        std::vector<std::string> arguments;
        int status;
        std::string message;
    } const cases[] = {
        {{"missing.wav", "-o", "out.wav"}, 1, "cannot read audio file 'missing.wav': No such file or directory"},
        {{"text.wav", "-o", "out.wav"}, 1, "cannot read audio file 'text.wav'"},
        {{"three.wav", "-o", "out.wav"}, 1, "3 channels"},
        {{"-m", "missing.mid", "-o", "out.wav"}, 1, "cannot read MIDI file 'missing.mid'"},
        {{"-m", "broken.mid", "-o", "out.wav"}, 1, "cannot read MIDI file 'broken.mid'"},
        {{"-m", "in.wav", "-o", "out.wav"}, 1, "cannot read MIDI file 'in.wav'"},
        {{"in.wav", "-o", "out.wav", "-s", "vowl=0.2"}, 2, "unknown parameter 'vowl'"},
        {{"in.wav", "-o", "out.wav", "-s", "v=0.2"}, 2, "ambiguous parameter 'v'"},
        {{"in.wav", "-o", "out.wav", "-s", "vowel=1.5"}, 2, "value 1.5 for vowel is out of range 0..1"},
        {{"in.wav", "-o", "out.wav", "-s", "volume=loud"}, 2, "bad value 'loud' for volume"},
        {{"in.wav", "-o", "out.wav", "-s", "9=0.5"}, 2, "parameter index 9 is out of range"},
        {{"in.wav", "-o", "out.wav", "-s", "vowel"}, 2, "bad setting 'vowel'"},
        {{"in.wav", "-o", "out.wav", "--at", "1.5x", "vowel=0.2"}, 2, "bad time '1.5x'"},
        {{"in.wav", "-o", "out.wav", "--at", "-1s", "vowel=0.2"}, 2, "bad time '-1s'"},
        {{"in.wav", "-o", "out.wav", "--at", "1s", "vowel=0.2"}, 2, "change at 1s lies past the end"},
        {{"in.wav", "-o", "out.wav", "--at", "10", "program=9"}, 2, "program '9' is out of range"},
        {{"in.wav", "-o", "out.wav", "-p", "8"}, 2, "program 8 is out of range 0..7"},
        {{"in.wav", "-o", "out.wav", "-r", "48000"}, 2, "to render at another rate, give --render-rate"},
        {{"in.wav", "-o", "out.wav", "--render-rate", "44100.5"}, 2, "--render-rate 44100.5: give the sample rate in whole hertz"},
        {{"in.wav", "-o", "out.wav", "-f", "8"}, 2, "unknown sample format '8'"},
        {{"in.wav", "-o", "out.wav", "-l", "0"}, 2, "the length is 0"},
        {{"-l", "1s", "-r", "10", "-o", "out.wav"}, 2, "must lie in 1000..768000 Hz"},
        {{"in.wav", "-o", "nodir/out.wav"}, 1, "cannot write 'nodir/out.wav': directory 'nodir' does not exist"},
        {{"in.wav", "-o", "folder.wav"}, 1, "cannot write 'folder.wav': it is a directory"},
        {{"in.wav", "-o", "out.mp3"}, 2, "cannot tell the format of 'out.mp3'"},
        {{"in.wav", "-o", "out.flac", "-f", "float"}, 2, "does not go with a FLAC file"},
        {{"song.mid", "-o", "out.wav"}, 1, "it is a MIDI file; give MIDI files with -m"},
        {{"in.wav", "-o", "out.wav", "-s", "vowel=y"}, 2, "give a, e, i, o, u, or a number"},
        {{"in.wav", "-o", "out.wav", "-s", "waveform=sine"}, 2, "give saw, sawtooth, square, noise, or a number"},
        {{"in.wav", "-o", "out.wav", "-s", "program=8"}, 2, "program '8' is out of range"},
        {{"in.wav", "-o", "out.wav", "-p", "1", "-s", "program=2"}, 2, "the program is given twice"},
        {{"-l", "1s", "-o", "out.wav", "--spectrogram-input", "in.png"}, 2, "--spectrogram-input needs an input"},
        {{"in.wav", "-o", "out.wav", "--spectrogram-top", "5000"}, 2, "--spectrogram-top needs --spectrogram"},
        {{"in.wav", "-o", "out.wav", "-t", "later"}, 2, "bad time 'later'"},
        {{"in.wav", "-o", "out.wav", "--spectrogram", "out.wav"}, 1, "'out.wav' is named twice"},
        // Two spellings of one new file, found before anything is written.
        {{"in.wav", "-o", "o2.wav", "--spectrogram", "./o2.wav"}, 1, "'./o2.wav' is named twice (also as 'o2.wav')"},
        {{"in.wav", "-o", "o2.wav", "--spectrogram-input", "../" + dir.path().filename().string() + "/o2.wav"}, 1,
         "named twice"},
        {{"in.wav", "-o", "out.wav", "-r", "22050.5"}, 2, "-r 22050.5: give the sample rate in whole hertz"},
        {{"-l", "1s", "-o", "out.wav", "-r", "44.1k"}, 2, "whole hertz"},
        {{"--editor-snapshot", "editor.jpg"}, 2, "give a name ending in .png"},
        {{"in.wav", "-o", "out.wav", "--plugin", "missing.so"}, 1, "missing.so"},
        {{"in.wav", "-o", "out.wav", "--plugin", "in.wav"}, 1, "in.wav"},
        {{"in.wav"}, 2, "no output file"},
        {{"--bogus"}, 2, "--bogus"},
        {{"--info", "-s", "vowel=x"}, 2, "bad value 'x' for vowel"},
    };
    for (const Case& c : cases) {
        std::string line;
        // Joins the arguments into one line, so a failing assertion names the command line that
        // caused it.
        for (const std::string& word : c.arguments) line += word + " ";
        SCOPED_TRACE(line);
        const Result result = run(c.arguments, dir);
        EXPECT_EQ(result.status, c.status);
        // Each case passes only if three things hold: the expected exit status, exactly one
        // prefixed error line containing the expected text, and an unchanged directory.
        EXPECT_TRUE(isOneErrorLine(result, c.message));
        EXPECT_EQ(dir.files(), fixtureFiles);
    }
}

// Every terminating signal a user or a pipeline sends: Ctrl-C, kill, a closed
// terminal, Ctrl-\ and a reader that went away.
TEST(Program, InterruptedRenderLeavesNoFile) {
    // Each signal gets a fresh directory and process, so a file left by one run cannot hide or
    // cause a failure in the next.
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
        SCOPED_TRACE(number);
        fixtures::TempDir dir;
        // An hour of output ensures the render is still running when the signal arrives.
        Tool tool({"-l", "3600s", "-f", "16", "-o", "long.wav"}, dir);
        // Wait until the render is under way: its temporary file exists.
        for (int i = 0; i < 200 && dir.files().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The extra pause lets the render write some audio before it is stopped.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        tool.signal(number);
        const Result result = tool.wait();
        EXPECT_TRUE(isOneErrorLine(result, "interrupted"));
        // Passing requires the program to delete its partly written file when the signal arrives.
        EXPECT_TRUE(dir.files().empty());
    }
}

TEST(Program, RenderKeepsTheInputsRateAndLengthAndPrintsASummary) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 48000, 2, constantStereo(1000, 0.25f, -0.5f));
    fixtures::writeWav(dir / "mono.wav", 22050, 1, std::vector<float>(500, 0.25f));
    struct Case {
        std::vector<std::string> arguments;
        int rate;
        std::size_t frames;
        int subformat;
    } const cases[] = {
        {{"in.wav", "-o", "out.wav"}, 48000, 1000, SF_FORMAT_FLOAT},
        {{"in.wav", "-o", "out.wav", "-f", "16", "-t", "100"}, 48000, 1100, SF_FORMAT_PCM_16},
        {{"in.wav", "-o", "out.wav", "-f", "24", "-l", "10ms"}, 48000, 480, SF_FORMAT_PCM_24},
        {{"mono.wav", "-o", "out.wav", "-t", "0.1s"}, 22050, 2705, SF_FORMAT_FLOAT},
        {{"-l", "0.5s", "-r", "32000", "-o", "out.wav"}, 32000, 16000, SF_FORMAT_FLOAT},
    };
    for (const Case& c : cases) {
        // The first and last arguments tell the cases apart, for example "mono.wav 0.1s" or "-l
        // out.wav".
        SCOPED_TRACE(c.arguments[0] + " " + c.arguments.back());
        const Result result = run(c.arguments, dir);
        ASSERT_EQ(result.status, 0) << result.err;
        // Silence in, silence out: said so.
        EXPECT_EQ(result.err, c.arguments[0] == "-l" ? "orvalune-render: warning: output is silent (peak -inf dBFS)\n" : "");
        for (const char* part : {"wrote 'out.wav'", "duration", "peak", "RMS", "real time"})
            EXPECT_TRUE(contains(result.out, part)) << result.out;
        const fixtures::WavContents wav = fixtures::readWav(dir / "out.wav");
        EXPECT_EQ(wav.rate, c.rate);
        // The output is always stereo, even for the mono input.
        EXPECT_EQ(wav.channels, 2);
        EXPECT_EQ(wav.frames(), c.frames);
        EXPECT_EQ(wav.format, SF_FORMAT_WAV | c.subformat);
    }
    // Nothing but the inputs and the output: no temporary file left over.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.wav", "mono.wav", "out.wav"}));
}

TEST(Program, DryPathCarriesEachChannelThrough) {
    fixtures::TempDir dir;
    // The two channels carry different ramps, the right one negative and half as steep. A swapped
    // or mixed channel therefore changes the expected values.
    std::vector<float> input(2 * 600);
    for (std::size_t i = 0; i < 600; ++i) {
        input[2 * i] = static_cast<float>(i) / 1000.0f;
        input[2 * i + 1] = -static_cast<float>(i) / 2000.0f;
    }
    fixtures::writeWav(dir / "in.wav", 44100, 2, input);
    // A block size of 128 splits the 600 frames into four full blocks and a final block of 88, so
    // the short last block is covered.
    const Result result = run({"in.wav", "-o", "out.wav", "-s", "drywet=1,volume=0.2", "-b", "128"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const fixtures::WavContents wav = fixtures::readWav(dir / "out.wav");
    ASSERT_EQ(wav.interleaved.size(), input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        ASSERT_EQ(wav.interleaved[i], dryOutput(input[i], 0.2f)) << "sample " << i / 2 << " channel " << i % 2;
}

// The plug-in clips at full scale: the summary counts the samples there.
TEST(Program, TheSummaryCountsClippedSamples) {
    fixtures::TempDir dir;
    std::vector<float> input = constantStereo(1000, 0.5f, 0.5f);
    // 250 of the 2000 samples are 0.9; with gain 1.5 they exceed full scale, while the 0.5 samples
    // become 0.75.
    for (std::size_t i = 0; i < 250; ++i) input[2 * i] = 0.9f;  // 1.35 after the gain of volume 0
    fixtures::writeWav(dir / "in.wav", 44100, 2, input);
    const Result loud = run({"in.wav", "-o", "out.wav", "-s", "drywet=1,volume=0"}, dir);
    ASSERT_EQ(loud.status, 0) << loud.err;
    // 250 of 1000 × 2 samples is 12.50 %.
    EXPECT_TRUE(contains(loud.out, "clipped   250 samples reached full scale (12.50 % of all)")) << loud.out;
    // Volume 0.5 gives gain 0.75, so 0.9 becomes 0.675 and nothing reaches full scale.
    const Result clean = run({"in.wav", "-o", "out.wav", "-s", "drywet=1,volume=0.5"}, dir);
    ASSERT_EQ(clean.status, 0) << clean.err;
    EXPECT_FALSE(contains(clean.out, "clipped")) << clean.out;
}

TEST(Program, TimedChangesLandOnTheirSample) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 48000, 2, constantStereo(30000, 0.25f, 0.25f));
    // A bare number in --at is a frame (1000); 0.5 s at 48 kHz is frame 24000. Neither frame is a
    // multiple of the 4096-frame block, so both changes fall inside a block.
    const Result result = run({"in.wav", "-o", "out.wav", "-s", "drywet=1", "--at", "1000", "volume=0.5",
                               "--at", "0.5s", "volume=0", "-b", "4096"},
                              dir);
    ASSERT_EQ(result.status, 0) << result.err;
    const fixtures::WavContents wav = fixtures::readWav(dir / "out.wav");
    ASSERT_EQ(wav.frames(), 30000u);
    const float start = dryOutput(0.25f, 1.0f / 3.0f);  // the default volume
    struct Span {
        std::size_t from, to;
        float value;
    } const spans[] = {{0, 1000, start}, {1000, 24000, dryOutput(0.25f, 0.5f)}, {24000, 30000, dryOutput(0.25f, 0.0f)}};
    for (const Span& span : spans)
        for (std::size_t i = span.from; i < span.to; ++i) {
            ASSERT_EQ(wav.interleaved[2 * i], span.value) << "frame " << i;
            ASSERT_EQ(wav.interleaved[2 * i + 1], span.value) << "frame " << i;
        }
}

TEST(Program, NoteOnChangesTheOutputFromItsSampleOnWhateverTheBlockSize) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 48000, 2, constantStereo(4000, 0.25f, 0.25f));
    // Pulse 7 at 120 beats per minute and 96 pulses per quarter: 7/192 s, frame 1750 at 48 kHz.
    fixtures::writeMidi(dir / "note.mid", {{7, 0x90, 69, 100}, {14, 0x80, 69, 0}});
    std::vector<std::vector<float>> outputs;
    // 1750 is not a multiple of 4096, 512 or 100, so in those runs the note-on falls inside a
    // block. A block size of 1 processes every frame on its own.
    for (const char* blockSize : {"4096", "512", "100", "1"}) {
        SCOPED_TRACE(blockSize);
        const Result result = run({"in.wav", "-m", "note.mid", "-o", "out.wav", "-s", "drywet=1", "-b", blockSize,
                                   "-l", "4000"},
                                  dir);
        ASSERT_EQ(result.status, 0) << result.err;
        // The note-on and the note-off count as 2 events.
        EXPECT_TRUE(contains(result.out, "2 MIDI events")) << result.out;
        const fixtures::WavContents wav = fixtures::readWav(dir / "out.wav");
        ASSERT_EQ(wav.frames(), 4000u);
        const float dry = dryOutput(0.25f, 1.0f / 3.0f);
        // Every frame before the note-on must still be the untouched dry output.
        for (std::size_t i = 0; i < 1750; ++i) ASSERT_EQ(wav.interleaved[2 * i], dry) << "frame " << i;
        // From the note on, the voice replaces the input on both channels.
        for (std::size_t i = 1750; i < 1760; ++i) {
            EXPECT_NE(wav.interleaved[2 * i], dry) << "frame " << i;
            EXPECT_EQ(wav.interleaved[2 * i], wav.interleaved[2 * i + 1]) << "frame " << i;
        }
        outputs.push_back(wav.interleaved);
    }
    // All block sizes must give bit-identical output to the first run's.
    for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], outputs[0]) << "block size run " << i;
}

// The tail follows the later of the input's and the MIDI's end; with MIDI
// it is automatic by default: the release is heard to its end, with the
// output quiet for the last 100 ms, and a release of 0 stops at the limit
// with a warning. Audio alone keeps the input's length.
TEST(Program, TheTailFollowsTheMidiAndTheSound) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, constantStereo(44100, 0.1f, 0.1f));
    // A note from 0 to 3 s (576 pulses of 1/192 s).
    fixtures::writeMidi(dir / "note.mid", {{0, 0x90, 57, 100}, {576, 0x80, 57, 0}});
    auto seconds = [&](const std::string& name) { return static_cast<double>(fixtures::readWav(dir / name).frames()) / 44100.0; };

    ASSERT_EQ(run({"in.wav", "-m", "note.mid", "-o", "fixed.wav", "-t", "2s"}, dir).status, 0);
    // The MIDI ends at 3 s, later than the 1 s input; the 2 s tail after it gives 5 s.
    EXPECT_DOUBLE_EQ(seconds("fixed.wav"), 5.0);
    ASSERT_EQ(run({"in.wav", "-o", "alone.wav"}, dir).status, 0);
    EXPECT_DOUBLE_EQ(seconds("alone.wav"), 1.0);

    // Release 0.05: a 4.5 s fade after the note-off, then 100 ms below -90 dBFS.
    const Result fading = run({"-m", "note.mid", "-o", "release.wav", "-s", "release=0.05,attack=1"}, dir);
    ASSERT_EQ(fading.status, 0) << fading.err;
    EXPECT_EQ(fading.err, "");
    const fixtures::WavContents release = fixtures::readWav(dir / "release.wav");
    const double length = static_cast<double>(release.frames()) / 44100.0;
    // Note-off at 3 s plus a fade of about 4.5 s: the length must fall between 7.4 s and 7.7 s.
    EXPECT_GT(length, 3.0 + 4.4);
    EXPECT_LT(length, 3.0 + 4.7);
    // The index where the last 4410 frames (100 ms at 44100 Hz) begin, counted in interleaved
    // samples.
    const std::size_t quiet = release.interleaved.size() - 2 * 4410;
    // The 100 ms before the quiet stretch must still hold some positive sample, so the silence at
    // the end is not padding after a much earlier end.
    EXPECT_GT(*std::max_element(release.interleaved.begin() + static_cast<std::ptrdiff_t>(quiet) - 2 * 4410,
                                release.interleaved.begin() + static_cast<std::ptrdiff_t>(quiet)),
              0.0f);
    for (std::size_t i = quiet; i < release.interleaved.size(); ++i)
        ASSERT_LT(std::fabs(release.interleaved[i]), 3.2e-5f) << "frame " << i / 2;

    const Result endless = run({"-m", "note.mid", "-o", "endless.wav", "-s", "release=0", "-t", "auto"}, dir);
    ASSERT_EQ(endless.status, 0) << endless.err;
    EXPECT_TRUE(contains(endless.err, "warning: the output still sounded when the automatic tail stopped at 30 s"))
        << endless.err;
    // The automatic tail stops 30 s after the note-off at 3 s, giving 33 s.
    EXPECT_DOUBLE_EQ(seconds("endless.wav"), 33.0);
}

// The frequency (1 Hz steps) between `low` and `high` Hz where the left
// channel of an output is strongest: for an impulse response, where the
// filter's response peaks.
double peakBetween(const fixtures::WavContents& wav, double low, double high) {
    double best = 0.0, at = 0.0;
    // Measures one frequency at a time with a single DFT term. The cost grows with frames × (high
    // - low + 1).
    for (double frequency = low; frequency <= high; frequency += 1.0) {
        // The phase advance per sample, in radians, for this frequency at the file's rate.
        const double step = 2.0 * M_PI * frequency / wav.rate;
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < wav.frames(); ++i) {
            re += wav.interleaved[2 * i] * std::cos(step * static_cast<double>(i));
            im += wav.interleaved[2 * i] * std::sin(step * static_cast<double>(i));
        }
        // The strict > keeps the lower frequency on a tie. If every power is 0, the result is 0.
        if (re * re + im * im > best) best = re * re + im * im, at = frequency;
    }
    return at;
}

// --render-rate renders at the vowels' own rate whatever the file's: the
// response of a peaks where it does at 44.1 kHz instead of moving up with
// the rate (its first resonance, 793 Hz at 44.1 kHz, would sit at 863 Hz
// in a 48 kHz file and 1725 Hz in a 96 kHz one). The output keeps the
// input's rate and length, and MIDI keeps its time in seconds.
TEST(Program, TheRenderRateKeepsTheVowelsWhereTheyWereMade) {
    fixtures::TempDir dir;
    // An impulse, so that the output is the path's response, with no noise in the measurement.
    auto impulse = [&](const std::string& name, int rate) {
        // `rate` interleaved stereo samples make rate / 2 frames, which is half a second at any
        // rate.
        std::vector<float> samples(static_cast<std::size_t>(rate), 0.0f);  // half a second
        // The impulse is at frame 1000, on both channels.
        samples[2 * 1000] = samples[2 * 1000 + 1] = 0.5f;
        fixtures::writeWav(dir / name, rate, 2, samples);
    };
    impulse("made.wav", 44100);
    ASSERT_EQ(run({"made.wav", "-o", "reference.wav", "-s", "vowel=a"}, dir).status, 0);
    // made.wav is overwritten below as an output, so the reference must be measured first.
    const double reference = peakBetween(fixtures::readWav(dir / "reference.wav"), 600.0, 1000.0);
    for (const int rate : {48000, 96000}) {
        SCOPED_TRACE(rate);
        impulse("in.wav", rate);
        ASSERT_EQ(run({"in.wav", "-o", "made.wav", "-s", "vowel=a", "--render-rate", "44100"}, dir).status, 0);
        ASSERT_EQ(run({"in.wav", "-o", "plain.wav", "-s", "vowel=a"}, dir).status, 0);
        const fixtures::WavContents made = fixtures::readWav(dir / "made.wav");
        EXPECT_EQ(made.rate, rate);
        EXPECT_EQ(made.frames(), static_cast<std::size_t>(rate) / 2);
        const double kept = peakBetween(made, 600.0, 1000.0);
        // Without --render-rate the peak is expected to scale with the rate. The search band is
        // scaled the same way: at 48 kHz it runs from about 653 to 1088 Hz.
        const double moved = peakBetween(fixtures::readWav(dir / "plain.wav"), 600.0 * rate / 44100, 1000.0 * rate / 44100);
        // Prints the three measured peaks to the test log for inspection; the checks follow.
        std::printf("response of a, first peak: %.0f Hz at 44100 Hz; in a %d Hz file %.0f Hz with --render-rate 44100, "
                    "%.0f Hz without\n", reference, rate, kept, moved);
        EXPECT_NEAR(kept, reference, 2.0);
        EXPECT_NEAR(moved, reference * rate / 44100, 3.0);
    }

    // A note at 7/192 s starts at that time whatever the render's rate.
    fixtures::writeMidi(dir / "note.mid", {{7, 0x90, 69, 100}, {14, 0x80, 69, 0}});
    auto onset = [&](int rate, const std::vector<std::string>& extra) {
        // The input is 0.1 s of silence at the given rate. With `-t 0` the output keeps that
        // length, and everything audible comes from the note.
        fixtures::writeWav(dir / "quiet.wav", rate, 2, constantStereo(static_cast<std::size_t>(rate) / 10, 0.0f, 0.0f));
        std::vector<std::string> arguments{"quiet.wav", "-m", "note.mid", "-o", "note.wav", "-t", "0"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        EXPECT_EQ(run(arguments, dir).status, 0);
        const fixtures::WavContents sound = fixtures::readWav(dir / "note.wav");
        EXPECT_EQ(sound.frames(), static_cast<std::size_t>(rate) / 10);
        std::size_t first = 0;
        while (first < sound.frames() && std::fabs(sound.interleaved[2 * first]) < 1e-3f) ++first;
        return static_cast<double>(first) / rate;
    };
    // The two onsets must agree within 0.5 ms, which is about 22 frames at 44.1 kHz.
    EXPECT_NEAR(onset(96000, {"--render-rate", "44100"}), onset(44100, {}), 0.0005);
}

// 16-bit output is dithered, the same way in every run; --no-dither and
// deeper formats keep the plain rounding.
TEST(Program, SixteenBitOutputIsDitheredReproducibly) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, constantStereo(20000, 0.25f, 0.25f));
    auto steps = [&](const char* name) {
        const fixtures::WavContents wav = fixtures::readWav(dir / name);
        std::set<long> values;
        // Maps each sample to its 16-bit level. The set of distinct levels shows whether a
        // constant signal was dithered.
        for (float sample : wav.interleaved) values.insert(std::lround(sample * 32768.0f));
        return values;
    };
    // 0.25 with gain 0.75 is 0.1875, which is exactly level 6144. Plain rounding therefore gives
    // one level, and dither gives more than one.
    const std::vector<std::string> dry = {"in.wav", "-s", "drywet=1,volume=0.5", "-f", "16", "-o"};
    auto render = [&](std::vector<std::string> arguments, const std::string& name) {
        arguments.push_back(name);
        const Result result = run(arguments, dir);
        ASSERT_EQ(result.status, 0) << result.err;
    };
    render(dry, "a.wav");
    render(dry, "b.wav");
    // Two separate runs with the same arguments must produce identical bytes, so the dither is
    // reproducible.
    EXPECT_EQ(fixtures::readBytes(dir / "a.wav"), fixtures::readBytes(dir / "b.wav"));
    EXPECT_GE(steps("a.wav").size(), 2u);
    std::vector<std::string> plain = {"in.wav", "-s", "drywet=1,volume=0.5", "-f", "16", "--no-dither", "-o"};
    render(plain, "plain.wav");
    EXPECT_EQ(steps("plain.wav").size(), 1u);
    // Turning dither off changes only the sample values, not the file size.
    EXPECT_EQ(fixtures::readBytes(dir / "plain.wav").size(), fixtures::readBytes(dir / "a.wav").size());
    const Result deep = run({"in.wav", "-s", "drywet=1,volume=0.5", "-f", "24", "-o", "deep.wav"}, dir);
    // The exit status is not checked here; only the summary must name the 24-bit format.
    EXPECT_TRUE(contains(deep.out, "WAV, 24-bit, stereo")) << deep.out;
}

TEST(Program, InfoShowsWhatAHostSees) {
    fixtures::TempDir dir;
    const Result result = run({"--info"}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* part : {"effect name   Kessaron", "vendor        Mirtlegg", "product       Kessaron",
                             "version       vendor 1", "unique ID     QRKX", "inputs        2", "outputs       2",
                             "\"QRKX 1\"", "canReplacing", "receiveVstEvents yes", "parameters (8)",
                             "waveform", "release time", "glide", "morph time", "attack time", "vowel", "dry/wet",
                             "volume", "0.33", "programs (8, current 0)", "Init Preset 01", "Init Preset 08"})
        EXPECT_TRUE(contains(result.out, part)) << part << "\n" << result.out;
    // --info must create no files.
    EXPECT_TRUE(dir.files().empty());

    // Options are applied first: program 2 with the vowel e.
    const Result set = run({"--info", "-p", "2", "-s", "vowel=e"}, dir);
    ASSERT_EQ(set.status, 0) << set.err;
    EXPECT_TRUE(contains(set.out, "programs (8, current 2)")) << set.out;
    // The vowel row must show the value that `e` was set to, 0.1, as the program prints it.
    EXPECT_TRUE(contains(set.out, "vowel          0.100000  0.10")) << set.out;
}

TEST(Program, EditorSnapshotWritesAPictureOrFailsCleanly) {
    fixtures::TempDir dir;
    const Result result = run({"--editor-snapshot", "editor.png", "-s", "vowel=e"}, dir);
    // Both outcomes pass: either the run writes exactly one PNG, or it fails with a single line
    // mentioning the editor and writes nothing.
    if (result.status == 0) {
        EXPECT_EQ(dir.files(), std::vector<std::string>{"editor.png"});
        // The first eight bytes must be the standard PNG signature.
        EXPECT_EQ(fixtures::readBytes(dir / "editor.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
    } else {
        EXPECT_TRUE(isOneErrorLine(result, "editor"));
        EXPECT_TRUE(dir.files().empty());
    }
}

TEST(Program, DemoWritesSoundsAndPicturesIntoOut) {
    fixtures::TempDir dir;
    // With no arguments at all the program runs its demo.
    const Result result = run({}, dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "wall time")) << result.out;
    EXPECT_EQ(dir.files(), std::vector<std::string>{"out"});
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "out"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"effect-source.png", "effect-source.wav", "effect-vowels.png",
                                               "effect-vowels.wav", "synth-melody.png", "synth-melody.wav"}));
    for (const char* name : {"effect-source.png", "effect-vowels.png", "synth-melody.png"})
        EXPECT_EQ(fixtures::readBytes(dir / ("out/" + std::string(name))).substr(0, 8), "\x89PNG\r\n\x1a\n") << name;
    // Only these two WAV files are checked for level. Each must be at 44100 Hz, audible above 0.05
    // and no louder than full scale.
    for (const char* name : {"effect-vowels.wav", "synth-melody.wav"}) {
        SCOPED_TRACE(name);
        const fixtures::WavContents wav = fixtures::readWav(dir / ("out/" + std::string(name)));
        EXPECT_EQ(wav.rate, 44100);
        float peak = 0.0f;
        for (float sample : wav.interleaved) peak = std::max(peak, std::fabs(sample));
        EXPECT_GT(peak, 0.05f) << "audible";
        EXPECT_LE(peak, 1.0f);
    }
}

}  // namespace
