// orvalune-render: the command-line host. Parses the command line, runs the
// chosen command and turns any failure into one line on stderr and a
// non-zero exit status (2 for a command line it cannot use, 1 otherwise).

#include <cerrno>
#include <cstdio>
#include <exception>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include "command_line.h"
#include "commands.h"
#include "errors.h"

namespace {

// A program started with descriptor 0, 1 or 2 closed would otherwise hand
// that number to the first file it opens, and write its report or audio
// into it. Each closed one gets /dev/null, read-only, so that writing to it
// fails (and -o - says standard output is closed) instead of going astray.
void fillClosedStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opened = open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

int fail(const std::string& message, int status) {
    std::fprintf(stderr, "orvalune-render: %s\n", message.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    fillClosedStandardDescriptors();
    render::CommandLine commandLine;
    try {
        const render::Options options = commandLine.parse(argc, argv);
        switch (options.mode) {
            case render::Options::Mode::Demo: return render::demoCommand(options);
            case render::Options::Mode::Render: return render::renderCommand(options);
            case render::Options::Mode::Info: return render::infoCommand(options);
            case render::Options::Mode::EditorSnapshot: return render::editorSnapshotCommand(options);
            case render::Options::Mode::Version: return render::versionCommand(options);
        }
        return 1;
    } catch (const CLI::CallForHelp&) {
        std::cout << commandLine.help();
        return 0;
    } catch (const CLI::ParseError& error) {
        return fail(std::string(error.what()) + " (see --help)", 2);
    } catch (const render::UsageError& error) {
        return fail(error.what(), 2);
    } catch (const std::exception& error) {
        return fail(error.what(), 1);
    }
}
