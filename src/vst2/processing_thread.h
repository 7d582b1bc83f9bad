// Which thread processes the instance's audio. Hosts send MIDI event lists
// on it between blocks, but a few send them from another thread while a
// block runs; the engine must know which, since only the processing thread
// may touch the voice. The processing calls record their thread; reading and
// recording are a register read and a relaxed store, with no system call.
#pragma once

#include <atomic>
#include <cstdint>

class ProcessingThread {
public:
    // Called by every processing call.
    void record() noexcept { fId.store(currentId(), std::memory_order_relaxed); }
    // True on any thread but that of the latest processing call. Before the
    // first processing call no thread is another: no block runs yet.
    bool isAnother() const noexcept {
        const std::uintptr_t processing = fId.load(std::memory_order_relaxed);
        return processing != 0 && processing != currentId();
    }

private:
    // The operating system's identity of the calling thread, never 0.
    static std::uintptr_t currentId() noexcept;

    std::atomic<std::uintptr_t> fId{0};
};
