/*
 * Drives an LV2 plug-in through lilv: Lv2World loads the specifications and one bundle and finds
 * plug-ins by URI, and Lv2Instance instantiates one with the features Options enables and forwards
 * connections, activation and runs. UridMap numbers URIs from 1 in order of first request. MIDI
 * goes into an atom sequence in a buffer the instance owns; connectMidi or clearSequence must run
 * before addEvent, since they allocate that buffer.
 */
#include "lv2_instance.h"

#include <lv2/atom/util.h>
#include <lv2/midi/midi.h>

#include <cstdio>
#include <cstring>

namespace host {

// ---- Lv2World -----------------------------------------------------------------------

Lv2World::Lv2World(const std::string& bundle) : world_(lilv_world_new()) {
    // The specifications (Debian's lv2-dev) say which class is which.
    lilv_world_load_specifications(world_);
    // lilv loads bundles by URI node, so the folder path becomes a file URI first, freed once
    // loaded.
    LilvNode* uri = lilv_new_file_uri(world_, nullptr, bundle.c_str());
    lilv_world_load_bundle(world_, uri);
    lilv_node_free(uri);
}

Lv2World::~Lv2World() { lilv_world_free(world_); }

const LilvPlugin* Lv2World::plugin(const std::string& uri) const {
    LilvNode* node = lilv_new_uri(world_, uri.c_str());
    const LilvPlugin* found = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world_), node);
    lilv_node_free(node);
    return found;
}

// ---- UridMap ----------------------------------------------------------------------------

UridMap::UridMap() : map_{this, &UridMap::mapUri}, feature_{LV2_URID__map, &map_} {}

LV2_URID UridMap::map(const std::string& uri) {
    // emplace leaves an existing entry alone, so a repeated URI keeps its number; the new number
    // is computed before insertion, giving the first URI 1 and the second 2.
    const auto [entry, added] = ids_.emplace(uri, static_cast<LV2_URID>(ids_.size() + 1));
    static_cast<void>(added);
    return entry->second;
}

// The handle is the map itself, set as map_'s handle in the constructor.
LV2_URID UridMap::mapUri(LV2_URID_Map_Handle handle, const char* uri) { return static_cast<UridMap*>(handle)->map(uri); }

// ---- Lv2Instance ------------------------------------------------------------------------

Lv2Instance::Lv2Instance(const LilvPlugin* plugin, double rate, Options options)
    : log_{this, &Lv2Instance::logPrintf, &Lv2Instance::logVprintf}, logFeature_{LV2_LOG__log, &log_} {
    // The list is null-terminated; with a null plugin nothing is instantiated and ok() answers
    // false.
    std::vector<const LV2_Feature*> features;
    if (options.uridMap) features.push_back(urids_.feature());
    if (options.log) features.push_back(&logFeature_);
    features.push_back(nullptr);
    if (plugin) instance_ = lilv_plugin_instantiate(plugin, rate, features.data());
}

Lv2Instance::~Lv2Instance() {
    if (instance_) lilv_instance_free(instance_);
}

int Lv2Instance::logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int written = logVprintf(handle, type, format, arguments);
    va_end(arguments);
    return written;
}

int Lv2Instance::logVprintf(LV2_Log_Handle handle, LV2_URID, const char* format, va_list arguments) {
    char text[512];
    // Longer messages are cut to 511 characters, while the count returned is the full length
    // vsnprintf reports.
    const int written = std::vsnprintf(text, sizeof text, format, arguments);
    static_cast<Lv2Instance*>(handle)->messages_.emplace_back(text);
    return written;
}

void Lv2Instance::connect(std::uint32_t port, void* data) { lilv_instance_connect_port(instance_, port, data); }
void Lv2Instance::activate() { lilv_instance_activate(instance_); }
void Lv2Instance::deactivate() { lilv_instance_deactivate(instance_); }
void Lv2Instance::run(std::uint32_t frames) { lilv_instance_run(instance_, frames); }

void Lv2Instance::connectMidi(std::uint32_t port) {
    clearSequence();
    connect(port, sequence_.data());
}

void Lv2Instance::clearSequence() {
    // Room for the largest sequences the tests send, allocated once so that
    // the port's buffer never moves.
    if (sequence_.empty()) sequence_.resize(1 << 16);
    LV2_Atom_Sequence* header = sequence();
    // A sequence whose size covers only its body header holds no events; unit 0 stamps events in
    // frames.
    header->atom.type = urids_.map(LV2_ATOM__Sequence);
    header->atom.size = sizeof(LV2_Atom_Sequence_Body);
    header->body.unit = 0;
    header->body.pad = 0;
}

void Lv2Instance::addEvent(std::int64_t frames, LV2_URID type, const std::vector<std::uint8_t>& bytes) {
    LV2_Atom_Sequence* header = sequence();
    // used runs from the buffer's start to the end of the last event; a 3-byte MIDI message takes
    // the 16-byte event header plus 3 bytes, padded to 24.
    const std::size_t used = sizeof(LV2_Atom) + header->atom.size;
    const std::size_t step = lv2_atom_pad_size(static_cast<std::uint32_t>(sizeof(LV2_Atom_Event) + bytes.size()));
    // Capacity is 65536 words, 524288 bytes; an event that does not fit is dropped.
    if (used + step > sequence_.size() * sizeof(std::uint64_t)) return;  // full: the tests send less
    auto* event = reinterpret_cast<LV2_Atom_Event*>(reinterpret_cast<std::uint8_t*>(header) + used);
    std::memset(static_cast<void*>(event), 0, step);
    event->time.frames = frames;
    event->body.type = type;
    event->body.size = static_cast<std::uint32_t>(bytes.size());
    if (!bytes.empty()) std::memcpy(event + 1, bytes.data(), bytes.size());
    // Growing by the padded step keeps the next event 8-byte aligned.
    header->atom.size += static_cast<std::uint32_t>(step);
}

void Lv2Instance::addMidi(std::int64_t frames, const std::vector<std::uint8_t>& bytes) {
    addEvent(frames, urids_.map(LV2_MIDI__MidiEvent), bytes);
}

LV2_Atom_Sequence* Lv2Instance::sequence() { return reinterpret_cast<LV2_Atom_Sequence*>(sequence_.data()); }

}  // namespace host
