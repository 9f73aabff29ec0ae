// Counts heap allocations of a benchmark program: include it in exactly one .cpp of the program
// (it replaces the global operator new/delete) and read gAllocations around the measured work.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

#include <execinfo.h>
#include <unistd.h>

namespace {
std::atomic<long> gAllocations{0};
// While set, every allocation writes "@@ALLOC" and its raw backtrace to stderr (symbolise the
// addresses with addr2line): a program sets it around the work whose allocations it wants to see.
bool gTraceAlloc = false;
thread_local bool gInTrace = false;  // backtrace() may allocate itself on its first call
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (gTraceAlloc && !gInTrace) {
        gInTrace = true;
        void* frames[24];
        int n = backtrace(frames, 24);
        if (write(2, "@@ALLOC\n", 8) < 0) n = 0;
        backtrace_symbols_fd(frames, n, 2);
        gInTrace = false;
    }
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
