// Window-free arithmetic of the ribbon: its metrics, the band geometry derived from them, and the
// placing of a panel's buttons in columns.
#pragma once
#include <cstddef>

namespace ribbon {

// Pixels; the ribbon form copies them into its own fields at construction.
struct RibbonMetrics {
  int captionHeight = 26;
  int tabsLeft = 47;
  int tabHeight = 20;
  int tabGap = 4;
  int tabPadding = 12;          // tab width = caption width + 2 x padding
  int bodyHeight = 100;
  int panelGap = 4;             // vertical inset of panels in the body, horizontal gap between panels
  int marginLeft = 2, marginTop = 2, marginRight = 2, marginBottom = 3;
  int quickAccessLeft = 47;
  int quickAccessHeight = 22;
  int quickAccessWidth = 90;
  int appButtonX = 0, appButtonY = 2, appButtonWidth = 40, appButtonHeight = 40;
  int largeButtonWidth = 70, largeButtonHeight = 70;
  int smallButtonWidth = 22, smallButtonHeight = 22;
  int panelCaptionHeight = 16;
  int menuIconColumn = 38;      // application menu
  int menuItemHeight = 44;
  int menuTop = 24;
  int menuMargin = 8;
  int menuOffset = 24;
};

// A small button with a caption is this wide.
constexpr int kSmallCaptionedButtonWidth = 100;
// The application button's picture carries the program icon this far in, at this size.
constexpr int kAppIconInset = 8;
constexpr int kAppIconSize = 24;

int TabTop(const RibbonMetrics& m);      // caption + top margin (28)
int TabBottom(const RibbonMetrics& m);   // 48
int BandHeight(const RibbonMetrics& m);  // caption + top margin + tabs + body + bottom margin (151)
int PanelTop(const RibbonMetrics& m);    // body inset by the panel gap (52)
int PanelBottom(const RibbonMetrics& m); // 144
int ItemAreaTop(const RibbonMetrics& m);     // 56
int ItemAreaBottom(const RibbonMetrics& m);  // 124

struct ArrangeItem {
  int width, height;              // in: the item's size
  int left, top, right, bottom;   // out: its rectangle
};

// The width of a panel given `givenWidth` whose large buttons may have grown past the metrics'
// width to fit their captions (measured in a wider font than the ribbon was laid out for): the
// panel grows by what they grew, so the room left to its small buttons stays as laid out.
int WidenedPanelWidth(const RibbonMetrics& m, int givenWidth, const ArrangeItem* items, size_t count);

// The width of a panel whose small buttons need `needs[i]` pixels each to show their captions
// whole (0 for items without a caption): as given while its small-button columns are that wide,
// else widened so that every column is.
int SmallCaptionPanelWidth(const RibbonMetrics& m, int panelWidth, const ArrangeItem* items, const int* needs,
                           size_t count);

// A squeezed tab keeps at least this much room beside its caption.
constexpr int kLeastTabPadding = 4;

// The widths of the tabs of a row running from `rowLeft` to `rowRight`, given the width each one
// measured (caption + 2 x tab padding): those widths while they fit with the tab gaps between;
// otherwise the padding shrinks evenly down to kLeastTabPadding, and past that the widest tabs
// shrink first (their captions then end in an ellipsis), never below 2 x kLeastTabPadding.
void FitTabWidths(const RibbonMetrics& m, int rowLeft, int rowRight, const int* measured, int* widths, size_t count);

// Places a panel's items: an item taller than half the item area stands in its own column at its
// own size; the others stack top-down in columns that share the width the tall ones leave.
void Arrange(const RibbonMetrics& m, int panelX, int panelWidth, ArrangeItem* items, size_t count);

}  // namespace ribbon
