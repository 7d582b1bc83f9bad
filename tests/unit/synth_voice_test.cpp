// The voice's fields, where they are the clearest witness: the note table,
// MIDI handling, glide and envelope values, the phase wrap; and the morph
// counter at the top of its range.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "engine_test_plugin.h"
#include "engine/midi_queue.h"
#include "engine/note_table.h"
#include "engine/synth_voice.h"

namespace {

// Processes `frames` frames of silence through the block entry.
void run(EngineTestPlugin& plugin, int frames) {
    float left[256] = {}, right[256] = {};
    float* buffers[2] = {left, right};
    for (int done = 0; done < frames; done += 256) plugin.processReplacing(buffers, buffers, std::min(256, frames - done));
}

TEST(NoteTable, EntriesAreEqualTemperamentRoundedOnce) {
    for (int n = 0; n < kNoteTableSize; ++n)
        EXPECT_EQ(kNoteFrequencies[n], static_cast<float>(440.0 * std::pow(2.0, (n - 57) / 12.0))) << "entry " << n;
    EXPECT_EQ(noteFrequency(69), 440.0f);
    EXPECT_EQ(noteFrequency(57), 220.0f);
    EXPECT_NEAR(noteFrequency(12), 16.3516, 1e-4);
    for (int note = 0; note < 12; ++note) EXPECT_EQ(noteFrequency(note), noteFrequency(12)) << "note " << note;
    EXPECT_NEAR(noteFrequency(127), 12543.85, 0.01);
}

TEST(Midi, MessagesSetTargetCountAndEnvelope) {
    struct Step {
        unsigned char status, data1, data2;
        float targetFreq;
        VstInt32 notesHeld, envState;
    };
    // One sequence, each message checked after it is applied.
    const Step steps[] = {
        {0x90, 69, 100, 440.0f, 1, esAttack},         // note on starts the attack
        {0x9F, 81, 1, 880.0f, 2, esAttack},           // any channel; a second note only moves the pitch
        {0x80, 33, 0, 880.0f, 1, esAttack},           // any note-off counts
        {0x93, 60, 0, 880.0f, 0, esRelease},          // velocity 0 is a note-off
        {0x80, 60, 0, 880.0f, 0, esRelease},          // the count stops at 0
        {0x90, 57, 100, 220.0f, 1, esAttack},         // so the next note starts an attack
        {0xB0, 1, 64, 220.0f, 1, esAttack},           // other controllers are ignored
        {0xE0, 0, 127, 220.0f, 1, esAttack},          // and pitch bend
        {0xB5, 126, 77, 220.0f, 0, esRelease},        // controller 126 releases and resets the count
        {0x90, 0x80 | 69, 100, 440.0f, 1, esAttack},  // the note number's top bit is ignored
        {0x9A, 72, 100, noteFrequency(72), 2, esAttack},
        {0xB2, 123, 0, noteFrequency(72), 0, esRelease},      // all notes off, as controller 126
        {0x90, 69, 100, 440.0f, 1, esAttack},
        {0xBF, 120, 0, 440.0f, 0, esIdle},            // all sound off ends the voice at once
    };
    SynthVoice voice;
    for (const Step& step : steps) {
        voice.fPhase = 5.0f;
        voice.apply(voiceMessageOf(step.status, step.data1, step.data2));
        EXPECT_EQ(voice.fTargetFreq, step.targetFreq) << std::hex << int{step.status} << " " << int{step.data1};
        EXPECT_EQ(voice.fNotesHeld, step.notesHeld) << std::hex << int{step.status} << " " << int{step.data1};
        EXPECT_EQ(voice.fEnvState, step.envState) << std::hex << int{step.status} << " " << int{step.data1};
        const bool noteOn = (step.status & 0xF0) == 0x90 && step.data2 != 0;
        EXPECT_EQ(voice.fPhase, noteOn ? 0.0f : 5.0f);
    }

    // Controllers 123 and 126 also release an idle voice; a note-off and
    // controller 120 leave it idle.
    for (unsigned char number : {120, 123, 126}) {
        SynthVoice idle;
        idle.apply(voiceMessageOf(0x80, 60, 0));
        EXPECT_EQ(idle.fEnvState, esIdle);
        idle.apply(voiceMessageOf(0xB0, number, 0));
        EXPECT_EQ(idle.fEnvState, number == 120 ? esIdle : esRelease) << "controller " << int{number};
        EXPECT_EQ(idle.fNotesHeld, 0);
    }

    // Controller 120 in the middle of a note: level 0 and the voice off at once.
    SynthVoice sounding;
    sounding.apply(voiceMessageOf(0x90, 69, 100));
    for (int frame = 0; frame < 20000; ++frame) sounding.envelopeStep(0.9f, 0.0f);
    ASSERT_EQ(sounding.fEnvState, esSustain);
    sounding.apply(voiceMessageOf(0xB0, 120, 0));
    EXPECT_EQ(sounding.fEnvLevel, 0.0f);
    EXPECT_FALSE(sounding.fVoiceOn);

    // Other event types and empty lists change nothing; a null list is refused.
    EngineTestPlugin other;
    VstEvent sysex{};
    sysex.type = kVstSysExType;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = &sysex;
    EXPECT_EQ(other.processEvents(&list), 1);
    list.numEvents = 0;
    EXPECT_EQ(other.processEvents(&list), 1);
    list.numEvents = -3;
    EXPECT_EQ(other.processEvents(&list), 1);
    EXPECT_EQ(other.processEvents(nullptr), 0);
    run(other, 1);
    EXPECT_EQ(other.fVoice.fNotesHeld, 0);
    EXPECT_EQ(other.fVoice.fEnvState, esIdle);
}

// A message takes effect just before frame deltaFrames of the next block,
// clamped to the block, and never before one that arrived earlier.
TEST(MidiQueue, PlacesEachMessageAtItsFrame) {
    constexpr VoiceMessage kNote{VoiceMessage::kNoteOn, 60}, kIgnored{VoiceMessage::kIgnored, 0};
    struct Case {
        const char* what;
        VstInt32 blockFrames;
        std::vector<std::pair<VstInt32, VoiceMessage>> sent;  // deltaFrames, message
        std::vector<VstInt32> frames;                         // where each note takes effect
    } cases[] = {
        {"inside the block", 512, {{0, kNote}, {100, kNote}, {511, kNote}}, {0, 100, 511}},
        {"same frame", 64, {{7, kNote}, {7, kNote}}, {7, 7}},
        {"past the end: the last frame", 64, {{64, kNote}, {100000, kNote}}, {63, 63}},
        {"before the start: the first frame", 64, {{-1, kNote}, {INT32_MIN, kNote}, {3, kNote}}, {0, 0, 3}},
        {"held back by an earlier one", 512, {{300, kNote}, {100, kNote}, {400, kNote}, {0, kNote}}, {300, 300, 400, 400}},
        {"held back past the end", 16, {{40, kNote}, {2, kNote}}, {15, 15}},
        {"held back by an ignored one", 512, {{300, kIgnored}, {100, kNote}}, {300}},
        {"a block of one frame", 1, {{0, kNote}, {5, kNote}, {-5, kNote}}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        MidiQueue queue;
        for (const auto& [delta, message] : c.sent) EXPECT_TRUE(queue.push(delta, message)) << c.what;
        queue.beginBlock();
        // Each note-on raises the count by one: the count after frame f's
        // messages tells how many took effect up to f.
        SynthVoice voice;
        std::vector<VstInt32> frames;
        for (VstInt32 frame = 0; frame < c.blockFrames; ++frame) {
            const VstInt32 next = queue.nextFrame(c.blockFrames);
            queue.applyDue(voice, frame, c.blockFrames);
            while (static_cast<VstInt32>(frames.size()) < voice.fNotesHeld) {
                EXPECT_EQ(next, frame) << c.what;
                frames.push_back(frame);
            }
        }
        EXPECT_EQ(frames, c.frames) << c.what;
        EXPECT_EQ(queue.nextFrame(c.blockFrames), c.blockFrames) << c.what;
    }

    // Room for 4096 messages, ignored ones too; the next finds the ring full
    // until the oldest is applied, which makes room for one.
    MidiQueue queue;
    SynthVoice voice;
    for (std::uint32_t i = 0; i < MidiQueue::kCapacity; ++i) ASSERT_TRUE(queue.push(7, i == 0 ? kIgnored : kNote));
    EXPECT_FALSE(queue.push(0, kNote));
    EXPECT_TRUE(queue.applyOldest(voice));
    EXPECT_TRUE(queue.push(0, kNote));
    EXPECT_FALSE(queue.push(0, kNote));

    // A block takes exactly what was pushed before it began: a message pushed
    // during it waits for the next block, at its own frame.
    MidiQueue running;
    SynthVoice held;
    ASSERT_TRUE(running.push(5, kNote));
    running.beginBlock();
    ASSERT_TRUE(running.push(2, kNote));
    for (VstInt32 frame = 0; frame < 64; ++frame) running.applyDue(held, frame, 64);
    running.endBlock();
    EXPECT_EQ(held.fNotesHeld, 1);
    running.beginBlock();
    EXPECT_EQ(running.nextFrame(64), 2);
}

// A full queue on a thread that is not the processing thread: the message
// is dropped and counted, never applied there, and the next block ends with
// the voice released; on the processing thread the oldest message makes room.
TEST(MidiQueue, AFullQueueDropsOnlyOnAnotherThread) {
    for (const Engine::MidiFrom from : {Engine::MidiFrom::OtherThread, Engine::MidiFrom::ProcessingThread}) {
        EngineTestPlugin plugin;
        for (int i = 0; i < 5000; ++i) plugin.fEngine.queueMidi(i % 64, 0x90, 60, 100, from);
        const bool other = from == Engine::MidiFrom::OtherThread;
        EXPECT_EQ(plugin.fEngine.droppedMidi(), other ? 5000u - MidiQueue::kCapacity : 0u);
        EXPECT_EQ(plugin.fVoice.fNotesHeld, other ? 0 : 5000 - static_cast<int>(MidiQueue::kCapacity))
            << "only the processing thread applies messages at once";
        run(plugin, 64);
        EXPECT_EQ(plugin.fVoice.fNotesHeld, other ? 0 : 5000);
        EXPECT_EQ(plugin.fVoice.fEnvState, other ? esRelease : esAttack);
    }
}

// The frequency steps by (0.0001 + 0.3 x glide) per frame, 0.2701 Hz with
// the default glide, passes 440 Hz on frame 1630 and then alternates around
// it; the glide runs whether the voice sounds or not.
TEST(Glide, StepsTowardsTheTargetAndAlternatesAroundIt) {
    EngineTestPlugin plugin;
    plugin.midi(0x90, 69, 100);
    run(plugin, 1);
    EXPECT_EQ(plugin.fVoice.fFreq, static_cast<float>(0.0001 + 0.3 * static_cast<double>(0.9f)));
    run(plugin, 1628);
    EXPECT_LT(plugin.fVoice.fFreq, 440.0f);
    run(plugin, 1);
    const float above = plugin.fVoice.fFreq;
    EXPECT_NEAR(above, 440.2693, 1e-3);
    run(plugin, 1);
    EXPECT_LT(plugin.fVoice.fFreq, 440.0f);
    run(plugin, 1);
    EXPECT_EQ(plugin.fVoice.fFreq, above);

    plugin.midi(0xB0, 126, 0);
    run(plugin, 20000);  // released and idle
    EXPECT_EQ(plugin.fVoice.fEnvState, esIdle);
    plugin.midi(0x90, 81, 100);
    plugin.midi(0x80, 81, 0);  // the release ends at once, the glide goes on
    run(plugin, 100);
    EXPECT_NEAR(plugin.fVoice.fFreq, 440.0 + 100 * 0.2701, 0.3);

    // With glide 0 a frequency of 2048 Hz or more cannot rise: 0.0001 is less
    // than half the spacing of floats there.
    plugin.setParameter(kGlide, 0.0f);
    plugin.midi(0x90, 127, 100);
    for (float start : {2048.0f, 5000.0f}) {
        plugin.fVoice.fFreq = start;
        run(plugin, 10);
        EXPECT_EQ(plugin.fVoice.fFreq, start);
    }
    plugin.fVoice.fFreq = 1000.0f;
    run(plugin, 1);
    EXPECT_GT(plugin.fVoice.fFreq, 1000.0f);
}

TEST(Envelope, RampsAndTheirEdgeValues) {
    // Attack 1: 1.0000535 on frame 10000, then held at 1.
    EngineTestPlugin plugin;
    plugin.setParameter(kAttack, 1.0f);
    plugin.midi(0x90, 60, 100);
    run(plugin, 9999);
    EXPECT_LT(plugin.fVoice.fEnvLevel, 1.0f);
    run(plugin, 1);
    EXPECT_EQ(plugin.fVoice.fEnvLevel, 1.0000535f);
    EXPECT_EQ(plugin.fVoice.fEnvState, esSustain);
    run(plugin, 1);
    EXPECT_EQ(plugin.fVoice.fEnvLevel, 1.0f);

    // Release 0: 1 - 0 + 1e-24 rounds back to 1, the voice keeps sounding;
    // raising the release resumes the fall.
    plugin.setParameter(kRelease, 0.0f);
    plugin.midi(0x80, 60, 0);
    run(plugin, 1000);
    EXPECT_EQ(plugin.fVoice.fEnvLevel, 1.0f);
    EXPECT_EQ(plugin.fVoice.fVoiceOn, 1);
    plugin.setParameter(kRelease, 1.0f);
    run(plugin, 10100);
    EXPECT_EQ(plugin.fVoice.fEnvState, esIdle);
    EXPECT_EQ(plugin.fVoice.fEnvLevel, 0.0f);
    EXPECT_EQ(plugin.fVoice.fVoiceOn, 0);

    // Attack 0: only the bias is added, the note stays inaudible.
    EngineTestPlugin silent;
    silent.setParameter(kAttack, 0.0f);
    silent.midi(0x90, 60, 100);
    run(silent, 1000);
    EXPECT_EQ(silent.fVoice.fEnvState, esAttack);
    EXPECT_LT(silent.fVoice.fEnvLevel, 1e-20f);
    EXPECT_GT(silent.fVoice.fEnvLevel, 0.0f);

    // Controller 126 while idle with release 0: the level stays at 1e-24,
    // above 0, so the voice stays on with a near-silent sample.
    EngineTestPlugin idle;
    idle.setParameter(kRelease, 0.0f);
    idle.midi(0xB0, 126, 0);
    run(idle, 1);
    EXPECT_EQ(idle.fVoice.fEnvState, esRelease);
    EXPECT_EQ(idle.fVoice.fEnvLevel, static_cast<float>(1e-24));
    EXPECT_EQ(idle.fVoice.fVoiceOn, 1);
    run(idle, 999);
    EXPECT_EQ(idle.fVoice.fVoiceOn, 1);
    EXPECT_LT(idle.fVoice.fEnvLevel, 1e-20f);
}

// The wrap subtracts the period while the phase is at or past it; where that
// runs a few times the result is exactly the loop's, beyond that the
// remainder, and with no sensible period 0.
TEST(PhaseWrap, EndsForEveryPeriod) {
    auto loop = [](float phase, float period) {
        while (phase >= period) phase = static_cast<float>(static_cast<double>(phase) - period);
        return phase;
    };
    struct Case {
        float phase, period;
    } exact[] = {{1.0f, 100.0f}, {100.0f, 100.0f}, {100.5f, 100.25f}, {201.0f, 100.0f}, {5.0f, 1.3f},
                 {4.0f, 1.0f},   {3.7f, 0.9f},     {0.0f, 3.5f},      {1.0f, 0.3f}};
    for (const Case& c : exact) EXPECT_EQ(wrapPhase(c.phase, c.period), loop(c.phase, c.period)) << c.phase << " " << c.period;

    struct Far {
        float phase, period;
    } far[] = {{1.0f, 1.0f / 440.0f}, {1.0f, 1e-30f}, {16777216.0f, 0.001f}, {1000.0f, 0.7f}};
    for (const Far& c : far) {
        const float wrapped = wrapPhase(c.phase, c.period);
        EXPECT_GE(wrapped, 0.0f) << c.phase << " " << c.period;
        EXPECT_LT(wrapped, c.period) << c.phase << " " << c.period;
        EXPECT_NEAR(wrapped, std::fmod(static_cast<double>(c.phase), c.period), 1e-4) << c.phase << " " << c.period;
    }

    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    for (float period : {0.0f, -0.0f, -1.0f, -inf}) EXPECT_EQ(wrapPhase(1.0f, period), 0.0f) << period;
    EXPECT_EQ(wrapPhase(1.0f, nan), 1.0f);
    EXPECT_EQ(wrapPhase(1.0f, inf), 1.0f);
}

// The morph counter stops at the length, also at the top of its range (the
// length saturates one below INT32_MAX), so it never overflows.
TEST(Morph, CounterStopsAtTheLength) {
    for (bool perFrame : {false, true}) {
        EngineTestPlugin plugin;
        plugin.takeMorphRequest();
        plugin.fMorphLen.set(INT32_MAX - 1);
        plugin.fMorphPos = INT32_MAX - 4;
        for (int k = 0; k < kNumVowels; ++k) plugin.fGainTo[k] = k == 2 ? 1.0f : 0.0f;
        for (int frame = 0; frame < 10; ++frame) {
            if (perFrame) {
                float left = 0.0f, right = 0.0f;
                plugin.processSample(left, right);
            } else {
                run(plugin, 1);
            }
            EXPECT_LE(plugin.fMorphPos, INT32_MAX - 1);
        }
        EXPECT_EQ(plugin.fMorphPos, INT32_MAX - 1);
        EXPECT_EQ(plugin.fGain[2], 1.0f);
    }
}

}  // namespace
