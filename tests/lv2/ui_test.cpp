// The LV2 editor (Orvalune_ui.so) in a real X11 host window: found through
// lilv in the build's bundle, instantiated with ui:parent, served from its
// idle interface. What it shows is compared pixel for pixel with the VST 2
// editor (Orvalune.so) showing the same values; what it sends is read from
// the host's write_function. Needs DISPLAY: ctest runs it with an Xvfb
// server of its own.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <thread>
#include <tuple>
#include <utility>

#include "host_window.h"
#include "lv2/ports.h"
#include "plugin_instance.h"
#include "plugin_library.h"
#include "ui_host.h"
#include "x11_mouse.h"

// After GoogleTest: Xlib defines None and Bool as macros.
#include <X11/Xlib.h>

namespace {

using Clock = std::chrono::steady_clock;
using lv2host::PortWrite;
using lv2host::Size;
using lv2host::UiInstance;
using lv2host::UiOptions;
using Pixels = std::vector<std::uint32_t>;
using Values = std::array<float, kNumParams>;

constexpr int kEditorWidth = 339;
constexpr int kEditorHeight = 220;

Values defaultValues() {
    Values values{};
    for (const ParameterInfo& parameter : kParameters) values[parameter.index] = parameter.defaultValue;
    return values;
}

// Runs `step` until `done` holds or ten seconds have passed; answers done().
template <typename Step, typename Predicate>
bool until(Step step, Predicate done) {
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > end) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The pixels of a host window's only child; empty while it has none.
Pixels editorPixels(HostWindow& window) {
    const auto shown = window.children();
    return shown.size() == 1 ? window.pixelsOf(shown[0]) : Pixels{};
}

// Moves a top-level window to (x, y) on the screen.
void moveWindow(void* window, int x, int y) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XMoveWindow(display, reinterpret_cast<std::uintptr_t>(window), x, y);
    XSync(display, False);
    XCloseDisplay(display);
}

// What the VST 2 editor shows for `values`: an instance of Orvalune.so with
// those values, its editor open in a host window of its own until it has
// painted (two reads an idle apart agree, and not on a blank window). That
// window lies beside the UI's host windows, which stand at the screen's
// top-left corner: a window leaves its picture on the screen when it goes,
// and a UI that never painted would show it.
Pixels vst2EditorPixels(const Values& values) {
    static host::PluginLibrary library(host::PluginLibrary::defaultPath());
    host::PluginInstance plugin(library);
    plugin.dispatch(effOpen);
    for (int index = 0; index < kNumParams; ++index) plugin.setParameter(index, values[index]);
    HostWindow window;
    if (!window.ok()) return {};
    moveWindow(window.handle(), 600, 0);
    if (plugin.dispatch(effEditOpen, 0, 0, window.handle()) != 1) return {};
    Pixels previous, current;
    const bool painted = until(
        [&] {
            previous = current;
            plugin.dispatch(effEditIdle);
            window.pump();
            current = editorPixels(window);
        },
        [&] { return !current.empty() && current == previous && current != Pixels(current.size(), current[0]); });
    plugin.dispatch(effEditClose);
    return painted ? current : Pixels{};
}

// The process's resident memory, and whether it grows with leaks: under a
// sanitizer, freed memory is held back by the sanitizer's allocator
// (AddressSanitizer's own leak check at exit finds what was never freed).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentMemoryTellsLeaks = false;
#else
constexpr bool kResidentMemoryTellsLeaks = true;
#endif
long residentKiB() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

class Lv2Ui : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(window.ok()) << window.error(); }

    // The UI in the fixture's window, with ui:resize, instead of the one
    // there before.
    void open(UiOptions options = {}) {
        ui.reset();
        options.parent = window.handle();
        ui = std::make_unique<UiInstance>(std::move(options));
        EXPECT_TRUE(*ui) << "the UI did not open";
    }

    // One round of the host's idle: its own events and the UI's idle call.
    void idle() {
        window.pump();
        ui->idle();
        window.pump();
    }
    template <typename Predicate>
    bool idleUntil(Predicate done) {
        return until([&] { idle(); }, done);
    }

    // Idles until the UI shows `reference`.
    bool shows(const Pixels& reference) {
        return !reference.empty() && idleUntil([&] { return editorPixels(window) == reference; });
    }

    // Idles until the UI has written `count` times in all.
    bool writesReach(std::size_t count) {
        return idleUntil([&] { return ui->writes().size() >= count; });
    }

    HostWindow window;
    std::unique_ptr<UiInstance> ui;
};

// ---- Opening ---------------------------------------------------------------------------

// The widget is the editor's window, a visible child of ui:parent at its
// top-left corner; ui:resize, where offered, is told the editor's size.
TEST_F(Lv2Ui, OpensInTheParentAtTheEditorsSize) {
    for (const bool offerResize : {true, false}) {
        SCOPED_TRACE(offerResize ? "with ui:resize" : "without ui:resize");
        UiOptions options;
        options.offerResize = offerResize;
        open(options);
        ASSERT_TRUE(*ui);
        const auto shown = window.children();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].id, ui->widget()) << "the widget is not the window in the parent";
        EXPECT_TRUE(shown[0].visible);
        EXPECT_EQ(shown[0].x, 0);
        EXPECT_EQ(shown[0].y, 0);
        EXPECT_EQ(shown[0].width, kEditorWidth);
        EXPECT_EQ(shown[0].height, kEditorHeight);
        const std::vector<Size> told = {{kEditorWidth, kEditorHeight}};
        EXPECT_EQ(ui->resizes(), offerResize ? told : std::vector<Size>{});

        ui->cleanup();
        window.pump();
        EXPECT_TRUE(window.children().empty()) << "cleanup left the window behind";
    }
}

// Without a window to live in, or asked for another plug-in, the UI answers
// no handle, creates no window and keeps no X connection.
TEST_F(Lv2Ui, RefusesToOpenWithoutAParentItCanUse) {
    open();  // first use: Xlib's one-time allocations
    ui->cleanup();
    struct Case {
        const char* name;
        void* parent;
        const char* pluginUri;
    } cases[] = {
        {"no ui:parent", nullptr, nullptr},
        {"a parent window that is gone", window.goneWindow(), nullptr},
        {"another plug-in", window.handle(), "urn:orvalune:another"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long handles = HostWindow::processHandles();
        UiOptions options;
        options.parent = c.parent;
        options.pluginUri = c.pluginUri;
        UiInstance refused(options);
        EXPECT_FALSE(refused);
        EXPECT_TRUE(window.children().empty());
        EXPECT_EQ(HostWindow::processHandles(), handles);
    }
}

// ---- What it shows ---------------------------------------------------------------------

// A host sends every control's value right after instantiating the UI; the
// UI shows them, or its own defaults when nothing came, exactly as the VST 2
// editor shows the same values.
TEST_F(Lv2Ui, ShowsWhatTheVst2EditorShows) {
    struct Case {
        const char* name;
        bool send;
        Values values;
    } cases[] = {
        {"nothing sent: the defaults", false, defaultValues()},
        {"every control sent before the first idle", true, {0.45f, 0.2f, 0.05f, 0.75f, 0.5f, 0.3f, 0.6f, 0.1f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Pixels reference = vst2EditorPixels(c.values);
        open();
        if (c.send)
            for (std::uint32_t port = 0; port < kNumParams; ++port) ui->portEvent(port, c.values[port]);
        EXPECT_TRUE(shows(reference));
    }
}

// Each port_event shows at once (by the end of the host's next idle call,
// not at the window's next timer tick) the VST 2 editor's picture of the
// new values; values out of range are clamped as the plug-in clamps them.
// Every case changes the picture, so a UI that ignored one fails. Events
// that are no control value in the float protocol change nothing: the value
// sent after them shows alone.
TEST_F(Lv2Ui, PortEventsShowAtOnceAsTheVst2EditorShowsThem) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float value = 0.1f;
    const double wide = 0.1;
    struct Case {
        const char* name;
        std::uint32_t port;
        float sent, shown;
        std::function<void(UiInstance&)> ignored;  // sent before
    } cases[] = {
        {"morph time", kMorphTime, 0.75f, 0.75f, {}},
        {"waveform: square", kWaveform, 0.45f, 0.45f, {}},
        {"volume", kVolume, 0.9f, 0.9f, {}},
        {"dry/wet", kDryWet, 0.6f, 0.6f, {}},
        {"dry/wet below 0", kDryWet, -0.5f, 0.0f, {}},
        {"glide above 1", kGlide, 2.0f, 1.0f, {}},
        {"attack NaN", kAttack, nan, 0.0f, {}},
        {"waveform infinite: noise", kWaveform, infinity, 1.0f, {}},
        {"release minus infinite", kRelease, -infinity, 0.0f, {}},
        {"after events to ignore", kVolume, 0.2f, 0.2f,
         [&](UiInstance& target) {
             target.portEvent(lv2::kInLeft, value);                   // an audio port
             target.portEvent(99, value);                             // no port
             target.portEvent(kMorphTime, sizeof value, 1, &value);   // another protocol (an atom transfer)
             target.portEvent(kMorphTime, sizeof wide, 0, &wide);     // not a float
             target.portEvent(kMorphTime, sizeof value, 0, nullptr);  // no buffer
         }},
    };
    // The references first: making one takes long enough for the window's
    // timer to come due in the idle call after the port_event, which would
    // hide a UI that waits for its timer.
    Values values = defaultValues();
    const Pixels atStart = vst2EditorPixels(values);
    std::vector<Pixels> references;
    for (const Case& c : cases) {
        values[c.port] = c.shown;
        references.push_back(vst2EditorPixels(values));
    }

    open();
    ASSERT_TRUE(shows(atStart));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        if (c.ignored) c.ignored(*ui);
        ui->portEvent(c.port, c.sent);
        idle();
        ASSERT_FALSE(references[i].empty());
        EXPECT_TRUE(until([&] { window.pump(); }, [&] { return editorPixels(window) == references[i]; }));
    }
}

// ---- What it sends ---------------------------------------------------------------------

// The six sliders: the area that takes the mouse, in window coordinates.
struct Slider {
    const char* name;
    std::uint32_t port;
    int left, top, width, height;
    bool vertical;
};
constexpr Slider kSliders[] = {
    {"morph time", kMorphTime, 150, 70, 118, 17, false}, {"attack", kAttack, 150, 102, 118, 17, false},
    {"release", kRelease, 150, 134, 118, 17, false},     {"glide", kGlide, 150, 166, 118, 17, false},
    {"dry/wet", kDryWet, 288, 58, 14, 123, true},        {"volume", kVolume, 314, 58, 14, 123, true},
};

// Where a vowel button is clicked (its centre), in the order of the vowels.
constexpr int kVowelButtonCentres[kNumVowels][2] = {{70, 60}, {115, 96}, {99, 151}, {40, 151}, {24, 95}};
constexpr int kWaveformSwitch[2] = {244, 43};
constexpr int kDice[2] = {300, 205};

std::vector<std::pair<std::uint32_t, float>> portsAndValues(const std::vector<PortWrite>& writes) {
    std::vector<std::pair<std::uint32_t, float>> found;
    for (const PortWrite& write : writes) found.emplace_back(write.port, write.value);
    return found;
}

// A drag sends the slider's port the position along it over its size, as
// the VST 2 editor does: 0 and 1 at and past the ends. Every write is one
// float in the float protocol. The release sends nothing: the vowel clicked
// after the drag is the next write.
TEST_F(Lv2Ui, SliderDragsWriteTheirPortAndPosition) {
    open();
    X11Mouse mouse(ui->widget());
    for (const Slider& slider : kSliders) {
        SCOPED_TRACE(slider.name);
        const int size = slider.vertical ? slider.height : slider.width;
        auto at = [&](int along) {
            return slider.vertical ? std::pair{slider.left + slider.width / 2, slider.top + along}
                                   : std::pair{slider.left + along, slider.top + slider.height / 2};
        };
        const int positions[] = {37, 0, -25, size, size + 25, 1};
        std::vector<std::pair<std::uint32_t, float>> expected;
        for (const int along : positions) {
            const int p = std::clamp(along, 0, size);
            expected.emplace_back(slider.port, static_cast<float>(static_cast<double>(p) / size));
        }
        expected.emplace_back(kVowel, kVowelValues[2]);

        ui->forgetWrites();
        auto [x, y] = at(positions[0]);
        mouse.press(x, y);
        for (std::size_t i = 1; i < std::size(positions); ++i) {
            std::tie(x, y) = at(positions[i]);
            mouse.drag(x, y);
        }
        mouse.release(x, y);
        mouse.click(kVowelButtonCentres[2][0], kVowelButtonCentres[2][1]);
        ASSERT_TRUE(writesReach(expected.size()));
        EXPECT_EQ(portsAndValues(ui->writes()), expected);
        for (const PortWrite& write : ui->writes()) {
            EXPECT_EQ(write.size, sizeof(float));
            EXPECT_EQ(write.protocol, 0u);
        }
    }
}

// The vowel buttons, the waveform switch and the dice send through
// write_function too: a vowel's value, the next waveform, and fresh values
// of the six parameters the dice draw (dry/wet and volume stay).
TEST_F(Lv2Ui, ButtonsWriteThroughTheHost) {
    open();
    X11Mouse mouse(ui->widget());
    std::vector<std::pair<std::uint32_t, float>> expected;
    for (int vowel = 0; vowel < kNumVowels; ++vowel) {
        mouse.click(kVowelButtonCentres[vowel][0], kVowelButtonCentres[vowel][1]);
        expected.emplace_back(kVowel, kVowelValues[vowel]);
        ASSERT_TRUE(writesReach(expected.size())) << "vowel " << kVowelLetters[vowel];
    }
    for (const float next : {kSquareValue, kNoiseValue, kSawtoothValue}) {
        mouse.click(kWaveformSwitch[0], kWaveformSwitch[1]);
        expected.emplace_back(kWaveform, next);
        ASSERT_TRUE(writesReach(expected.size())) << "waveform switch";
    }
    EXPECT_EQ(portsAndValues(ui->writes()), expected);

    ui->forgetWrites();
    mouse.click(kDice[0], kDice[1]);
    ASSERT_TRUE(writesReach(kVowel + 1)) << "the dice sent nothing";
    mouse.click(kVowelButtonCentres[0][0], kVowelButtonCentres[0][1]);  // the next write after the dice'
    ASSERT_TRUE(writesReach(kVowel + 2));
    const auto& writes = ui->writes();
    for (std::uint32_t port = kWaveform; port <= kVowel; ++port) {
        EXPECT_EQ(writes[port].port, port);
        EXPECT_GE(writes[port].value, 0.0f);
        EXPECT_LE(writes[port].value, 1.0f);
    }
    EXPECT_EQ(writes[kVowel + 1].port, static_cast<std::uint32_t>(kVowel)) << "the dice sent dry/wet or volume";
}

// ---- Lifetime --------------------------------------------------------------------------------

// A host may clean the UI up from inside write_function, while the handler
// of a drag runs in the UI's idle call, and even destroy its window first.
// The UI goes when that idle call returns (AddressSanitizer sees any use
// after free), and from the cleanup on it sends nothing more, although the
// rest of the drag was already waiting in the same idle call.
TEST_F(Lv2Ui, HostCleansUpFromInsideWriteFunction) {
    for (const bool destroyParent : {false, true}) {
        SCOPED_TRACE(destroyParent ? "parent destroyed, then cleanup" : "cleanup");
        HostWindow parent;
        UiInstance* self = nullptr;
        std::size_t writesAtCleanup = 0;
        UiOptions options;
        options.parent = parent.handle();
        options.onWrite = [&](const PortWrite&) {
            if (writesAtCleanup > 0) return;
            writesAtCleanup = self->writes().size();
            if (destroyParent) parent.destroy();
            self->cleanup();
        };
        UiInstance closing(options);
        self = &closing;
        ASSERT_TRUE(closing);

        X11Mouse mouse(closing.widget());
        mouse.press(150 + 10, 78);  // the morph slider
        for (const int x : {150 + 40, 150 + 80, 150 + 100}) mouse.drag(x, 78);
        mouse.release(150 + 100, 78);
        // No idle after the one that cleaned up: the UI is gone.
        ASSERT_TRUE(until([&] { closing.idle(); }, [&] { return writesAtCleanup > 0; }));
        EXPECT_EQ(closing.writes().size(), 1u) << "the UI wrote to the host after its cleanup";
        parent.pump();
        EXPECT_TRUE(parent.children().empty()) << "the UI's window outlived the UI";
    }
}

// Many instantiate and cleanup rounds, every other one with the host's
// window destroyed first (as a host closing the editor's frame does), leave
// no X connection and no memory behind; under AddressSanitizer, no leak.
TEST_F(Lv2Ui, OpenCloseCyclesLeakNothing) {
    auto cycle = [](int n) {
        HostWindow parent;
        UiOptions options;
        options.parent = parent.handle();
        UiInstance opened(options);
        ASSERT_TRUE(opened);
        opened.portEvent(kVolume, static_cast<float>(n % 10) / 10.0f);
        opened.idle();
        if (n % 2 == 1) {
            parent.destroy();
            opened.idle();
        }
        opened.cleanup();
    };
    for (int n = 0; n < 10; ++n) cycle(n);  // first use: Xlib's and the allocator's one-time growth
    const long handles = HostWindow::processHandles();
    const long memory = residentKiB();
    // Enough for memory to show a leak; a sanitizer sees one in any cycle.
    constexpr int kCycles = kResidentMemoryTellsLeaks ? 200 : 50;
    for (int n = 0; n < kCycles; ++n) {
        cycle(n);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(HostWindow::processHandles(), handles) << "X connections left open";
    // One editor's picture alone is 300 KiB.
    if (kResidentMemoryTellsLeaks) {
        EXPECT_LT(residentKiB() - memory, 2048) << "memory grew over " << kCycles << " cycles";
    }
}

}  // namespace
