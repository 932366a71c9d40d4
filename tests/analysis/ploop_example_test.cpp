// examples/ploop.dalv is what the project's own code makes (DALV_WRITE_FIXTURES=1 writes it
// anew), and its full search over K picks the reference gain.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
  if (std::getenv("DALV_WRITE_FIXTURES")) {
    FILE* f = std::fopen(Utf8(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(saved.data(), 1, saved.size(), f);
    std::fclose(f);
  }
  EXPECT_EQ(HexBytes(saved), HexBytes(ReadFileBytes(path))) << "DALV_WRITE_FIXTURES=1 writes it anew";
}

}  // namespace
