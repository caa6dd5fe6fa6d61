#include "HeapReuse.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fennick {

void reuseFreedHeap()
{
#if defined(__GLIBC__)
    // Large enough for a long document's output and its font programs'
    // buffers, small enough not to show in the program's resident size.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
}

} // namespace fennick
