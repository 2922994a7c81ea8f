#include "platform/Memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib> // names the C library: without a system header, __GLIBC__ is not defined yet
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <sys/mman.h>
#include <unistd.h>

namespace kv {

namespace {

// Freed room at the top of the heap kept before it goes back: a resize holds
// two window buffers at once, and the room readied for them.
constexpr std::size_t keptTop = 2 * keptBlockLimit;

} // namespace

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void shareOneHeap()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
#endif
}

void keepLargeBlocks()
{
#if defined(__GLIBC__)
    // glibc maps each block over its threshold on its own and unmaps it when
    // freed. It raises the threshold to a freed block's size, but a window
    // that grows asks for a larger one at every step; and it hands back the
    // heap's top beyond twice that.
    mallopt(M_MMAP_THRESHOLD, int(keptBlockLimit));
    mallopt(M_TRIM_THRESHOLD, int(keptTop));
#endif
}

void prepareLargeRoom(std::size_t bytes)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t huge = std::uintptr_t(2) << 20;
    // Over the limit a block would be mapped on its own and unmapped when freed.
    bytes = std::min(bytes, keptBlockLimit - huge);
    if (bytes < huge)
        return;
    // Freed at once, the block joins the heap's free top, where the next
    // large blocks are carved; the advice stays with its pages.
    void *block = std::malloc(bytes);
    if (!block)
        return;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + huge - 1) & ~(huge - 1);
    const std::uintptr_t to = (start + bytes) & ~(huge - 1);
    if (to > from)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_HUGEPAGE);
    std::free(block);
#else
    (void)bytes;
#endif
}

void populateForWriting(const void *begin, std::size_t bytes)
{
#if defined(MADV_POPULATE_WRITE)
    const auto page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t from = start & ~(page - 1);
    const std::uintptr_t to = (start + bytes + page - 1) & ~(page - 1);
    // An older kernel refuses the advice; the pages then come at first write.
    if (bytes > 0)
        madvise(reinterpret_cast<void *>(from), to - from, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}

} // namespace kv
