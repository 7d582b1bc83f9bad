// A file that appears complete or not at all: it is written into a
// temporary file next to its target, created exclusively under a fresh
// random name (never through an existing file or a symbolic link), and
// renamed onto the target only when the work succeeded. If the work fails,
// or the program is stopped, the temporary file is removed and the target
// is left as it was. The target "-" is standard output: the work goes into
// an unnamed temporary file that is copied to standard output on success.
#pragma once

#include <string>
#include <vector>

namespace render {

class OutputFile {
public:
    // Throws std::runtime_error when the target is a directory, its
    // directory does not exist or the temporary file cannot be created.
    explicit OutputFile(std::string target);
    // Removes the temporary file unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // The name for messages: the target, or "standard output".
    const std::string& name() const noexcept { return name_; }
    // The temporary file, open for reading and writing.
    int descriptor() const noexcept { return descriptor_; }
    // Its path; empty for standard output.
    const std::string& temporaryPath() const noexcept { return temporary_; }

    // Renames the finished file onto the target (or copies it to standard
    // output); throws std::runtime_error.
    void commit();

private:
    std::string target_;
    std::string name_;
    std::string temporary_;
    int descriptor_ = -1;
    bool committed_ = false;
};

// Refuses (std::runtime_error, one line) any output that names the same
// file as an input or as another output, whatever the spelling: "./x",
// symbolic links and hard links are compared by the file they reach.
// Outputs that do not exist yet and "-" name no file.
void refuseToOverwrite(const std::vector<std::string>& inputs, const std::vector<std::string>& outputs);

}  // namespace render
