// MIDI input and the synthesiser voice.

#include "engine/synth_voice.h"

#include <climits>
#include <cmath>

#include "engine/note_table.h"

namespace {

constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kControlChange = 0xB0;
// Controllers that end every note: all sound off, all notes off, mono mode
// on. Hosts send the first two when the transport stops.
constexpr unsigned char kAllSoundOff = 120;
constexpr unsigned char kAllNotesOff = 123;
constexpr unsigned char kMonoModeOn = 126;

// More steps than this and the phase wrap takes the remainder in one go.
constexpr int kMaxWrapSteps = 4;

using voice_detail::toFloat;

}  // namespace

// ---- MIDI ---------------------------------------------------------------------

VoiceMessage voiceMessageOf(unsigned char status, unsigned char data1, unsigned char data2) {
    switch (status & 0xF0) {  // the channel is not looked at
        case kNoteOn:
            if (data2 != 0) return {VoiceMessage::kNoteOn, static_cast<unsigned char>(data1 & 0x7F)};
            return {VoiceMessage::kNoteOff, 0};
        case kNoteOff: return {VoiceMessage::kNoteOff, 0};
        case kControlChange:
            if (data1 == kAllSoundOff) return {VoiceMessage::kAllSoundOff, 0};
            if (data1 == kAllNotesOff || data1 == kMonoModeOn) return {VoiceMessage::kAllNotesOff, 0};
            return {VoiceMessage::kIgnored, 0};
        default: return {VoiceMessage::kIgnored, 0};
    }
}

void SynthVoice::apply(VoiceMessage message) {
    switch (message.kind) {
        case VoiceMessage::kNoteOn: noteOn(message.note); break;
        case VoiceMessage::kNoteOff: noteOff(); break;
        case VoiceMessage::kAllNotesOff: releaseAll(); break;
        case VoiceMessage::kAllSoundOff: silence(); break;
        case VoiceMessage::kIgnored: break;
    }
}

void SynthVoice::noteOn(int midiNote) {
    fTargetFreq = noteFrequency(midiNote);
    if (fNotesHeld < INT32_MAX) ++fNotesHeld;
    fPhase = 0.0f;
    // Only the first held note starts an attack; it rises from the level
    // reached, also during a release.
    if (fNotesHeld == 1) fEnvState = esAttack;
}

// Any note-off counts, whichever note it names: the pitch stays at the last
// note played. The count stops at 0: a note-off with no note held (after
// controller 126, or from a host that releases its notes twice on stop) must
// not leave the next note silent.
void SynthVoice::noteOff() {
    if (fNotesHeld > 0) --fNotesHeld;
    if (fNotesHeld < 1 && fEnvState != esIdle) fEnvState = esRelease;
}

void SynthVoice::releaseAll() {
    fNotesHeld = 0;
    fEnvState = esRelease;
}

// All sound off ends the voice without a release, which with a release time
// of 0 would never end: the frame at which it takes effect already hears the
// input again.
void SynthVoice::silence() {
    fNotesHeld = 0;
    fEnvState = esIdle;
    fEnvLevel = 0.0f;
    fVoiceOn = false;
}

// ---- Phase wrap ---------------------------------------------------------------

float wrapPhasePastPeriod(float phase, float period) noexcept {
    if (!(period > 0.0f)) return 0.0f;  // subtracting would never end
    for (int step = 0; step < kMaxWrapSteps; ++step) {
        phase = toFloat(static_cast<double>(phase) - static_cast<double>(period));
        if (!(phase >= period)) return phase;
    }
    // A period of a small fraction of a sample: take the remainder (exact in
    // double), and keep it below the period after rounding.
    const float rest = toFloat(std::fmod(static_cast<double>(phase), static_cast<double>(period)));
    return rest < period ? rest : 0.0f;
}
