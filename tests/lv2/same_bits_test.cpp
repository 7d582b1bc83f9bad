// The LV2 plug-in gives the same bits as the VST 2 one. Both play the
// scenarios the digests are made of (tests/host/scenarios.cpp), as an LV2
// host drives a plug-in: a parameter change reaches the plug-in at the next
// block boundary, only when its value changed, in index order; the block's
// MIDI comes with it, each message at its frame. The LV2 plug-in is loaded
// from the build's bundle through lilv, the VST 2 one from Orvalune.so
// through its `main`, each at 44.1, 48 and 96 kHz.
//
// What only VST 2 has plays as an LV2 host would: a program is its values
// set as ports, the accumulating call is the replacing one, and the sample
// rate stays the one the instance was made with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/parameter_list.h"
#include "event_list.h"
#include "lv2/ports.h"
#include "lv2_instance.h"
#include "plugin_instance.h"
#include "plugin_library.h"
#include "scenarios.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A scenario's calls as an LV2 host makes them: the values and the MIDI wait
// for the next block.
class BlockBoundaryPlayer : public ScenarioPlayer {
public:
    BlockBoundaryPlayer() {
        for (const ParameterInfo& parameter : kParameters) values_[parameter.index] = parameter.defaultValue;
    }

    void set(std::int32_t index, float value) override { values_[index] = value; }
    void events(std::initializer_list<Midi> messages) override { midi_.insert(midi_.end(), messages); }
    // Every program holds the defaults.
    void program(std::int32_t) override {
        for (const ParameterInfo& parameter : kParameters) values_[parameter.index] = parameter.defaultValue;
    }
    void sampleRate(float) override {}

protected:
    float values_[kNumParams];
    std::vector<Midi> midi_;  // for the next block
};

class Vst2Player : public BlockBoundaryPlayer {
public:
    Vst2Player(host::PluginLibrary& library, float rate) : plugin_(std::make_unique<host::PluginInstance>(library)) {
        plugin_->dispatch(effOpen);
        plugin_->dispatch(effSetSampleRate, 0, 0, nullptr, rate);
        plugin_->dispatch(effSetBlockSize, 0, 4096);
        plugin_->dispatch(effMainsChanged, 0, 1);
        for (const ParameterInfo& parameter : kParameters) applied_[parameter.index] = bitsOf(parameter.defaultValue);
    }

protected:
    void process(float** in, float** out, std::int32_t frames, bool) override {
        for (std::int32_t index = 0; index < kNumParams; ++index) {
            if (bitsOf(values_[index]) == applied_[index]) continue;
            applied_[index] = bitsOf(values_[index]);
            plugin_->setParameter(index, values_[index]);
        }
        if (!midi_.empty()) {
            host::EventList list;
            for (const Midi& message : midi_) list.add({message.status, message.data1, message.data2, message.frame});
            plugin_->dispatch(effProcessEvents, 0, 0, list.get());
            midi_.clear();
        }
        plugin_->processReplacing(in, out, frames);
    }

private:
    std::unique_ptr<host::PluginInstance> plugin_;
    std::uint32_t applied_[kNumParams];
};

class Lv2Player : public BlockBoundaryPlayer {
public:
    Lv2Player(const LilvPlugin* plugin, float rate) : instance_(plugin, rate) {
        for (std::uint32_t port = 0; port < kNumParams; ++port) instance_.connect(port, &values_[port]);
        instance_.connectMidi(lv2::kMidiIn);
        instance_.activate();
    }
    ~Lv2Player() override { instance_.deactivate(); }
    bool ok() const { return instance_.ok(); }

protected:
    void process(float** in, float** out, std::int32_t frames, bool) override {
        instance_.clearSequence();
        for (const Midi& message : midi_) instance_.addMidi(message.frame, {message.status, message.data1, message.data2});
        midi_.clear();
        instance_.connect(lv2::kInLeft, in[0]);
        instance_.connect(lv2::kInRight, in[1]);
        instance_.connect(lv2::kOutLeft, out[0]);
        instance_.connect(lv2::kOutRight, out[1]);
        instance_.run(static_cast<std::uint32_t>(frames));
    }

private:
    host::Lv2Instance instance_;
};

// A parameter change and MIDI inside the same block, as a host automates
// while notes play.
void changeAndMidiInOneBlock(ScenarioPlayer& s) {
    s.set(kDryWet, 0.2f);
    s.run(3000, {512}, 0.3f);
    for (int i = 0; i < 6; ++i) {
        s.set(kVowel, 0.1f * static_cast<float>(i % 5));
        s.set(kWaveform, i % 2 ? 0.4f : 0.0f);
        s.set(kMorphTime, 0.01f * static_cast<float>(i));
        s.events({{0x90, static_cast<unsigned char>(60 + i), 100, 100}, {0x80, static_cast<unsigned char>(60 + i), 0, 300}});
        s.run(512, {512}, 0.3f);
        s.run(4000, {256, 64}, 0.3f);
    }
}

class SameBits : public ::testing::TestWithParam<float> {};

TEST_P(SameBits, EveryScenarioGivesTheSameOutput) {
    const float rate = GetParam();
    host::PluginLibrary library(host::PluginLibrary::defaultPath());
    host::Lv2World world(ORVALUNE_LV2_BUNDLE);
    const LilvPlugin* plugin = world.plugin(lv2::kPluginUri);
    ASSERT_NE(plugin, nullptr) << "no " << lv2::kPluginUri << " in " << ORVALUNE_LV2_BUNDLE;

    std::vector<Scenario> scenarios = kScenarios;
    scenarios.push_back({"change-and-midi-in-one-block", 44100.0f, changeAndMidiInOneBlock});
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        Vst2Player vst2(library, rate);
        Lv2Player lv2(plugin, rate);
        ASSERT_TRUE(lv2.ok());
        scenario.play(vst2);
        scenario.play(lv2);
        const std::vector<float>& expected = vst2.output();
        const std::vector<float>& got = lv2.output();
        ASSERT_EQ(got.size(), expected.size());
        std::size_t first = 0;
        while (first < got.size() && bitsOf(got[first]) == bitsOf(expected[first])) ++first;
        EXPECT_EQ(first, got.size()) << "first difference at frame " << first / 2 << ": LV2 " << got[first]
                                     << ", VST 2 " << expected[first];
    }
}

// A host restoring a session sets the ports before the first run: only the
// changed morph time reaches the engine, the vowel stays the default. The
// start-up fade-in then goes on over the new length, so the filtered sound
// is there, as in the VST 2 plug-in restored the same way.
TEST(Lv2Session, ARestoredMorphTimeWithTheDefaultVowelSounds) {
    host::PluginLibrary library(host::PluginLibrary::defaultPath());
    host::Lv2World world(ORVALUNE_LV2_BUNDLE);
    auto restored = [](ScenarioPlayer& s) {
        s.set(kMorphTime, 0.05f);  // 0.2 s
        s.run(44100, {512}, 0.5f);
    };
    Vst2Player vst2(library, 44100.0f);
    Lv2Player lv2(world.plugin(lv2::kPluginUri), 44100.0f);
    restored(vst2);
    restored(lv2);
    EXPECT_TRUE(lv2.output() == vst2.output());
    float peak = 0.0f;
    for (std::size_t i = 2 * 22050; i < lv2.output().size(); ++i) peak = std::max(peak, std::fabs(lv2.output()[i]));
    EXPECT_GT(peak, 0.01f) << "the filtered sound after the fade-in";
}

INSTANTIATE_TEST_SUITE_P(Rates, SameBits, ::testing::Values(44100.0f, 48000.0f, 96000.0f),
                         [](const ::testing::TestParamInfo<float>& rate) {
                             return std::to_string(static_cast<int>(rate.param)) + "Hz";
                         });

}  // namespace
