// The LV2 editor: the same editor window as the VST 2 build, embedded in the
// host's parent window (ui:parent) and served from the host's idle calls
// (ui:idleInterface). The UI sees the plug-in only through its ports, as LV2
// allows the UI to run in another process: every control the user works is
// sent to the host with write_function on the parameter's port (the host
// records it, as automation or as a change), and what the host sends with
// port_event (automation, another view, a preset) shows at once.

#include <lv2/core/lv2.h>
#include <lv2/ui/ui.h>

#include <cstdint>
#include <cstring>
#include <new>

#include "editor/editor_lifecycle.h"
#include "engine/parameter_list.h"
#include "engine/random.h"
#include "lv2/ports.h"

namespace {

class EditorUi final : public InstanceView {
public:
    EditorUi(LV2UI_Write_Function write, LV2UI_Controller controller) : write_(write), controller_(controller) {
        for (const ParameterInfo& parameter : kParameters) values_.value[parameter.index] = parameter.defaultValue;
    }

    // Opens the window in `parent` and tells the host its size where it can
    // be told; false when no window can be made there.
    bool open(void* parent, const LV2UI_Resize* resize) {
        if (!window_.open(parent, *this)) return false;
        if (resize) resize->ui_resize(resize->handle, EditorLifecycle::width(), EditorLifecycle::height());
        return true;
    }
    LV2UI_Widget widget() const { return window_.nativeHandle(); }

    // ---- From the window ----------------------------------------------------------
    void setParameter(std::int32_t index, float value) override {
        if (index < 0 || index >= kNumParams) return;
        value = clampParameter(value);
        values_.value[index] = value;
        write_(controller_, static_cast<std::uint32_t>(index), sizeof value, 0, &value);
        window_.update();
    }
    // In LV2 every change goes through the host, which records it.
    void setParameterAutomated(std::int32_t index, float value) override { setParameter(index, value); }
    ParameterValues displayedValues() const override { return values_; }

    // ---- From the host ------------------------------------------------------------
    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
        if (port >= static_cast<std::uint32_t>(kNumParams) || format != 0 || size != sizeof(float) || !buffer) return;
        float value;
        std::memcpy(&value, buffer, sizeof value);
        values_.value[port] = clampParameter(value);
        // On the UI thread, unlike a VST 2 host's parameter changes: the
        // window need not wait for its timer.
        window_.refresh();
    }

    // The host's idle call: the window's events and timer. A host may destroy
    // the UI from inside it (from write_function, called by a handler): the
    // UI then goes when the idle call returns.
    int idle() {
        ++idling_;
        window_.idle();
        --idling_;
        if (idling_ == 0 && destroyed_) delete this;
        return 0;
    }
    void destroy() {
        if (idling_ == 0) {
            delete this;
            return;
        }
        // The events still waiting in this idle call (the rest of a drag)
        // must not reach the host, whose controller may be gone: the closed
        // window sends nothing more.
        window_.close();
        destroyed_ = true;
    }

private:
    const LV2UI_Write_Function write_;
    const LV2UI_Controller controller_;
    ParameterValues values_;
    EditorLifecycle window_;
    int idling_ = 0;
    bool destroyed_ = false;
};

EditorUi* uiOf(LV2UI_Handle handle) { return static_cast<EditorUi*>(handle); }

const void* featureData(const LV2_Feature* const* features, const char* uri) {
    for (const LV2_Feature* const* feature = features; feature && *feature; ++feature)
        if (std::strcmp((*feature)->URI, uri) == 0) return (*feature)->data;
    return nullptr;
}

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*, LV2UI_Write_Function write,
                         LV2UI_Controller controller, LV2UI_Widget* widget, const LV2_Feature* const* features) {
    if (!pluginUri || std::strcmp(pluginUri, lv2::kPluginUri) != 0 || !write || !widget) return nullptr;
    void* parent = const_cast<void*>(featureData(features, LV2_UI__parent));
    const auto* resize = static_cast<const LV2UI_Resize*>(featureData(features, LV2_UI__resize));
    auto* ui = new (std::nothrow) EditorUi(write, controller);
    if (!ui) return nullptr;
    if (!parent || !ui->open(parent, resize)) {
        delete ui;
        return nullptr;
    }
    random_source::seedFromClock();  // the dice draw from it
    *widget = ui->widget();
    return ui;
}

void cleanup(LV2UI_Handle handle) { uiOf(handle)->destroy(); }

void portEvent(LV2UI_Handle handle, std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    uiOf(handle)->portEvent(port, size, format, buffer);
}

int idle(LV2UI_Handle handle) { return uiOf(handle)->idle(); }

const LV2UI_Idle_Interface kIdleInterface = {idle};

const void* extensionData(const char* uri) {
    return uri && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface : nullptr;
}

const LV2UI_Descriptor kDescriptor = {lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
