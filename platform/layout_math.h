// Window-free arithmetic of the window toolkit: docking and anchoring of child rectangles, the flow
// cursor that places controls in rows, scroll-bar positions and the range bar's thumb and drags.
#pragma once
#include <cstddef>
#include <cstdint>

namespace layout {

// ---- Metrics of the layout (pixels).
constexpr int kFlowSpacing = 8;          // gap between auto-placed controls and rows
constexpr int kEmptyRowHeight = 18;      // a row that ends without any control still advances this much
constexpr int kRangeThumbMinimum = 8;    // shortest thumb the range bar shows
constexpr int kRangeGripMinimum = 40;    // a thumb this long gets grip marks
constexpr int kRangeEdgeGrab = 20;       // the thumb's ends take this many pixels as edge handles
constexpr int kRangeMinimumTrack = 3;    // a bar shorter than this has no track to drag on (v(q) divides by S - 2)

struct Box {
  int x, y, width, height;
};
struct Rect {
  int left, top, right, bottom;
};
struct Point {
  int x, y;
};

// ---- Docking. Codes are the low bits of the layout position codes.
enum DockCode : int { kDockNone = 0, kDockTop = 1, kDockLeft = 2, kDockRight = 3, kDockBottom = 4, kDockFill = 5 };

struct DockItem {
  int code;               // kDock*, anything else is not docked
  bool visible;           // hidden children take no place
  int width, height;      // own size before docking
  int rightReserve;       // a bottom-docked child leaves this much free at the right end
  bool placed;            // out: the child was given `box`
  Box box;                // out
};

// Docks the children in order (first = outermost) inside `area`; the first visible fill child takes
// what is left (later fill children are ignored). Returns the rectangle left after docking.
Rect DockChildren(Rect area, DockItem* items, size_t count);

// ---- Anchors: bits 1 left, 2 top, 4 right, 8 bottom, 0x10 centre horizontally, 0x20 vertically.
enum AnchorBits : uint8_t {
  kAnchorLeft = 1, kAnchorTop = 2, kAnchorRight = 4, kAnchorBottom = 8, kAnchorCenterX = 0x10, kAnchorCenterY = 0x20
};

struct ResizeDelta {
  int dW, dH;  // change of width and height
  int hW, hH;  // change of the halves, each half truncated separately
};
ResizeDelta MakeResizeDelta(int lastWidth, int lastHeight, int width, int height);
// Moves or stretches `box` for a container resize; true when anything changed.
bool ApplyAnchors(uint8_t anchors, const ResizeDelta& delta, Box& box);

// ---- Flow cursor: places controls created without coordinates in rows inside a layout rectangle.
struct FlowState {
  int x;           // right end of the current row; the next control goes at x + spacing
  int rowTop;      // top of the current row minus spacing
  bool columnMode; // a column block is open
  int lineStart;   // x at which a new row starts
  int rightLimit;  // rows wrap before this x
  int columnTop;   // rowTop at which a new column starts
  int bottom;      // lowest bottom edge (and row top) reached so far
  int rowHeight;   // tallest control of the current row; 0 = empty row
  int spacing;
  int stackWidth, stackHeight;  // -1 normally; stackHeight 0 asks the next control to go below this one
  bool centerRow;  // centre each control vertically in its row
};

FlowState FlowStart(const Rect& layoutRect);
Point FlowPlace(FlowState& flow, int width, int height);
void FlowNewLine(FlowState& flow);
// A negative width means up to `layoutRight`.
void FlowBeginColumn(FlowState& flow, int width, int layoutRight);
void FlowEndColumns(FlowState& flow, const Rect& layoutRect);
// Horizontal shift that centres a row spanning [rowLeft, rowRight) between lineStart and rightLimit.
int FlowCenterShift(const FlowState& flow, int rowLeft, int rowRight);

// ---- Scroll bars. Codes have the Windows SB_* values.
enum ScrollCode : int {
  kScrollLineUp = 0, kScrollLineDown = 1, kScrollPageUp = 2, kScrollPageDown = 3, kScrollThumbPosition = 4,
  kScrollThumbTrack = 5, kScrollTop = 6, kScrollBottom = 7
};
// New position of a scroll bar for a scroll code, clamped to [minimum, max(maximum - page, minimum)].
int ScrollPositionFor(int code, int minimum, int maximum, int page, int position, int trackPosition);

// ---- Range bar (a scroll bar whose thumb can be stretched).
struct RangeState {
  double minimum, maximum;  // the whole range
  double low, high;         // the chosen sub-range
  bool vertical;
  bool inverted;            // the axis runs from the far end
};
struct ThumbSpan {
  int t1, t2;  // pixels along the bar
};
// Clamps low and high into the range (the state changes) and gives the thumb for a bar S pixels long.
ThumbSpan RangeThumb(RangeState& state, int length);

// Parts: 0/1 track before the thumb, 2/3 near edge, 4/5 body, 6/7 far edge, 8/9 track after the
// thumb (even horizontal, odd vertical), -1 nothing.
struct RangeHit {
  int part;
  int offset;
};
RangeHit RangeHitTest(const ThumbSpan& thumb, int length, bool vertical, int p);
// A click on the track: jumps the near or far end of the sub-range to the end of the range.
// True when low or high changed.
bool RangeClickTrack(RangeState& state, int part);
// One drag step of a part (2..7) to the mouse coordinate p. True when low or high changed.
// Bars too short to map pixels to values ignore drags.
bool RangeDrag(RangeState& state, int length, int part, int grabOffset, int p);
// Index into the cursor table for the part under the mouse.
int RangeCursorIndex(int part);

// ---- Colours (COLORREF layout: red in the low byte): each channel becomes (c x mul + add) >> 8.
uint32_t ScaleChannels(uint32_t color, int mul, int add);

// ---- Track bar.
constexpr int kTrackEndInset = 4;       // the minimum lies this far inside the near end, the maximum 5 from the far end
constexpr int kTrackThumbHalf = 5;      // half the thumb's extent along the axis
constexpr int kTrackThumbReach = 9;     // half the thumb's extent across the axis
constexpr int kTrackPressReach = 8;     // a press farther across the axis from the groove is ignored
constexpr int kTrackDragGrab = 4;       // a press this close to the thumb position starts a drag
constexpr int kTrackPageSteps = 5;      // Page Up and Page Down move this many steps
constexpr int kTrackStepsPerRange = 10; // the step is a tenth of the range
// Most ticks painted (a step tiny against the range would paint without end).
constexpr int kTrackMaxTicks = 1000;

struct TrackGeometry {
  int trackStart;  // pixel of the minimum along the axis
  int trackEnd;    // pixel of the maximum
  int axis;        // groove centre across the axis
};
TrackGeometry TrackBarGeometry(const Rect& client, bool vertical);
// track start + trunc((end - start) x (v - minimum) / range), a zero range counting as 1; values
// whose pixel is not a number land on the track start.
int TrackValueToPixel(const TrackGeometry& g, double minimum, double maximum, double value);
// Value under a dragged pointer at q (along the axis) held `grabOffset` from the thumb position.
double TrackDragValue(const TrackGeometry& g, double minimum, double maximum, int q, int grabOffset);

struct TrackTick {
  double value;
  bool first;  // the origin's tick, drawn taller
};
// Ticks at origin + i x step up to the maximum, then origin - i x step down to the minimum. A step
// that is not a positive number gives the origin's tick alone; at most kTrackMaxTicks.
int TrackBarTicks(double origin, double step, double minimum, double maximum, TrackTick* out, int capacity);

enum TrackKey : int { kTrackPageUp, kTrackPageDown, kTrackEnd, kTrackHome, kTrackLeft, kTrackRight, kTrackUp, kTrackDown };
// The value a key asks for (before clamping), or false for a key that does nothing in that orientation.
bool TrackKeyTarget(TrackKey key, bool vertical, double value, double minimum, double maximum, double step,
                    double* target);

// ---- Group boxes.
constexpr int kGroupFrameInset = 8;     // the inner rectangle keeps this far from the left, right and bottom
constexpr int kGroupCaptionGap = 8;     // below the caption's character height
constexpr int kGroupSmallFontTop = 12;  // top inset when the caption font is under 4 pixels high
constexpr int kGroupMinimumCaption = 4;
// The rectangle inside the frame, for a caption font whose "A" is charHeight pixels high.
Rect GroupBoxInner(const Rect& client, int charHeight);
// Cell of item `index` when `count` items are laid out in `columns` columns (below 1 counts as 1).
Box GroupBoxCell(const Rect& inner, int count, int columns, int index);

}  // namespace layout
