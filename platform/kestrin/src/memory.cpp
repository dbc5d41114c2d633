#include "kestrin/memory.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>

namespace JbMemory {

void* AllocateLargeBlock() {
    void* block = std::malloc(largeBlockBytes);
#ifdef MADV_HUGEPAGE
    // Only advice, given for the whole pages that hold the block: where large pages are not to be had, it is
    // backed by ordinary pages as before.
    if (block) {
        constexpr std::uintptr_t page = 4096;
        auto offset = [](const char* at) { return reinterpret_cast<std::uintptr_t>(at) & (page - 1); };
        char* begin = static_cast<char*>(block);
        char* end = begin + largeBlockBytes;
        begin -= offset(begin);
        end += (page - offset(end)) & (page - 1);
        ::madvise(begin, static_cast<std::size_t>(end - begin), MADV_HUGEPAGE);
    }
#endif
    return block;
}

void FreeLargeBlock(void* block) { std::free(block); }

} // namespace JbMemory
