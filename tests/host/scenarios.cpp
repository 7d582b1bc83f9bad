/*
 * Five scripts of a host's life with the plug-in, plus the shared driver that plays them. Each
 * script calls set, program, midi, events and sampleRate between runs. run cuts its frames into
 * blocks, fills them from a fixed integer generator, lets an optional source alter samples, hands
 * each block to the subclass's process and appends the interleaved result. digest hashes every
 * output sample so far, and the generator's seed and the output persist across runs, so the digest
 * depends on the whole order of calls.
 */
#include "scenarios.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// Parameter indices 0 to 7 in declaration order, as passed to set.
enum : std::int32_t { kWaveform, kRelease, kGlide, kMorphTime, kAttack, kVowel, kDryWet, kVolume };

void effect(ScenarioPlayer& s) {
    s.run(60000, {512, 1, 333, 64, 1000}, 0.5f);  // the fade-in
    const float vowels[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.25f, 0.75f, 0.0f};
    for (int i = 0; i < 7; ++i) {
        s.set(kVowel, vowels[i]);
        s.run(9000, {128, 129, 7}, 0.7f);
        // Applied after the third vowel's run, so the change lands while the later vowels play.
        if (i == 2) s.set(kMorphTime, 0.02f);  // freezes the running morph
        if (i == 4) s.set(kMorphTime, 0.0f);
    }
    s.set(kDryWet, 0.3f);
    s.set(kVolume, 0.1f);
    s.run(20000, {256}, 2.0f);  // loud enough to clip
    s.program(2);
    s.set(kVowel, 0.3f);
    s.run(20000, {4096, 17}, 0.3f);
    s.program(0);
    s.run(30000, {512}, 0.3f);
    s.run(50000, {512}, 0.0f);  // silence settling on the bias
}

void effectAccumulating(ScenarioPlayer& s) {
    s.set(kMorphTime, 0.05f);
    for (int i = 0; i < 10; ++i) {
        s.set(kVowel, 0.1f * static_cast<float>(i % 5));
        // Accumulating: outputs start at 0.25 and -0.25 and the plug-in adds to them.
        s.run(12000, {480, 31}, 0.8f, true);
    }
}

void synth(ScenarioPlayer& s) {
    s.set(kDryWet, 0.2f);
    const unsigned char notes[] = {57, 69, 81, 40, 127, 5, 100};
    for (int i = 0; i < 7; ++i) {
        s.set(kWaveform, i % 2 ? 0.4f : 0.0f);
        s.set(kGlide, 0.15f * static_cast<float>(i));
        s.set(kAttack, 1.0f - 0.1f * static_cast<float>(i));
        // For i below 7 the channel is i itself, so each note arrives on a different channel.
        s.midi(0x90 | (i % 16), notes[i], 100);
        s.run(15000, {512, 100}, 0.5f);
        if (i == 3) s.midi(0x90, 72, 90);  // overlapping
        s.run(3000, {64}, 0.5f);
        s.midi(0x80, notes[i], 0);
        if (i == 5) s.midi(0xB0, 126, 0);
        s.run(8000, {333}, 0.5f);
    }
    s.set(kRelease, 0.0f);
    s.midi(0x90, 62, 80);
    s.run(12000, {1000}, 0.5f);
    s.program(4);
    s.midi(0xB0, 126, 1);
    s.run(30000, {512}, 0.5f);
}

void oddInput(ScenarioPlayer& s) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    s.run(30000, {512}, 1.0f, false, [&](std::int64_t frame, float& left, float& right) {
        if (frame == 10000) left = nan;
        if (frame == 15000) right = inf;
        if (frame == 20000) left = right = -inf;
        // With amplitude 1 the samples lie in [-1, 1), so scaled ones reach about 1e30, still
        // finite in float.
        if (frame > 25000) left *= 1e30f, right *= 1e30f;
    });
    // A voice at sample rates that make its period tiny, zero or negative.
    s.midi(0x90, 69, 100);
    // Rates 1, 0 and -44100 in turn, then 44100 to restore a sane one.
    for (float rate : {1.0f, 0.0f, -44100.0f, 44100.0f}) {
        s.sampleRate(rate);
        s.run(5000, {500}, 0.1f);
    }
}

// MIDI as a host sends it: every message inside a block, several lists
// before one block, messages out of order, before the block's start and past
// its end, the stop controllers and stray note-offs.
void synthDeltaFrames(ScenarioPlayer& s) {
    s.set(kDryWet, 0.25f);
    s.set(kAttack, 0.7f);
    s.set(kRelease, 0.6f);
    s.set(kGlide, 0.4f);
    const unsigned char notes[] = {60, 64, 67, 72, 55, 79, 48, 84};
    for (int i = 0; i < 8; ++i) {
        s.set(kWaveform, i % 3 == 1 ? 0.4f : 0.0f);
        // Both messages fall inside the 1024-frame block: for i = 7 the note-on lands at 707 and
        // the note-off at 845.
        s.events({{0x90, notes[i], 100, 448 + 37 * i}, {0x80, notes[(i + 7) % 8], 0, 768 + 11 * i}});
        s.run(1024, {1024}, 0.4f, i % 2 == 1);
    }
    s.events({{0x90, 69, 90, 700}, {0x90, 57, 90, 100}});
    s.events({{0xB0, 123, 0, 900}, {0x80, 69, 0, 950}, {0x80, 57, 0, 960}});
    // Frame 5000 lies past the end of the 1000-frame block.
    s.events({{0x90, 62, 80, 5000}});
    s.run(1000, {1000}, 0.4f);
    // Frame -20 lies before the block's start, 0xB5 sends controller 120 on channel 6, and the
    // note-off at 200 comes after later frames.
    s.events({{0x90, 65, 80, -20}, {0xB5, 120, 0, 333}, {0x90, 67, 80, 334}, {0xE0, 0, 70, 500}, {0x80, 67, 0, 200}});
    s.run(777, {777}, 0.4f);
    s.run(30000, {512, 100}, 0.4f);
}

}  // namespace

const std::vector<Scenario> kScenarios = {
    {"effect", 44100.0f, effect},
    {"effect-accumulating-48k", 48000.0f, effectAccumulating},
    {"synth", 44100.0f, synth},
    {"odd-input", 44100.0f, oddInput},
    {"synth-delta-frames", 48000.0f, synthDeltaFrames},
};

// ---- ScenarioPlayer -----------------------------------------------------------------

void ScenarioPlayer::run(std::int64_t frames, std::vector<std::int32_t> blocks, float amplitude, bool accumulate,
                         const std::function<void(std::int64_t, float&, float&)>& source) {
    for (std::int64_t done = 0, k = 0; done < frames; ++k) {
        // The last block is clipped: 60000 frames in blocks of 512, 1, 333, 64 and 1000 make 31
        // full cycles (59210 frames), then 512, 1 and a final 277.
        const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(blocks[k % blocks.size()], frames - done));
        left_.resize(n);
        right_.resize(n);
        // Replacing calls start from 9.0, so any frame the plug-in leaves unwritten shows up in
        // the output and the digest.
        outLeft_.assign(n, accumulate ? 0.25f : 9.0f);
        outRight_.assign(n, accumulate ? -0.25f : 9.0f);
        for (std::int32_t i = 0; i < n; ++i) {
            left_[i] = amplitude * next();
            right_[i] = amplitude * next();
            // The source sees the frame index counted from the start of this run, not of the
            // scenario.
            if (source) source(done + i, left_[i], right_[i]);
        }
        float* inputs[2] = {left_.data(), right_.data()};
        float* outputs[2] = {outLeft_.data(), outRight_.data()};
        process(inputs, outputs, n, accumulate);
        for (std::int32_t i = 0; i < n; ++i) {
            output_.push_back(outLeft_[i]);
            output_.push_back(outRight_[i]);
        }
        done += n;
    }
}

std::uint64_t ScenarioPlayer::digest() const {
    // FNV-1a offset basis and prime; memcpy hashes the exact bit pattern, so -0 and NaN payloads
    // differ from 0 and from each other.
    std::uint64_t hash = 0xCBF29CE484222325ull;
    for (float sample : output_) {
        std::uint32_t bits;
        std::memcpy(&bits, &sample, sizeof bits);
        for (int i = 0; i < 4; ++i) {
            hash ^= (bits >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

float ScenarioPlayer::next() {
    // Unsigned arithmetic wraps modulo 2^32, identically on every build.
    seed_ = seed_ * 1664525u + 1013904223u;
    // The top 24 bits times 2^-23 give 0 to just under 2, exactly representable in float; minus 1
    // gives [-1, 1), and seed>>8 = 2^23 yields 0.
    return static_cast<float>(seed_ >> 8) * 0x1.0p-23f - 1.0f;
}
