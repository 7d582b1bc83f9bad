// A picture of the plug-in's editor showing given parameter values, as a
// picture or written as a PNG file.
#pragma once

#include <string>

#include "picture_file.h"

namespace render {

// `parameters` holds the values of parameters 0 to 7 as the plug-in holds
// them. Throws std::runtime_error (one line) when the editor cannot be drawn.
picture_file::Picture editorSnapshot(const float (&parameters)[8]);

// The same written to `pngPath`. Returns false and sets `error` (one line)
// when no picture was written.
bool writeEditorSnapshot(const float (&parameters)[8], const std::string& pngPath, std::string& error);

}  // namespace render
