// The editor window's handlers: slider drags, vowel buttons, the waveform
// switch, randomise, the about strip and panel, the info line and the timer.

#include "editor/plugin_editor_window.h"

#include <algorithm>
#include <cmath>

#include "editor/plugin_editor_form.h"
#include "engine/random.h"

namespace {

// Pointers are drawn so that the spot 4 pixels in from their left (or top)
// edge marks the value.
constexpr int kPointerOffset = 4;

// value x scale, rounded to nearest with ties to even. The copies always lie
// in 0 to 1; anything else is clamped first so that the conversion to an
// integer stays defined.
long scaled(float value, double scale) {
    const double v = value > 1.0f ? 1.0 : (value >= 0.0f ? static_cast<double>(value) : 0.0);
    return std::lrint(v * scale);
}

std::string percentText(const char* prefix, float value) {
    return prefix + std::to_string(scaled(value, 100.0)) + "%";
}

std::string morphText(float value) { return "morph time (ms): " + std::to_string(scaled(value, 4000.0)); }
std::string attackText(float value) { return percentText("attack rate: ", value); }
std::string releaseText(float value) { return percentText("release rate: ", value); }
std::string glideText(float value) { return percentText("glide rate: ", value); }

// The bank's share, then the dry signal's; 0 at the top means all bank.
std::string dryWetText(float value) {
    const long n = scaled(value, 100.0);
    return "wet/dry mix: " + std::to_string(100 - n) + ":" + std::to_string(n);
}

// Output gain in percent: 150 at the top, 0 at the bottom.
std::string volumeText(float value) { return "output volume: " + std::to_string(150 - scaled(value, 150.0)) + "%"; }

std::string vowelText(char vowel) { return std::string("morph to vowel \"") + vowel + "\""; }

}  // namespace

// A slider: the area that takes the mouse, its pointer, the parameter it sends
// and whose copy it shows. Vertical sliders grow downward. The form names the
// area's handlers <area>MouseDown and <area>MouseMove.
struct TPluginEditorWindow::Slider {
    const char* areaName;
    gui::Image* TPluginEditorWindow::*area;
    const char* pointerName;
    gui::Image* TPluginEditorWindow::*pointer;
    bool vertical;
    int parameter;
    std::string (*text)(float value);
    // The release slider writes its text before it sends the new value, so it
    // shows the value from before the current mouse event.
    bool textBeforeChange;
};

// In the order UpdaterTimer places the pointers.
const TPluginEditorWindow::Slider TPluginEditorWindow::kSliders[] = {
    {"morph", &TPluginEditorWindow::morph, "pmorph", &TPluginEditorWindow::pmorph, false, kMorphTime, morphText, false},
    {"drywet", &TPluginEditorWindow::drywet, "pdrywet", &TPluginEditorWindow::pdrywet, true, kDryWet, dryWetText, false},
    {"vol", &TPluginEditorWindow::vol, "pvol", &TPluginEditorWindow::pvol, true, kVolume, volumeText, false},
    {"attack", &TPluginEditorWindow::attack, "pattack", &TPluginEditorWindow::pattack, false, kAttack, attackText, false},
    {"release", &TPluginEditorWindow::release, "prelease", &TPluginEditorWindow::prelease, false, kRelease, releaseText,
     true},
    {"glide", &TPluginEditorWindow::glide, "pglide", &TPluginEditorWindow::pglide, false, kGlide, glideText, false},
};

// A vowel button: a click sends the vowel's value, the mouse over it names
// the vowel. The form names its handlers <name>Click and <name>MouseMove.
struct TPluginEditorWindow::VowelButton {
    const char* name;
    gui::Image* TPluginEditorWindow::*image;
    int vowel;  // 0 to 4: a, e, i, o, u
};

const TPluginEditorWindow::VowelButton TPluginEditorWindow::kVowelButtons[] = {
    {"vow_a", &TPluginEditorWindow::vow_a, 0}, {"vow_e", &TPluginEditorWindow::vow_e, 1},
    {"vow_i", &TPluginEditorWindow::vow_i, 2}, {"vow_o", &TPluginEditorWindow::vow_o, 3},
    {"vow_u", &TPluginEditorWindow::vow_u, 4},
};

// ---- Creation -------------------------------------------------------------------

TPluginEditorWindow::TPluginEditorWindow() : gui::Form(kPluginEditorWidth, kPluginEditorHeight, kPluginEditorColour) {
    gui::Bindings bindings;
    bindNames(bindings);
    build(kPluginEditorForm, kPluginEditorFormSize, bindings, pluginEditorResources());
    FormCreate();
}

TPluginEditorWindow::~TPluginEditorWindow() = default;

void TPluginEditorWindow::bindNames(gui::Bindings& b) {
    for (const Slider& slider : kSliders) {
        b.reference(slider.areaName, this->*slider.area);
        b.reference(slider.pointerName, this->*slider.pointer);
        const std::string area = slider.areaName;
        // A press acts as a move at the same spot, whichever button it was.
        b.handler(area + "MouseDown", gui::MouseButtonEvent([this, &slider](gui::MouseButton, gui::ShiftState shift,
                                                                               int x, int y) {
                      sliderMove(slider, shift, x, y);
                  }));
        b.handler(area + "MouseMove", gui::MouseMoveEvent([this, &slider](gui::ShiftState shift, int x, int y) {
                      sliderMove(slider, shift, x, y);
                  }));
    }
    for (const VowelButton& button : kVowelButtons) {
        b.reference(button.name, this->*button.image);
        const std::string name = button.name;
        const int vowel = button.vowel;
        b.handler(name + "Click", gui::NotifyEvent([this, vowel] { setParameter(kVowel, kVowelValues[vowel]); }));
        b.handler(name + "MouseMove", gui::MouseMoveEvent([this, vowel](gui::ShiftState, int, int) {
                      setInfo(vowelText(kVowelLetters[vowel]));
                  }));
    }

    using W = TPluginEditorWindow;
    b.reference("Updater", Updater);
    b.reference("bg", bg);
    b.reference("info", info);
    b.reference("filterlogo", filterlogo);
    b.reference("noi", noi);
    b.reference("saw", saw);
    b.reference("squ", squ);
    b.reference("rand", rand);
    b.reference("about", about);
    b.reference("aboutscr", aboutscr);
    b.reference("version", version);

    b.handler("bgMouseMove", this, &W::bgMouseMove);
    b.handler("sawMouseDown", this, &W::sawMouseDown);
    b.handler("squMouseDown", this, &W::squMouseDown);
    b.handler("noiMouseDown", this, &W::noiMouseDown);
    b.handler("squMouseMove", this, &W::squMouseMove);
    b.handler("randMouseMove", this, &W::randMouseMove);
    b.handler("randMouseUp", this, &W::randMouseUp);
    b.handler("aboutMouseMove", this, &W::aboutMouseMove);
    b.handler("aboutMouseUp", this, &W::aboutMouseUp);
    b.handler("aboutscrClick", this, &W::aboutscrClick);
    b.handler("UpdaterTimer", this, &W::UpdaterTimer);
}

// The about panel waits outside the window in the description.
void TPluginEditorWindow::FormCreate() {
    aboutscr->setLeft(0);
    aboutscr->setTop(28);
}

// ---- Helpers ----------------------------------------------------------------------

void TPluginEditorWindow::setInfo(const std::string& text) { info->setCaption(text); }

void TPluginEditorWindow::attach(InstanceView& instance) {
    fInstance = &instance;
    takeValues();
    UpdaterTimer();
}

void TPluginEditorWindow::takeValues() {
    if (!fInstance) return;
    const ParameterValues values = fInstance->displayedValues();
    for (std::int32_t index = 0; index < kNumParams; ++index) fValues[index].set(values.value[index]);
}

// Setters are skipped until the window is attached to its instance.
void TPluginEditorWindow::setParameter(int index, float value) {
    if (fInstance) fInstance->setParameter(index, value);
}

// ---- Timer ------------------------------------------------------------------------

void TPluginEditorWindow::placePointer(const Slider& slider) {
    const gui::Image* area = this->*slider.area;
    gui::Image* pointer = this->*slider.pointer;
    const float value = fValues[slider.parameter].get();
    if (slider.vertical) {
        pointer->setTop(area->top() + static_cast<int>(scaled(value, area->bounds().height)) - kPointerOffset);
    } else {
        pointer->setLeft(area->left() + static_cast<int>(scaled(value, area->bounds().width)) - kPointerOffset);
    }
}

void TPluginEditorWindow::showWaveformFace(gui::Image* face) {
    saw->setVisible(face == saw);
    squ->setVisible(face == squ);
    noi->setVisible(face == noi);
}

void TPluginEditorWindow::UpdaterTimer() {
    for (const Slider& slider : kSliders) placePointer(slider);
    switch (waveformOf(fValues[kWaveform].get())) {
        case Waveform::Sawtooth: showWaveformFace(saw); break;
        case Waveform::Square: showWaveformFace(squ); break;
        case Waveform::Noise: showWaveformFace(noi); break;
    }
}

// ---- Sliders --------------------------------------------------------------------

void TPluginEditorWindow::sliderMove(const Slider& slider, gui::ShiftState shift, int x, int y) {
    if (slider.textBeforeChange) setInfo(slider.text(fValues[slider.parameter].get()));
    // Only a drag with the left button alone moves the slider; keys, other
    // buttons and the second press of a double click leave it be.
    if (shift == gui::kLeftButton) {
        const gui::Image* area = this->*slider.area;
        gui::Image* pointer = this->*slider.pointer;
        const int size = slider.vertical ? area->bounds().height : area->bounds().width;
        const int p = std::clamp(slider.vertical ? y : x, 0, size);
        if (slider.vertical) {
            pointer->setTop(area->top() + p - kPointerOffset);
        } else {
            pointer->setLeft(area->left() + p - kPointerOffset);
        }
        const auto value = static_cast<float>(static_cast<double>(p) / size);
        if (fInstance) fInstance->setParameterAutomated(slider.parameter, value);
    }
    // The setter refreshed the copy through the editor object: the text shows
    // the value just sent.
    if (!slider.textBeforeChange) setInfo(slider.text(fValues[slider.parameter].get()));
}

// ---- Waveform switch ------------------------------------------------------------------

// A press with any button on the visible face stores the next waveform in the
// copy first, so the next tick shows the same face, then sends it.
void TPluginEditorWindow::sawMouseDown(gui::MouseButton, gui::ShiftState, int, int) {
    fValues[kWaveform].set(kSquareValue);
    setParameter(kWaveform, fValues[kWaveform].get());
    showWaveformFace(squ);
}

void TPluginEditorWindow::squMouseDown(gui::MouseButton, gui::ShiftState, int, int) {
    fValues[kWaveform].set(kNoiseValue);
    setParameter(kWaveform, fValues[kWaveform].get());
    showWaveformFace(noi);
}

void TPluginEditorWindow::noiMouseDown(gui::MouseButton, gui::ShiftState, int, int) {
    fValues[kWaveform].set(kSawtoothValue);
    setParameter(kWaveform, fValues[kWaveform].get());
    showWaveformFace(saw);
}

void TPluginEditorWindow::squMouseMove(gui::ShiftState, int, int) { setInfo("choose synth waveform"); }

// ---- Randomise, about, background ------------------------------------------------------

// Draws waveform, release, glide, morph time, attack and vowel from the shared
// generator. Dry/wet and volume stay; the host is not told.
void TPluginEditorWindow::randMouseUp(gui::MouseButton, gui::ShiftState, int, int) {
    for (int index = kWaveform; index <= kVowel; ++index) {
        setParameter(index, static_cast<float>(random_source::next()));
    }
}

void TPluginEditorWindow::randMouseMove(gui::ShiftState, int, int) { setInfo("randomize preset!"); }

void TPluginEditorWindow::aboutMouseUp(gui::MouseButton, gui::ShiftState, int, int) {
    aboutscr->setVisible(!aboutscr->visible());
}

void TPluginEditorWindow::aboutMouseMove(gui::ShiftState, int, int) { setInfo("about this freaky plugin!"); }

void TPluginEditorWindow::aboutscrClick() { aboutscr->setVisible(false); }

void TPluginEditorWindow::bgMouseMove(gui::ShiftState, int, int) { setInfo(""); }
