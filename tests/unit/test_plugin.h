// APlugin with its engine's sound state open to in-process tests, created
// with a host callback that records what the plug-in sends.
#pragma once

#include <vector>

#include "vst2/plugin.h"

struct RecordedRequest {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

// The tests' view inside an Engine (its friend).
class EngineProbe {
public:
    static float (&gain(Engine& engine))[kNumVowels] { return engine.fGain; }
    static float (&gainFrom(Engine& engine))[kNumVowels] { return engine.fGainFrom; }
    static float (&gainTo(Engine& engine))[kNumVowels] { return engine.fGainTo; }
    static std::int32_t& morphPos(Engine& engine) { return engine.fMorphPos; }
    static SharedValue<std::int32_t>& morphLen(Engine& engine) { return engine.fMorphLen; }
    static SynthVoice& voice(Engine& engine) { return engine.fVoice; }
    static double (&filterMem(Engine& engine))[kNumVowels][kFilterOrder] { return engine.fFilterMem; }
    static void takeMorphRequest(Engine& engine) { engine.takeMorphRequest(); }
    // The block engine's frame path, and a path forced on the engine from its
    // next block on (a path this machine cannot run gives SSE2).
    static FramePath framePath(const Engine& engine) { return engine.fBank.path(); }
    static void useFramePath(Engine& engine, FramePath path) { engine.fBank = FormantBank(path); }
    static void processSample(Engine& engine, float& left, float& right) { engine.processSample(left, right); }
    static float formantFilter(Engine& engine, int vowel, float input) { return engine.formantFilter(vowel, input); }
    static void processFrameByFrame(Engine& engine, const float* const* inputs, float* const* outputs,
                                    std::int32_t frames) {
        engine.processFrameByFrame(inputs, outputs, frames);
    }
};

class TestPlugin : public APlugin {
public:
    TestPlugin() : APlugin(&TestPlugin::hostCallback) { sent().clear(); }

    // What the plug-in sent its host since the last TestPlugin was created.
    static std::vector<RecordedRequest>& sent() {
        static std::vector<RecordedRequest> requests;
        return requests;
    }

    using APlugin::curProgram;
    using APlugin::editor;
    using APlugin::fEditorClosed;
    using APlugin::fEngine;
    using APlugin::fPrograms;

    // The engine's morph state, by the names the engine uses.
    float (&fGain)[kNumVowels] = EngineProbe::gain(fEngine);
    float (&fGainFrom)[kNumVowels] = EngineProbe::gainFrom(fEngine);
    float (&fGainTo)[kNumVowels] = EngineProbe::gainTo(fEngine);
    std::int32_t& fMorphPos = EngineProbe::morphPos(fEngine);
    SharedValue<std::int32_t>& fMorphLen = EngineProbe::morphLen(fEngine);
    void takeMorphRequest() { EngineProbe::takeMorphRequest(fEngine); }

private:
    static VstIntPtr VSTCALLBACK hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void*,
                                              float opt) {
        sent().push_back({opcode, index, value, opt});
        return opcode == audioMasterVersion ? 2400 : 0;
    }
};

// An editor object that counts the refreshes the plug-in asks for.
class CountingEditor : public AEffEditor {
public:
    using AEffEditor::AEffEditor;
    void update() override { ++updates; }
    int updates = 0;
};
