// The eight programs: a value of every parameter and a name each. Formats
// whose hosts keep presets themselves (LV2) need none; the VST 2 binding owns
// one bank and selects, renames and lists its programs.
#pragma once

#include <cstdint>

#include "engine/parameter_list.h"
#include "engine/shared_value.h"
#include "programs/program_name.h"

constexpr std::int32_t kNumPrograms = 8;

// One program. Its values change only while it is the current program.
class APluginProgram {
public:
    // The defaults of kParameters, and the name "Init".
    APluginProgram();

    // The program's value of a parameter index 0 to 7; nullptr for any other index.
    SharedValue<float>* value(std::int32_t index);

    SharedValue<float> fValues[kNumParams];  // by parameter index
    ProgramName fName{"Init"};
};

class ProgramBank {
public:
    // Eight programs of default values, named "Init Preset 01" to "Init Preset 08".
    ProgramBank();
    ProgramBank(const ProgramBank&) = delete;
    ProgramBank& operator=(const ProgramBank&) = delete;

    // Program 0 to 7; the caller checks the index.
    APluginProgram& operator[](std::int32_t program) { return fPrograms[program]; }

    // Applies program `program`'s values through `set(index, value)` in
    // kApplyOrder, the order that lets the morph time hold a running morph
    // before the vowel starts a new one.
    template <typename Setter>
    void apply(std::int32_t program, Setter set) {
        for (PluginParameter index : kApplyOrder) set(index, fPrograms[program].fValues[index].get());
    }

private:
    APluginProgram fPrograms[kNumPrograms];
};
