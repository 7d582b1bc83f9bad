// orvalune-render run as a user runs it, on what it must do with files and
// settings: never harm an input, read what is really there, write the
// format the name asks for with the same bytes every time, draw
// spectrograms, start at the chosen vowel, and be installed and copied.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "fixtures.h"
#include "picture_file.h"
#include "program_runner.h"

namespace {

using program_runner::contains;
using program_runner::isOneErrorLine;
using program_runner::Result;
using program_runner::run;
using program_runner::shell;

// Stereo noise: frames × 2 interleaved samples. Each step of the generator keeps 24 bits; scaled
// into [0, 2) and shifted down, they give [−1, 1), then times 0.3. The same seed always gives the
// same samples.
std::vector<float> noise(std::size_t frames, unsigned seed = 1) {
    std::vector<float> samples(frames * 2);
    for (float& sample : samples) {
        seed = seed * 1664525u + 1013904223u;
        sample = 0.3f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
    }
    return samples;
}

// Root mean square of samples from through to − 1, counted in interleaved samples, not frames; to
// must be greater than from.
double rms(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    double sum = 0.0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return std::sqrt(sum / static_cast<double>(to - from));
}

TEST(ProgramFiles, AnOutputNamingAnInputIsRefusedAndTheInputKept) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(1000));
    fixtures::writeMidi(dir / "song.mid", {{0, 0x90, 60, 100}, {96, 0x80, 60, 0}});
    // A copy of the built plug-in, so --plugin can name a file that the test checks afterwards.
    std::filesystem::copy_file(ORVALUNE_BUILD_DIR "/Orvalune.so", dir / "p.so");
    // The link target is relative, so it resolves inside the test folder.
    std::filesystem::create_symlink("in.wav", dir / "link.wav");
    std::filesystem::create_hard_link(dir / "in.wav", dir / "hard.wav");
    // The bytes are read before any run and compared after each one.
    const std::string wav = fixtures::readBytes(dir / "in.wav"), midi = fixtures::readBytes(dir / "song.mid"),
                      plugin = fixtures::readBytes(dir / "p.so");
    // Each case points an output at an input under another spelling: the same name, a ./ path, a
    // symbolic link either way, a hard link, the MIDI input, the plug-in file, and a spectrogram
    // written over the audio input.
    const std::vector<std::vector<std::string>> cases = {
        {"in.wav", "-o", "in.wav"},        {"in.wav", "-o", "./in.wav"},       {"in.wav", "-o", "link.wav"},
        {"link.wav", "-o", "in.wav"},      {"in.wav", "-o", "hard.wav"},       {"-m", "song.mid", "-o", "song.mid"},
        {"in.wav", "--plugin", "p.so", "-o", "p.so"}, {"in.wav", "-o", "x.wav", "--spectrogram", "in.wav"},
    };
    for (const auto& arguments : cases) {
        // The last argument is the output that clashes, so it names the case.
        SCOPED_TRACE(arguments.back());
        const Result result = run(arguments, dir);
        // The run must fail with exactly one error line that contains the phrase.
        EXPECT_TRUE(isOneErrorLine(result, "is the same file as"));
        EXPECT_EQ(fixtures::readBytes(dir / "in.wav"), wav);
        EXPECT_EQ(fixtures::readBytes(dir / "song.mid"), midi);
        EXPECT_EQ(fixtures::readBytes(dir / "p.so"), plugin);
    }
    // Not one output or leftover temporary file may remain: only the five files made above.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"hard.wav", "in.wav", "link.wav", "p.so", "song.mid"}));
}

// lstat reports a symbolic link itself, not its target; the result is the file-type bits of the
// mode, or 0 when the path does not exist.
mode_t typeOf(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Every output option, each with a name of its own in the test's folder.
std::vector<std::vector<std::string>> everyOutputInto(const std::string& target) {
    // Each list ends with the target path, which the callers read with back(); the snapshot option
    // is given no audio input.
    return {{"in.wav", "-o", target + ".wav"},
            {"in.wav", "-o", "out.wav", "--spectrogram", target + ".png"},
            {"in.wav", "-o", "out.wav", "--spectrogram-input", target + ".png"},
            {"--editor-snapshot", target + ".png"}};
}

// A FIFO (and a terminal) is written in place and stays what it is; a
// folder, a socket or a device is refused and stays too. Never a rename
// over something that is not a regular file.
TEST(ProgramFiles, TargetsThatAreNotRegularFilesAreWrittenInPlaceOrRefused) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(4410));
    // Both extensions are tried, because the name decides what is written: a FIFO, a folder, a
    // socket and a device each for .wav and .png.
    for (const char* extension : {".wav", ".png"}) {
        const std::string base = std::string("fifo") + extension;
        ASSERT_EQ(mkfifo((dir / base).c_str(), 0644), 0);
        std::filesystem::create_directory(dir / ("folder" + std::string(extension)));
        // Binding the socket creates its file, and closing the descriptor leaves the file on disk.
        const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = dir / ("socket" + std::string(extension));
        // sun_path is a fixed-size array, so a long temporary path must still fit with its
        // terminating zero.
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::strcpy(address.sun_path, socketPath.c_str());
        ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(sock);
        // A null device of our own, where the test may make one (as root).
        mknod((dir / ("device" + std::string(extension))).c_str(), S_IFCHR | 0666, makedev(1, 3));
    }

    for (const auto& arguments : everyOutputInto("fifo")) {
        const std::string& fifo = arguments.back();
        SCOPED_TRACE(arguments[arguments.size() - 2] + " " + fifo);
        // cat reads the FIFO in the background into got, so the tool's open for writing finds a
        // reader; timeout ends cat after 60 s if no writer ever comes.
        std::string command = "timeout 60 cat " + fifo + " > got & " ORVALUNE_RENDER_PROGRAM;
        for (const std::string& word : arguments) command += " " + word;
        // The tool's status is saved before wait collects cat, then becomes the shell's exit
        // status.
        const Result result = shell(command + "; status=$?; wait; exit $status", dir);
        ASSERT_EQ(result.status, 0) << result.err;
        // The path is still a FIFO, so it was written through and not replaced by a rename.
        EXPECT_EQ(typeOf(dir / fifo), static_cast<mode_t>(S_IFIFO));
        const std::string got = fixtures::readBytes(dir / "got");
        // Only the WAV target in the list is fifo.wav, and the rest are PNG; each must begin with
        // its format's signature.
        EXPECT_EQ(got.substr(0, 4), fifo == "fifo.wav" ? "RIFF" : "\x89PNG");
        // Removing got makes each run start with an empty capture.
        std::filesystem::remove(dir / "got");
    }

    struct Refused {
        const char* base;
        const char* reason;
        mode_t type;
    } const refused[] = {
        {"folder", "it is a directory", S_IFDIR}, {"socket", "it is a socket", S_IFSOCK},
        {"device", "it is a device, not a file", S_IFCHR},
    };
    // Taken after the FIFO runs, so it includes the folders, sockets and devices that the refused
    // runs must leave alone.
    const std::vector<std::string> before = dir.files();
    for (const Refused& r : refused) {
        if (typeOf(dir / (r.base + std::string(".png"))) == 0) continue;  // no device where the test may not make one
        for (const auto& arguments : everyOutputInto(r.base)) {
            const std::string& target = arguments.back();
            SCOPED_TRACE(target);
            EXPECT_TRUE(isOneErrorLine(run(arguments, dir), r.reason));
            // The target keeps its type: no rename replaced it with a regular file.
            EXPECT_EQ(typeOf(dir / target), r.type);
        }
    }
    EXPECT_EQ(dir.files(), before);
}

TEST(ProgramFiles, ATerminalIsWrittenInPlace) {
    // A pseudo-terminal pair: the tool opens the slave side by its path, and the thread below
    // drains the master side.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string terminal = ptsname(master);
    // Raw, so that the bytes pass unchanged; held open so that none are lost.
    const int slave = open(terminal.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0);
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    std::string received;
    // Reading on a thread keeps the terminal buffer from filling and blocking the tool's writes.
    // The loop stops when read returns 0 or −1, which happens once every slave handle is closed.
    std::thread reader([&] {
        char buffer[4096];
        ssize_t got;
        while ((got = read(master, buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(got));
    });
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(4410));
    // The terminal's path is given as the spectrogram file.
    const Result result = run({"in.wav", "-o", "out.wav", "-q", "--spectrogram", terminal}, dir);
    // The terminal is still a character device, so it was written in place.
    EXPECT_EQ(typeOf(terminal), static_cast<mode_t>(S_IFCHR));
    close(slave);
    // Joined before received is examined, since the thread writes to it.
    reader.join();
    close(master);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(received.substr(0, 4), "\x89PNG");
    // Nothing named after the terminal, and no temporary file, was made in the folder.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.wav", "out.wav"}));
}

// A replaced file keeps its mode; names up to the file system's longest
// work, however long the temporary name would be.
TEST(ProgramFiles, ReplacedOutputsKeepTheirPermissionsAndLongNamesWork) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(441));
    fixtures::writeBytes(dir / "private.wav", "old");
    chmod((dir / "private.wav").c_str(), 0600);
    fixtures::writeBytes(dir / "shared.png", "old");
    chmod((dir / "shared.png").c_str(), 0664);
    // Both outputs replace existing files that have different modes.
    ASSERT_EQ(run({"in.wav", "-o", "private.wav", "--spectrogram", "shared.png"}, dir).status, 0);
    struct stat status {};
    ASSERT_EQ(stat((dir / "private.wav").c_str(), &status), 0);
    // 07777 keeps the permission, set-id and sticky bits and drops the file-type bits.
    EXPECT_EQ(status.st_mode & 07777, 0600u);
    ASSERT_EQ(stat((dir / "shared.png").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    // The content was really replaced: 441 frames instead of the three bytes "old".
    EXPECT_EQ(fixtures::readWav(dir / "private.wav").frames(), 441u);

    // The longest file name this file system allows in the test folder.
    const long longest = pathconf(dir.path().c_str(), _PC_NAME_MAX);
    for (const long length : {241L, longest}) {
        SCOPED_TRACE(length);
        // Four characters are left for the extension, so each name is exactly length characters
        // long.
        const std::string name(static_cast<std::size_t>(length) - 4, 'n');
        const Result result = run({"in.wav", "-o", name + ".wav", "--spectrogram", name + ".png"}, dir);
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(fixtures::readWav(dir / (name + ".wav")).frames(), 441u);
        std::filesystem::remove(dir / (name + ".wav"));
        std::filesystem::remove(dir / (name + ".png"));
    }
    // The long-named outputs were removed above, and no temporary file may remain.
    EXPECT_EQ(dir.files(), (std::vector<std::string>{"in.wav", "private.wav", "shared.png"}));
}

// Files the former MIDI library aborted on play; a set-tempo event it read
// past is refused.
TEST(ProgramFiles, MidiFilesFromTheCorpusPlayAndBadTemposAreRefused) {
    fixtures::TempDir dir;
    // These three files come from the source tree's MIDI corpus and must render without error.
    for (const char* name : {"sysex-continuation.mid", "running-status-after-sysex.mid", "zero-length-sysex.mid"}) {
        SCOPED_TRACE(name);
        const Result result = run({"-m", ORVALUNE_SOURCE_DIR "/tests/tools/midi_corpus/" + std::string(name), "-o",
                                   "out.wav", "-l", "0.2s"},
                                  dir);
        EXPECT_EQ(result.status, 0) << result.err;
    }
    // A set-tempo event with one data byte instead of three; midiFile makes it a format 1 file and
    // adds the end-of-track event.
    const fixtures::Bytes tempo = fixtures::midiFile({{0, 0xFF, 0x51, 1, 7}});
    // The bytes are copied into a string, the type writeBytes takes.
    fixtures::writeBytes(dir / "tempo.mid", std::string(tempo.begin(), tempo.end()));
    EXPECT_TRUE(isOneErrorLine(run({"-m", "tempo.mid", "-o", "bad.wav"}, dir), "set-tempo event of 1 bytes"));
}

// A WAV streamed through a pipe declares a placeholder length; the render
// ends with the real data. The output can be a stream too.
TEST(ProgramFiles, PipesInAndOutAndTheRealLengthCounts) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(4410), SF_FORMAT_PCM_16);
    std::string bytes = fixtures::readBytes(dir / "in.wav");
    // The first occurrence of "data" is taken as the data chunk's id; its size field is the next
    // four bytes.
    const std::size_t data = bytes.find("data");
    // Both the RIFF chunk size (bytes 4 to 7) and the data chunk size become 0xFFFFFFFF; the
    // render must still come out at the real 4410 frames.
    for (std::size_t i = 0; i < 4; ++i) bytes[data + 4 + i] = bytes[4 + i] = '\xFF';
    fixtures::writeBytes(dir / "stream.wav", bytes);

    // "-" as the input reads standard input.
    const Result piped = shell("cat stream.wav | " ORVALUNE_RENDER_PROGRAM " - -o out.wav -s vowel=o", dir);
    ASSERT_EQ(piped.status, 0) << piped.err;
    EXPECT_EQ(fixtures::readWav(dir / "out.wav").frames(), 4410u);

    // Every format the tool reads comes through a pipe too, FLAC (whose
    // decoder seeks) included.
    ASSERT_EQ(run({"in.wav", "-o", "in.flac", "-f", "16"}, dir).status, 0);
    // A piped and a direct render of the same file must give identical bytes.
    for (const char* name : {"in.flac", "in.wav"}) {
        SCOPED_TRACE(name);
        const Result flac = shell(std::string("cat ") + name + " | " ORVALUNE_RENDER_PROGRAM " - -o piped.wav -s vowel=o", dir);
        ASSERT_EQ(flac.status, 0) << flac.err;
        ASSERT_EQ(run({name, "-o", "direct.wav", "-s", "vowel=o"}, dir).status, 0);
        EXPECT_EQ(fixtures::readBytes(dir / "piped.wav"), fixtures::readBytes(dir / "direct.wav"));
    }

    // The report, where the picture went too, goes to standard error.
    const Result streamed =
        shell(ORVALUNE_RENDER_PROGRAM " in.wav -o - -s vowel=o --spectrogram s.png | cat > copy.wav", dir);
    ASSERT_EQ(streamed.status, 0) << streamed.err;
    EXPECT_TRUE(contains(streamed.err, "wrote standard output")) << streamed.err;
    EXPECT_TRUE(contains(streamed.err, "wrote 's.png'")) << streamed.err;
    // Only the samples are compared, not the headers.
    EXPECT_TRUE(fixtures::readWav(dir / "copy.wav").interleaved == fixtures::readWav(dir / "out.wav").interleaved);

    // A closed standard output is an error, not a silent success.
    const Result closed = shell(ORVALUNE_RENDER_PROGRAM " in.wav -o - >&-", dir);
    // Writing to a closed standard output must fail with exactly one error line.
    EXPECT_TRUE(isOneErrorLine(closed, "cannot write standard output: it is closed"));
}

// -s acts as a host restoring a preset: the order on the command line does
// not matter, and the render starts at the vowel's full level, unless
// --fade-in asks for the plug-in's own start.
TEST(ProgramFiles, SettingsStartAtTheChosenVowelInAnyOrder) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(8820));
    // Four orders: both settings in one -s, the same reversed, two -s options, and morph alone.
    // The test expects the last one, with no vowel given, to render exactly like vowel=a.
    const std::vector<std::vector<std::string>> orders = {
        {"-s", "vowel=a,morph=0.3"}, {"-s", "morph=0.3,vowel=a"}, {"-s", "morph=0.3", "-s", "vowel=a"}, {"-s", "morph=0.3"}};
    std::vector<std::string> outputs;
    for (const auto& settings : orders) {
        std::vector<std::string> arguments{"in.wav", "-o", "out.wav", "-s", "drywet=0"};
        arguments.insert(arguments.end(), settings.begin(), settings.end());
        const Result result = run(arguments, dir);
        ASSERT_EQ(result.status, 0) << result.err;
        // The report must not call the output silent.
        EXPECT_FALSE(contains(result.err, "silent")) << result.err;
        outputs.push_back(fixtures::readBytes(dir / "out.wav"));
    }
    // Every order must produce the same bytes as the first.
    for (const std::string& output : outputs) EXPECT_EQ(output, outputs.front());
    // The last render, morph alone, serves as the full-level reference for the fade-in checks.
    const std::vector<float> full = fixtures::readWav(dir / "out.wav").interleaved;

    // The plug-in's own start: a morph time set during its fade-in goes on
    // fading in, over the new length.
    const Result own = run({"in.wav", "-o", "own.wav", "-s", "drywet=0,morph=0.3", "--fade-in"}, dir);
    ASSERT_EQ(own.status, 0) << own.err;
    EXPECT_FALSE(contains(own.err, "silent")) << own.err;
    const std::vector<float> ownStart = fixtures::readWav(dir / "own.wav").interleaved;
    // The first 2000 samples (1000 stereo frames) must be below a tenth of the reference's level.
    EXPECT_LT(rms(ownStart, 0, 2000), 0.1 * rms(full, 0, 2000)) << "fades in from silence";
    const Result fading = run({"in.wav", "-o", "fade.wav", "-s", "drywet=0", "--fade-in"}, dir);
    const std::vector<float> fade = fixtures::readWav(dir / "fade.wav").interleaved;
    ASSERT_EQ(fading.status, 0) << fading.err;
    EXPECT_LT(rms(fade, 0, 2000), 0.1 * rms(full, 0, 2000)) << "fades in from silence; the tool's start does not";

    // program=N among the settings is -p N.
    ASSERT_EQ(run({"in.wav", "-o", "p.wav", "-p", "3"}, dir).status, 0);
    ASSERT_EQ(run({"in.wav", "-o", "s.wav", "-s", "program=3"}, dir).status, 0);
    // The two spellings of the program setting must give identical files.
    EXPECT_EQ(fixtures::readBytes(dir / "p.wav"), fixtures::readBytes(dir / "s.wav"));
}

TEST(ProgramFiles, FormatsFollowTheNameAndTheSameRenderGivesTheSameBytes) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(2000));
    struct Case {
        const char* name;
        const char* samples;
        int format;
    } const cases[] = {
        {"out.wav", nullptr, SF_FORMAT_WAV | SF_FORMAT_FLOAT}, {"out.wav", "32", SF_FORMAT_WAV | SF_FORMAT_PCM_32},
        {"out.flac", nullptr, SF_FORMAT_FLAC | SF_FORMAT_PCM_24}, {"out.aiff", "16", SF_FORMAT_AIFF | SF_FORMAT_PCM_16},
        {"out.ogg", nullptr, SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments{"in.wav", "-o", c.name, "-s", "vowel=i"};
        if (c.samples) arguments.insert(arguments.end(), {"-f", c.samples});
        ASSERT_EQ(run(arguments, dir).status, 0);
        const std::string first = fixtures::readBytes(dir / c.name);
        ASSERT_EQ(run(arguments, dir).status, 0);
        // Vorbis output need not repeat byte for byte; every other format must.
        if ((c.format & SF_FORMAT_SUBMASK) != SF_FORMAT_VORBIS) {
            EXPECT_EQ(fixtures::readBytes(dir / c.name), first);
        }
        const fixtures::WavContents audio = fixtures::readWav(dir / c.name);
        // readWav returns libsndfile's major format ORed with its subformat, the same form as the
        // expected values.
        EXPECT_EQ(audio.format, c.format);
        // Every format, the lossy one included, must keep exactly 2000 frames.
        EXPECT_EQ(audio.frames(), 2000u);
    }
}

TEST(ProgramFiles, SpectrogramsOfTheOutputTheInputOrBothStacked) {
    fixtures::TempDir dir;
    fixtures::writeWav(dir / "in.wav", 44100, 2, noise(22050));
    const Result result = run({"in.wav", "-o", "out.wav", "-s", "vowel=e", "--spectrogram", "out.png",
                               "--spectrogram-input", "in.png"},
                              dir);
    ASSERT_EQ(result.status, 0) << result.err;
    // When both options name one file, the two panels stack in one picture.
    ASSERT_EQ(run({"in.wav", "-o", "out.wav", "-s", "vowel=e", "--spectrogram", "both.png", "--spectrogram-input", "both.png"}, dir).status, 0);
    picture_file::Picture output, input, both;
    std::string error;
    ASSERT_TRUE(picture_file::read(dir / "out.png", output, error)) << error;
    ASSERT_TRUE(picture_file::read(dir / "in.png", input, error)) << error;
    ASSERT_TRUE(picture_file::read(dir / "both.png", both, error)) << error;
    EXPECT_EQ(output.width, input.width);
    EXPECT_EQ(both.width, output.width);
    EXPECT_GT(both.height, output.height + 300);
    EXPECT_GT(output.width, 22050 / 256);  // a column per hop, and the axes
    // Stacked, the output panel keeps its own frequency range: the white
    // noise above it does not squeeze the vowel into the bottom rows.
    const int plotLeft = 52, columns = output.width - plotLeft - 8 - 14 - 52, rows = 340;
    // The output panel is the bottom one in the stacked picture, so its lowest 340 rows across the
    // plot columns must match the single output picture pixel for pixel.
    for (int y = 1; y <= rows; ++y)
        for (int x = plotLeft; x < plotLeft + columns; ++x)
            ASSERT_EQ(both.pixels[static_cast<std::size_t>(both.height - y) * both.width + x],
                      output.pixels[static_cast<std::size_t>(output.height - y) * output.width + x])
                << "row " << y << " from the bottom, column " << x;
    // One file under two spellings also stacks.
    ASSERT_EQ(run({"in.wav", "-o", "out.wav", "--spectrogram-input", "x.png", "--spectrogram", "./x.png"}, dir).status, 0);
    // Written as x.png and ./x.png, the names refer to one file, so it must stack to the same
    // height as both.png.
    picture_file::Picture spelled;
    ASSERT_TRUE(picture_file::read(dir / "x.png", spelled, error)) << error;
    EXPECT_EQ(spelled.height, both.height);
    // Timed changes are marked (in a colour of their own) at their time:
    // 0.25 s is column 43 at a hop of 256, right of the 52-pixel axis.
    auto marked = [&](const picture_file::Picture& picture, double& meanX) {
        int count = 0;
        double sum = 0.0;
        for (int y = 0; y < picture.height; ++y)
            for (int x = 0; x < picture.width; ++x)
                if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] == 0x00FF80) ++count, sum += x;
        meanX = count ? sum / count : 0.0;
        return count;
    };
    double meanX = 0.0;
    // With no timed change, the plain output has no marker pixels.
    EXPECT_EQ(marked(output, meanX), 0);
    ASSERT_EQ(run({"in.wav", "-o", "out.wav", "--at", "0.25s", "vowel=o", "--spectrogram", "marked.png"}, dir).status, 0);
    picture_file::Picture withMark;
    ASSERT_TRUE(picture_file::read(dir / "marked.png", withMark, error)) << error;
    EXPECT_GT(marked(withMark, meanX), 0);
    // 0.25 s × 44,100 = 11,025 samples, and 11,025 / 256 ≈ 43.07, so the marker's mean column is
    // 52 + 43.
    EXPECT_NEAR(meanX, 52 + 43, 0.5);
    // A top frequency of the user's own changes the picture, not its size.
    ASSERT_EQ(run({"in.wav", "-o", "out.wav", "--spectrogram", "top.png", "--spectrogram-top", "2000"}, dir).status, 0);
    picture_file::Picture top;
    ASSERT_TRUE(picture_file::read(dir / "top.png", top, error)) << error;
    EXPECT_EQ(top.width, output.width);
    // Same width, but the pixels differ.
    EXPECT_NE(top.pixels, output.pixels);
    const std::string again = fixtures::readBytes(dir / "both.png");
    // The same stacked render is repeated, and its bytes must match the earlier file, so the
    // picture is deterministic too.
    ASSERT_EQ(run({"in.wav", "-o", "out.wav", "-s", "vowel=e", "--spectrogram", "both.png", "--spectrogram-input", "both.png"}, dir).status, 0);
    EXPECT_EQ(fixtures::readBytes(dir / "both.png"), again);
}

TEST(ProgramFiles, VersionAndInstalledOrCopiedTools) {
    fixtures::TempDir dir;
    // --version prints to standard output and succeeds without a plug-in argument.
    const Result version = run({"--version"}, dir);
    ASSERT_EQ(version.status, 0) << version.err;
    EXPECT_TRUE(contains(version.out, "orvalune-render " ORVALUNE_VERSION "\n")) << version.out;
    EXPECT_TRUE(contains(version.out, "plug-in Kessaron by Mirtlegg, version 1")) << version.out;

    // Installs the build into prefix inside the test folder, with cmake's listing discarded.
    const Result install = shell("cmake --install " ORVALUNE_BUILD_DIR " --prefix prefix >/dev/null", dir);
    ASSERT_EQ(install.status, 0) << install.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "prefix/lib/vst/Orvalune.so"));
    // With the plug-in variable unset, the installed tool must find the plug-in in lib/vst beside
    // its bin folder, as in the search order checked below.
    const Result installed = shell("env -u ORVALUNE_PLUGIN prefix/bin/orvalune-render -l 0.1s -o x.wav -q", dir);
    EXPECT_EQ(installed.status, 0) << installed.err;

    std::filesystem::create_directory(dir / "alone");
    std::filesystem::copy_file(ORVALUNE_RENDER_PROGRAM, dir / "alone/orvalune-render");
    // Owner read, write and execute only, enough to run the copy.
    std::filesystem::permissions(dir / "alone/orvalune-render", std::filesystem::perms::owner_all);
    // Nowhere to be found: the message names where the tool looked.
    const std::string noPlugin = "env -u ORVALUNE_PLUGIN VST_PATH=vst1:vst2 HOME=" + dir.path().string() + " ";
    const Result alone = shell(noPlugin + "alone/orvalune-render -l 0.1s -o y.wav", dir);
    EXPECT_TRUE(isOneErrorLine(alone, "--plugin FILE or ORVALUNE_PLUGIN=FILE"));
    // The order the message must list: the tool's own folder, lib/vst beside it, each VST_PATH
    // entry, ~/.vst, then the two system folders.
    const std::string folders = dir.path().string() + "/alone, " + dir.path().string() + "/lib/vst, vst1, vst2, " +
                                dir.path().string() + "/.vst, /usr/local/lib/vst, /usr/lib/vst";
    // Checked only when neither system folder holds the plug-in, since one there would be found
    // and the run would succeed.
    if (!std::filesystem::exists("/usr/local/lib/vst/Orvalune.so") && !std::filesystem::exists("/usr/lib/vst/Orvalune.so")) {
        EXPECT_TRUE(contains(alone.err, "(looked in " + folders + ")")) << alone.err;
    }
    // The folders musicians install into: each of $VST_PATH, and ~/.vst.
    for (const char* folder : {"vst2", ".vst"}) {
        // Each folder is filled on its own and removed after, so only that folder can satisfy the
        // search.
        SCOPED_TRACE(folder);
        std::filesystem::create_directory(dir / folder);
        std::filesystem::copy_file(ORVALUNE_BUILD_DIR "/Orvalune.so", dir / (folder + std::string("/Orvalune.so")));
        EXPECT_EQ(shell(noPlugin + "alone/orvalune-render -l 0.1s -o y.wav -q", dir).status, 0);
        std::filesystem::remove_all(dir / folder);
    }
    std::filesystem::copy_file(ORVALUNE_BUILD_DIR "/Orvalune.so", dir / "alone/Orvalune.so");
    // A plug-in in the tool's own folder is found with no variable set.
    EXPECT_EQ(shell("env -u ORVALUNE_PLUGIN alone/orvalune-render -l 0.1s -o y.wav -q", dir).status, 0);
    // The variable, relative to the working folder, points the installed tool at the copy in
    // alone.
    EXPECT_EQ(shell("ORVALUNE_PLUGIN=alone/Orvalune.so prefix/bin/orvalune-render -l 0.1s -o z.wav -q", dir).status, 0);
}

// scripts/demo builds the plug-in and the tool only, and shows the build's
// progress: run here with a stand-in cmake that records what it is asked.
TEST(ProgramFiles, DemoScriptBuildsOnlyWhatTheDemoNeedsAndShowsProgress) {
    fixtures::TempDir dir;
    std::filesystem::create_directories(dir / "root/scripts");
    std::filesystem::create_directories(dir / "root/build/linux");
    std::filesystem::create_directories(dir / "bin");
    std::filesystem::copy_file(ORVALUNE_SOURCE_DIR "/scripts/demo", dir / "root/scripts/demo");
    // An install-deps script that does nothing.
    fixtures::writeBytes(dir / "root/scripts/install-deps", "#!/bin/sh\n");
    // A tool script that prints the arguments it is given.
    fixtures::writeBytes(dir / "root/build/linux/orvalune-render", "#!/bin/sh\necho \"tool ran with: $*\"\n");
    // A cmake placed first on PATH that appends its arguments to the log and prints a progress
    // line.
    fixtures::writeBytes(dir / "bin/cmake", "#!/bin/sh\necho \"$*\" >> \"$CMAKE_LOG\"\necho '[1/2] Building something'\n");
    for (const char* file : {"root/scripts/install-deps", "root/build/linux/orvalune-render", "bin/cmake", "root/scripts/demo"})
        std::filesystem::permissions(dir / file, std::filesystem::perms::owner_all);
    // --info must pass through the demo script to the tool.
    const Result result = shell("PATH=" + dir.path().string() + "/bin:$PATH CMAKE_LOG=" + (dir / "log") +
                                    " root/scripts/demo --info",
                                dir);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(contains(result.out, "tool ran with: --info")) << result.out;
    // The progress line may appear on either stream.
    EXPECT_TRUE(contains(result.out + result.err, "[1/2] Building something")) << "progress shown";
    const std::string log = fixtures::readBytes(dir / "log");
    // The logged call must build only these two targets, with the linux preset.
    EXPECT_TRUE(contains(log, "--build --preset linux --target Orvalune orvalune-render")) << log;
}

// The examples in the READMEs run as written (with small fixture files named
// as the examples name them).
TEST(ProgramFiles, TheReadmeExamplesRun) {
    fixtures::TempDir dir;
    // Four seconds of stereo noise at 44.1 kHz.
    const std::vector<float> stereo = noise(44100 * 4);
    fixtures::writeWav(dir / "voice.wav", 44100, 2, stereo);
    fixtures::writeWav(dir / "voice96.wav", 96000, 2, noise(96000));
    fixtures::writeWav(dir / "drums.flac", 44100, 2, noise(22050), SF_FORMAT_PCM_16);
    std::vector<fixtures::MidiMessage> notes;
    // Eight notes a quarter (96 pulses) apart, each released 90 pulses after it starts.
    for (int i = 0; i < 8; ++i) notes.push_back({i * 96, 0x90, 60 + i, 100}), notes.push_back({i * 96 + 90, 0x80, 60 + i, 0});
    fixtures::writeMidi(dir / "song.mid", notes);
    // Symbolic links let both the bare tool name and build/linux/orvalune-render resolve inside
    // the test folder.
    std::filesystem::create_symlink(ORVALUNE_RENDER_PROGRAM, dir / "orvalune-render");
    std::filesystem::create_directories(dir / "build/linux");
    std::filesystem::create_symlink(ORVALUNE_RENDER_PROGRAM, dir / "build/linux/orvalune-render");
    int examples = 0;
    for (const char* readme : {ORVALUNE_SOURCE_DIR "/README.md", ORVALUNE_SOURCE_DIR "/tools/render/README.md"}) {
        std::ifstream in(readme);
        std::string line;
        while (std::getline(in, line)) {
            // A line counts as an example if it starts with the tool's name or build path, or
            // pipes cat into the tool.
            const bool example = line.rfind("orvalune-render ", 0) == 0 ||
                                 line.rfind("build/linux/orvalune-render ", 0) == 0 ||
                                 (line.rfind("cat ", 0) == 0 && contains(line, "| orvalune-render "));
            if (!example || contains(line, "[")) continue;  // "[...]": a synopsis, not an example
            SCOPED_TRACE(line);
            // PATH=. comes first, so the bare name runs the symbolic link in the test folder.
            const Result result = shell("PATH=.:$PATH; " + line, dir);
            EXPECT_EQ(result.status, 0) << result.err;
            ++examples;
        }
    }
    // At least 11 examples must run, so a README change that drops examples or stops them matching
    // fails this test.
    EXPECT_GE(examples, 11);
}

}  // namespace
