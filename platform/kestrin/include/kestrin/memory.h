#pragma once
// Memory for the large, long-lived blocks in which the database keeps its many small objects.

#include <cstddef>

namespace JbMemory {

/// The size and alignment of a large block: a block of this size may be backed by one large page.
constexpr std::size_t largeBlockBytes = std::size_t{2} << 20;

/// A block of `largeBlockBytes`, aligned to its size, that the system is asked to back with large pages, so
/// that touching it first costs one page fault instead of hundreds. Its pages are not touched here: only what
/// is used counts as resident (a whole large page at a time where the system grants them). Null when no
/// memory is left. Freed with FreeLargeBlock.
void* AllocateLargeBlock();
void FreeLargeBlock(void* block);

} // namespace JbMemory
