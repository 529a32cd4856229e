#pragma once
#include <cstddef>
#include <cstdint>

// Fuzz entry of the message-file reader: the input is a whole compiled message file.
// Build it alone with a fuzzing engine, e.g.
//   clang++ -std=c++20 -g -fsanitize=fuzzer,address -I fw -I tools/xmxc
//     tests/fw/app/messages/MessageFuzzTarget.cpp fw/app/msgfile/*.cpp -o xmx_fuzz
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size);

// How many inputs so far opened as message files (and so reached the lookups).
long xmxFuzzOpenedCount();
