/*
 * Finds the bundle's X11 editor and drives it as an LV2 host would. uiBinaryOfBundle reads only
 * the build's bundle into a private lilv world and picks the UI whose URI is lv2::kUiUri and that
 * is an X11UI. UiLibrary dlopens that binary once and takes the descriptor with the same URI from
 * lv2ui_descriptor, along with its idle interface. UiInstance instantiates through that descriptor
 * with this as the controller and as the resize handle, so the static write and resize callbacks
 * find their instance and record each call. cleanup clears handle_ before calling the descriptor,
 * so any later call, including the destructor's, does nothing.
 */
#include "ui_host.h"

#include <dlfcn.h>
#include <lilv/lilv.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "lv2/ports.h"

namespace lv2host {

namespace {

// The UI's binary as the bundle describes it: the X11 UI of the plug-in,
// read through lilv from the bundle alone (not from LV2_PATH), as a host
// finds it.
std::string uiBinaryOfBundle(const std::string& bundleFolder) {
    // A world of its own, freed on return, holding this bundle alone.
    std::unique_ptr<LilvWorld, decltype(&lilv_world_free)> world(lilv_world_new(), lilv_world_free);
    using Node = std::unique_ptr<LilvNode, decltype(&lilv_node_free)>;
    auto node = [](LilvNode* made) { return Node(made, lilv_node_free); };
    // An LV2 bundle URI names a directory and ends in a slash, hence the appended "/".
    const auto bundle = node(lilv_new_file_uri(world.get(), nullptr, (bundleFolder + "/").c_str()));
    lilv_world_load_bundle(world.get(), bundle.get());

    const auto pluginUri = node(lilv_new_uri(world.get(), lv2::kPluginUri));
    const LilvPlugin* plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world.get()), pluginUri.get());
    if (!plugin) throw std::runtime_error("no plug-in " + std::string(lv2::kPluginUri) + " in " + bundleFolder);

    const auto x11Ui = node(lilv_new_uri(world.get(), LV2_UI__X11UI));
    std::unique_ptr<LilvUIs, decltype(&lilv_uis_free)> uis(lilv_plugin_get_uis(plugin), lilv_uis_free);
    LILV_FOREACH (uis, i, uis.get()) {
        const LilvUI* ui = lilv_uis_get(uis.get(), i);
        // UIs with another URI, or ones that are not X11UIs, are passed over; the first match is
        // taken.
        if (std::strcmp(lilv_node_as_uri(lilv_ui_get_uri(ui)), lv2::kUiUri) != 0 || !lilv_ui_is_a(ui, x11Ui.get()))
            continue;
        // A binary URI lilv cannot turn into a path yields an empty string rather than an
        // exception.
        char* path = lilv_file_uri_parse(lilv_node_as_uri(lilv_ui_get_binary_uri(ui)), nullptr);
        const std::string binary = path ? path : "";
        lilv_free(path);
        return binary;
    }
    throw std::runtime_error("the plug-in has no X11 UI " + std::string(lv2::kUiUri));
}

}  // namespace

const UiLibrary& UiLibrary::get() {
    // Built on the first get(); if the constructor throws, C++ tries the initialisation again on
    // the next call.
    static const UiLibrary library;
    return library;
}

// Loaded once and never unloaded, as a host keeps a UI binary it uses.
UiLibrary::UiLibrary() : binaryPath_(uiBinaryOfBundle(ORVALUNE_LV2_BUNDLE)) {
    // RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here with
    // dlerror's text; the module is never closed.
    void* module = dlopen(binaryPath_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) throw std::runtime_error(std::string("cannot load ") + binaryPath_ + ": " + dlerror());
    using DescriptorFunction = const LV2UI_Descriptor* (*)(std::uint32_t);
    const auto function = reinterpret_cast<DescriptorFunction>(dlsym(module, "lv2ui_descriptor"));
    if (!function) throw std::runtime_error(binaryPath_ + " exports no lv2ui_descriptor");
    // The loop stops when the function answers null; there is no break, so if two descriptors
    // share the URI the last one wins.
    for (std::uint32_t index = 0; const LV2UI_Descriptor* descriptor = function(index); ++index)
        if (std::strcmp(descriptor->URI, lv2::kUiUri) == 0) descriptor_ = descriptor;
    if (!descriptor_) throw std::runtime_error(binaryPath_ + " has no descriptor for " + lv2::kUiUri);
    // idle_ stays null when the descriptor has no extension_data or that call answers null.
    if (descriptor_->extension_data)
        idle_ = static_cast<const LV2UI_Idle_Interface*>(descriptor_->extension_data(LV2_UI__idleInterface));
}

UiInstance::UiInstance(UiOptions options) : library_(UiLibrary::get()), options_(std::move(options)) {
    // The feature handle is this instance; copying is deleted, so the pointer the UI keeps stays
    // valid for the instance's life.
    resizeFeature_.handle = this;
    resizeFeature_.ui_resize = resize;
    const LV2_Feature parent = {LV2_UI__parent, options_.parent};
    const LV2_Feature resizing = {LV2_UI__resize, &resizeFeature_};
    // The idle interface is always offered, with no data, and comes first; parent and resize
    // follow only when the options ask, then the null terminator.
    const LV2_Feature idling = {LV2_UI__idleInterface, nullptr};
    std::vector<const LV2_Feature*> features = {&idling};
    if (options_.parent) features.push_back(&parent);
    if (options_.offerResize) features.push_back(&resizing);
    features.push_back(nullptr);

    // A test may ask for another plug-in URI to see how the UI answers a plug-in it does not
    // belong to.
    const char* pluginUri = options_.pluginUri ? options_.pluginUri : lv2::kPluginUri;
    const std::string bundle = std::string(ORVALUNE_LV2_BUNDLE) + "/";
    handle_ = library_.descriptor().instantiate(&library_.descriptor(), pluginUri, bundle.c_str(), write, this,
                                                &widget_, features.data());
}

UiInstance::~UiInstance() { cleanup(); }

// Four bytes in format 0, the float protocol.
void UiInstance::portEvent(std::uint32_t port, float value) { portEvent(port, sizeof value, 0, &value); }

void UiInstance::portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format, const void* buffer) {
    library_.descriptor().port_event(handle_, port, size, format, buffer);
}

int UiInstance::idle() { return library_.idleInterface()->idle(handle_); }

void UiInstance::cleanup() {
    if (!handle_) return;
    // handle_ is cleared first, so a cleanup reached again from inside the UI or later from the
    // destructor returns at the check.
    LV2UI_Handle handle = handle_;
    handle_ = nullptr;
    library_.descriptor().cleanup(handle);
}

void UiInstance::write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t protocol,
                       const void* buffer) {
    auto* self = static_cast<UiInstance*>(controller);
    // The value stays NaN unless the buffer is non-null and exactly four bytes long; a 16-byte
    // atom write, for one, records NaN.
    float value = std::nanf("");
    if (size == sizeof value && buffer) std::memcpy(&value, buffer, sizeof value);
    const PortWrite written = {port, size, protocol, value};
    // Recorded before onWrite runs, so the handler already sees this write in writes() and may
    // safely call cleanup().
    self->writes_.push_back(written);
    if (self->options_.onWrite) self->options_.onWrite(written);
}

int UiInstance::resize(LV2UI_Feature_Handle handle, int width, int height) {
    static_cast<UiInstance*>(handle)->resizes_.push_back({width, height});
    // Every size is recorded unchecked and answered with 0, the success value of ui:resize.
    return 0;
}

}  // namespace lv2host
