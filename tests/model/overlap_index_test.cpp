// Where pasted and loaded blocks come to rest: the index against the rule walked one shift at a time
// over every block placed so far, for rows of blocks as users have them.
#include "model/overlap_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "model/limits.h"

namespace {

bool Near(SchemePoint a, SchemePoint b) {
  return std::abs(static_cast<int64_t>(a.x) - b.x) <= kOverlapDistance &&
         std::abs(static_cast<int64_t>(a.y) - b.y) <= kOverlapDistance;
}

// The rule itself: a pasted block moves a shift at a time while a block lies near, until the
// scheme's edge stops it.
SchemePoint RestByRule(const std::vector<SchemePoint>& taken, SchemePoint at) {
  for (;;) {
    if (std::none_of(taken.begin(), taken.end(), [at](SchemePoint p) { return Near(p, at); })) return at;
    const SchemePoint next = {std::min(at.x + kOverlapShift, limits::kMaxSchemeCoordinate),
                              std::min(at.y + kOverlapShift, limits::kMaxSchemeCoordinate)};
    if (next.x == at.x && next.y == at.y) return at;
    at = next;
  }
}

struct LayoutCase {
  const char* name;
  std::function<SchemePoint(int)> place;  // of block i, for the scheme and for the paste alike
};

TEST(OverlapIndex, PastedBlocksRestWhereTheStepByStepRuleLeavesThem) {
  constexpr int kEdge = limits::kMaxSchemeCoordinate;
  const LayoutCase cases[] = {
      {"a stepped row, as repeated pastes leave it", [](int i) { return SchemePoint{8 * i, 8 * i}; }},
      {"half a shift apart", [](int i) { return SchemePoint{8 * i + 4, 8 * i + 4}; }},
      {"all on one place", [](int) { return SchemePoint{100, 100}; }},
      {"rows", [](int i) { return SchemePoint{(i % 10) * 60, (i / 10) * 30}; }},
      {"a column against the right edge", [](int i) { return SchemePoint{kEdge - 8, 30 * i}; }},
      {"the corner", [](int) { return SchemePoint{kEdge, kEdge}; }},
  };
  constexpr int kBlocks = 60;
  for (const LayoutCase& c : cases) {
    OverlapIndex index;
    std::vector<SchemePoint> taken;
    for (int i = 0; i < kBlocks; ++i) {
      index.Add(c.place(i));
      taken.push_back(c.place(i));
    }
    // The scheme's own blocks pasted back, twice.
    for (int paste = 0; paste < 2; ++paste)
      for (int i = 0; i < kBlocks; ++i) {
        const SchemePoint expected = RestByRule(taken, c.place(i));
        const SchemePoint rest = index.Place(c.place(i), true);
        ASSERT_EQ(rest.x, expected.x) << c.name << ", paste " << paste << ", block " << i;
        ASSERT_EQ(rest.y, expected.y) << c.name << ", paste " << paste << ", block " << i;
        taken.push_back(rest);
      }
  }
}

TEST(OverlapIndex, ALoadedBlockMovesOnceAndOnlyWhereABlockLiesNear) {
  OverlapIndex index;
  index.Add({0, 0});
  const SchemePoint apart = index.Place({5, 0}, false);
  EXPECT_EQ(apart.x, 5) << "5 pixels away is clear";
  const SchemePoint moved = index.Place({4, 4}, false);
  EXPECT_EQ(moved.x, 12);
  EXPECT_EQ(moved.y, 12);
  const SchemePoint onMoved = index.Place({4, 4}, false);
  EXPECT_EQ(onMoved.x, 12) << "once, even onto another block";
  EXPECT_TRUE(index.HasNeighbour({16, 16}));
  EXPECT_FALSE(index.HasNeighbour({17, 8}));
}

}  // namespace
