// examples/all_blocks.dalv is what the project's own code makes (DALV_WRITE_FIXTURES=1 writes it
// anew): every standard block and the variants that change the pictures.
#include <gtest/gtest.h>

#include <string>

#include "support/all_blocks_example.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

TEST(AllBlocksExample, IsMadeByTheProjectsCode) {
  BlockHarness h;
  BuildAllBlocksExample(h);
  const std::string saved = "dalv2023" + SaveSchemeBytes(h.scheme);
  const std::u16string path = AllBlocksExamplePath();
  ASSERT_TRUE(RewriteFixtureIfAsked(path, saved));
  EXPECT_EQ(HexBytes(saved), HexBytes(ReadFileBytes(path))) << "DALV_WRITE_FIXTURES=1 writes it anew";
}

}  // namespace
