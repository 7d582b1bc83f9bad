// The LV2 plug-in's identity and ports, known to the plug-in, its UI and the
// bundle's description (describe.cpp). The eight parameters come first, as
// control inputs in the VST 2 index order, so that port i is parameter i in
// both formats; then the audio and the MIDI ports.
#pragma once

#include <cstdint>

#include "engine/parameter_list.h"

namespace lv2 {

constexpr const char* kPluginUri = "urn:orvalune:kessaron";
constexpr const char* kUiUri = "urn:orvalune:kessaron#ui";
// The two binaries of the bundle, beside its description.
constexpr const char* kPluginBinary = "Orvalune_dsp.so";
constexpr const char* kUiBinary = "Orvalune_ui.so";

enum Port : std::uint32_t {
    kFirstControl = 0,  // ports 0..7: parameter index = port index
    kInLeft = kNumParams,
    kInRight,
    kOutLeft,
    kOutRight,
    kMidiIn,
    kNumPorts
};

// The audio and MIDI ports' symbols and names.
struct StreamPort {
    Port port;
    const char* symbol;
    const char* name;
};
constexpr StreamPort kStreamPorts[] = {
    {kInLeft, "in_left", "Input left"},
    {kInRight, "in_right", "Input right"},
    {kOutLeft, "out_left", "Output left"},
    {kOutRight, "out_right", "Output right"},
    {kMidiIn, "midi_in", "MIDI input"},
};

}  // namespace lv2
