#pragma once

namespace kv {

// Hands memory that the process has freed back to the system. glibc keeps
// the freed heap of a large decode resident for the process's life
// otherwise. Costs a walk over the heap: call it off the GUI thread, after
// large work.
void releaseFreedMemory();

} // namespace kv
