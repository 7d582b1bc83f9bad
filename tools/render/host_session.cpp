/*
 * Loads a VST 2 plug-in binary and drives one instance of it as a host would. The constructor
 * creates and checks the instance, opens it, sends it the sample rate and block size, and reads
 * its parameter names into a ParameterTable, which the methods use to resolve names and values.
 * Start values are set through configure or applySetting; startAtFullLevel pre-rolls briefly;
 * switchOn and switchOff bracket processing, with on_ recording the state so that the destructor
 * can switch off before closing.
 */
#include "host_session.h"

#include <algorithm>
#include <stdexcept>

#include "renderer.h"

#include "errors.h"

namespace render {

HostSession::HostSession(const std::string& pluginPath, double sampleRate, int blockSize)
    : library_(std::make_unique<host::PluginLibrary>(pluginPath)), sampleRate_(sampleRate), blockSize_(blockSize) {
    instance_ = std::make_unique<host::PluginInstance>(*library_);
    // A false instance means the entry point gave no effect record.
    if (!*instance_) throw std::runtime_error("'" + pluginPath + "' created no plug-in instance");
    if (instance_->effect()->magic != kEffectMagic) {
        // Not a record we may talk to: drop it without sending effClose.
        static_cast<void>(instance_.release());
        throw std::runtime_error("'" + pluginPath + "' answered with a record that is not a VST 2 plug-in");
    }
    // Opened before anything else, then given the rate and block size, so these are known before
    // names are read or audio runs.
    plugin().dispatch(effOpen);
    plugin().dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(sampleRate));
    plugin().dispatch(effSetBlockSize, 0, blockSize);

    std::vector<std::string> names;
    // The names are read after effOpen, one per parameter index, so the table's indices match the
    // plug-in's.
    for (VstInt32 i = 0; i < effect().numParams; ++i) names.push_back(plugin().text(effGetParamName, i));
    parameters_ = ParameterTable(std::move(names));
}

HostSession::~HostSession() {
    if (!instance_ || !*instance_) return;
    // An instance that is still switched on gets turned off before it is closed.
    if (on_) switchOff();
    instance_->close();
}

void HostSession::selectProgram(VstInt32 program) {
    const VstInt32 count = effect().numPrograms;
    // With 8 programs the valid range is 0..7; this error is thrown before anything is sent.
    if (program < 0 || program >= count)
        throw UsageError("program " + std::to_string(program) + " is out of range 0.." + std::to_string(count - 1));
    plugin().dispatch(effSetProgram, 0, program);
}

void HostSession::applySetting(const Setting& setting) {
    const VstInt32 index = parameters_.resolve(setting.name);
    plugin().setParameter(index, parameters_.value(index, setting.value));
}

// The program is applied first and the parameters after it, in index order, as the help text
// describes a preset restore.
void HostSession::configure(const std::optional<int>& program, const std::vector<std::string>& settings) {
    std::optional<VstInt32> chosenProgram;
    if (program) chosenProgram = *program;
    std::vector<std::pair<VstInt32, float>> values;
    for (const std::string& text : settings) {
        for (const Setting& setting : parseSettings(text)) {
            if (setting.name == "program") {
                // -p and a program= inside -s are refused together, whereas two program= settings
                // are accepted and the later one wins.
                if (program) throw UsageError("the program is given twice: with -p and with -s program=");
                chosenProgram = parseProgram(setting.value, effect().numPrograms);
                continue;
            }
            const VstInt32 index = parameters_.resolve(setting.name);
            values.emplace_back(index, parameters_.value(index, setting.value));
        }
    }
    if (chosenProgram) selectProgram(*chosenProgram);
    // The sort is stable, so repeats of one parameter keep their given order and the last one
    // wins; e.g. vowel=e,drywet=0.2 then vowel=i ends with vowel i.
    std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, value] : values) plugin().setParameter(index, value);
}

void HostSession::startAtFullLevel() {
    const VstInt32 morph = parameters_.resolve("morph");
    const VstInt32 vowel = parameters_.resolve("vowel");
    const float morphTime = plugin().getParameter(morph);
    plugin().setParameter(morph, 0.0f);
    // Sending the current vowel again makes it a fresh vowel change under the zero morph time.
    plugin().setParameter(vowel, plugin().getParameter(vowel));

    // A morph of length 0 lands on the vowel at the first frame.
    constexpr int kPreRollFrames = 16;
    RenderJob preRoll;
    preRoll.frames = kPreRollFrames;
    // At most 16 frames per block, so the whole pre-roll takes a single block even when blockSize_
    // is larger; its output is discarded.
    preRoll.blockSize = std::min(kPreRollFrames, blockSize_);
    render(plugin(), preRoll, [](const float*, const float*, int) {});

    // The user's morph time comes back only after the pre-roll, so later vowel changes morph over
    // it.
    plugin().setParameter(morph, morphTime);
}

std::vector<float> HostSession::parameterValues() {
    std::vector<float> values;
    for (VstInt32 i = 0; i < effect().numParams; ++i) values.push_back(plugin().getParameter(i));
    return values;
}

void HostSession::switchOn() {
    plugin().dispatch(effMainsChanged, 0, 1);
    on_ = true;
}

void HostSession::switchOff() {
    plugin().dispatch(effMainsChanged, 0, 0);
    on_ = false;
}

}  // namespace render
