// A file that appears complete or not at all. A regular file (or a new
// name) is written into a temporary file next to its target, created
// exclusively under a fresh random name (never through an existing file or
// a symbolic link), and renamed onto the target only when the work
// succeeded; a replaced file keeps its permissions. If the work fails, or
// the program is stopped, the temporary file is removed and the target is
// left as it was.
//
// A target that is not a regular file is never renamed over: standard
// output ("-"), a FIFO or a terminal is written in place once the work is
// complete (the work goes into an unnamed temporary file meanwhile); a
// directory, a socket or any other device is refused.
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

namespace render {

class OutputFile {
public:
    // Throws std::runtime_error for a target that cannot be written (see
    // above; also a missing directory and a closed standard output) or when
    // the temporary file cannot be created.
    explicit OutputFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name for messages: 'the target', or "standard output".
    const std::string& name() const noexcept { return name_; }
    // The temporary file, open for reading and writing.
    int descriptor() const noexcept { return descriptor_; }
    // Its path; empty when the target is written in place.
    const std::string& temporaryPath() const noexcept { return temporary_; }

    // Writes all of `bytes` into the temporary file; throws std::runtime_error.
    void write(const void* bytes, std::size_t size);

    // Renames the finished file onto the target, or copies it into the
    // target written in place; throws std::runtime_error.
    void commit();

private:
    std::string target_;
    std::string name_;
    std::string temporary_;   // empty when the target is written in place
    int descriptor_ = -1;
    bool committed_ = false;
};

// A new temporary file without a name (removed from its folder at once),
// open for reading and writing; throws std::runtime_error.
int unnamedTemporaryFile();

// The same file under any spelling: "./x" and "x", through symbolic links,
// and (for files that exist) hard links. Names that do not exist yet
// compare by their resolved folder and name.
bool sameFile(const std::string& a, const std::string& b);

// Refuses (std::runtime_error, one line) any output that names the same
// file as an input or as another output (sameFile). Empty names and "-"
// name no file.
void refuseToOverwrite(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

}  // namespace render
