/*
 * Writes output into a temporary file and hands it to the target only in commit: by rename for a
 * regular file, by copy for standard output, a FIFO or a terminal. The constructor picks the path
 * and opens the descriptor, write fills it, and commit finishes it and marks it committed; the
 * destructor removes a named temporary that was not committed. sameFile and refuseToOverwrite
 * compare names so that an output does not land on an input or on another output.
 */
#include "output_file.h"

#include <cerrno>
#include <climits>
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
    // The umask can only be read by setting it, so it is set to 0 and put back at once; with umask
    // 022 the mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The characters mkostemps adds: ".partial-XXXXXX" and the hiding dot.
constexpr std::size_t kTemporaryExtra = 1 + 15;

// ".<stem>.partial-XXXXXX<extension>", shortened so that it fits the file
// system's longest name: the stem is cut first, then the extension dropped.
std::string temporaryPattern(const fs::path& directory, const fs::path& target, std::size_t& extensionLength) {
    long longest = pathconf(directory.c_str(), _PC_NAME_MAX);
    if (longest <= 0) longest = NAME_MAX;
    std::string stem = target.stem().string(), extension = target.extension().string();
    // With a 255-byte limit room is 239: a 250-character stem with ".wav" is cut to 235, giving 1
    // + 235 + 15 + 4 = 255 bytes; an extension over 119 characters is dropped instead.
    const std::size_t room = static_cast<std::size_t>(longest) - kTemporaryExtra;
    if (extension.size() > room / 2) extension.clear();
    if (stem.size() + extension.size() > room) stem.resize(room - extension.size());
    // mkostemps must be told how many characters follow XXXXXX so that it replaces the right six.
    extensionLength = extension.size();
    return (directory / ("." + stem + ".partial-XXXXXX" + extension)).string();
}

bool isTerminal(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting, and O_NOCTTY keeps the terminal from becoming the
    // controlling one.
    const int descriptor = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool terminal = isatty(descriptor) != 0;
    close(descriptor);
    return terminal;
}

void copyAll(int from, int to, const std::string& name) {
    // The temporary was written from its start onward, so it is rewound before the copy; a short
    // write resumes where it stopped, and an interrupt is checked before each write.
    if (lseek(from, 0, SEEK_SET) != 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(from, buffer, sizeof buffer);
        if (got < 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
        if (got == 0) return;
        for (ssize_t done = 0; done < got;) {
            stopIfInterrupted();
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0) throw std::runtime_error("cannot write " + name + ": " + systemError());
            done += put;
        }
    }
}

// The name with "." and ".." removed and every symbolic link in its folders
// resolved, relative names made absolute.
fs::path resolved(const std::string& name) {
    std::error_code error;
    // weakly_canonical resolves the part of the path that exists and keeps the rest as written; on
    // any error the plain lexical form is used.
    const fs::path path = fs::weakly_canonical(fs::absolute(name, error), error);
    return error ? fs::path(name).lexically_normal() : path;
}

}  // namespace

int unnamedTemporaryFile() {
    std::string pattern = (fs::temp_directory_path() / "orvalune-render-XXXXXX").string();
    // mkostemp creates the file exclusively, under a random name, in the system temporary
    // directory.
    const int descriptor = mkostemp(pattern.data(), O_CLOEXEC);
    if (descriptor < 0) throw std::runtime_error("cannot create a temporary file: " + systemError());
    unlink(pattern.c_str());  // unnamed from now on: nothing to clean up
    return descriptor;
}


OutputFile::OutputFile(std::string target) : target_(std::move(target)) {
    if (target_ == "-") {
        name_ = "standard output";
        // Descriptor 1 holds /dev/null read-only when the program was started with it closed (main).
        const int flags = fcntl(STDOUT_FILENO, F_GETFL);
        if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY)
            throw std::runtime_error("cannot write standard output: it is closed");
        // Standard output gets the data only at commit, so a failed render writes nothing to it.
        descriptor_ = unnamedTemporaryFile();
        return;
    }
    name_ = "'" + target_ + "'";
    struct stat status {};
    // stat follows symbolic links, so a link's kind and permissions are those of the file it
    // points to; the rename in commit then replaces the link itself.
    const bool exists = stat(target_.c_str(), &status) == 0;
    if (exists) {
        if (S_ISDIR(status.st_mode)) throw std::runtime_error("cannot write " + name_ + ": it is a directory");
        if (S_ISSOCK(status.st_mode)) throw std::runtime_error("cannot write " + name_ + ": it is a socket");
        // A character device that is not a terminal, such as /dev/null, falls through to the
        // refusal below.
        if (S_ISFIFO(status.st_mode) || (S_ISCHR(status.st_mode) && isTerminal(target_))) {
            descriptor_ = unnamedTemporaryFile();
            return;
        }
        if (!S_ISREG(status.st_mode))
            throw std::runtime_error("cannot write " + name_ + ": it is a device, not a file");
    }
    const fs::path path(target_);
    const fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path(".");
    std::error_code error;
    if (!fs::is_directory(directory, error))
        throw std::runtime_error("cannot write " + name_ + ": directory '" + directory.string() + "' does not exist");
    // Hidden, random, and with the target's extension (some libraries look at it).
    std::size_t extensionLength = 0;
    std::string pattern = temporaryPattern(directory, path, extensionLength);
    descriptor_ = mkostemps(pattern.data(), static_cast<int>(extensionLength), O_CLOEXEC);
    if (descriptor_ < 0) throw std::runtime_error("cannot write " + name_ + ": " + systemError());
    temporary_ = pattern;
    // An existing file's mode, setuid, setgid and sticky bits included, passes to its replacement;
    // a new name gets what open(2) would give it.
    fchmod(descriptor_, exists ? status.st_mode & 07777 : newFileMode());
}

OutputFile::~OutputFile() {
    // temporary_ is empty for targets written in place, whose unnamed file goes away with the
    // close.
    if (!committed_ && !temporary_.empty()) unlink(temporary_.c_str());
    if (descriptor_ >= 0) close(descriptor_);
}

void OutputFile::write(const void* bytes, std::size_t size) {
    const char* next = static_cast<const char*>(bytes);
    while (size > 0) {
        const ssize_t put = ::write(descriptor_, next, size);
        if (put < 0) throw std::runtime_error("cannot write " + name_ + ": " + systemError());
        next += put;
        size -= static_cast<std::size_t>(put);
    }
}

void OutputFile::commit() {
    stopIfInterrupted();
    // Standard output is tested first, because its temporary_ is empty as well, like that of a
    // FIFO or a terminal.
    if (target_ == "-") {
        copyAll(descriptor_, STDOUT_FILENO, name_);
    } else if (temporary_.empty()) {
        // A FIFO waits here for its reader; a signal ends the wait.
        const int target = open(target_.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (target < 0) throw std::runtime_error("cannot write " + name_ + ": " + systemError());
        try {
            copyAll(descriptor_, target, name_);
        } catch (...) {
            close(target);
            throw;
        }
        close(target);
    } else {
        // fsync comes first, so the data is on disk before the name points at it; the rename then
        // replaces the target in one step.
        if (fsync(descriptor_) != 0 || std::rename(temporary_.c_str(), target_.c_str()) != 0)
            throw std::runtime_error("cannot write " + name_ + ": " + systemError());
    }
    // Set only when every step succeeded; any throw above leaves the temporary for the destructor
    // to remove.
    committed_ = true;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat first {}, second {};
    // When both names exist, device and inode decide, which also catches hard links.
    if (stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    // Otherwise the resolved names are compared: "out.wav" and "./out.wav", neither existing yet,
    // resolve to one absolute path.
    return resolved(a) == resolved(b);
}

void refuseToOverwrite(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs) {
    auto namesAFile = [](const std::string& name) { return !name.empty() && name != "-"; };
    // Each output is checked against every input but only against the outputs before it, so each
    // pair is compared once; "x.wav" then "./x.wav" gives "output './x.wav' is named twice (also
    // as 'x.wav')".
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const std::string& output = outputs[i];
        if (!namesAFile(output)) continue;
        for (const std::string& input : inputs)
            if (namesAFile(input) && sameFile(output, input))
                throw std::runtime_error("output '" + output + "' is the same file as '" + input +
                                         "'; choose another output name");
        for (std::size_t j = 0; j < i; ++j)
            if (namesAFile(outputs[j]) && sameFile(output, outputs[j]))
                throw std::runtime_error("output '" + output + "' is named twice" +
                                         (output == outputs[j] ? "" : " (also as '" + outputs[j] + "')"));
    }
}

}  // namespace render
