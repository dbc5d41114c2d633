#pragma once
// Memory for the large, long-lived blocks in which the database keeps its many small objects.

#include <cstddef>

namespace JbMemory {

/// The size of a large block: a page short of 4 MiB, so that the allocator maps it, with its own bookkeeping,
/// as 4 MiB exactly, which the system may place on large-page boundaries and back by two large pages.
constexpr std::size_t largeBlockBytes = (std::size_t{4} << 20) - 4096;

/// A block of `largeBlockBytes` that the system is asked to back with large pages, so that touching it first
/// costs one page fault instead of hundreds. Its pages are not touched here: only what is used counts as
/// resident (a whole large page at a time where the system grants them). Null when no memory is left. Freed
/// with FreeLargeBlock.
void* AllocateLargeBlock();
void FreeLargeBlock(void* block);

} // namespace JbMemory
