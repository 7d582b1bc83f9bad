// The info command: what a host sees of the plug-in after `main` and effOpen,
// asked through the same requests a host sends.

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "host_session.h"

namespace render {

namespace {

// Takes the code's bytes from the highest to the lowest, so 0x41424344 gives "ABCD"; any
// unprintable byte shows as '?'.
std::string fourCharText(VstInt32 code) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((static_cast<std::uint32_t>(code) >> shift) & 0xFF);
        text += std::isprint(static_cast<unsigned char>(c)) ? c : '?';
    }
    return text;
}

std::string flagNames(VstInt32 flags) {
    struct Flag {
        VstInt32 bit;
        const char* name;
    } static const kFlags[] = {
        {effFlagsHasEditor, "hasEditor"},   {effFlagsHasClip, "hasClip"},
        {effFlagsHasVu, "hasVu"},           {effFlagsCanMono, "canMono"},
        {effFlagsCanReplacing, "canReplacing"}, {effFlagsProgramChunks, "programChunks"},
        {effFlagsIsSynth, "isSynth"},       {effFlagsNoSoundInStop, "noSoundInStop"},
        {effFlagsCanDoubleReplacing, "canDoubleReplacing"},
    };
    // Names the set bits in table order and collects any bit the table lacks in rest, printed as
    // one decimal number after the names; no bit at all gives "none".
    std::string text;
    VstInt32 rest = flags;
    for (const Flag& flag : kFlags) {
        if (!(flags & flag.bit)) continue;
        text += (text.empty() ? "" : ", ") + std::string(flag.name);
        rest &= ~flag.bit;
    }
    if (rest) text += (text.empty() ? "" : ", ") + std::string("other bits ") + std::to_string(rest);
    return text.empty() ? "none" : text;
}

const char* categoryName(VstIntPtr category) {
    static const char* const kNames[] = {"unknown", "effect", "synth", "analysis", "mastering", "spatializer",
                                         "room effect", "surround effect", "restoration", "offline", "shell",
                                         "generator"};
    // Twelve names indexed by the category number; a negative number, or one from 12 up, prints
    // "?".
    return category >= 0 && category < 12 ? kNames[category] : "?";
}

// A positive answer means yes, a negative one no, and 0 that the plug-in does not say.
const char* canDoText(VstIntPtr answer) { return answer > 0 ? "yes" : answer < 0 ? "no" : "don't know"; }

}  // namespace

int versionCommand(const Options& options) {
    // Printed and flushed before the plug-in is loaded, so the tool's own version is already out
    // even if loading fails or ends the process.
    std::printf("orvalune-render %s\n", ORVALUNE_VERSION);
    std::fflush(stdout);
    // The rate is fixed at 44100 Hz here, whatever -r says.
    HostSession session(pluginPath(options), 44100.0, options.blockSize);
    host::PluginInstance& plugin = session.plugin();
    std::printf("plug-in %s by %s, version %d (vendor version %ld), %s\n", plugin.text(effGetEffectName).c_str(),
                plugin.text(effGetVendorString).c_str(), session.effect().version,
                static_cast<long>(plugin.dispatch(effGetVendorVersion)), pluginPath(options).c_str());
    return 0;
}

int infoCommand(const Options& options) {
    HostSession session(pluginPath(options), options.sampleRate.value_or(44100.0), options.blockSize);
    // The program and settings are applied first, so the parameter values and the current program
    // printed below are the configured ones.
    session.configure(options.program, options.settings);
    host::PluginInstance& plugin = session.plugin();
    const AEffect& effect = session.effect();

    std::printf("plug-in       %s\n", pluginPath(options).c_str());
    std::printf("effect name   %s\n", plugin.text(effGetEffectName).c_str());
    std::printf("vendor        %s\n", plugin.text(effGetVendorString).c_str());
    std::printf("product       %s\n", plugin.text(effGetProductString).c_str());
    std::printf("version       vendor %ld, plug-in %d, VST %ld\n", static_cast<long>(plugin.dispatch(effGetVendorVersion)),
                effect.version, static_cast<long>(plugin.dispatch(effGetVstVersion)));
    std::printf("unique ID     %s (0x%08X)\n", fourCharText(effect.uniqueID).c_str(),
                static_cast<unsigned>(effect.uniqueID));
    const VstIntPtr category = plugin.dispatch(effGetPlugCategory);
    std::printf("category      %ld (%s)\n", static_cast<long>(category), categoryName(category));
    std::printf("inputs        %d\n", effect.numInputs);
    std::printf("outputs       %d", effect.numOutputs);
    // A label is printed only for pins whose properties request answers non-zero; %.*s bounds it
    // to the label array, which need not end in a terminator.
    for (VstInt32 pin = 0; pin < effect.numOutputs; ++pin) {
        VstPinProperties properties{};
        if (plugin.dispatch(effGetOutputProperties, pin, 0, &properties))
            std::printf("%s\"%.*s\"", pin == 0 ? " (" : ", ", static_cast<int>(sizeof properties.label),
                        properties.label);
        if (pin == effect.numOutputs - 1) std::printf(")");
    }
    std::printf("\n");
    std::printf("flags         0x%X (%s)\n", static_cast<unsigned>(effect.flags), flagNames(effect.flags).c_str());
    std::printf("latency       %d frames\n", effect.initialDelay);
    std::printf("can do       ");
    for (const char* capability : {"receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent",
                                   "bypass", "offline"}) {
        // effCanDo takes a writable pointer, hence the copy of each string literal.
        std::string text = capability;
        std::printf(" %s %s;", capability, canDoText(plugin.dispatch(effCanDo, 0, 0, text.data())));
    }
    std::printf("\n");

    std::printf("\nparameters (%d)\n", effect.numParams);
    std::printf("  %-3s %-14s %-9s %-8s %s\n", "#", "name", "value", "display", "label");
    for (VstInt32 i = 0; i < effect.numParams; ++i) {
        // Each row gives the index, the name, the value getParameter returns, and the plug-in's
        // own display text and unit label.
        std::printf("  %-3d %-14s %-9.6f %-8s %s\n", i, plugin.text(effGetParamName, i).c_str(),
                    static_cast<double>(plugin.getParameter(i)), plugin.text(effGetParamDisplay, i).c_str(),
                    plugin.text(effGetParamLabel, i).c_str());
    }

    // The current program comes from effGetProgram after configure, so a -p choice shows here.
    std::printf("\nprograms (%d, current %ld)\n", effect.numPrograms, static_cast<long>(plugin.dispatch(effGetProgram)));
    for (VstInt32 i = 0; i < effect.numPrograms; ++i) {
        // Each name is asked for by index with effGetProgramNameIndexed, so listing them does not
        // switch the current program.
        const std::string name = plugin.text(effGetProgramNameIndexed, i, -1);
        std::printf("  %-3d %s\n", i, name.c_str());
    }
    return 0;
}

}  // namespace render
