#include "platform/Memory.h"

#include <cstdlib> // names the C library: without a system header, __GLIBC__ is not defined yet
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv {

void releaseFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace kv
