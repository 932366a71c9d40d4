#include "model/block_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "model/scheme.h"
#include "support/test_blocks.h"

namespace {

ptrdiff_t Distance(const void* from, const void* to) {
  return static_cast<const char*>(to) - static_cast<const char*>(from);
}

TEST(BlockMemory, BlocksMadeInARowLieInARow) {
  if (!blk::BlockMemoryIsPooled()) GTEST_SKIP() << "blocks come from the general heap in this build";
  // Places freed by earlier tests would serve first, as many as they freed of this size: no block
  // lives between tests, so the pieces go back and the blocks are cut from new ones.
  EXPECT_TRUE(blk::ReleaseUnusedBlockMemory());
  Scheme scheme;
  std::vector<PlainBlock*> blocks;
  for (int i = 0; i < 300; ++i) blocks.push_back(new PlainBlock(&scheme));
  // A piece may end within the row.
  const ptrdiff_t step = (sizeof(PlainBlock) + 15) / 16 * 16;
  int inARow = 0;
  for (size_t i = 1; i < blocks.size(); ++i) inARow += Distance(blocks[i - 1], blocks[i]) == step;
  EXPECT_GE(inARow, 250);
}

TEST(BlockMemory, FreedPlacesServeTheNextBlockOfTheirSize) {
  if (!blk::BlockMemoryIsPooled()) GTEST_SKIP() << "blocks come from the general heap in this build";
  void* place = blk::AllocateBlockMemory(200);
  ASSERT_NE(place, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(place) % 16, 0u);
  blk::FreeBlockMemory(place);
  void* again = blk::AllocateBlockMemory(193);  // the same 208-byte class
  EXPECT_EQ(again, place);
  blk::FreeBlockMemory(again);

  // A class whose constructor throws gives its place back through the nothrow form's delete.
  struct Throwing : PlainBlock {
    explicit Throwing(Scheme* scheme) : PlainBlock(scheme) { throw std::runtime_error("refused"); }
  };
  void* expected = blk::AllocateBlockMemory(sizeof(Throwing));
  blk::FreeBlockMemory(expected);
  EXPECT_THROW(new (std::nothrow) Throwing(nullptr), std::runtime_error);
  void* next = blk::AllocateBlockMemory(sizeof(Throwing));
  EXPECT_EQ(next, expected);
  blk::FreeBlockMemory(next);
}

TEST(BlockMemory, PiecesGoBackOnlyWhenNoBlockLives) {
  if (!blk::BlockMemoryIsPooled()) GTEST_SKIP() << "blocks come from the general heap in this build";
  void* place = blk::AllocateBlockMemory(64);
  ASSERT_NE(place, nullptr);
  EXPECT_FALSE(blk::ReleaseUnusedBlockMemory());
  blk::FreeBlockMemory(place);
  {
    Scheme scheme;
    new PlainBlock(&scheme);
    EXPECT_FALSE(blk::ReleaseUnusedBlockMemory());
  }
  // With nothing left (as when the program ends) everything goes back, and blocks can be made again.
  EXPECT_TRUE(blk::ReleaseUnusedBlockMemory());
  Scheme scheme;
  auto* block = new PlainBlock(&scheme);
  block->outputs[0]->value = 3;
  EXPECT_EQ(block->OutputValue(0), 3.0);
}

TEST(BlockMemory, LargeAndImpossibleSizes) {
  for (size_t size : {size_t{0}, size_t{1}, size_t{4080}, size_t{4081}, size_t{1} << 20}) {
    void* place = blk::AllocateBlockMemory(size);
    ASSERT_NE(place, nullptr) << size;
    if (size) std::memset(place, 0xA5, size);
    blk::FreeBlockMemory(place);
  }
  EXPECT_EQ(blk::AllocateBlockMemory(SIZE_MAX), nullptr);
  EXPECT_EQ(blk::AllocateBlockMemory(SIZE_MAX - 8), nullptr);
  blk::FreeBlockMemory(nullptr);
}

}  // namespace
