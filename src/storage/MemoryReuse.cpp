#include "MemoryReuse.h"

#include <cstdlib>  // defines __GLIBC__ with the GNU C library
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace MemoryReuse {

void keepFreedMemory()
{
#ifdef __GLIBC__
    // Blocks up to 32 MiB (the most the library allows) come from the heap
    // rather than from a mapping of their own, and up to 128 MiB of free heap
    // stays with the process.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace MemoryReuse
