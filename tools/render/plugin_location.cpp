// Where the tool finds the plug-in binary.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "commands.h"

namespace render {

namespace fs = std::filesystem;

namespace {

constexpr const char* kPluginFile = "Orvalune.so";

fs::path programDirectory() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    return error ? fs::path(".") : program.parent_path();
}

}  // namespace

std::string pluginPath(const Options& options) {
    if (!options.pluginPath.empty()) {
        // A bare file name means the file in the current directory: the
        // loader would otherwise look it up on the library search path.
        if (options.pluginPath.find('/') == std::string::npos) return "./" + options.pluginPath;
        return options.pluginPath;
    }
    if (const char* path = std::getenv("ORVALUNE_PLUGIN"); path && *path) return path;

    const fs::path directory = programDirectory();
    for (const fs::path& candidate : {directory / kPluginFile, directory / ORVALUNE_PLUGIN_FROM_PROGRAM / kPluginFile}) {
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) return candidate.lexically_normal().string();
    }
    throw std::runtime_error(std::string("cannot find the plug-in ") + kPluginFile + " next to the program or in " +
                             (directory / ORVALUNE_PLUGIN_FROM_PROGRAM).lexically_normal().string() +
                             ": point at one with --plugin FILE or ORVALUNE_PLUGIN=FILE");
}

}  // namespace render
