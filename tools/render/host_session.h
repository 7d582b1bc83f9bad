// One plug-in instance driven the way a host drives it: the library loaded,
// `main` called, effOpen, the sample rate and block size announced; then
// programs and parameters, effMainsChanged 1 before processing, and at the
// end effMainsChanged 0 and effClose.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin_instance.h"
#include "plugin_library.h"
#include "values.h"

namespace render {

class HostSession {
public:
    // Throws std::runtime_error when the binary cannot be loaded or gives
    // no usable instance.
    HostSession(const std::string& pluginPath, double sampleRate, int blockSize);
    // Switches the instance off if it is on, then closes it.
    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    host::PluginInstance& plugin() noexcept { return *instance_; }
    const AEffect& effect() const noexcept { return *instance_->effect(); }
    double sampleRate() const noexcept { return sampleRate_; }
    int blockSize() const noexcept { return blockSize_; }

    // The parameter names the plug-in reports, for resolving names on the
    // command line.
    const ParameterTable& parameters() const noexcept { return parameters_; }

    // Throws UsageError for a program the plug-in does not have.
    void selectProgram(VstInt32 program);
    // Throws UsageError for an unknown name or a bad value.
    void applySetting(const Setting& setting);

    // The start values of a render, set the way a host restores a preset: a
    // program first (-p, or "program=N" among the settings), then the
    // parameter settings ("NAME=VALUE[,...]") in parameter-index order,
    // whatever their order on the command line; of two values for one
    // parameter the later counts. Throws UsageError.
    void configure(const std::optional<int>& program, const std::vector<std::string>& settings);

    // Brings the chosen vowel to full level before the render starts: the
    // plug-in would otherwise fade its filter bank in from silence over the
    // morph time (and hold it at silence if the morph time was set after
    // its start). The morph time is set to 0 and the vowel set again, a few
    // frames of silence run through the switched-on plug-in and are
    // discarded, and the morph time gets its value back, which holds the
    // gains on the vowel. The parameter values end as they were.
    void startAtFullLevel();

    // The parameter values as the plug-in holds them now.
    std::vector<float> parameterValues();

    // effMainsChanged 1 / 0.
    void switchOn();
    void switchOff();

private:
    std::unique_ptr<host::PluginLibrary> library_;
    std::unique_ptr<host::PluginInstance> instance_;
    double sampleRate_;
    int blockSize_;
    bool on_ = false;
    ParameterTable parameters_{{}};
};

}  // namespace render
