// Ribbon arithmetic: the band geometry of the default metrics and the column layout of panels.
#include "platform/ribbon_math.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ribbon;

TEST(RibbonGeometry, DefaultMetrics) {
  RibbonMetrics m;
  EXPECT_EQ(TabTop(m), 28);
  EXPECT_EQ(TabBottom(m), 48);
  EXPECT_EQ(BandHeight(m), 151);
  EXPECT_EQ(PanelTop(m), 52);
  EXPECT_EQ(PanelBottom(m), 144);
  EXPECT_EQ(ItemAreaTop(m), 56);
  EXPECT_EQ(ItemAreaBottom(m), 124);
}

static ArrangeItem Item(int width, int height) {
  ArrangeItem item = {};
  item.width = width;
  item.height = height;
  return item;
}

struct Placed {
  int left, top, right, bottom;
};

static void ExpectArranged(const char* name, int panelX, int panelWidth, std::vector<ArrangeItem> items,
                           const std::vector<Placed>& expected) {
  RibbonMetrics m;
  Arrange(m, panelX, panelWidth, items.data(), items.size());
  ASSERT_EQ(items.size(), expected.size()) << name;
  for (size_t i = 0; i < items.size(); ++i) {
    const ArrangeItem& a = items[i];
    const Placed& e = expected[i];
    EXPECT_TRUE(a.left == e.left && a.top == e.top && a.right == e.right && a.bottom == e.bottom)
        << name << ", item " << i << ": " << a.left << "," << a.top << " - " << a.right << "," << a.bottom;
  }
}

TEST(RibbonArrange, Columns) {
  // All large: one column per item, each at its own size, side by side.
  ExpectArranged("all large", 7, 220, {Item(70, 70), Item(70, 70), Item(70, 70)},
                 {{11, 56, 81, 126}, {81, 56, 151, 126}, {151, 56, 221, 126}});
  // Small items three to a column (66 of the 68 pixels), stretched to the common width:
  // free width 200 - 8 = 192 over two columns = 96.
  ExpectArranged("five small", 7, 200, {Item(22, 22), Item(100, 22), Item(22, 22), Item(22, 22), Item(22, 22)},
                 {{11, 56, 107, 78}, {11, 78, 107, 100}, {11, 100, 107, 122}, {107, 56, 203, 78}, {107, 78, 203, 100}});
  // A large button, two small ones, then another large one after the partly filled column:
  // free width 300 - 8 - 140 = 152 over one column.
  ExpectArranged("large, small, large", 100, 300, {Item(70, 70), Item(22, 22), Item(22, 22), Item(70, 70)},
                 {{104, 56, 174, 126}, {174, 56, 326, 78}, {174, 78, 326, 100}, {326, 56, 396, 126}});
  // An empty panel arranges nothing; a panel of one small item gives it the whole free width.
  ExpectArranged("empty", 7, 100, {}, {});
  ExpectArranged("one small", 0, 60, {Item(22, 22)}, {{4, 56, 56, 78}});
}

TEST(RibbonArrange, WidenedPanelWidth) {
  RibbonMetrics m;
  struct Case {
    const char* name;
    std::vector<ArrangeItem> items;
    int width;
  };
  const Case cases[] = {
      {"empty", {}, 200},
      {"large buttons of the metrics' width", {Item(70, 70), Item(70, 70), Item(100, 22)}, 200},
      {"small buttons never widen it", {Item(100, 22), Item(160, 22)}, 200},
      {"grown large buttons add what they grew", {Item(86, 70), Item(100, 22), Item(75, 70)}, 221},
  };
  for (const Case& c : cases) EXPECT_EQ(WidenedPanelWidth(m, 200, c.items.data(), c.items.size()), c.width) << c.name;
}

TEST(RibbonTabs, FitTabWidths) {
  RibbonMetrics m;  // tab gap 4, tab padding 12
  struct Case {
    const char* name;
    int rowLeft, rowRight;
    std::vector<int> measured, widths;
  };
  const Case cases[] = {
      {"empty row", 47, 100, {}, {}},
      {"room to spare: as measured", 47, 500, {80, 100}, {80, 100}},
      {"exactly the room: as measured", 0, 184, {80, 100}, {80, 100}},
      // Captions 56 + 76 in 166 pixels: padding (166 - 132) / 4 = 8.
      {"the padding shrinks", 0, 170, {80, 100}, {72, 92}},
      // Padding below the least: with it the tabs would be 24, 64 and 104 in 152 pixels; the
      // widest give way first, down to the cap 64 where the total fits.
      {"the widest tabs shrink first", 0, 160, {40, 80, 120}, {24, 64, 64}},
      {"no room at all", 0, 0, {80, 100}, {8, 8}},
  };
  for (const Case& c : cases) {
    std::vector<int> widths(c.measured.size(), -1);
    FitTabWidths(m, c.rowLeft, c.rowRight, c.measured.data(), widths.data(), c.measured.size());
    EXPECT_EQ(widths, c.widths) << c.name;
    int right = c.rowLeft;
    for (size_t i = 0; i < widths.size(); ++i) right += widths[i] + (i ? m.tabGap : 0);
    if (c.rowRight - c.rowLeft >= 8 * static_cast<int>(widths.size())) {
      EXPECT_LE(right, c.rowRight) << c.name;
    }
  }
}

TEST(RibbonArrange, SmallCaptionPanelWidth) {
  RibbonMetrics m;
  struct Case {
    const char* name;
    std::vector<ArrangeItem> items;
    std::vector<int> needs;
    int width;
  };
  const Case cases[] = {
      {"empty", {}, {}, 200},
      // A large button leaves 192 - 70 = 122 to one column of small buttons.
      {"captions fit the column", {Item(70, 70), Item(100, 22), Item(100, 22)}, {0, 90, 122}, 200},
      {"one column widened", {Item(70, 70), Item(100, 22), Item(100, 22)}, {0, 90, 130}, 208},
      // Five small buttons in two columns of 96: both grow to 100.
      {"every column widened", {Item(22, 22), Item(100, 22), Item(22, 22), Item(22, 22), Item(22, 22)},
       {0, 100, 0, 0, 0}, 208},
      {"a large button's need does not count", {Item(70, 70), Item(70, 70)}, {500, 500}, 200},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SmallCaptionPanelWidth(m, 200, c.items.data(), c.needs.data(), c.items.size()), c.width) << c.name;
}
