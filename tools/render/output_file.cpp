#include "output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "interrupt.h"

namespace render {

namespace fs = std::filesystem;

namespace {

std::string systemError() { return std::strerror(errno); }

// The mode a plain open(2) would give a new file: 0666 less the umask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

void copyToStandardOutput(int from, const std::string& name) {
    if (lseek(from, 0, SEEK_SET) != 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
        if (got == 0) return;
        for (ssize_t done = 0; done < got;) {
            stopIfInterrupted();
            const ssize_t put = write(STDOUT_FILENO, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
            done += put;
        }
    }
}

}  // namespace

OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
    if (target_ == "-") {
        name_ = "standard output";
        std::string pattern = (fs::temp_directory_path() / "orvalune-render-XXXXXX").string();
        descriptor_ = mkostemp(pattern.data(), O_CLOEXEC);
        if (descriptor_ < 0) throw std::runtime_error("cannot create a temporary file: " + systemError());
        unlink(pattern.c_str());  // unnamed from now on: nothing to clean up
        return;
    }
    name_ = "'" + target_ + "'";
    const fs::path path(target_);
    std::error_code error;
    if (fs::is_directory(path, error)) throw std::runtime_error("cannot write " + name_ + ": it is a directory");
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(directory, error))
        throw std::runtime_error("cannot write " + name_ + ": directory '" + directory.string() + "' does not exist");
    // Hidden, random, and with the target's extension (some libraries look at it).
    const std::string extension = path.extension().string();
    std::string pattern = (directory / ("." + path.stem().string() + ".partial-XXXXXX" + extension)).string();
    descriptor_ = mkostemps(pattern.data(), static_cast<int>(extension.size()), O_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error("cannot write " + name_ + ": " + systemError());
    temporary_ = pattern;
    fchmod(descriptor_, newFileMode());
}

OutputFile::~OutputFile() {
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
    if (descriptor_ >= 0) close(descriptor_);
}

void OutputFile::commit() {
    stopIfInterrupted();
    if (target_ == "-") {
        copyToStandardOutput(descriptor_, name_);
    } else {
        if (fsync(descriptor_) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0)
            throw std::runtime_error("cannot write " + name_ + ": " + systemError());
    }
    committed_ = true;
}

void refuseToOverwrite(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    struct Named {
        std::string path;
        struct stat status;
    };
    std::vector<Named> taken;
    auto existing = [](const std::string& path, struct stat& status) {
        return !path.empty() && path != "-" && stat(path.c_str(), &status) == 0;
    };
    for (const std::string& input : inputs) {
        Named named{input, {}};
        if (existing(input, named.status)) taken.push_back(named);
    }
    std::vector<fs::path> newOutputs;
    for (const std::string& output : outputs) {
        Named named{output, {}};
        if (!existing(output, named.status)) {
            if (output.empty() || output == "-") continue;
            std::error_code error;
            const fs::path path = fs::weakly_canonical(output, error);
            for (const fs::path& other : newOutputs)
                if (other == path) throw std::runtime_error("output '" + output + "' is named twice");
            newOutputs.push_back(path);
            continue;
        }
        for (const Named& other : taken)
            if (other.status.st_dev == named.status.st_dev && other.status.st_ino == named.status.st_ino)
                throw std::runtime_error("output '" + output + "' is the same file as '" + other.path +
                                         "'; choose another output name");
        taken.push_back(named);
    }
}

}  // namespace render
