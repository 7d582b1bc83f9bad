#include "audio_files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <unistd.h>

#include "errors.h"
#include "interrupt.h"
#include "midi_file.h"
#include "output_file.h"

namespace render {

namespace {

// libsndfile's "System error : No such file or directory." -> "No such file or directory"
std::string reason(SNDFILE* file) {
    std::string text = sf_strerror(file);
    const std::string prefix = "System error : ";
    if (text.rfind(prefix, 0) == 0) text.erase(0, prefix.size());
    while (!text.empty() && (text.back() == '.' || text.back() == '\n')) text.pop_back();
    return text;
}

std::string lowerCaseExtension(const std::string& name) {
    std::string extension = std::filesystem::path(name).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// The containers the tool writes and the sample formats each can hold, the
// first being its default.
struct Container {
    const char* extensions[2];
    int format;
    const char* name;
    const char* samples[4];
};
const Container kContainers[] = {
    {{".wav", nullptr}, SF_FORMAT_WAV, "WAV", {"float", "16", "24", "32"}},
    {{".flac", nullptr}, SF_FORMAT_FLAC, "FLAC", {"24", "16", nullptr, nullptr}},
    {{".aiff", ".aif"}, SF_FORMAT_AIFF, "AIFF", {"24", "16", "32", "float"}},
    {{".ogg", nullptr}, SF_FORMAT_OGG, "Ogg Vorbis", {"vorbis", nullptr, nullptr, nullptr}},
};

int sampleType(const std::string& samples) {
    if (samples == "16") return SF_FORMAT_PCM_16;
    if (samples == "24") return SF_FORMAT_PCM_24;
    if (samples == "32") return SF_FORMAT_PCM_32;
    if (samples == "float") return SF_FORMAT_FLOAT;
    return SF_FORMAT_VORBIS;
}

// One step of 16-bit samples as libsndfile scales them.
constexpr double kStep16 = 1.0 / 32768.0;

// Room for the header and chunks around the audio of a WAV file.
constexpr std::int64_t wavLimit = 0xFFFFFFFFLL - 1024;

std::int64_t bytesPerSample(int format) {
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_16: return 2;
        case SF_FORMAT_PCM_24: return 3;
        default: return 4;
    }
}

std::string sampleText(const std::string& samples) {
    if (samples == "float") return "32-bit float";
    if (samples == "vorbis") return "Vorbis";
    return samples + "-bit";
}

// Standard input as a descriptor that can seek. Some formats' decoders (FLAC)
// must seek while they read, so input from a pipe is first copied into a
// temporary file. The descriptor is the caller's to close.
int seekableStandardInput() {
    if (lseek(STDIN_FILENO, 0, SEEK_CUR) >= 0) return dup(STDIN_FILENO);
    const int copy = unnamedTemporaryFile();
    char buffer[65536];
    for (;;) {
        stopIfInterrupted();
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (got == 0) break;
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 || ::write(copy, buffer, static_cast<std::size_t>(got)) != got) {
            close(copy);
            throw std::runtime_error(std::string("cannot read audio file '-': ") + std::strerror(errno));
        }
    }
    lseek(copy, 0, SEEK_SET);
    return copy;
}

}  // namespace

AudioFileReader::AudioFileReader(const std::string& path) {
    const std::string what = "cannot read audio file '" + path + "': ";
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) throw std::runtime_error(what + "it is a directory");
    SF_INFO info{};
    file_ = path == "-" ? sf_open_fd(seekableStandardInput(), SFM_READ, &info, SF_TRUE) : sf_open(path.c_str(), SFM_READ, &info);
    if (!file_) {
        if (looksLikeMidiFile(path)) throw std::runtime_error(what + "it is a MIDI file; give MIDI files with -m");
        throw std::runtime_error(what + reason(nullptr));
    }
    sampleRate_ = info.samplerate;
    channels_ = info.channels;
    declaredFrames_ = info.frames;
    if (channels_ < 1 || channels_ > 2) {
        sf_close(file_);
        file_ = nullptr;
        throw std::runtime_error("audio file '" + path + "' has " + std::to_string(channels_) +
                                 " channels; the plug-in takes mono or stereo");
    }
}

AudioFileReader::~AudioFileReader() {
    if (file_) sf_close(file_);
}

int AudioFileReader::read(float* left, float* right, int frames) {
    interleaved_.resize(static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_));
    sf_count_t got = 0;
    // A pipe may deliver fewer frames than asked before its real end.
    while (file_ && got < frames) {
        const sf_count_t more = sf_readf_float(file_, interleaved_.data() + got * channels_, frames - got);
        if (more <= 0) {
            sf_close(file_);  // the data has ended: never read again
            file_ = nullptr;
            break;
        }
        got += more;
    }
    for (sf_count_t i = 0; i < got; ++i) {
        left[i] = interleaved_[static_cast<std::size_t>(i * channels_)];
        right[i] = interleaved_[static_cast<std::size_t>(i * channels_ + channels_ - 1)];
    }
    std::fill(left + got, left + frames, 0.0f);
    std::fill(right + got, right + frames, 0.0f);
    return static_cast<int>(got);
}

OutputFormat chooseOutputFormat(const std::string& outputName, const std::optional<std::string>& samples,
                                bool dither16) {
    const std::string extension = outputName == "-" ? ".wav" : lowerCaseExtension(outputName);
    for (const Container& container : kContainers) {
        if (extension != container.extensions[0] && (!container.extensions[1] || extension != container.extensions[1]))
            continue;
        const std::string chosen = samples.value_or(container.samples[0]);
        std::string accepted;
        for (const char* option : container.samples) {
            if (!option) break;
            if (chosen == option) {
                OutputFormat format;
                format.sndfileFormat = container.format | sampleType(chosen);
                format.description = std::string(container.name) + ", " + sampleText(chosen);
                format.dither = dither16 && chosen == "16";
                if (format.dither) format.description += " with TPDF dither";
                return format;
            }
            accepted += (accepted.empty() ? "" : ", ") + std::string(option);
        }
        if (chosen != "16" && chosen != "24" && chosen != "32" && chosen != "float")
            throw UsageError("unknown sample format '" + chosen + "': use 16, 24, 32 or float");
        if (container.format == SF_FORMAT_OGG)
            throw UsageError("-f " + chosen + " does not go with an Ogg Vorbis file, which has no sample format");
        throw UsageError("-f " + chosen + " does not go with a " + container.name + " file (" + container.name +
                         " takes " + accepted + ")");
    }
    throw UsageError("cannot tell the format of '" + outputName +
                     "' from its name: end it in .wav, .flac, .ogg, .aiff or .aif (or write - for a WAV stream)");
}

AudioFileWriter::AudioFileWriter(int descriptor, const std::string& name, double sampleRate, const OutputFormat& format,
                                 std::int64_t expectedFrames)
    : name_(name), dither_(format.dither) {
    SF_INFO info{};
    info.samplerate = static_cast<int>(std::lround(sampleRate));
    info.channels = 2;
    info.format = format.sndfileFormat;
    // A WAV file's sizes are 32-bit: audio expected to pass 4 GiB goes into
    // RF64, the 64-bit variant of the format, and a WAV that grows past its
    // limit anyway is stopped with an error instead of being corrupted.
    if ((format.sndfileFormat & SF_FORMAT_TYPEMASK) == SF_FORMAT_WAV) {
        const std::int64_t bytesPerFrame = 2 * bytesPerSample(format.sndfileFormat);
        if (expectedFrames > wavLimit / bytesPerFrame) info.format = SF_FORMAT_RF64 | (format.sndfileFormat & SF_FORMAT_SUBMASK);
        else framesLeft_ = wavLimit / bytesPerFrame;
    }
    file_ = sf_open_fd(descriptor, SFM_WRITE, &info, SF_FALSE);
    if (!file_) throw std::runtime_error("cannot write " + name_ + ": " + reason(nullptr));
    // No peak chunk: it holds the time of writing, and the same render must
    // give the same bytes.
    sf_command(file_, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    // Integer formats clip at full scale instead of wrapping around.
    sf_command(file_, SFC_SET_CLIPPING, nullptr, SF_TRUE);
}

AudioFileWriter::~AudioFileWriter() {
    if (file_) sf_close(file_);
}

void AudioFileWriter::write(const float* left, const float* right, int frames) {
    framesLeft_ -= frames;
    if (framesLeft_ < 0)
        throw std::runtime_error("cannot write " + name_ + ": a WAV file holds at most 4 GiB; give -l for a longer "
                                 "render, which is then written as RF64");
    interleaved_.resize(static_cast<std::size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        interleaved_[2 * static_cast<std::size_t>(i)] = left[i];
        interleaved_[2 * static_cast<std::size_t>(i) + 1] = right[i];
    }
    if (dither_)
        for (float& sample : interleaved_) sample = static_cast<float>(sample + (uniform() - uniform()) * kStep16);
    if (sf_writef_float(file_, interleaved_.data(), frames) != frames)
        throw std::runtime_error("cannot write " + name_ + ": " + reason(file_));
}

double AudioFileWriter::uniform() {
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    return noise_ / 4294967296.0;
}

void AudioFileWriter::close() {
    SNDFILE* file = file_;
    file_ = nullptr;
    if (sf_close(file) != 0) throw std::runtime_error("cannot write " + name_ + ": " + reason(nullptr));
}

}  // namespace render
