// Runs orvalune-render as a user does: as a process in a temporary
// directory, with its standard output and error caught.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures.h"

// posix_spawn takes the environment explicitly; passing this process's own environ lets the child
// inherit the test's variables.
extern char** environ;

namespace program_runner {

// Outcome of one run: its status and the raw bytes it wrote to standard output and standard error.
struct Result {
    int status = -1;  // exit status; 128 + signal when killed
    std::string out;
    std::string err;
};

class Tool {
public:
    // Starts orvalune-render in `directory` with its output going to files there.
    Tool(const std::vector<std::string>& arguments, const fixtures::TempDir& directory)
        : outPath_(std::filesystem::temp_directory_path() / ("orvalune-render-out-" + std::to_string(getpid()))),
          errPath_(outPath_.string() + ".err") {
        // argv[0] is the program path. posix_spawn, unlike posix_spawnp, uses it exactly as given
        // and does not search PATH.
        std::vector<std::string> words{ORVALUNE_RENDER_PROGRAM};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        // The char pointers point into `words`, which stays alive until posix_spawn has returned.
        for (std::string& word : words) argv.push_back(word.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The capture files are named after this test process's pid and sit in the system
        // temporary directory, outside `directory`. Listings of `directory` therefore show only
        // what the program itself creates.
        posix_spawn_file_actions_addopen(&actions, 1, outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child runs its file actions in order. The opens use the absolute capture paths
        // first, then the working directory changes, so the program's relative arguments resolve
        // inside `directory`.
        posix_spawn_file_actions_addchdir_np(&actions, directory.path().c_str());
        // If the spawn fails, pid_ stays -1, so wait() skips waitpid and reports status -1.
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }

    void signal(int number) { kill(pid_, number); }

    Result wait() {
        Result result;
        int status = 0;
        // The status follows the shell's rule. A normal exit gives its code, and a signal gives
        // 128 plus its number, so SIGTERM (15) gives 143.
        if (pid_ > 0 && waitpid(pid_, &status, 0) == pid_)
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        result.out = fixtures::readBytes(outPath_.string());
        result.err = fixtures::readBytes(errPath_);
        std::remove(outPath_.c_str());
        std::remove(errPath_.c_str());
        return result;
    }

private:
    std::filesystem::path outPath_;
    std::string errPath_;
    pid_t pid_ = -1;
};

inline Result run(const std::vector<std::string>& arguments, const fixtures::TempDir& directory) {
    return Tool(arguments, directory).wait();
}

inline bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The one line a failure prints.
inline ::testing::AssertionResult isOneErrorLine(const Result& result, const std::string& part) {
    const std::string& err = result.err;
    if (result.status == 0) return ::testing::AssertionFailure() << "exit status 0";
    // rfind at position 0 tests for the prefix. With the count of newlines, the text must start
    // with the prefix and hold exactly one newline, at its very end: "orvalune-render: x\n"
    // passes, "orvalune-render: a\nb\n" fails.
    if (err.rfind("orvalune-render: ", 0) != 0 || err.empty() || err.back() != '\n' ||
        std::count(err.begin(), err.end(), '\n') != 1)
        return ::testing::AssertionFailure() << "not one error line: '" << err << "'";
    if (!contains(err, part)) return ::testing::AssertionFailure() << "'" << err << "' does not mention '" << part << "'";
    // A failing run must also have printed nothing to standard output.
    if (!result.out.empty()) return ::testing::AssertionFailure() << "printed to stdout: " << result.out;
    return ::testing::AssertionSuccess();
}

// Runs a shell command line in `directory` (for pipes and environment).
inline Result shell(const std::string& command, const fixtures::TempDir& directory) {
    // The capture files sit inside `directory` under dot names and are removed after reading, so
    // they do not stay in its listing.
    const std::string out = directory / ".shell-out", err = directory / ".shell-err";
    // The shell runs the command in a subshell, so the redirections after it catch the output of
    // every part of a pipeline.
    const int status = std::system(("cd '" + directory.path().string() + "' && (" + command + ") >'" + out +
                                    "' 2>'" + err + "'").c_str());
    Result result;
    // On POSIX, std::system returns a wait status, which is decoded here the same way as in
    // Tool::wait.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = fixtures::readBytes(out);
    result.err = fixtures::readBytes(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return result;
}

}  // namespace program_runner
