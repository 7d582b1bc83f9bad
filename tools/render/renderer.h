// The render loop: audio from a source goes through the plug-in block by
// block while timed events (MIDI messages, parameter and program changes)
// are applied between blocks. The plug-in does not look at an event's
// position inside a block, so a block always starts exactly at the next
// event: a note-on at sample N is sent with effProcessEvents right before
// the processReplacing call whose first frame is N.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "plugin_instance.h"

namespace render {

struct TimedEvent {
    enum class Kind { Midi, Parameter, Program };

    std::int64_t frame = 0;
    Kind kind = Kind::Midi;
    std::array<unsigned char, 3> midi{};  // Kind::Midi: status and data bytes
    VstInt32 index = 0;                   // Kind::Parameter / Kind::Program
    float value = 0.0f;                   // Kind::Parameter

    static TimedEvent midiMessage(std::int64_t frame, unsigned char status, unsigned char data1, unsigned char data2);
    static TimedEvent parameter(std::int64_t frame, VstInt32 index, float value);
    static TimedEvent program(std::int64_t frame, VstInt32 program);
};

// Orders events by frame; events at the same frame keep their order.
void sortByFrame(std::vector<TimedEvent>& events);

// Events handed out one by one in frame order.
class EventStream {
public:
    virtual ~EventStream() = default;
    // The next event, left in place; null after the last.
    virtual const TimedEvent* peek() = 0;
    // Goes on to the event after it.
    virtual void pop() = 0;
};

// The events of a list sorted by frame.
class EventList : public EventStream {
public:
    explicit EventList(std::vector<TimedEvent> events) : events_(std::move(events)) {}
    const TimedEvent* peek() override { return next_ < events_.size() ? &events_[next_] : nullptr; }
    void pop() override { ++next_; }

private:
    std::vector<TimedEvent> events_;
    std::size_t next_ = 0;
};

// Fills `left` and `right` with the next `frames` input frames, silence
// after the source's end, and answers how many frames were real: fewer than
// asked once the source has ended.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int read(float* left, float* right, int frames) = 0;
};

// Silence, for synth renders without an input file: a source with no frames.
class SilentSource : public AudioSource {
public:
    int read(float* left, float* right, int frames) override;
};

// Receives each processed block.
using BlockSink = std::function<void(const float* left, const float* right, int frames)>;
// Told the frames done so far and the total after every block; may throw to
// stop the render.
using ProgressReport = std::function<void(std::int64_t done, std::int64_t total)>;

// After the content (the input and the MIDI), the render goes on until the
// output has stayed below `threshold` on both channels for `quietFrames`
// frames, but for at most `maxFrames`.
struct AutoTail {
    float threshold = 0.0f;
    std::int64_t quietFrames = 0;
    std::int64_t maxFrames = 0;
};

struct RenderJob {
    AudioSource* source = nullptr;  // null: silence
    std::vector<TimedEvent> events; // sorted by frame; events at or past the end are not applied
    EventStream* midi = nullptr;    // more events (a MIDI file's), merged with `events`
    // The length: the content lasts `frames` (a fixed length, or the MIDI's
    // end), with untilSourceEnds until the source's real end if that is
    // later; the render ends `tail` frames after the content, or where
    // `autoTail` finds when it is given.
    std::int64_t frames = 0;
    bool untilSourceEnds = false;
    std::int64_t tail = 0;
    std::optional<AutoTail> autoTail;
    std::int64_t expectedFrames = 0; // untilSourceEnds: a guess of the length, for progress only
    int blockSize = 512;            // at most what the plug-in was told
};

struct RenderCounts {
    std::int64_t frames = 0;
    std::int64_t blocks = 0;
    std::int64_t eventLists = 0;    // effProcessEvents calls
    std::int64_t midiEvents = 0;
    double wallSeconds = 0.0;       // time spent in the loop
    std::int64_t contentFrames = 0; // where the input and the MIDI ended
    bool tailCut = false;           // the automatic tail reached its limit while the output still sounded
};

// Runs the job through a switched-on plug-in (two or more inputs and outputs;
// outputs 0 and 1 go to the sink).
RenderCounts render(host::PluginInstance& plugin, const RenderJob& job, const BlockSink& sink,
                    const ProgressReport& progress = {});

}  // namespace render
