// The tool's commands, one per mode. Each returns the exit status; failures
// are thrown (UsageError or std::runtime_error, one-line messages) and main
// reports them.
#pragma once

#include "command_line.h"
#include <string>

namespace render {

int renderCommand(const Options& options);         // render.cpp
int infoCommand(const Options& options);           // plugin_info.cpp
int editorSnapshotCommand(const Options& options); // snapshot_command.cpp
int demoCommand(const Options& options);           // demo.cpp
int versionCommand(const Options& options);        // plugin_info.cpp

// The plug-in binary to load (plugin_location.cpp): --plugin, else
// $ORVALUNE_PLUGIN, else Orvalune.so next to the program, where cmake
// --install puts it relative to the program, or in the folders Linux hosts
// scan. Throws std::runtime_error naming the folders searched and both ways
// to point at a plug-in when none is found.
std::string pluginPath(const Options& options);

}  // namespace render
