// The LV2 plug-in: one sound engine per instance, driven by the host's run()
// calls. The control ports are the eight parameters in the VST 2 index order,
// so a value means the same in both formats.
//
// Re-sending an unchanged value is not a no-op in the engine (a vowel
// restarts its morph, a morph time holds it), and LV2 hosts present every
// control port at every run: so run() applies only the values whose bits
// changed since the last run, in index order (the morph time before the
// vowel, as selecting a program does). A host that restores a session sets
// its ports before the first run, and only what differs from the defaults
// is applied, as a VST 2 host restoring changed values would.

#include <lv2/atom/atom.h>
#include <lv2/atom/util.h>
#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/midi/midi.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "engine/engine.h"
#include "engine/random.h"
#include "lv2/ports.h"
#include "product/identity.h"

namespace {

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The length of a MIDI channel message with this status byte; 0 for
// anything else (data bytes, system messages), which the voice ignores.
std::uint32_t channelMessageLength(std::uint8_t status) {
    if (status < 0x80 || status >= 0xF0) return 0;
    const std::uint8_t kind = status & 0xF0;
    return kind == 0xC0 || kind == 0xD0 ? 2 : 3;
}

// Messages to the host's log, when it offers one.
class Log {
public:
    Log(const LV2_Log_Log* log, const LV2_URID_Map* map)
        : log_(log), error_(log && map ? map->map(map->handle, LV2_LOG__Error) : 0) {}

    void error(const char* format, ...) const __attribute__((format(printf, 2, 3))) {
        if (!log_) return;
        va_list arguments;
        va_start(arguments, format);
        log_->vprintf(log_->handle, error_, format, arguments);
        va_end(arguments);
    }

private:
    const LV2_Log_Log* log_;
    LV2_URID error_;
};

// The URID of `uri`; 0 (never a URID) without a map.
LV2_URID urid(const LV2_URID_Map* map, const char* uri) { return map ? map->map(map->handle, uri) : 0; }

class Instance {
public:
    Instance(float sampleRate, const LV2_URID_Map* map)
        : sampleRate_(sampleRate), midiEvent_(urid(map, LV2_MIDI__MidiEvent)), frameTime_(urid(map, LV2_ATOM__frameTime)) {
        reset();
    }

    // The engine as a VST 2 host creates it: the defaults at 44100 Hz, then
    // the host's rate; every port value applied last is a default.
    void reset() {
        engine_.emplace();
        engine_->setSampleRate(sampleRate_);
        for (const ParameterInfo& parameter : kParameters) applied_[parameter.index] = bitsOf(parameter.defaultValue);
        random_source::seedFromClock();
    }

    void connect(std::uint32_t port, void* data) {
        if (port < kNumParams) {
            controls_[port] = static_cast<const float*>(data);
            return;
        }
        switch (port) {
            case lv2::kInLeft: inputs_[0] = static_cast<const float*>(data); break;
            case lv2::kInRight: inputs_[1] = static_cast<const float*>(data); break;
            case lv2::kOutLeft: outputs_[0] = static_cast<float*>(data); break;
            case lv2::kOutRight: outputs_[1] = static_cast<float*>(data); break;
            case lv2::kMidiIn: midi_ = static_cast<const LV2_Atom_Sequence*>(data); break;
            default: break;
        }
    }

    // activate() after deactivate() starts afresh, as LV2 asks.
    void activate() {
        if (deactivated_) reset();
        deactivated_ = false;
    }
    void deactivate() { deactivated_ = true; }

    void run(std::uint32_t frames) {
        applyChangedControls();
        queueMidi();
        const auto count = static_cast<std::int32_t>(std::min<std::uint32_t>(frames, INT32_MAX));
        engine_->process(inputs_, outputs_, count);
    }

private:
    void applyChangedControls() {
        for (std::int32_t index = 0; index < kNumParams; ++index) {
            if (!controls_[index]) continue;
            const float value = *controls_[index];
            const std::uint32_t bits = bitsOf(value);
            if (bits == applied_[index]) continue;
            applied_[index] = bits;
            engine_->setParameter(index, value);  // clamps as the VST 2 setter does
        }
    }

    // Every MIDI channel message of the sequence at its frame; other atoms,
    // messages of the wrong size and events that do not fit the sequence are
    // left out. Frames go to the engine as they are: it clamps them to the
    // block and never places one before an earlier one.
    void queueMidi() {
        if (!midi_ || midiEvent_ == 0 || midi_->atom.size < sizeof(LV2_Atom_Sequence_Body)) return;
        const bool inFrames = midi_->body.unit == 0 || midi_->body.unit == frameTime_;
        const auto* body = reinterpret_cast<const std::uint8_t*>(&midi_->body);
        const std::uint32_t size = midi_->atom.size;
        for (std::uint32_t offset = sizeof(LV2_Atom_Sequence_Body); size - offset >= sizeof(LV2_Atom_Event);) {
            const auto* event = reinterpret_cast<const LV2_Atom_Event*>(body + offset);
            const std::uint32_t length = event->body.size;
            if (length > size - offset - sizeof(LV2_Atom_Event)) break;
            const auto* bytes = reinterpret_cast<const std::uint8_t*>(event + 1);
            if (event->body.type == midiEvent_ && length > 0 && length == channelMessageLength(bytes[0])) {
                const std::int64_t time = inFrames ? event->time.frames : 0;
                const auto frame = static_cast<std::int32_t>(std::clamp<std::int64_t>(time, INT32_MIN, INT32_MAX));
                engine_->queueMidi(frame, bytes[0], bytes[1], length > 2 ? bytes[2] : 0,
                                   Engine::MidiFrom::ProcessingThread);
            }
            const std::uint32_t step = lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event)) + length);
            if (step > size - offset) break;
            offset += step;
        }
    }

    const float sampleRate_;
    const LV2_URID midiEvent_;
    const LV2_URID frameTime_;
    std::optional<Engine> engine_;
    std::uint32_t applied_[kNumParams] = {};
    const float* controls_[kNumParams] = {};
    const float* inputs_[2] = {};
    float* outputs_[2] = {};
    const LV2_Atom_Sequence* midi_ = nullptr;
    bool deactivated_ = false;
};

Instance* instanceOf(LV2_Handle handle) { return static_cast<Instance*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*, const LV2_Feature* const* features) {
    const LV2_URID_Map* map = nullptr;
    const LV2_Log_Log* log = nullptr;
    for (const LV2_Feature* const* feature = features; feature && *feature; ++feature) {
        if (std::strcmp((*feature)->URI, LV2_URID__map) == 0) map = static_cast<const LV2_URID_Map*>((*feature)->data);
        if (std::strcmp((*feature)->URI, LV2_LOG__log) == 0) log = static_cast<const LV2_Log_Log*>((*feature)->data);
    }
    const Log messages(log, map);
    // The engine's rate is a float: a rate must be one, above 0 and finite.
    if (!(rate > 0.0) || !(rate <= static_cast<double>(std::numeric_limits<float>::max()))) {
        messages.error("%s: cannot run at a sample rate of %g Hz\n", kProductName, rate);
        return nullptr;
    }
    // Tools that only apply the effect to audio (lv2apply) offer no features
    // at all: without a URID map MIDI cannot be told from other atoms, so the
    // instance hears none.
    if (!map) messages.error("%s: the host offers no URID map: MIDI input is ignored\n", kProductName);
    return new (std::nothrow) Instance(static_cast<float>(rate), map);
}

void connectPort(LV2_Handle handle, std::uint32_t port, void* data) { instanceOf(handle)->connect(port, data); }
void activate(LV2_Handle handle) { instanceOf(handle)->activate(); }
void run(LV2_Handle handle, std::uint32_t frames) { instanceOf(handle)->run(frames); }
void deactivate(LV2_Handle handle) { instanceOf(handle)->deactivate(); }
void cleanup(LV2_Handle handle) { delete instanceOf(handle); }
const void* extensionData(const char*) { return nullptr; }

const LV2_Descriptor kDescriptor = {lv2::kPluginUri, instantiate, connectPort, activate, run,
                                    deactivate,      cleanup,     extensionData};

}  // namespace

extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index) {
    return index == 0 ? &kDescriptor : nullptr;
}
