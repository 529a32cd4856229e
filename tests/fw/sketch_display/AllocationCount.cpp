// The program's replaceable allocation functions (plain, array, sized and
// nothrow), counting: each takes and gives back memory through malloc and free.
#include "AllocationCount.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// The total is never reset, so the work between two readings is their difference. Its constant
// initialisation means allocations made while other globals are constructed are counted too.
std::atomic<std::size_t> gAllocations{0};

// The count goes up before malloc is tried, so a failed request counts as well. A size of 0 asks
// for one byte, because malloc(0) may return null, which would be thrown here as bad_alloc.
void* counted(std::size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}
} // namespace

std::size_t allocationCount() { return gAllocations.load(std::memory_order_relaxed); }

void* operator new(std::size_t size) { return counted(size); }
void* operator new[](std::size_t size) { return counted(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // The exception has to stop here: leaving a noexcept function would end the program.
    try {
        return counted(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
