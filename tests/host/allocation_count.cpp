/*
 * Replaces the C allocation functions with versions that forward to glibc's __libc_ entry points
 * and count each call while counting is on. An AllocationCount object zeroes the process-wide
 * counter and turns counting on when it is built, and turns counting off when it is destroyed;
 * calls() reads the total. Because the flag and counter are shared, calls from every thread are
 * counted.
 */
#include "allocation_count.h"

#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {

std::atomic<bool> gCounting{false};
std::atomic<long> gCalls{0};

void count() {
    if (gCounting.load(std::memory_order_relaxed)) gCalls.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

extern "C" {
void* malloc(std::size_t size) {
    count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size) {
    count();
    return __libc_calloc(n, size);
}
void* realloc(void* pointer, std::size_t size) {
    count();
    return __libc_realloc(pointer, size);
}
void free(void* pointer) {
    // free of a null pointer does nothing, so it is not counted.
    if (pointer) count();
    __libc_free(pointer);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** pointer, std::size_t alignment, std::size_t size) {
    count();
    *pointer = __libc_memalign(alignment, size);
    return *pointer ? 0 : 12;  // ENOMEM
}
}

AllocationCount::AllocationCount() {
    gCalls = 0;
    gCounting = true;
}

AllocationCount::~AllocationCount() { gCounting = false; }

long AllocationCount::calls() const { return gCalls.load(); }
