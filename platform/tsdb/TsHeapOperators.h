#pragma once
#include <cstddef>

// The host heap. Objects are allocated through the global operator new, so an object
// made with allocRawMem and placement new is deleted with delete.
struct TsHeapOperators {
    static void* allocRawMem(std::size_t size);
    static void freeRawMem(void* p);
};

// Buffers that host functions hand to their callers (texts, lists) come from tsdbMalloc
// and go back with tsdbFree.
void* tsdbMalloc(std::size_t size);
void tsdbFree(void* p);
