#include "kestrin/memory.h"

#include <cstdlib>
#include <sys/mman.h>

namespace JbMemory {

void* AllocateLargeBlock() {
    void* block = std::aligned_alloc(largeBlockBytes, largeBlockBytes);
#ifdef MADV_HUGEPAGE
    // Only advice: where large pages are not to be had, the block is backed by ordinary pages as before.
    if (block)
        ::madvise(block, largeBlockBytes, MADV_HUGEPAGE);
#endif
    return block;
}

void FreeLargeBlock(void* block) { std::free(block); }

} // namespace JbMemory
