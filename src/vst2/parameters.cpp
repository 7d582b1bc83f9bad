// Parameters and programs: what the host and the editor read and change. The
// engine holds the values that sound; the current program keeps a copy.

#include <cstring>

#include "vst2/plugin.h"
#include "vst2/value_text.h"

namespace {
void copyText(char* destination, const char* source) { std::strcpy(destination, source); }
}  // namespace

// ---- Parameters -----------------------------------------------------------------

void APlugin::refreshEditor() {
    if (editor) editor->update();
}

void APlugin::setParameter(VstInt32 index, float value) {
    if (index >= 0 && index < kNumParams) {
        value = clampParameter(value);
        fEngine.setParameter(index, value);
        fPrograms[curProgram.get()].fValues[index].set(value);
    }
    refreshEditor();
}

void APlugin::setParameterAutomated(VstInt32 index, float value) { AudioEffectX::setParameterAutomated(index, value); }

ParameterValues APlugin::displayedValues() const { return fEngine.parameters(); }

float APlugin::getParameter(VstInt32 index) { return fEngine.parameter(index); }

void APlugin::getParameterName(VstInt32 index, char* text) {
    copyText(text, index >= 0 && index < kNumParams ? kParameters[index].name : "unknown");
}

void APlugin::getParameterDisplay(VstInt32 index, char* text) {
    value_text::formatParameterValue(getParameter(index), value_text::decimalSeparator(), text);
}

void APlugin::getParameterLabel(VstInt32 index, char* label) {
    copyText(label, index >= 0 && index < kNumParams ? kParameters[index].label : kPercentLabel);
}

// ---- Programs -------------------------------------------------------------------

void APlugin::setProgram(VstInt32 program) {
    if (program < 0 || program >= kNumPrograms) return;
    curProgram.set(program);
    fPrograms.apply(program, [this](VstInt32 index, float value) { setParameter(index, value); });
    if (!fEditorClosed.get()) refreshEditor();
}

void APlugin::setProgramName(char* name) {
    fPrograms[curProgram.get()].fName.set(name);
    if (!fEditorClosed.get()) refreshEditor();
}

// The interface gives a program name 24 bytes: hosts get at most 23
// characters and the zero, though a name keeps up to 48.
void APlugin::getProgramName(char* name) { fPrograms[curProgram.get()].fName.copyTo(name, kVstMaxProgNameLen); }

bool APlugin::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (index < 0 || index >= kNumPrograms) return false;
    fPrograms[index].fName.copyTo(text, kVstMaxProgNameLen);
    return true;
}
