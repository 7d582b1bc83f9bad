// TPluginEditorWindow: the plug-in's editor window, 339 by 220 pixels of
// bitmaps with six sliders, five vowel buttons, the waveform switch, the
// randomise area, the about strip and panel and an info line that names what
// lies under the mouse. Its controls come from the form description in
// plugin_editor_form.cpp.
//
// The window reads only its own copies of the parameter values (written by the
// editor object's update() on any thread) and changes parameters only through
// the instance's setters (its InstanceView): the sliders through setParameterAutomated, which also
// tells the host, everything else through setParameter. Everything else runs
// on the user-interface thread.
#pragma once

#include <string>

#include "editor/instance_view.h"
#include "gui/form.h"
#include "engine/shared_value.h"

class TPluginEditorWindow : public gui::Form {
public:
    // Builds the form from its description and runs FormCreate; not yet shown.
    TPluginEditorWindow();
    ~TPluginEditorWindow() override;

    // ---- Controls, bound by name when the form is built ----------------------
    gui::Timer* Updater = nullptr;
    gui::Image* bg = nullptr;
    gui::Image* vow_a = nullptr;
    gui::Image* vow_e = nullptr;
    gui::Image* vow_i = nullptr;
    gui::Image* vow_o = nullptr;
    gui::Image* vow_u = nullptr;
    gui::Image* prelease = nullptr;
    gui::Image* release = nullptr;
    gui::Label* info = nullptr;
    gui::Image* pattack = nullptr;
    gui::Image* attack = nullptr;
    gui::Image* filterlogo = nullptr;
    gui::Image* drywet = nullptr;
    gui::Image* pdrywet = nullptr;
    gui::Image* morph = nullptr;
    gui::Image* pmorph = nullptr;
    gui::Image* glide = nullptr;
    gui::Image* pglide = nullptr;
    gui::Image* noi = nullptr;
    gui::Image* saw = nullptr;
    gui::Image* squ = nullptr;
    gui::Image* vol = nullptr;
    gui::Image* pvol = nullptr;
    gui::Image* rand = nullptr;
    gui::Image* about = nullptr;
    gui::Image* aboutscr = nullptr;
    gui::Label* version = nullptr;

    // ---- The window's own fields -----------------------------------------------
    // Binds the window to the instance it shows and shows the instance's
    // values at once: the pointers and the waveform face, not only after the
    // first timer tick. Until then the controls send nothing.
    void attach(InstanceView& instance);
    // Unbinds the window from its instance: from now on its controls send
    // nothing. For a window closed while one of its handlers still runs.
    void detach() { fInstance = nullptr; }
    // Copies the instance's values into fValues; any thread.
    void takeValues();

    // The instance, set by attach.
    InstanceView* fInstance = nullptr;
    // Copies of the parameter values by index, for display; written by the
    // editor object on any thread, read here on the user-interface thread.
    SharedValue<float> fValues[kNumParams];

    // The timer handler, also called at every open: places
    // the six pointers and shows the waveform face from the copies.
    void UpdaterTimer();

    int clientWidth() const { return width(); }
    int clientHeight() const { return height(); }
    // The window text; there is no title bar that shows it.
    static constexpr const char* kCaption = "Orvalune";
    const char* caption() const override { return kCaption; }

private:
    struct Slider;
    struct VowelButton;
    static const Slider kSliders[];
    static const VowelButton kVowelButtons[];

    void bindNames(gui::Bindings& bindings);
    void setInfo(const std::string& text);
    void sliderMove(const Slider& slider, gui::ShiftState shift, int x, int y);
    void placePointer(const Slider& slider);
    void showWaveformFace(gui::Image* face);
    void setParameter(int index, float value);

    // ---- Handlers ------------------------------------------------------------------
    // The six sliders and five vowel buttons are bound from their tables
    // (kSliders, kVowelButtons); the other controls' handlers follow.
    void FormCreate();
    void bgMouseMove(gui::ShiftState shift, int x, int y);

    void sawMouseDown(gui::MouseButton button, gui::ShiftState shift, int x, int y);
    void squMouseDown(gui::MouseButton button, gui::ShiftState shift, int x, int y);
    void noiMouseDown(gui::MouseButton button, gui::ShiftState shift, int x, int y);
    void squMouseMove(gui::ShiftState shift, int x, int y);

    void randMouseMove(gui::ShiftState shift, int x, int y);
    void randMouseUp(gui::MouseButton button, gui::ShiftState shift, int x, int y);
    void aboutMouseMove(gui::ShiftState shift, int x, int y);
    void aboutMouseUp(gui::MouseButton button, gui::ShiftState shift, int x, int y);
    void aboutscrClick();
};
