#include <tsdb/TsHeapOperators.h>

#include <cstdlib>
#include <new>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
// The host keeps the memory it got from the system: a drawing closed and the next one
// opened (or an undo step dropped and another recorded) reuse the same pages. Handing
// them back at every large free and faulting them in again cost more than reading the
// drawing's file. Blocks up to 32 MB (the index and row tables of a large drawing) come
// from the heap rather than from mappings of their own for the same reason.
struct HostHeapPolicy {
    HostHeapPolicy()
    {
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
    }
} gHostHeapPolicy;
#endif

} // namespace

void* TsHeapOperators::allocRawMem(std::size_t size) { return ::operator new(size); }
void TsHeapOperators::freeRawMem(void* p) { ::operator delete(p); }
void* tsdbMalloc(std::size_t size) { return std::malloc(size); }
void tsdbFree(void* p) { std::free(p); }
