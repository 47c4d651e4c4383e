#include "storage/MemoryReuse.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace MemoryReuse {

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Blocks up to 32 MiB (the most the library allows) come from the heap
    // rather than from a mapping of their own, and up to 256 MiB of free heap
    // stays with the process: two lists of a million cards fit in that.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Every thread allocates from that one heap: a thread's own heaps are
    // given back whole as soon as they are empty, whatever the bound, so the
    // lists that the scan's threads build would be faulted in anew each time.
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace MemoryReuse
