// examples/ploop.dalv, the optimisation's example, is what the project's own code makes
// (DALV_WRITE_FIXTURES=1 writes it anew).
#include <gtest/gtest.h>

#include <string>

#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/ploop_example.h"
#include "support/stream_builder.h"

namespace {

TEST(PLoopExample, IsMadeByTheProjectsCode) {
  BlockHarness h;
  BuildPLoopExample(h);
  const std::string saved = "dalv2023" + SaveSchemeBytes(h.scheme);
  const std::u16string path = PLoopExamplePath();
  ASSERT_TRUE(RewriteFixtureIfAsked(path, saved));
  EXPECT_EQ(HexBytes(saved), HexBytes(ReadFileBytes(path))) << "DALV_WRITE_FIXTURES=1 writes it anew";
}

}  // namespace
