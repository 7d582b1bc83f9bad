/*
 * Tests the render tool's file handling. Audio goes through its writer and reader in every
 * container and sample format, including clipping, repeatability and headers that claim too much.
 * Output files stay hidden until committed and never overwrite an input, whatever the path
 * spelling. MIDI timing is converted to frame positions, and the spectrogram is checked for peak
 * bins, merged columns, panel layout and top frequency. Each test builds its files in its own
 * fixtures::TempDir, so no test sees another's files.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include <unistd.h>
#include <stdexcept>

#include "audio_files.h"
#include "errors.h"
#include "fixtures.h"
#include "midi_file.h"
#include "output_file.h"
#include "spectrogram.h"

namespace render {
namespace {

// Writes the frames into `path` through the tool's writer.
void writeAudio(const std::string& path, const OutputFormat& format, const std::vector<float>& left,
                const std::vector<float>& right, double rate = 48000.0) {
    // The writer is given the OutputFile's descriptor and name, not a path, and commit comes only
    // after close, so a file appears at `path` only once the writer has finished it.
    OutputFile output(path);
    AudioFileWriter writer(output.descriptor(), output.name(), rate, format);
    // Two write calls split at frame 2 test consecutive blocks (six frames go as 2 then 4). The
    // input needs at least two frames, and `right` must be as long as `left`, because the second
    // count comes from left.size().
    writer.write(left.data(), right.data(), 2);  // two blocks
    writer.write(left.data() + 2, right.data() + 2, static_cast<int>(left.size()) - 2);
    writer.close();
    output.commit();
}

TEST(AudioFiles, FloatWavRoundTripIsExact) {
    fixtures::TempDir dir;
    // Values past ±1, a very small value and long decimals: float samples must keep each one
    // exactly, hence EXPECT_EQ without a tolerance.
    const std::vector<float> left{0.0f, 0.5f, -1.0f, 1.5f, 1e-30f, -0.123456789f};
    const std::vector<float> right{1.0f, -0.5f, 0.25f, -2.0f, 3e-8f, 0.987654321f};
    writeAudio(dir / "a.wav", chooseOutputFormat("a.wav", std::nullopt), left, right);
    // A plain WAV (RF64 only past 4 GiB), with no peak chunk.
    const std::string bytes = fixtures::readBytes(dir / "a.wav");
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(bytes.find("PEAK"), std::string::npos);
    AudioFileReader reader(dir / "a.wav");
    EXPECT_EQ(reader.sampleRate(), 48000.0);
    EXPECT_EQ(reader.channels(), 2);
    // The buffers start at 9, so the frames past the end are seen to be overwritten with 0 rather
    // than left as they were.
    std::vector<float> l(8, 9.0f), r(8, 9.0f);
    EXPECT_EQ(reader.read(l.data(), r.data(), 8), 6);  // two frames past the end read as silence
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(l[i], left[i]) << i;
        EXPECT_EQ(r[i], right[i]) << i;
    }
    EXPECT_EQ(l[6], 0.0f);
    EXPECT_EQ(r[7], 0.0f);
}

// Each container with each sample format it takes: the file is of that
// kind, integers clip instead of wrapping, and the same frames give the
// same bytes (Ogg excepted: its stream carries a random serial number).
TEST(AudioFiles, EveryFormatRoundTripsClipsAndIsReproducible) {
    fixtures::TempDir dir;
    // Interleaved, frame 1's left (1.5) lands at index 2 and frame 2's left (-1.5) at index 4;
    // these are the out-of-range samples checked for clipping below.
    const std::vector<float> left{0.5f, 1.5f, -1.5f, 0.0f}, right{-0.25f, 1.0f, -1.0f, 0.0f};
    struct Case {
        const char* name;
        const char* samples;
        int format;
    } const cases[] = {
        {"a.wav", "16", SF_FORMAT_WAV | SF_FORMAT_PCM_16},   {"a.wav", "24", SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"a.wav", "32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},   {"a.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT},
        {"a.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24}, {"a.flac", "16", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
        {"a.aiff", nullptr, SF_FORMAT_AIFF | SF_FORMAT_PCM_24}, {"A.AIF", "float", SF_FORMAT_AIFF | SF_FORMAT_FLOAT},
        {"a.ogg", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + (c.samples ? c.samples : "default"));
        // A null `samples` means none was given, so the container's default applies: float for
        // WAV, 24-bit for FLAC and AIFF, as the table expects. 'A.AIF' shows the extension is
        // matched regardless of case and that .aif counts as AIFF.
        const OutputFormat format =
            chooseOutputFormat(c.name, c.samples ? std::optional<std::string>(c.samples) : std::nullopt);
        EXPECT_EQ(format.sndfileFormat, c.format);
        // The same frames are written twice, and the two files are compared byte for byte at the
        // end of each case.
        writeAudio(dir / "first" + c.name, format, left, right);
        writeAudio(dir / "second" + c.name, format, left, right);
        const fixtures::WavContents audio = fixtures::readWav(dir / "first" + c.name);
        EXPECT_EQ(audio.format, c.format);
        ASSERT_EQ(audio.frames(), 4u);
        // Vorbis is lossy, so after the frame count its samples and bytes go unchecked.
        if ((c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_VORBIS) continue;
        // A tolerance of 1e-4 covers 16-bit quantisation, whose step is 1/32768, about 3e-5.
        EXPECT_NEAR(audio.interleaved[0], 0.5f, 1e-4);
        EXPECT_NEAR(audio.interleaved[1], -0.25f, 1e-4);
        // Float formats store 1.5 unchanged, so only integer formats are checked for clipping.
        if ((c.format & SF_FORMAT_SUBMASK) != SF_FORMAT_FLOAT) {
            EXPECT_GT(audio.interleaved[2], 0.99f);   // 1.5 clipped, not wrapped to negative
            EXPECT_LT(audio.interleaved[4], -0.99f);  // -1.5 clipped
        }
        EXPECT_EQ(fixtures::readBytes(dir / "first" + c.name), fixtures::readBytes(dir / "second" + c.name));
    }
}

TEST(AudioFiles, FormatsFollowTheNameAndMismatchesAreRefused) {
    // '-' has no extension, yet it gets float WAV rather than the "cannot tell the format"
    // refusal.
    EXPECT_EQ(chooseOutputFormat("-", std::nullopt).sndfileFormat, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    struct Case {
        const char* name;
        const char* samples;
        const char* reason;
    } const cases[] = {
        {"a.flac", "32", "does not go with a FLAC file (FLAC takes 24, 16)"},
        {"a.flac", "float", "does not go with a FLAC file"},
        {"a.ogg", "16", "Ogg Vorbis file, which has no sample format"},
        {"a.wav", "8", "unknown sample format '8'"},
        {"a.mp3", nullptr, "cannot tell the format of 'a.mp3'"},
        {"noextension", nullptr, "cannot tell the format"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only UsageError is caught, so any other exception fails the test. Returning normally is
        // reported as "accepted".
        try {
            chooseOutputFormat(c.name, c.samples ? std::optional<std::string>(c.samples) : std::nullopt);
            ADD_FAILURE() << "accepted";
        } catch (const UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

// A header that declares more than the file holds (a streamed WAV's
// placeholder length) is not believed: the data ends where it really ends.
TEST(AudioFiles, DeclaredLengthsAreNotTrusted) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "a.wav", 44100, 1, {0.25f, 0.5f, 0.75f}, SF_FORMAT_PCM_16);
    std::string bytes = fixtures::readBytes(dir / "a.wav");
    const std::size_t data = bytes.find("data");
    ASSERT_NE(data, std::string::npos);
    // In RIFF, the four bytes after "data" hold that chunk's length and the four after "RIFF" the
    // file's. Setting both to 0xFF claims far more than the three 16-bit samples that follow.
    for (std::size_t i = 0; i < 4; ++i) bytes[data + 4 + i] = bytes[4 + i] = '\xFF';  // 4 GiB declared
    fixtures::writeBytes(dir / "lying.wav", bytes);
    AudioFileReader reader(dir / "lying.wav");
    float l[64], r[64];
    // A reader that believed the header would keep going. Only the three real frames come back,
    // and the next read gives 0.
    EXPECT_EQ(reader.read(l, r, 64), 3);
    EXPECT_NEAR(l[2], 0.75f, 1e-4);
    EXPECT_EQ(reader.read(l, r, 64), 0);
}

TEST(AudioFiles, MonoInputPlaysOnBothChannels) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "mono.wav", 22050, 1, {0.1f, 0.2f, 0.3f});
    AudioFileReader reader(dir / "mono.wav");
    float l[3], r[3];
    // The single channel is copied to both outputs, and the file's own rate is reported unchanged.
    reader.read(l, r, 3);
    EXPECT_EQ(l[2], 0.3f);
    EXPECT_EQ(r[2], 0.3f);
    EXPECT_EQ(reader.sampleRate(), 22050.0);
}

TEST(AudioFiles, UnusableInputsNameTheFileAndTheProblem) {
    fixtures::TempDir dir;
    // Unlike the mono file above, a three-channel file must be refused, with its channel count
    // named in the message.
    fixtures::writeWav(dir / "three.wav", 44100, 3, std::vector<float>(30, 0.0f));
    fixtures::writeBytes(dir / "text.wav", "this is not audio\n");
    struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {dir / "missing.wav", "No such file"},
        {dir / "text.wav", "text.wav"},
        {dir / "three.wav", "3 channels"},
        {dir.path().string(), "directory"},
    };
    // Each failure message must contain both the path and the reason, and must fit on one line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            AudioFileReader reader(c.path);
            ADD_FAILURE() << "opened";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(c.path), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

// Writes straight to the descriptor with POSIX write. An ASSERT failing inside this void helper
// stops only the helper, not the calling test.
void writeText(const OutputFile& output, const std::string& text) {
    ASSERT_EQ(write(output.descriptor(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

TEST(OutputFiles, AppearOnlyWhenCommitted) {
    fixtures::TempDir dir;
    fixtures::writeBytes(dir / "keep.wav", "old");
    {
        // The existing keep.wav is not touched while writing: the text goes to the temporary file.
        OutputFile output(dir / "keep.wav");
        EXPECT_EQ(output.temporaryPath().find(dir.path().string()), 0u);  // same directory: rename stays atomic
        writeText(output, "new, but failed half-way");
        // leaves without commit, as when an error unwinds
    }
    // Leaving scope without commit removes the temporary, so only the original file remains, with
    // its old contents.
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.wav"});
    EXPECT_EQ(fixtures::readBytes(dir / "keep.wav"), "old");
    {
        OutputFile output(dir / "keep.wav");
        writeText(output, "new");
        // commit puts the temporary in place under the target's name, leaving a single file with
        // the new contents.
        output.commit();
    }
    EXPECT_EQ(dir.files(), std::vector<std::string>{"keep.wav"});
    EXPECT_EQ(fixtures::readBytes(dir / "keep.wav"), "new");
}

// The temporary file is new, private to this run and never reached through
// a link: a symbolic link planted at the name the tool used to choose
// (".<stem>.partial-<pid>.<ext>") keeps its target untouched.
TEST(OutputFiles, TemporaryFilesAreCreatedExclusively) {
    fixtures::TempDir dir;
    fixtures::writeBytes(dir / "victim", "precious");
    // Plants a symbolic link at the name built from the pid, pointing at a file whose contents
    // must survive.
    const std::string planted = dir / (".out.partial-" + std::to_string(getpid()) + ".wav");
    std::filesystem::create_symlink(dir / "victim", planted);
    // Two outputs for one name in one process must get different temporaries, so a name made from
    // the pid alone would not do.
    OutputFile first(dir / "out.wav");
    OutputFile second(dir / "out.wav");
    EXPECT_NE(first.temporaryPath(), second.temporaryPath());
    for (const OutputFile* output : {&first, &second}) {
        EXPECT_NE(output->temporaryPath(), planted);
        EXPECT_FALSE(std::filesystem::is_symlink(output->temporaryPath()));
        writeText(*output, "rendered");
    }
    // Only `first` commits; `second` is dropped at scope end. The victim still reads "precious",
    // so nothing was written through the planted link.
    first.commit();
    EXPECT_EQ(fixtures::readBytes(dir / "victim"), "precious");
    EXPECT_EQ(fixtures::readBytes(dir / "out.wav"), "rendered");
}

TEST(OutputFiles, AnOutputThatIsAnInputIsRefusedWhateverItsSpelling) {
    fixtures::TempDir dir;
    fixtures::writeBytes(dir / "in.wav", "input");
    fixtures::writeBytes(dir / "song.mid", "midi");
    // A symbolic and a hard link give other spellings of the inputs. hard.mid is the same file as
    // song.mid under another name, so comparing path text alone would miss it.
    std::filesystem::create_symlink(dir / "in.wav", dir / "link.wav");
    std::filesystem::create_hard_link(dir / "song.mid", dir / "hard.mid");
    const std::vector<std::string> inputs = {dir / "in.wav", dir / "song.mid"};
    // Each spelling must throw: the plain path, one with "./", both links, and the input itself.
    for (const std::string& output : {dir / "in.wav", dir.path().string() + "/./in.wav", dir / "link.wav",
                                      dir / "hard.mid", dir / "song.mid"}) {
        SCOPED_TRACE(output);
        EXPECT_THROW(refuseToOverwrite(inputs, {output}), std::runtime_error);
    }
    // Two outputs naming one new file, once through "sub/..", are refused even though neither is
    // an input.
    EXPECT_THROW(refuseToOverwrite(inputs, {dir / "new.wav", dir / "sub/../new.wav"}), std::runtime_error);
    // "-" and the empty string pass beside a new path, and '-' as both input and output is
    // accepted as well.
    EXPECT_NO_THROW(refuseToOverwrite(inputs, {dir / "new.wav", "-", ""}));
    EXPECT_NO_THROW(refuseToOverwrite({"-"}, {"-"}));
    EXPECT_EQ(fixtures::readBytes(dir / "in.wav"), "input");
}

TEST(OutputFiles, UnwritableTargetsAreRefusedUpFront) {
    fixtures::TempDir dir;
    // The constructor throws at once for a missing directory or a target that is a directory, and
    // leaves nothing in the directory.
    EXPECT_THROW(OutputFile(dir / "no/such/dir/out.wav"), std::runtime_error);
    EXPECT_THROW(OutputFile(dir.path().string()), std::runtime_error);
    EXPECT_TRUE(dir.files().empty());
}

TEST(MidiFiles, TimesBecomeSamplePositionsInTimeOrder) {
    fixtures::TempDir dir;
    // At 120 beats per minute and 96 pulses per quarter note a pulse is
    // 1/192 s: 250 frames at 48000 Hz.
    fixtures::writeMidi(dir / "song.mid", {{0, 0x90, 60, 100}, {7, 0x91, 64, 90}, {7, 0xB0, 126, 0},
                                          {20, 0x80, 60, 0}, {40, 0xE0, 0, 64}});
    // Traced: pulse 7 × 250 = 1750 frames, pulse 20 gives 5000 and pulse 40 gives 10000. The two
    // events at pulse 7 keep their file order.
    const MidiSong song(dir / "song.mid");
    const auto stream = song.events(48000.0);
    std::vector<TimedEvent> events;
    // Reads the stream until peek answers nothing, copying each event before pop moves past it.
    for (; stream->peek(); stream->pop()) events.push_back(*stream->peek());
    ASSERT_EQ(events.size(), 5u);
    const std::int64_t frames[] = {0, 1750, 1750, 5000, 10000};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(events[i].frame, frames[i]) << i;
    EXPECT_EQ(events[1].midi, (std::array<unsigned char, 3>{0x91, 64, 90}));
    EXPECT_EQ(events[2].midi[1], 126);
    // The song's length is the time of its last event: pulse 40, that is 40/192 s.
    EXPECT_DOUBLE_EQ(song.seconds(), 40.0 / 192.0);
}

TEST(MidiFiles, BrokenFilesAreRefusedWithOneLine) {
    fixtures::TempDir dir;
    fixtures::writeMidi(dir / "good.mid", {{0, 0x90, 60, 100}, {96, 0x80, 60, 0}, {192, 0x90, 62, 100}});
    const std::string good = fixtures::readBytes(dir / "good.mid");
    // Dropping the last six bytes leaves the track shorter than its header declares. The first 14
    // bytes are the MThd header chunk alone, with no track.
    fixtures::writeBytes(dir / "truncated.mid", good.substr(0, good.size() - 6));
    fixtures::writeBytes(dir / "header-only.mid", good.substr(0, 14));
    fixtures::writeBytes(dir / "empty.mid", "");
    fixtures::writeBytes(dir / "text.mid", "MThd but not really a MIDI file at all");
    // missing.mid is never written, so it covers a file that does not exist. Every message must
    // name the file and fit on one line.
    for (const char* name : {"truncated.mid", "header-only.mid", "empty.mid", "text.mid", "missing.mid"}) {
        SCOPED_TRACE(name);
        try {
            MidiSong song(dir / name);
            ADD_FAILURE() << "loaded";
        } catch (const std::runtime_error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(name), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(Spectrogram, ASinePeaksAtItsBinWithFftw) {
    const double rate = 44100.0;
    // A 2 kHz sine falls at 2000 × 2048 / 44100 ≈ 92.9, so bin 93 is expected.
    std::vector<float> sine(static_cast<std::size_t>(rate));  // one second of 2 kHz
    for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 2000.0 * i / rate));
    const auto spectrum = shortTimeSpectrum(sine, 2048, 256);
    // One column per hop of 256, rounded up: 44100 samples give (44100 + 255) / 256 = 173 columns.
    ASSERT_EQ(spectrum.size(), (sine.size() + 255) / 256);
    const auto& middle = spectrum[spectrum.size() / 2];
    const auto loudest = std::max_element(middle.begin(), middle.end()) - middle.begin();
    EXPECT_EQ(loudest, std::lround(2000.0 * 2048 / rate));
    // A Hann window: the peak holds a quarter of the window's length times the amplitude.
    EXPECT_NEAR(middle[static_cast<std::size_t>(loudest)], 0.5 * 2048 / 4, 0.5 * 2048 / 4 * 0.2);
    // Forty bins from the peak, the Hann window's side lobes must be below a thousandth of it.
    EXPECT_LT(middle[static_cast<std::size_t>(loudest) + 40], middle[static_cast<std::size_t>(loudest)] * 1e-3);
}

// Stacked panels share the time axis and the colour bar: a second panel
// adds its height and nothing to the width. However long the signal, the
// columns stay bounded (neighbours merged), so memory does not grow with it.
TEST(Spectrogram, PicturesStackPanelsAndBoundTheirWidth) {
    const std::vector<float> second(44100, 0.1f), hour(44100 * 60, 0.0f);
    SpectrumAnalyser a, b, c, longOne;
    // Three analysers of the same second feed the pictures: `a` alone, then `b` and `c` stacked.
    for (SpectrumAnalyser* spectrum : {&a, &b, &c}) spectrum->add(second.data(), static_cast<int>(second.size())), spectrum->finish();
    longOne.add(hour.data(), static_cast<int>(hour.size()));
    longOne.finish();
    SpectrogramShape shape;
    const auto one = spectrogramPicture("title", {{"output", &a}}, 44100.0, shape);
    const auto two = spectrogramPicture("title", {{"input", &b}, {"output", &c}}, 44100.0, shape);
    EXPECT_EQ(two.width, one.width);
    EXPECT_GT(two.height, one.height + shape.height);
    // One second at hop 256 gives 173 columns, few enough that nothing is merged.
    EXPECT_EQ(a.columns(), (44100u + 255) / 256);
    // Sixty seconds at hop 256 would be 10336 columns; merging must bring that between 601 and
    // 1200.
    EXPECT_LE(longOne.columns(), 1200u);
    EXPECT_GT(longOne.columns(), 600u);
    const auto wide = spectrogramPicture("title", {{"output", &longOne}}, 44100.0, shape);
    // Width grows only with columns: the one-second picture without its 173 columns, plus at most
    // 1200.
    EXPECT_LE(wide.width, one.width - static_cast<int>(a.columns()) + 1200);
    // The palette: black at the floor, pale yellow at the top.
    EXPECT_EQ(spectrogramColour(0.0), 0x000000u);
    EXPECT_EQ(spectrogramColour(1.0), 0xFFFACDu);
}

// A long signal analysed piece by piece gives what the whole signal gives
// at the merged hop: each column the mean power of its windows.
TEST(Spectrogram, MergedColumnsAverageTheirWindows) {
    std::vector<float> signal(256 * 40);
    // A fixed, irregular signal, so every checked bin carries power and the averages are not
    // trivial.
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i * i % 977)));
    const auto fine = shortTimeSpectrum(signal, 2048, 256);
    // Hop 256 with 8 windows per column: 10240 samples give 40 windows and 5 columns of 2048
    // samples.
    SpectrumAnalyser merged(2048, 256, 8);
    // Pieces of 1000 samples cut across window boundaries, so the analyser must carry samples from
    // one add call to the next; the last piece is 240.
    for (std::size_t at = 0; at < signal.size(); at += 1000)
        merged.add(signal.data() + at, static_cast<int>(std::min<std::size_t>(1000, signal.size() - at)));
    merged.finish();
    ASSERT_EQ(fine.size(), 40u);
    ASSERT_EQ(merged.columnHop(), 256 * 8);
    ASSERT_EQ(merged.columns(), 5u);
    for (std::size_t column = 0; column < 5; ++column)
        for (std::size_t bin : {0u, 30u, 500u}) {
            double power = 0.0;
            for (std::size_t w = column * 8; w < column * 8 + 8; ++w) power += static_cast<double>(fine[w][bin]) * fine[w][bin];
            // Each merged bin must equal the root mean square of its 8 windows' magnitudes. The
            // tolerance is relative, plus 1e-3 for bins near zero.
            EXPECT_NEAR(merged.magnitudes(column)[bin], std::sqrt(power / 8.0), 1e-3 * std::sqrt(power / 8.0) + 1e-3)
                << column << " " << bin;
        }
}

// The top frequency: the vowels' range scaled to the rate, or more where the
// content has its energy, never above half the rate.
TEST(Spectrogram, TheTopFrequencyFollowsTheRateAndTheContent) {
    struct Case {
        double rate, tone, top;
    } const cases[] = {
        {44100.0, 1000.0, 6000.0}, {48000.0, 1000.0, 7000.0}, {96000.0, 1000.0, 14000.0},
        {44100.0, 9000.0, 10000.0}, {22050.0, 10000.0, 11000.0}, {8000.0, 500.0, 2000.0}, {8000.0, 3500.0, 4000.0},
    };
    // Traced: a 1 kHz tone gives 7000 Hz at 48000 Hz. A 9 kHz tone at 44100 Hz lifts the top to
    // 10000, and at 8000 Hz the top stops at half the rate, 4000.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " " + std::to_string(c.tone));
        // Half a second of a full-scale sine at the case's tone.
        std::vector<float> sine(static_cast<std::size_t>(c.rate / 2));
        for (std::size_t i = 0; i < sine.size(); ++i) sine[i] = static_cast<float>(std::sin(2.0 * M_PI * c.tone * static_cast<double>(i) / c.rate));
        SpectrumAnalyser spectrum;
        spectrum.add(sine.data(), static_cast<int>(sine.size()));
        spectrum.finish();
        EXPECT_EQ(automaticTopFrequency({{"output", &spectrum}}, c.rate), std::min(c.top, c.rate / 2));
    }
}

}  // namespace
}  // namespace render
