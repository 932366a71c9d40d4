// The record of every registered block class: saved with changed parameters, it loads into a new
// block of the class and saves again to the same bytes; every cut-short record fails to load.
#include <gtest/gtest.h>

#include "support/block_harness.h"

namespace {

TEST(BlockRecords, EveryRegisteredClassRoundTrips) {
  std::vector<const char*> classes = RegisteredBlockClasses();
  EXPECT_GE(classes.size(), 36u);  // at least the standard blocks built so far
  for (const char* name : classes) EXPECT_EQ(CheckRecordRoundTrip(name), "") << name;
}

}  // namespace
