/*
 * Fills each program with the parameter defaults, then gives the bank's eight programs numbered
 * names in place of the "Init" each program starts with.
 */
#include "programs/program_bank.h"

#include <cstdio>

APluginProgram::APluginProgram() {
    for (const ParameterInfo& parameter : kParameters) fValues[parameter.index].set(parameter.defaultValue);
}

SharedValue<float>* APluginProgram::value(std::int32_t index) {
    return index >= 0 && index < kNumParams ? &fValues[index] : nullptr;
}

ProgramBank::ProgramBank() {
    for (std::int32_t i = 0; i < kNumPrograms; ++i) {
        char name[kProgramNameMax + 1];
        // Numbers count from 1 and are zero-padded, so program 0 is named "Init Preset 01";
        // snprintf keeps the name within kProgramNameMax characters.
        std::snprintf(name, sizeof name, "Init Preset %02d", static_cast<int>(i + 1));
        fPrograms[i].fName.set(name);
    }
}
