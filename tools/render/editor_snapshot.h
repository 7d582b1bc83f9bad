// A picture of the plug-in's editor showing given parameter values.
#pragma once

#include <string>

#include "picture_file.h"

namespace render {

// `parameters` holds the values of parameters 0 to 7 as the plug-in holds
// them. Throws std::runtime_error (one line) when the editor cannot be drawn.
picture_file::Picture editorSnapshot(const float (&parameters)[8]);

}  // namespace render
