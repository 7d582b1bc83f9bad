// Fixed scenarios of a host's life with the plug-in (effect and synth mode,
// parameter, program, sample-rate and MIDI changes, MIDI also placed inside
// blocks), written once against a ScenarioPlayer, so that every build and
// both formats can play the same ones: the digests of every build's VST 2
// plug-in (bit_scenarios.cpp), and the LV2 plug-in against the VST 2 one
// (tests/lv2/).
//
// The noise waveform is left out: the generator is seeded from the clock.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

// One plug-in instance as a scenario drives it, and what it gave.
class ScenarioPlayer {
public:
    // A channel message for the next block, at `frame` in it.
    struct Midi {
        unsigned char status, data1, data2;
        std::int32_t frame = 0;
    };

    virtual ~ScenarioPlayer() = default;

    // ---- Between blocks ---------------------------------------------------------------
    virtual void set(std::int32_t index, float value) = 0;
    // Messages for the next block; several calls add to the same block.
    virtual void events(std::initializer_list<Midi> messages) = 0;
    void midi(unsigned char status, unsigned char data1, unsigned char data2) { events({{status, data1, data2, 0}}); }
    virtual void program(std::int32_t program) = 0;
    virtual void sampleRate(float rate) = 0;

    // Processes `frames` frames in blocks of the given sizes, in turn, with a
    // deterministic input of `amplitude` changed by `source` (frame index ->
    // left, right); `accumulate` asks for the VST 2 call that adds to the
    // outputs (prefilled).
    void run(std::int64_t frames, std::vector<std::int32_t> blocks, float amplitude, bool accumulate = false,
             const std::function<void(std::int64_t, float&, float&)>& source = {});

    // Every output sample so far, left and right interleaved.
    const std::vector<float>& output() const { return output_; }
    // FNV-1a over the bytes of each output sample, lowest byte first.
    std::uint64_t digest() const;

protected:
    // One block: reads in[0..1], writes (or, accumulating, adds to) out[0..1].
    virtual void process(float** in, float** out, std::int32_t frames, bool accumulate) = 0;

private:
    // An integer generator and an exact conversion: the same on every build.
    float next();

    std::vector<float> left_, right_, outLeft_, outRight_, output_;
    std::uint32_t seed_ = 2024;
};

struct Scenario {
    const char* name;
    float sampleRate;  // the rate a VST 2 host sets first
    void (*play)(ScenarioPlayer& player);
};

// The scenarios whose digests every build reproduces.
extern const std::vector<Scenario> kScenarios;
