// The same engine through both formats' own interfaces: the VST 2
// plug-in's processReplacing (through the record, host/plugin_instance.h)
// against the LV2 plug-in's run (through lilv, host/lv2_instance.h), in the
// same cases at 512-frame blocks. A format's binding should cost nothing
// next to the engine: the table gives LV2's time as a share of VST 2's.
//
//   scripts/bench          builds the linux preset and prints both tables

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/parameter_list.h"
#include "fastest_runs.h"
#include "lv2/ports.h"
#include "lv2_instance.h"
#include "plugin_instance.h"
#include "plugin_library.h"

namespace {

constexpr std::int32_t kFrames = 512;

// Stereo noise of one block, the same in every run.
struct Buffers {
    std::vector<float> inLeft, inRight, outLeft, outRight;
    Buffers() : inLeft(kFrames), inRight(kFrames), outLeft(kFrames), outRight(kFrames) {
        std::uint32_t seed = 12345;
        for (std::int32_t i = 0; i < kFrames; ++i) {
            seed = seed * 1664525u + 1013904223u;
            inLeft[i] = 0.5f * (static_cast<float>(seed >> 8) * 0x1.0p-23f - 1.0f);
            inRight[i] = -0.5f * inLeft[i];
        }
    }
};

// What a case does before it is timed: the effect past its fade-in, or a
// held sawtooth note past its attack and glide.
enum class Mode { EffectSettled, SynthHeld };
constexpr std::int64_t kWarmUpFrames = 60000;

void vst2Process(benchmark::State& state, Mode mode) {
    static host::PluginLibrary library(host::PluginLibrary::defaultPath());
    host::PluginInstance plugin(library);
    plugin.dispatch(effOpen);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.dispatch(effSetBlockSize, 0, kFrames);
    plugin.dispatch(effMainsChanged, 0, 1);
    if (mode == Mode::SynthHeld) plugin.sendMidi(0x90, 60, 100);
    Buffers buffers;
    float* inputs[2] = {buffers.inLeft.data(), buffers.inRight.data()};
    float* outputs[2] = {buffers.outLeft.data(), buffers.outRight.data()};
    for (std::int64_t done = 0; done < kWarmUpFrames; done += kFrames) plugin.processReplacing(inputs, outputs, kFrames);
    for (auto _ : state) plugin.processReplacing(inputs, outputs, kFrames);
    state.counters["frames"] = kFrames;
}

void lv2Run(benchmark::State& state, Mode mode) {
    static host::Lv2World world(ORVALUNE_LV2_BUNDLE);
    host::Lv2Instance instance(world.plugin(lv2::kPluginUri), 44100.0);
    if (!instance.ok()) {
        state.SkipWithError("the LV2 plug-in did not instantiate");
        return;
    }
    float controls[kNumParams];
    for (const ParameterInfo& parameter : kParameters) controls[parameter.index] = parameter.defaultValue;
    Buffers buffers;
    for (std::uint32_t port = 0; port < kNumParams; ++port) instance.connect(port, &controls[port]);
    instance.connect(lv2::kInLeft, buffers.inLeft.data());
    instance.connect(lv2::kInRight, buffers.inRight.data());
    instance.connect(lv2::kOutLeft, buffers.outLeft.data());
    instance.connect(lv2::kOutRight, buffers.outRight.data());
    instance.connectMidi(lv2::kMidiIn);
    instance.activate();
    if (mode == Mode::SynthHeld) instance.addMidi(0, {0x90, 60, 100});
    instance.run(kFrames);
    instance.clearSequence();  // an empty sequence every run, as hosts send
    for (std::int64_t done = kFrames; done < kWarmUpFrames; done += kFrames) instance.run(kFrames);
    for (auto _ : state) instance.run(kFrames);
    state.counters["frames"] = kFrames;
}

// Prints the usual console output and, at the end, each case's LV2 time as
// a share of its VST 2 time.
class ShareReporter : public bench::FastestRunsReporter {
public:
    void Finalize() override {
        FastestRunsReporter::Finalize();
        std::printf("\n%-24s %14s %14s %10s\n", "case (512 frames)", "VST 2 ns/frame", "LV2 ns/frame", "LV2/VST 2");
        for (const std::string mode : {"effectSettled", "synthHeld"}) {
            const double* vst2 = nsPerFrame("vst2Process/" + mode);
            const double* lv2 = nsPerFrame("lv2Run/" + mode);
            if (vst2 && lv2) std::printf("%-24s %14.2f %14.2f %10.3f\n", mode.c_str(), *vst2, *lv2, *lv2 / *vst2);
        }
    }
};

}  // namespace

BENCHMARK_CAPTURE(vst2Process, effectSettled, Mode::EffectSettled)->ComputeStatistics("min", bench::fastest);
BENCHMARK_CAPTURE(lv2Run, effectSettled, Mode::EffectSettled)->ComputeStatistics("min", bench::fastest);
BENCHMARK_CAPTURE(vst2Process, synthHeld, Mode::SynthHeld)->ComputeStatistics("min", bench::fastest);
BENCHMARK_CAPTURE(lv2Run, synthHeld, Mode::SynthHeld)->ComputeStatistics("min", bench::fastest);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    ShareReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
