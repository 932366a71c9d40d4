// Ribbon arithmetic (see ribbon_math.h).
#include "platform/ribbon_math.h"

namespace ribbon {

// The item area keeps this much space from the panel's edges.
constexpr int kItemInset = 4;

int TabTop(const RibbonMetrics& m) { return m.captionHeight + m.marginTop; }
int TabBottom(const RibbonMetrics& m) { return TabTop(m) + m.tabHeight; }
int BandHeight(const RibbonMetrics& m) { return TabBottom(m) + m.bodyHeight + m.marginBottom; }
int PanelTop(const RibbonMetrics& m) { return TabBottom(m) + m.panelGap; }
int PanelBottom(const RibbonMetrics& m) { return TabBottom(m) + m.bodyHeight - m.panelGap; }
int ItemAreaTop(const RibbonMetrics& m) { return m.captionHeight + m.tabHeight + m.panelGap + m.marginTop + kItemInset; }
int ItemAreaBottom(const RibbonMetrics& m) {
  return m.marginTop + m.bodyHeight + m.captionHeight + m.tabHeight - m.panelCaptionHeight - m.panelGap - kItemInset;
}

int WidenedPanelWidth(const RibbonMetrics& m, int givenWidth, const ArrangeItem* items, size_t count) {
  const int half = (ItemAreaBottom(m) - ItemAreaTop(m)) / 2;
  int width = givenWidth;
  for (size_t i = 0; i < count; ++i)
    if (items[i].height > half && items[i].width > m.largeButtonWidth) width += items[i].width - m.largeButtonWidth;
  return width;
}

void Arrange(const RibbonMetrics& m, int panelX, int panelWidth, ArrangeItem* items, size_t count) {
  const int top = ItemAreaTop(m), bottom = ItemAreaBottom(m);
  const int half = (bottom - top) / 2;
  auto tall = [half](const ArrangeItem& item) { return item.height > half; };

  int columns = 0, y = top, freeWidth = panelWidth - 2 * kItemInset;
  for (size_t i = 0; i < count; ++i) {
    const ArrangeItem& item = items[i];
    if (tall(item)) {
      freeWidth -= item.width;
      y = top;
    } else if (y + item.height <= bottom) {
      if (y == top) ++columns;
      y += item.height;
    } else {
      ++columns;
      y = top + item.height;
    }
  }
  if (columns < 1) columns = 1;
  const int columnWidth = freeWidth / columns;

  int x = panelX + kItemInset;
  y = top;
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
