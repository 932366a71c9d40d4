// The memory blocks live in. A scheme's tick visits every block once per step in list order; taken
// from the general heap, each block would lie between its own ports, parameters and texts, and a
// scheme too large for the caches would fetch several times the memory its ticks use. Blocks are
// cut instead one after another from large pieces of their own (so a scheme built or loaded in
// order lies in order), and a freed block's memory goes to the next block of its size.
//
// Pieces are kept until the process ends or the engine library is unloaded. Builds under the
// address sanitizer take every block from the general heap, so every use after free still shows.
#pragma once
#include <cstddef>

namespace blk {

// size bytes aligned for any block, or null when memory runs out.
void* AllocateBlockMemory(size_t size) noexcept;
// Memory from AllocateBlockMemory (null does nothing).
void FreeBlockMemory(void* memory) noexcept;
// False in the builds that take every block from the general heap.
bool BlockMemoryIsPooled();
// Gives every piece back to the general heap when no block lives in one; false (nothing given
// back) while one does.
bool ReleaseUnusedBlockMemory();

}  // namespace blk
