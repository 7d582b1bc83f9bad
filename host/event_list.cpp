/*
 * Builds the VstEvents block a host hands to a plug-in: MIDI events are kept by value in events_,
 * null entries only as positions in nulls_, and get() lays out a header and one pointer per entry
 * in storage_, pointing back into events_.
 */
#include "event_list.h"

#include <algorithm>

namespace host {

namespace {
VstMidiEvent midiEvent(VstInt32 type, unsigned char status, unsigned char data1, unsigned char data2,
                       VstInt32 deltaFrames = 0) {
    VstMidiEvent event{};
    event.type = type;
    event.byteSize = sizeof event;
    event.deltaFrames = deltaFrames;
    event.midiData[0] = static_cast<char>(status);
    event.midiData[1] = static_cast<char>(data1);
    event.midiData[2] = static_cast<char>(data2);
    return event;
}
}  // namespace

EventList::EventList(std::initializer_list<Midi> messages) {
    for (const Midi& message : messages) add(message);
}

void EventList::add(const Midi& message) {
    events_.push_back(midiEvent(kVstMidiType, message.status, message.data1, message.data2, message.deltaFrames));
}

void EventList::addOther(VstInt32 type) { events_.push_back(midiEvent(type, 0x90, 60, 100)); }

void EventList::addNull() { nulls_.push_back(events_.size()); }

void EventList::clear() {
    events_.clear();
    nulls_.clear();
}

VstEvents* EventList::get() {
    const std::size_t count = size();
    // The record declares room for two pointers, so at least sizeof(VstEvents) is taken; past that
    // the block grows by one pointer per entry.
    const std::size_t bytes = std::max(sizeof(VstEvents), offsetof(VstEvents, events) + count * sizeof(VstEvent*));
    // Rounded up to whole 64-bit words and zeroed, which keeps the header aligned.
    storage_.assign((bytes + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t), 0);
    auto* list = reinterpret_cast<VstEvents*>(storage_.data());
    list->numEvents = static_cast<VstInt32>(count);
    VstEvent** pointers = list->events;
    std::size_t next = 0, nullIndex = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // nulls_ is ascending because each null records events_.size() when added, so it sits
        // before the event added next: add A, addNull, add B gives nulls_ {1} and the list A,
        // null, B.
        if (nullIndex < nulls_.size() && nulls_[nullIndex] == next) {
            pointers[i] = nullptr;
            ++nullIndex;
        } else {
            pointers[i] = reinterpret_cast<VstEvent*>(&events_[next++]);
        }
    }
    return list;
}

}  // namespace host
