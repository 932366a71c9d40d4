// Ribbon arithmetic (see ribbon_math.h).
#include "platform/ribbon_math.h"

#include <algorithm>

namespace ribbon {

// The item area keeps this much space from the panel's edges.
constexpr int kItemInset = 4;

int TabTop(const RibbonMetrics& m) { return m.captionHeight + m.marginTop; }
int TabBottom(const RibbonMetrics& m) { return TabTop(m) + m.tabHeight; }
int BandHeight(const RibbonMetrics& m) { return TabBottom(m) + m.bodyHeight + m.marginBottom; }
int PanelTop(const RibbonMetrics& m) { return TabBottom(m) + m.panelGap; }
int PanelBottom(const RibbonMetrics& m) { return TabBottom(m) + m.bodyHeight - m.panelGap; }
int ItemAreaTop(const RibbonMetrics& m) { return m.captionHeight + m.tabHeight + m.panelGap + m.marginTop + kItemInset; }
// With the default metrics the item area runs from 56 to 124, so it is 68 high and half of it is
// 34. A 70-high button therefore counts as tall, and three 22-high buttons (66) fit in one column.
int ItemAreaBottom(const RibbonMetrics& m) {
  return m.marginTop + m.bodyHeight + m.captionHeight + m.tabHeight - m.panelCaptionHeight - m.panelGap - kItemInset;
}

// Only tall items wider than the metrics' large button add to the width; a narrower one takes
// nothing away. Tall buttons of 90 and 70 with a large width of 70 turn a given 200 into 220.
int WidenedPanelWidth(const RibbonMetrics& m, int givenWidth, const ArrangeItem* items, size_t count) {
  const int half = (ItemAreaBottom(m) - ItemAreaTop(m)) / 2;
  int width = givenWidth;
  for (size_t i = 0; i < count; ++i)
    if (items[i].height > half && items[i].width > m.largeButtonWidth) width += items[i].width - m.largeButtonWidth;
  return width;
}

// For example, with padding 12, tabs measured at 100 and 60 have captions of 76 and 36. In a row
// of 150 the room is 146, the padding becomes (146 - 112) / 4 = 8 and the widths 92 and 52. In a
// row of 120 the room is 116 and the padding would be 1, so the cap of 72 applies and the widths
// are 72 and 44.
void FitTabWidths(const RibbonMetrics& m, int rowLeft, int rowRight, const int* measured, int* widths, size_t count) {
  if (count == 0) return;
  const int n = static_cast<int>(count);
  const int room = rowRight - rowLeft - (n - 1) * m.tabGap;
  auto caption = [&](size_t i) { return std::max(0, measured[i] - 2 * m.tabPadding); };
  int natural = 0, captions = 0, widest = 0;
  for (size_t i = 0; i < count; ++i) {
    natural += measured[i];
    captions += caption(i);
    widest = std::max(widest, caption(i) + 2 * kLeastTabPadding);
  }
  // Rounding down keeps the padded tabs within the room.
  const int padding = (room - captions) / (2 * n);
  // Past the least padding, the widest tabs give way first: every tab is capped at the largest
  // width whose capped total still fits.
  auto cappedTotal = [&](int cap) {
    int total = 0;
    for (size_t i = 0; i < count; ++i) total += std::min(caption(i) + 2 * kLeastTabPadding, cap);
    return total;
  };
  int cap = 0;
  // The capped total never falls as the cap grows, so a binary search finds the largest cap that
  // fits.
  for (int low = 0, high = widest; low <= high;) {
    const int middle = (low + high) / 2;
    if (cappedTotal(middle) <= room) {
      cap = middle;
      low = middle + 1;
    } else {
      high = middle - 1;
    }
  }
  for (size_t i = 0; i < count; ++i) {
    if (natural <= room) {
      widths[i] = measured[i];
    } else if (padding >= kLeastTabPadding) {
      widths[i] = caption(i) + 2 * padding;
    } else {
      // The floor wins over the cap, so in a very narrow row the tabs can take more than the room.
      widths[i] = std::max(2 * kLeastTabPadding, std::min(caption(i) + 2 * kLeastTabPadding, cap));
    }
  }
}

// The counting pass of Arrange: how many columns the small items take and the width the tall
// ones leave them (at least one column).
static int CountColumns(const RibbonMetrics& m, int panelWidth, const ArrangeItem* items, size_t count,
                        int* freeWidth) {
  const int top = ItemAreaTop(m), bottom = ItemAreaBottom(m);
  const int half = (bottom - top) / 2;
  int columns = 0, y = top;
  *freeWidth = panelWidth - 2 * kItemInset;
  for (size_t i = 0; i < count; ++i) {
    const ArrangeItem& item = items[i];
    if (item.height > half) {
      *freeWidth -= item.width;
      // A tall item ends the open small column, so the next small item starts a new one.
      y = top;
    } else if (y + item.height <= bottom) {
      if (y == top) ++columns;
      y += item.height;
    } else {
      ++columns;
      y = top + item.height;
    }
  }
  // Callers divide by this count, so it must not be zero.
  return columns < 1 ? 1 : columns;
}

// A panel of 200 with one 70-wide tall item and four 22-high small ones leaves 122 for two
// columns, 61 each. A need of 80 adds 19 per column and gives 238.
int SmallCaptionPanelWidth(const RibbonMetrics& m, int panelWidth, const ArrangeItem* items, const int* needs,
                           size_t count) {
  const int half = (ItemAreaBottom(m) - ItemAreaTop(m)) / 2;
  int need = 0;
  for (size_t i = 0; i < count; ++i)
    if (items[i].height <= half) need = std::max(need, needs[i]);
  int freeWidth = 0;
  const int columns = CountColumns(m, panelWidth, items, count, &freeWidth);
  const int columnWidth = freeWidth / columns;
  return columnWidth < need ? panelWidth + (need - columnWidth) * columns : panelWidth;
}

void Arrange(const RibbonMetrics& m, int panelX, int panelWidth, ArrangeItem* items, size_t count) {
  const int top = ItemAreaTop(m), bottom = ItemAreaBottom(m);
  const int half = (bottom - top) / 2;
  auto tall = [half](const ArrangeItem& item) { return item.height > half; };

  int freeWidth = 0;
  // The loop below must break columns exactly as CountColumns does, or the shared width would not
  // match the columns placed.
  const int columns = CountColumns(m, panelWidth, items, count, &freeWidth);
  const int columnWidth = freeWidth / columns;

  int y = top;
  // x stays at the left edge of the current small column until that column is left, and y equal to
  // top means nothing is stacked in it yet.
  int x = panelX + kItemInset;
  for (size_t i = 0; i < count; ++i) {
    ArrangeItem& item = items[i];
    if (tall(item)) {
      if (y != top) x += columnWidth;  // after a partly filled small column
      item.left = x;
      item.top = top;
      item.right = x + item.width;
      item.bottom = top + item.height;
      x = item.right;
      y = top;
    } else if (y + item.height <= bottom) {
      item.left = x;
      item.top = y;
      item.right = x + columnWidth;
      item.bottom = y + item.height;
      y += item.height;
    } else {
      x += columnWidth;
      item.left = x;
      item.top = top;
      item.right = x + columnWidth;
      item.bottom = top + item.height;
      y = top + item.height;
    }
  }
}

}  // namespace ribbon
