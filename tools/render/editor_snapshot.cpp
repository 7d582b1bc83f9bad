// The editor drawn without a window system: an editor window over an
// in-process instance holding the given values, as it looks right after the
// editor opens (pointers and waveform face placed by UpdaterTimer).

#include "editor_snapshot.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include "editor/plugin_editor_window.h"
#include "picture_file.h"
#include "vst2/plugin.h"

namespace render {

namespace {

VstIntPtr VSTCALLBACK quietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

}  // namespace

picture_file::Picture editorSnapshot(const float (&parameters)[8]) {
    APlugin plugin(&quietHost);
    for (VstInt32 index = 0; index < kNumParams; ++index) plugin.setParameter(index, parameters[index]);

    // What the editor object does when the host opens the editor.
    TPluginEditorWindow window;
    window.attach(plugin);

    const std::uint32_t* pixels = window.render();
    picture_file::Picture picture(window.width(), window.height());
    std::copy_n(pixels, picture.pixels.size(), picture.pixels.begin());
    return picture;
}

bool writeEditorSnapshot(const float (&parameters)[8], const std::string& pngPath, std::string& error) {
    try {
        if (!picture_file::write(pngPath, editorSnapshot(parameters))) throw std::runtime_error("the file cannot be written");
        return true;
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
}

}  // namespace render
