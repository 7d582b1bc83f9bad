/*
 * Runs a plug-in over a job block by block, feeding it input audio, timed events and MIDI, and
 * passing each processed block to a sink. The job's event list and an optional MIDI stream are
 * merged by frame. Every event due at the current frame is applied before the block that starts
 * there. Each block is cut so it ends at the next event, the block size or the known end. Ending
 * decides where the render stops. That end is fixed at once unless the render waits for the
 * source, and then a fixed tail or a quiet-watching automatic tail is added. The returned counts
 * describe what was done.
 */
#include "renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "event_list.h"

namespace render {

TimedEvent TimedEvent::midiMessage(std::int64_t frame, unsigned char status, unsigned char data1,
                                   unsigned char data2) {
    TimedEvent event;
    event.frame = frame;
    event.kind = Kind::Midi;
    event.midi = {status, data1, data2};
    return event;
}

TimedEvent TimedEvent::parameter(std::int64_t frame, VstInt32 index, float value) {
    TimedEvent event;
    event.frame = frame;
    event.kind = Kind::Parameter;
    event.index = index;
    event.value = value;
    return event;
}

TimedEvent TimedEvent::program(std::int64_t frame, VstInt32 program) {
    TimedEvent event;
    event.frame = frame;
    event.kind = Kind::Program;
    event.index = program;
    return event;
}

// A stable sort keeps same-frame events in list order, so a program change listed before a
// parameter change at that frame is still applied first.
void sortByFrame(std::vector<TimedEvent>& events) {
    std::stable_sort(events.begin(), events.end(),
                     [](const TimedEvent& a, const TimedEvent& b) { return a.frame < b.frame; });
}

// It reports zero real frames, so a render waiting for the source learns at the first block that
// the content ends at job.frames.
int SilentSource::read(float* left, float* right, int frames) {
    std::fill(left, left + frames, 0.0f);
    std::fill(right, right + frames, 0.0f);
    return 0;
}

namespace {

// The host's channel buffers: at least two, as many as the plug-in declares.
struct Channels {
    // At least two channels so pointers[1] exists for the source's right channel and the sink,
    // even for a plug-in declaring one or none.
    Channels(VstInt32 count, int blockSize)
        : data(static_cast<std::size_t>(std::max<VstInt32>(count, 2)), std::vector<float>(blockSize, 0.0f)) {
        for (auto& channel : data) pointers.push_back(channel.data());
    }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

// Where the render ends: after the content, once its end is known, a fixed
// tail or an automatic one that watches the output.
class Ending {
public:
    explicit Ending(const RenderJob& job) : job_(job) {
        if (!job.untilSourceEnds) contentEnds(job.frames);
    }

    bool known() const noexcept { return contentKnown_; }
    std::int64_t content() const noexcept { return content_; }
    // The last frame (exclusive) as far as it is known.
    std::int64_t last() const noexcept { return last_; }
    bool tailCut() const noexcept { return tailCut_; }

    // The content never ends before job.frames, which may be the MIDI's end, even when the source
    // stops earlier.
    void sourceEnded(std::int64_t frame) { contentEnds(std::max(job_.frames, frame)); }

    // Looks at a processed block starting at `position`; answers how many of
    // its frames belong to the render (fewer when the automatic tail ends in it).
    int watch(std::int64_t position, const float* left, const float* right, int frames) {
        if (!contentKnown_ || !job_.autoTail) return frames;
        const AutoTail& tail = *job_.autoTail;
        // Only frames from the content end on are watched. With content_ 1000 and position 768,
        // checking starts at i 232, and the quiet run carries over between blocks.
        for (int i = std::max<std::int64_t>(0, content_ - position); i < frames; ++i) {
            const bool quiet = std::fabs(left[i]) < tail.threshold && std::fabs(right[i]) < tail.threshold;
            quietFrames_ = quiet ? quietFrames_ + 1 : 0;
            // When the run reaches quietFrames, the render ends just after this frame and the rest
            // of the block is dropped.
            if (quietFrames_ >= tail.quietFrames) {
                last_ = position + i + 1;
                return i + 1;
            }
        }
        // The block reached the maximum tail without a long enough quiet run.
        if (position + frames >= last_) tailCut_ = true;
        return frames;
    }

private:
    void contentEnds(std::int64_t frame) {
        contentKnown_ = true;
        content_ = frame;
        // The automatic tail's maxFrames replaces the fixed tail when autoTail is given.
        last_ = frame + (job_.autoTail ? job_.autoTail->maxFrames : job_.tail);
    }

    const RenderJob& job_;
    bool contentKnown_ = false;
    std::int64_t content_ = 0;
    // The maximum means the end is still unknown; render() checks for it when reporting progress.
    std::int64_t last_ = std::numeric_limits<std::int64_t>::max();
    std::int64_t quietFrames_ = 0;
    bool tailCut_ = false;
};

}  // namespace

RenderCounts render(host::PluginInstance& plugin, const RenderJob& job, const BlockSink& sink,
                    const ProgressReport& progress) {
    const auto start = std::chrono::steady_clock::now();
    const AEffect& effect = *plugin.effect();
    // At least one frame per block, so the loop always advances.
    const int blockSize = std::max(job.blockSize, 1);
    Channels inputs(effect.numInputs, blockSize);
    Channels outputs(effect.numOutputs, blockSize);
    // With one output, the sink gets the same buffer as left and right.
    const float* rightOutput = effect.numOutputs >= 2 ? outputs.pointers[1] : outputs.pointers[0];
    SilentSource silence;
    AudioSource& source = job.source ? *job.source : silence;
    EventList changes(job.events);
    // An empty stream stands in for missing MIDI, so nextEvent needs no null checks.
    EventList noMidi({});
    EventStream& midi = job.midi ? *job.midi : noMidi;
    // The earlier of the two streams' next events.
    auto nextEvent = [&]() -> EventStream* {
        const TimedEvent* a = midi.peek();
        const TimedEvent* b = changes.peek();
        if (!a && !b) return nullptr;
        // On equal frames the MIDI stream goes first.
        return !b || (a && a->frame <= b->frame) ? &midi : &changes;
    };

    RenderCounts counts;
    Ending ending(job);
    host::EventList due;
    std::int64_t position = 0;
    while (position < ending.last()) {
        // Everything due at this frame goes in before the block that starts here.
        due.clear();
        // Drains every event whose frame has been reached. Since blocks end at the next event's
        // frame, such events land on a block start.
        for (EventStream* stream; (stream = nextEvent()) && stream->peek()->frame <= position; stream->pop()) {
            const TimedEvent& event = *stream->peek();
            switch (event.kind) {
                case TimedEvent::Kind::Midi: due.add({event.midi[0], event.midi[1], event.midi[2]}); break;
                case TimedEvent::Kind::Parameter: plugin.setParameter(event.index, event.value); break;
                case TimedEvent::Kind::Program: plugin.dispatch(effSetProgram, 0, event.index); break;
            }
        }
        if (!due.empty()) {
            // All MIDI for this frame goes in one effProcessEvents call, before processReplacing.
            plugin.dispatch(effProcessEvents, 0, 0, due.get());
            ++counts.eventLists;
            counts.midiEvents += static_cast<std::int64_t>(due.size());
        }

        // The block ends at the next event, the block size or the end.
        std::int64_t end = std::min(ending.last(), position + blockSize);
        // With position 0, a block size of 512 and the next event at 300, this block is 300
        // frames.
        if (EventStream* stream = nextEvent()) end = std::min(end, stream->peek()->frame);
        int frames = static_cast<int>(end - position);

        const int real = source.read(inputs.pointers[0], inputs.pointers[1], frames);
        // A short read while the end is unknown fixes the content end. With job.frames 0, position
        // 1024, real 200 and tail 0, the end becomes 1224 and the block shrinks to 200; a real of
        // 0 then leaves 0 frames and stops.
        if (real < frames && !ending.known()) {
            // The source ended inside this block: the end is now known.
            ending.sourceEnded(position + real);
            end = std::min(end, ending.last());
            frames = static_cast<int>(end - position);
            if (frames == 0) break;
        }
        // Cleared so any output the plug-in leaves unwritten is silence rather than the previous
        // block.
        for (auto& channel : outputs.data) std::fill(channel.begin(), channel.end(), 0.0f);
        plugin.processReplacing(inputs.pointers.data(), outputs.pointers.data(), frames);
        // The automatic tail may shorten the block; frames after its end are never passed to the
        // sink.
        frames = ending.watch(position, outputs.pointers[0], rightOutput, frames);
        sink(outputs.pointers[0], rightOutput, frames);

        position += frames;
        ++counts.blocks;
        const bool endKnown = ending.last() != std::numeric_limits<std::int64_t>::max();
        // Until the end is known, the total is the job's guess, but never less than what is done.
        if (progress) progress(position, endKnown ? ending.last() : std::max(job.expectedFrames, position));
    }
    counts.frames = position;
    counts.contentFrames = std::min(ending.content(), position);
    counts.tailCut = ending.tailCut();
    counts.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return counts;
}

}  // namespace render
