#pragma once

#include <cstddef>

namespace kv {

// Hands memory that the process has freed back to the system. glibc keeps
// the freed heap of a large decode resident for the process's life
// otherwise. Costs a walk over the heap: call it off the GUI thread, after
// large work.
void releaseFreedMemory();

// Has every thread allocate from the one heap. glibc gives threads heaps of
// their own and keeps the free top of each (up to 64 MB) past
// releaseFreedMemory, so what stays resident after large work would depend
// on which threads happened to do it. Call first thing in main(), before
// other threads start.
void shareOneHeap();

// Blocks up to this size come from the heap and are kept there once freed.
constexpr std::size_t keptBlockLimit = std::size_t(64) << 20;

// Keeps large blocks the process frees (up to keptBlockLimit) for the next
// ones instead of handing them back at once. A window's buffer is made anew
// at every step of a resize, and each page new from the system costs a fault
// at its first write: 16-19 µs of CPU a page on a virtual machine, some
// 1,300 of them for a 1320 × 860 window. Memory still goes back with
// releaseFreedMemory. Call first thing in main(), before other threads start.
void keepLargeBlocks();

// Readies `bytes` of room at the top of the heap for the large blocks made
// next (a window's first buffers), in pages the system hands over 2 MB at a
// time where it can: one fault where there would be 512. Nothing is written
// and nothing stays allocated; with keepLargeBlocks only.
void prepareLargeRoom(std::size_t bytes);

// Has the system hand over the pages of [begin, begin + bytes) at once, as
// the first writes to them would one at a time, without changing what they
// hold. Where each first write is a fault (12-25 µs on a virtual machine),
// the call takes 1-2 µs a page; the first writes then still cost the
// machine's own first touch, about half in all. Worth it only for memory
// about to be written whole, such as a window's new buffer.
void populateForWriting(const void *begin, std::size_t bytes);

} // namespace kv
