// Input a host should never send, through lilv: the plug-in refuses what it
// cannot run at, clamps control values as the VST 2 setter does, ignores
// atoms that are not MIDI channel messages and never reads past its
// sequence. The AddressSanitizer build runs these too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "engine/parameter_list.h"
#include "lv2/ports.h"
#include "lv2_instance.h"
#include "plugin_instance.h"
#include "plugin_library.h"

namespace {

// Each play() runs kBlocks runs of kBlock frames, 40 × 256 = 10240 frames, and so answers 20480
// floats with left and right interleaved.
constexpr std::uint32_t kBlock = 256;
constexpr int kBlocks = 40;
// Values no host should send on a control port; the clamping cases feed them through the LV2 port
// and through the VST 2 setter alike.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The world is a function-local static, so the bundle is loaded on the first call and every later
// Rig looks the plug-in up in that same world.
const LilvPlugin* kessaron() {
    static host::Lv2World world(ORVALUNE_LV2_BUNDLE);
    return world.plugin(lv2::kPluginUri);
}

// A deterministic stereo input for block `k`.
void inputOf(int k, std::vector<float>& left, std::vector<float>& right) {
    // The seed depends only on k, so both the LV2 and the VST 2 runs see identical input block by
    // block, and each block differs from the last.
    std::uint32_t seed = 77u + static_cast<std::uint32_t>(k);
    for (std::uint32_t i = 0; i < kBlock; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // seed >> 8 keeps 24 bits, 0 to 2^24 - 1; times 2^-23 that is 0 up to just under 2, so
        // after minus one and the 0.4 scale left lies in [-0.4, 0.4) and right in (-0.2, 0.2].
        left[i] = 0.4f * (static_cast<float>(seed >> 8) * 0x1.0p-23f - 1.0f);
        right[i] = -0.5f * left[i];
    }
}

// One LV2 instance with its ports connected; `midi` writes the first block's
// sequence (none: the port stays unconnected).
class Rig {
public:
    using Midi = std::function<void(host::Lv2Instance&)>;

    // Each control starts at its parameter's default, stored by parameter.index; the default rate
    // of 44.1 kHz matches the rate vst2Output sets, so the two outputs can be compared.
    explicit Rig(host::Lv2Instance::Options options = {}, double rate = 44100.0) : instance_(kessaron(), rate, options) {
        for (const ParameterInfo& parameter : kParameters) controls_[parameter.index] = parameter.defaultValue;
    }
    bool ok() const { return instance_.ok(); }
    host::Lv2Instance& instance() { return instance_; }
    // The reference lets a test change a port value before play(); play() connects the control
    // ports to controls_, so the plug-in reads the changed value.
    float& control(std::int32_t index) { return controls_[index]; }

    // Runs kBlocks blocks and answers the output (left and right interleaved).
    std::vector<float> play(const Midi& midi = {}) {
        std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock), output;
        // Port number and parameter index coincide here: port p is connected to controls_[p] for
        // every p below kNumParams.
        for (std::uint32_t port = 0; port < kNumParams; ++port) instance_.connect(port, &controls_[port]);
        instance_.connect(lv2::kInLeft, left.data());
        instance_.connect(lv2::kInRight, right.data());
        instance_.connect(lv2::kOutLeft, outLeft.data());
        instance_.connect(lv2::kOutRight, outRight.data());
        // Without a writer the MIDI port stays unconnected, which is the silent reference the MIDI
        // cases compare against.
        if (midi) instance_.connectMidi(lv2::kMidiIn);
        instance_.activate();
        for (int k = 0; k < kBlocks; ++k) {
            if (midi) {
                // The sequence is cleared before every block, so events written for block 0 are
                // not played again in later blocks.
                instance_.clearSequence();
                if (k == 0) midi(instance_);
            }
            inputOf(k, left, right);
            instance_.run(kBlock);
            for (std::uint32_t i = 0; i < kBlock; ++i) {
                output.push_back(outLeft[i]);
                output.push_back(outRight[i]);
            }
        }
        // After deactivate the same Rig can play again; ActivateAfterDeactivateStartsAfresh relies
        // on this.
        instance_.deactivate();
        return output;
    }

private:
    host::Lv2Instance instance_;
    float controls_[kNumParams];
};

// Comparing bytes rather than values makes NaN outputs equal to themselves and tells +0 from -0;
// the size check comes first so memcmp never reads past the shorter vector.
bool sameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

// The VST 2 plug-in, given the same value through its setter.
std::vector<float> vst2Output(std::int32_t index, float value) {
    // A fresh VST 2 instance at 44.1 kHz, given the value through setParameter before any
    // processing and then the same inputOf blocks, so its output lines up with Rig::play() without
    // MIDI.
    host::PluginLibrary library(host::PluginLibrary::defaultPath());
    host::PluginInstance plugin(library);
    plugin.dispatch(effOpen);
    plugin.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    plugin.dispatch(effMainsChanged, 0, 1);
    plugin.setParameter(index, value);
    std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock), output;
    float* inputs[2] = {left.data(), right.data()};
    float* outputs[2] = {outLeft.data(), outRight.data()};
    for (int k = 0; k < kBlocks; ++k) {
        inputOf(k, left, right);
        plugin.processReplacing(inputs, outputs, static_cast<VstInt32>(kBlock));
        for (std::uint32_t i = 0; i < kBlock; ++i) {
            output.push_back(outLeft[i]);
            output.push_back(outRight[i]);
        }
    }
    return output;
}

TEST(Lv2BadInput, RatesItCannotRunAtAreRefusedWithAMessage) {
    // Zero, negative, NaN, both infinities and a finite but huge rate must each fail instantiation
    // with exactly one message naming the sample rate; 8000 Hz below must instantiate silently.
    for (double rate : {0.0, -44100.0, std::nan(""), HUGE_VAL, -HUGE_VAL, 1e300}) {
        Rig rig({}, rate);
        EXPECT_FALSE(rig.ok()) << rate << " Hz";
        ASSERT_EQ(rig.instance().messages().size(), 1u) << rate << " Hz";
        EXPECT_NE(rig.instance().messages()[0].find("sample rate"), std::string::npos) << rig.instance().messages()[0];
    }
    Rig slow({}, 8000.0);
    EXPECT_TRUE(slow.ok());
    EXPECT_TRUE(slow.instance().messages().empty());
}

TEST(Lv2BadInput, ControlValuesAreClampedAsTheVst2SetterClampsThem) {
    struct Case {
        std::int32_t index;
        float value;
    } cases[] = {{kVolume, 1.5f}, {kVolume, -0.2f}, {kDryWet, kNaN}, {kDryWet, kInf},
                 {kVowel, -kInf}, {kMorphTime, 7.0f}, {kVowel, kNaN}};
    // Each case is checked twice: the raw value on the port must sound as the VST 2 setter given
    // that value, and clampParameter of it on the port must sound the same, so both paths clamp
    // alike.
    for (const Case& c : cases) {
        Rig rig;
        rig.control(c.index) = c.value;
        EXPECT_TRUE(sameBits(rig.play(), vst2Output(c.index, c.value))) << "parameter " << c.index << " = " << c.value;
        Rig clamped;
        clamped.control(c.index) = clampParameter(c.value);
        EXPECT_TRUE(sameBits(clamped.play(), vst2Output(c.index, c.value))) << "parameter " << c.index;
    }
}

// A note-on the voice would play, wrapped in ways a host should never send:
// each is left out, so the output is that of no MIDI at all.
TEST(Lv2BadInput, AtomsThatAreNotWholeMidiMessagesAreIgnored) {
    // Note-on on the first channel, note 69, velocity 100; every malformed case below wraps these
    // bytes or a part of them.
    const std::vector<std::uint8_t> noteOn = {0x90, 69, 100};
    const std::vector<float> silentVoice = Rig().play();
    Rig played;
    // Without this guard the cases below would pass even if no MIDI were ever heard.
    ASSERT_FALSE(sameBits(played.play([&](host::Lv2Instance& lv2) { lv2.addMidi(10, noteOn); }), silentVoice))
        << "the note itself must sound";

    struct Case {
        const char* what;
        Rig::Midi write;
    } cases[] = {
        {"an atom:Int", [&](host::Lv2Instance& lv2) { lv2.addEvent(10, lv2.urids().map(LV2_ATOM__Int), {0x90, 69, 100, 0}); }},
        {"two bytes of a note-on", [](host::Lv2Instance& lv2) { lv2.addMidi(10, {0x90, 69}); }},
        {"four bytes", [](host::Lv2Instance& lv2) { lv2.addMidi(10, {0x90, 69, 100, 0}); }},
        {"no bytes", [](host::Lv2Instance& lv2) { lv2.addMidi(10, {}); }},
        {"running status", [](host::Lv2Instance& lv2) { lv2.addMidi(10, {69, 100}); }},
        {"a system message", [](host::Lv2Instance& lv2) { lv2.addMidi(10, {0xF2, 1, 2}); }},
        {"an event longer than its sequence",
         [&](host::Lv2Instance& lv2) {
             lv2.addMidi(10, noteOn);
             // sequence() + 1 steps past the sequence header to the first event; a body size of
             // 1000 claims bytes far beyond what the sequence holds.
             auto* event = reinterpret_cast<LV2_Atom_Event*>(lv2.sequence() + 1);
             event->body.size = 1000;
         }},
        {"a sequence shorter than its header",
         [&](host::Lv2Instance& lv2) {
             lv2.addMidi(10, noteOn);
             // A size of 4 is smaller than the sequence body's unit and pad fields (8 bytes), so
             // not even the header is whole and no event may be read.
             lv2.sequence()->atom.size = 4;
         }},
    };
    for (const auto& c : cases) {
        // A fresh Rig per case, so no voice or filter state carries from one case to the next.
        Rig rig;
        EXPECT_TRUE(sameBits(rig.play(c.write), silentVoice)) << c.what;
    }

    // (The reference itself runs with the MIDI port unconnected.) Without a
    // URID map MIDI cannot be known: none is heard, and the log says so.
    Rig unmapped({false, true});
    // Lacking the map must not stop instantiation; only the MIDI is lost.
    ASSERT_TRUE(unmapped.ok());
    EXPECT_TRUE(sameBits(unmapped.play([&](host::Lv2Instance& lv2) { lv2.addMidi(10, noteOn); }), silentVoice));
    // Exactly one log line, and it names MIDI.
    ASSERT_EQ(unmapped.instance().messages().size(), 1u);
    EXPECT_NE(unmapped.instance().messages()[0].find("MIDI"), std::string::npos);
}

TEST(Lv2BadInput, ActivateAfterDeactivateStartsAfresh) {
    Rig fresh;
    // Input depends only on the block number, so any difference between this run and the next
    // would come from state left in the instance.
    const std::vector<float> first = fresh.play([](host::Lv2Instance& lv2) { lv2.addMidi(0, {0x90, 60, 100}); });
    Rig again;
    // The first play sounds another note and ends with deactivate; the second play of the same Rig
    // must then match the fresh Rig bit for bit.
    again.play([](host::Lv2Instance& lv2) { lv2.addMidi(0, {0x90, 72, 100}); });
    EXPECT_TRUE(sameBits(again.play([](host::Lv2Instance& lv2) { lv2.addMidi(0, {0x90, 60, 100}); }), first));
}

TEST(Lv2BadInput, NoFramesAndMissingBuffersDoNothing) {
    // Nothing is expected: the test passes when neither run(0) nor a run with null left buffers
    // crashes, and play() is never called, so the control ports and the right channels stay
    // unconnected.
    Rig rig;
    rig.instance().connect(lv2::kInLeft, nullptr);
    rig.instance().connect(lv2::kOutLeft, nullptr);
    rig.instance().activate();
    rig.instance().run(0);
    rig.instance().run(kBlock);
    rig.instance().deactivate();
}

}  // namespace
