// Where the tool finds the plug-in binary: where the user points, beside
// the tool, where the tool's installation puts it, then the folders Linux
// hosts scan for VST 2 plug-ins.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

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

// The folders searched in order: next to the program, ../lib/vst from it,
// each folder of $VST_PATH, ~/.vst, /usr/local/lib/vst, /usr/lib/vst.
std::vector<fs::path> searchFolders() {
    const fs::path directory = programDirectory();
    std::vector<fs::path> folders = {directory, (directory / ORVALUNE_PLUGIN_FROM_PROGRAM).lexically_normal()};
    if (const char* list = std::getenv("VST_PATH")) {
        const std::string text = list;
        for (std::size_t start = 0; start <= text.size();) {
            const std::size_t colon = std::min(text.find(':', start), text.size());
            if (colon > start) folders.emplace_back(text.substr(start, colon - start));
            start = colon + 1;
        }
    }
    if (const char* home = std::getenv("HOME"); home && *home) folders.push_back(fs::path(home) / ".vst");
    folders.emplace_back("/usr/local/lib/vst");
    folders.emplace_back("/usr/lib/vst");
    return folders;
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

    std::string looked;
    for (const fs::path& folder : searchFolders()) {
        const fs::path candidate = folder / kPluginFile;
        std::error_code error;
        if (fs::is_regular_file(candidate, error)) {
            // A relative folder from $VST_PATH: the loader needs a slash to take it as a path.
            return candidate.is_absolute() ? candidate.string() : "./" + candidate.string();
        }
        looked += (looked.empty() ? "" : ", ") + folder.string();
    }
    throw std::runtime_error(std::string("cannot find the plug-in ") + kPluginFile + " (looked in " + looked +
                             "): point at one with --plugin FILE or ORVALUNE_PLUGIN=FILE");
}

}  // namespace render
