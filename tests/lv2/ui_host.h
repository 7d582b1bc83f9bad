// The host's side of the bundle's LV2 editor, as an X11 host holds it: the UI
// binary found through lilv in the build's bundle and loaded once, and UI
// instances in parent windows of the host's, with the features a test
// offers. Every write_function and ui:resize call is recorded.
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace lv2host {

// What the UI sent through write_function.
struct PortWrite {
    std::uint32_t port;
    std::uint32_t size;
    std::uint32_t protocol;
    float value;  // the buffer read as a float, when it holds one; else NaN
};

struct Size {
    int width, height;
    bool operator==(const Size& other) const { return width == other.width && height == other.height; }
};

struct UiOptions {
    // The host window offered as ui:parent; none is offered while null.
    void* parent = nullptr;
    bool offerResize = true;
    // The plug-in the host asks the UI for; null: the bundle's plug-in.
    const char* pluginUri = nullptr;
    // Called after each write is recorded, as the host's own handling; it
    // may call cleanup().
    std::function<void(const PortWrite&)> onWrite;
};

// The UI binary named by the bundle's description, loaded for the process's
// life. Throws std::runtime_error when the bundle, the plug-in, its X11 UI,
// the binary or its descriptor cannot be found.
class UiLibrary {
public:
    static const UiLibrary& get();

    const LV2UI_Descriptor& descriptor() const { return *descriptor_; }
    // The idle interface, from the descriptor's extension_data; null when
    // the UI offers none.
    const LV2UI_Idle_Interface* idleInterface() const { return idle_; }
    const std::string& binaryPath() const { return binaryPath_; }

private:
    UiLibrary();

    std::string binaryPath_;
    const LV2UI_Descriptor* descriptor_ = nullptr;
    const LV2UI_Idle_Interface* idle_ = nullptr;
};

class UiInstance {
public:
    // Instantiates the UI with ui:parent (if given), ui:resize (if offered)
    // and ui:idleInterface. operator bool says whether the UI answered a
    // handle.
    explicit UiInstance(UiOptions options);
    // Cleans up, unless that was done already.
    ~UiInstance();
    UiInstance(const UiInstance&) = delete;
    UiInstance& operator=(const UiInstance&) = delete;

    explicit operator bool() const { return handle_ != nullptr; }
    // The widget the UI answered: its X11 window.
    std::uintptr_t widget() const { return reinterpret_cast<std::uintptr_t>(widget_); }

    // A control port's new value, in the float protocol (format 0).
    void portEvent(std::uint32_t port, float value);
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer);
    // One call of the UI's idle interface.
    int idle();
    // The descriptor's cleanup; from then on the UI may be gone.
    void cleanup();

    const std::vector<PortWrite>& writes() const { return writes_; }
    void forgetWrites() { writes_.clear(); }
    const std::vector<Size>& resizes() const { return resizes_; }

private:
    static void write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                      const void* buffer);
    static int resize(LV2UI_Feature_Handle handle, int width, int height);

    const UiLibrary& library_;
    UiOptions options_;
    LV2UI_Resize resizeFeature_{};
    LV2UI_Handle handle_ = nullptr;
    LV2UI_Widget widget_ = nullptr;
    std::vector<PortWrite> writes_;
    std::vector<Size> resizes_;
};

}  // namespace lv2host
