// One instance of an LV2 plug-in as a host holds it, through lilv: the bundle
// loaded from a folder, instantiated with the features a host chooses (a URID
// map, a log that records the plug-in's messages), its ports connected and
// run. MIDI for the next run is written into an atom sequence, as hosts send
// it; tests can also write atoms a host should never send.
#pragma once

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <cstdarg>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

// lilv's view of the installed bundles: one bundle folder (with its
// trailing slash) and the LV2 specifications that describe its classes.
class Lv2World {
public:
    explicit Lv2World(const std::string& bundle);
    ~Lv2World();
    Lv2World(const Lv2World&) = delete;
    Lv2World& operator=(const Lv2World&) = delete;

    // The plug-in with this URI; null when the bundle holds none.
    const LilvPlugin* plugin(const std::string& uri) const;
    LilvWorld* get() const { return world_; }

private:
    LilvWorld* world_;
};

// A URID map as hosts offer it: every URI gets a number, 1 and up.
class UridMap {
public:
    UridMap();
    LV2_URID map(const std::string& uri);
    LV2_Feature* feature() { return &feature_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri);
    std::map<std::string, LV2_URID> ids_;
    LV2_URID_Map map_;
    LV2_Feature feature_;
};

class Lv2Instance {
public:
    struct Options {
        bool uridMap = true;  // offer the URID map feature
        bool log = true;      // offer the log feature, recording every message
    };

    // Instantiates the plug-in at `rate`; ok() is false when the plug-in
    // refused (messages() may say why).
    Lv2Instance(const LilvPlugin* plugin, double rate, Options options);
    Lv2Instance(const LilvPlugin* plugin, double rate) : Lv2Instance(plugin, rate, Options{}) {}
    ~Lv2Instance();
    Lv2Instance(const Lv2Instance&) = delete;
    Lv2Instance& operator=(const Lv2Instance&) = delete;

    bool ok() const { return instance_ != nullptr; }
    const std::vector<std::string>& messages() const { return messages_; }
    UridMap& urids() { return urids_; }

    void connect(std::uint32_t port, void* data);
    void activate();
    void deactivate();
    void run(std::uint32_t frames);

    // ---- The MIDI port's sequence for the next run ---------------------------------
    // The sequence the MIDI port is connected to (connectMidi); emptied by
    // clearSequence.
    void connectMidi(std::uint32_t port);
    void clearSequence();
    // An event of `type` (a URID) at `frames` carrying `bytes`.
    void addEvent(std::int64_t frames, LV2_URID type, const std::vector<std::uint8_t>& bytes);
    // A MIDI message (midi:MidiEvent).
    void addMidi(std::int64_t frames, const std::vector<std::uint8_t>& bytes);
    // The sequence's header, for writing what no host should send.
    LV2_Atom_Sequence* sequence();

private:
    static int logPrintf(LV2_Log_Handle handle, LV2_URID type, const char* format, ...);
    static int logVprintf(LV2_Log_Handle handle, LV2_URID type, const char* format, va_list arguments);

    UridMap urids_;
    LV2_Log_Log log_;
    LV2_Feature logFeature_;
    std::vector<std::string> messages_;
    LilvInstance* instance_ = nullptr;
    std::vector<std::uint64_t> sequence_;  // 8-byte aligned, as atoms are
};

}  // namespace host
