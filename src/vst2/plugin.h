// APlugin, the VST 2 plug-in instance: it owns one sound engine and a bank
// of eight programs and translates the host's requests for them.
//
// One source per concern:
//   host_binding.cpp  creation, teardown, identity, capabilities, pins, VU
//   parameters.cpp    parameters, programs, their names and texts
//   processing.cpp    the host's blocks and MIDI event lists, for the engine
//   plugin_editor.*   the editor object
//
// Threads: the host calls processing (and processEvents, between blocks) on
// its audio thread; parameter, program and identity requests arrive on any
// thread, the editor's controls on the user-interface thread. What crosses
// threads is a SharedValue (a relaxed atomic) here and in the engine.
#pragma once

#include <cstdint>

#include "editor/instance_view.h"
#include "engine/engine.h"
#include "programs/program_bank.h"
#include "vst/audioeffect.h"
#include "vst2/processing_thread.h"

class APlugin : public AudioEffectX, public InstanceView {
public:
    explicit APlugin(audioMasterCallback audioMaster);
    ~APlugin() override;

    // ---- Parameters and programs (parameters.cpp); any thread -------------
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;

    // ---- The editor window's view (parameters.cpp); any thread -------------
    void setParameterAutomated(VstInt32 index, float value) override;
    ParameterValues displayedValues() const override;
    // Kept by the editor object: true while its window is closed, when
    // program changes need not refresh it.
    void setEditorClosed(bool closed) { fEditorClosed.set(closed ? 1 : 0); }
    bool editorClosed() const { return fEditorClosed.get() != 0; }

    // ---- Host binding and identity (host_binding.cpp); any thread ---------
    float getVu() override;
    void setSampleRate(float rate) override;
    void suspend() override;
    void resume() override;
    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstInt32 canDo(char* text) override;

    // ---- MIDI and audio (processing.cpp); audio thread ---------------------
    // Queues every MIDI event of the list for the next block, at its deltaFrames.
    VstInt32 processEvents(VstEvents* events) override;
    // Both read inputs[0..1] and write outputs[0..1]; the buffers may be the
    // same. process adds to the outputs, processReplacing overwrites them.
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

protected:
    // ---- Fields, in order -------------------------------------------------
    Engine fEngine;
    ProgramBank fPrograms;
    // Nonzero while the editor window is closed (kept by the editor object).
    SharedValue<std::uint8_t> fEditorClosed{0};
    SharedValue<float> fVu{0.0f};
    // The thread of the latest processing call, which MIDI event lists are
    // told apart by.
    ProcessingThread fProcessingThread;

    // process() adds the engine's output to the host's buffers: the engine
    // writes a block here first (audio thread only).
    static constexpr VstInt32 kAddFrames = 8192;
    float fAddBuffer[2][kAddFrames];

private:
    void refreshEditor();
};
