// Counts the calls that have no place on an audio thread while a
// RealTimeCalls lives: the process's malloc family and its lock calls. A
// program that links realtime_calls.cpp (and exports its symbols) replaces
// malloc, calloc, realloc, free and the aligned allocators, and the mutex
// and read-write lock calls, and the plug-ins it loads bind to them (their
// statically linked C++ runtime allocates and locks through these too).
// Linux builds without sanitizers only, which bring their own allocator.
#pragma once

class RealTimeCalls {
public:
    RealTimeCalls();
    ~RealTimeCalls();
    RealTimeCalls(const RealTimeCalls&) = delete;
    RealTimeCalls& operator=(const RealTimeCalls&) = delete;

    long allocations() const;
    long locks() const;
};
