// Counts the calls of the process's malloc family while an AllocationCount
// lives: a program that links allocation_count.cpp (and exports its symbols)
// replaces malloc, calloc, realloc, free and the aligned allocators, and the
// plug-ins it loads bind to them (their statically linked C++ runtime
// allocates through malloc too). Linux builds without sanitizers only, which
// bring their own allocator.
#pragma once

class AllocationCount {
public:
    AllocationCount();
    ~AllocationCount();
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;

    long calls() const;
};
