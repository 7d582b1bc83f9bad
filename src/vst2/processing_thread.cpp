/*
 * Returns the calling thread's operating-system identity as an integer: GetCurrentThreadId on
 * Windows, pthread_self elsewhere.
 */
#include "vst2/processing_thread.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <pthread.h>
#endif

std::uintptr_t ProcessingThread::currentId() noexcept {
#if defined(_WIN32)
    return static_cast<std::uintptr_t>(GetCurrentThreadId());
#else
    return reinterpret_cast<std::uintptr_t>(reinterpret_cast<void*>(pthread_self()));
#endif
}
