#include <cstdlib>
#include <new>
#include <tsdb/TsHeapOperators.h>

void* TsHeapOperators::allocRawMem(std::size_t size) { return ::operator new(size); }
void TsHeapOperators::freeRawMem(void* p) { ::operator delete(p); }
void* tsdbMalloc(std::size_t size) { return std::malloc(size); }
void tsdbFree(void* p) { std::free(p); }
