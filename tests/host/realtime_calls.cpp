/*
 * Replaces the process's malloc family and four pthread lock calls with wrappers that add one to a
 * shared counter and then forward to glibc. Allocator wrappers call the __libc_ entries directly,
 * while lock wrappers find glibc's definitions through dlsym and cache them. Counting stays off
 * until a RealTimeCalls is constructed, which zeroes both counters and turns it on; its destructor
 * turns it off, so calls outside its lifetime pass through uncounted.
 */
#include "realtime_calls.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstddef>

// glibc's own allocator entries, which the replacements below pass on to.
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

// One switch gates both counters; relaxed atomics keep each total exact across threads without
// ordering any other memory.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
std::atomic<long> gLocks{0};

void count(std::atomic<long>& calls) {
    if (gCounting.load(std::memory_order_relaxed)) calls.fetch_add(1, std::memory_order_relaxed);
}

// The lock calls' next definition, glibc's, looked up on first use (the
// runtime may lock before this program's constructors run).
template <class Call>
Call next(std::atomic<Call>& found, const char* name) {
    Call call = found.load(std::memory_order_relaxed);
    if (!call) {
        // RTLD_NEXT skips this program's own definition, so the wrapper reaches glibc's call
        // instead of itself; two threads racing here both store the same pointer.
        call = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
        found.store(call, std::memory_order_relaxed);
    }
    return call;
}

using MutexCall = int (*)(pthread_mutex_t*);
using RwlockCall = int (*)(pthread_rwlock_t*);
std::atomic<MutexCall> gMutexLock{nullptr}, gMutexTrylock{nullptr};
std::atomic<RwlockCall> gRdlock{nullptr}, gWrlock{nullptr};

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    count(gAllocations);
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count(gAllocations);
    return __libc_calloc(n, size);
}
void* realloc(void* pointer, std::size_t size) {
    count(gAllocations);
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    // Freeing a null pointer does nothing and is not counted, so only real releases show up.
    if (pointer) count(gAllocations);
    __libc_free(pointer);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count(gAllocations);
    // aligned_alloc and memalign both route to __libc_memalign.
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    count(gAllocations);
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    count(gAllocations);
    *pointer = __libc_memalign(alignment, size);
    return *pointer ? 0 : 12;  // ENOMEM
}

int pthread_mutex_lock(pthread_mutex_t* mutex) {
    count(gLocks);
    return next(gMutexLock, "pthread_mutex_lock")(mutex);
}
int pthread_mutex_trylock(pthread_mutex_t* mutex) {
    count(gLocks);
    return next(gMutexTrylock, "pthread_mutex_trylock")(mutex);
}
int pthread_rwlock_rdlock(pthread_rwlock_t* lock) {
    count(gLocks);
    return next(gRdlock, "pthread_rwlock_rdlock")(lock);
}
int pthread_rwlock_wrlock(pthread_rwlock_t* lock) {
    count(gLocks);
    return next(gWrlock, "pthread_rwlock_wrlock")(lock);
}
}

RealTimeCalls::RealTimeCalls() {
    // The counters are zeroed before counting is switched on, so each instance starts at 0 and
    // none of its reset is counted.
    gAllocations = 0;
    gLocks = 0;
    gCounting = true;
}

RealTimeCalls::~RealTimeCalls() { gCounting = false; }

long RealTimeCalls::allocations() const { return gAllocations.load(); }
long RealTimeCalls::locks() const { return gLocks.load(); }
