// Program names renamed on some threads while others read them, as hosts do
// from their audio, user-interface and worker threads at once. Every name a
// reader gets must be whole: terminated within the host's 24 bytes, and one of
// the names set, never a mix of two.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "guarded_buffer.h"
#include "host_fixture.h"

namespace {

constexpr std::size_t kNameCapacity = 48;  // characters, without the terminating zero

// What the writers set, each in letters of its own so that a mix of two shows:
// the empty name, short and long ones, one of exactly the capacity and one
// longer, which is stored cut to the capacity.
const std::vector<std::string>& namesSet() {
    static const std::vector<std::string> names = {
        "",
        "a",
        std::string(14, 'b'),
        std::string(kNameCapacity - 1, 'c'),
        std::string(kNameCapacity, 'd'),
        std::string(kNameCapacity + 12, 'e'),
    };
    return names;
}

// Hosts read at most 23 characters of a name.
constexpr std::size_t kNameRead = kVstMaxProgNameLen - 1;

// A name that was set, as the host reads it: the new instance's own, or one
// of the writers'.
bool isStoredName(const std::string& text) {
    if (text == "Init Preset 01") return true;
    for (const std::string& name : namesSet())
        if (text == name.substr(0, kNameRead)) return true;
    return false;
}

// What readers saw that they must not have seen.
struct Findings {
    std::atomic<int> bad{0};
    std::mutex mutex;
    std::string first;

    void check(host::GuardedBuffer& buffer, const char* request) {
        const void* end = std::memchr(buffer.data(), '\0', buffer.size());
        std::string problem;
        if (!buffer.intact())
            problem = "wrote outside the buffer";
        else if (!end)
            problem = "no terminating zero within the capacity";
        else if (!isStoredName(buffer.data()))
            problem = "a name never set: \"" + std::string(buffer.data()) + '"';
        if (problem.empty()) return;
        if (bad.fetch_add(1) == 0) {
            std::lock_guard<std::mutex> lock(mutex);
            first = std::string(request) + ": " + problem;
        }
    }
};

TEST(ProgramNamesRace, ReadersGetWholeNamesWhileWritersRename) {
    auto plugin = openInstance();
    constexpr int kRenamesPerWriter = 100000;
    std::atomic<int> started{0};
    std::atomic<int> writersDone{0};
    Findings findings;
    // All four threads start together, so that the requests overlap.
    auto startTogether = [&] {
        started.fetch_add(1);
        while (started.load() < 4) std::this_thread::yield();
    };

    auto writer = [&](std::size_t first) {
        std::vector<std::string> names = namesSet();  // the plug-in gets writable texts
        startTogether();
        for (int i = 0; i < kRenamesPerWriter; ++i)
            plugin->dispatch(effSetProgramName, 0, 0, names[(first + i) % names.size()].data());
        writersDone.fetch_add(1);
    };
    // Readers hand over exactly the interface's 24 bytes, between guards.
    auto reader = [&](VstInt32 opcode, const char* request) {
        host::GuardedBuffer buffer(kVstMaxProgNameLen, 'x');
        startTogether();
        do {
            std::memset(buffer.data(), 'x', buffer.size());
            plugin->dispatch(opcode, 0, 0, buffer.data());
            findings.check(buffer, request);
        } while (writersDone.load() < 2);
    };

    std::thread writers[] = {std::thread(writer, 0), std::thread(writer, 3)};
    std::thread readers[] = {std::thread(reader, effGetProgramName, "effGetProgramName"),
                             std::thread(reader, effGetProgramNameIndexed, "effGetProgramNameIndexed")};
    for (std::thread& thread : writers) thread.join();
    for (std::thread& thread : readers) thread.join();

    EXPECT_EQ(findings.bad.load(), 0) << "first: " << findings.first;
    // Afterwards the name is the last one a writer set, whole.
    const std::string last = plugin->text(effGetProgramName, 0, 0, kVstMaxProgNameLen);
    EXPECT_TRUE(isStoredName(last)) << '"' << last << '"';
}

}  // namespace
