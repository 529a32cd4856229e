#pragma once
// Counts the calls of this test program's global operator new (and new[]), so a
// test can see how many allocations a piece of work makes.
#include <cstddef>

std::size_t allocationCount();
