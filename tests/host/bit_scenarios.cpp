// Plays the fixed scenarios (scenarios.cpp) through this build's plug-in and
// prints one line per scenario: its name and a digest of every output
// sample's bits. Every build must print the same lines:
// tests/cross/bit_identity.sh compares the Linux, 64-bit Windows and 32-bit
// Linux builds, and with --expect FILE the program compares its lines with
// FILE and fails on a difference.

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "event_list.h"
#include "plugin_instance.h"
#include "plugin_library.h"
#include "scenarios.h"

namespace {

// The scenario's calls, each sent to the VST 2 plug-in the moment it is made.
class Vst2Player : public ScenarioPlayer {
public:
    Vst2Player(host::PluginLibrary& library, float sampleRate) : plugin_(std::make_unique<host::PluginInstance>(library)) {
        plugin_->dispatch(effOpen);
        plugin_->dispatch(effSetSampleRate, 0, 0, nullptr, sampleRate);
        plugin_->dispatch(effSetBlockSize, 0, 1024);
        plugin_->dispatch(effMainsChanged, 0, 1);
    }

    void set(std::int32_t index, float value) override { plugin_->setParameter(index, value); }
    void events(std::initializer_list<Midi> messages) override {
        host::EventList list;
        for (const Midi& message : messages) list.add({message.status, message.data1, message.data2, message.frame});
        plugin_->dispatch(effProcessEvents, 0, 0, list.get());
    }
    void program(std::int32_t program) override { plugin_->dispatch(effSetProgram, 0, program); }
    void sampleRate(float rate) override { plugin_->dispatch(effSetSampleRate, 0, 0, nullptr, rate); }

protected:
    void process(float** in, float** out, std::int32_t frames, bool accumulate) override {
        if (accumulate)
            plugin_->process(in, out, frames);
        else
            plugin_->processReplacing(in, out, frames);
    }

private:
    std::unique_ptr<host::PluginInstance> plugin_;
};

}  // namespace

int main(int argc, char** argv) {
    try {
        host::PluginLibrary library(host::PluginLibrary::defaultPath());
        std::string lines;
        for (const Scenario& scenario : kScenarios) {
            Vst2Player player(library, scenario.sampleRate);
            scenario.play(player);
            char line[128];
            std::snprintf(line, sizeof line, "%s %016" PRIx64 "\n", scenario.name, player.digest());
            lines += line;
        }
        std::fputs(lines.c_str(), stdout);

        if (argc == 3 && std::strcmp(argv[1], "--expect") == 0) {
            std::FILE* file = std::fopen(argv[2], "rb");
            if (!file) {
                std::fprintf(stderr, "cannot read %s\n", argv[2]);
                return 2;
            }
            std::string expected;
            char buffer[256];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) expected.append(buffer, n);
            std::fclose(file);
            if (expected != lines) {
                std::fprintf(stderr, "output bits differ from %s, which holds:\n%s", argv[2], expected.c_str());
                return 1;
            }
        }
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
