// Window-free arithmetic of the window toolkit (see layout_math.h).
#include "platform/layout_math.h"

#include <algorithm>
#include <cmath>
#include <climits>

#include "model/span.h"

namespace layout {

// Turns sizes, values and mouse coordinates into rectangles, pixels and new values, keeping no
// state of its own: what lasts between calls lives in the structs passed in. A flow begins with
// FlowStart, after which FlowPlace, FlowNewLine and the column calls move the same FlowState on,
// so their order decides where controls land. For the range bar, RangeThumb gives the span that
// RangeHitTest reads, and the part and offset found there are what RangeClickTrack and RangeDrag
// take.
Rect DockChildren(Rect area, DockItem* items, size_t count) {
  // r shrinks with each docked edge, so order matters: in an area 100 wide, a top child docked
  // after a left child 30 wide gets width 70, but docked before it the full 100.
  Rect r = area;
  for (size_t i = 0; i < count; ++i) {
    DockItem& item = items[i];
    item.placed = false;
    if (!item.visible) continue;
    switch (item.code) {
      case kDockTop:
        item.box = {r.left, r.top, r.right - r.left, item.height};
        r.top += item.height;
        break;
      case kDockLeft:
        item.box = {r.left, r.top, item.width, r.bottom - r.top};
        r.left += item.width;
        break;
      case kDockRight:
        item.box = {r.right - item.width, r.top, item.width, r.bottom - r.top};
        r.right -= item.width;
        break;
      case kDockBottom:
        // The reserve narrows only this box. The bottom edge still rises across the full width, so
        // later children do not get the free corner.
        item.box = {r.left, r.bottom - item.height, r.right - item.rightReserve - r.left, item.height};
        r.bottom -= item.height;
        break;
      default:
        continue;
    }
    item.placed = true;
  }
  // Fill needs a second pass because it may stand anywhere in the list, while its box is known
  // only once the edge children have taken theirs.
  for (size_t i = 0; i < count; ++i) {
    if (items[i].visible && items[i].code == kDockFill) {
      items[i].box = {r.left, r.top, r.right - r.left, r.bottom - r.top};
      items[i].placed = true;
      break;
    }
  }
  return r;
}

ResizeDelta MakeResizeDelta(int lastWidth, int lastHeight, int width, int height) {
  // Halving each size before subtracting keeps centred boxes from drifting: growing 100 to 101 to
  // 102 gives hW 0, then 1, the same total as one step of 2, where dW / 2 would give 0 twice.
  return {width - lastWidth, height - lastHeight, width / 2 - lastWidth / 2, height / 2 - lastHeight / 2};
}

bool ApplyAnchors(uint8_t anchors, const ResizeDelta& delta, Box& box) {
  Box before = box;
  if (delta.dW != 0) {
    // Both side bits together stretch the box, the right bit alone moves it, and the left bit
    // alone leaves it where it is. The vertical bits below work the same way.
    if ((anchors & kAnchorLeft) && (anchors & kAnchorRight)) {
      box.width += delta.dW;
    } else if (anchors & kAnchorRight) {
      box.x += delta.dW;
    }
  }
  if (delta.hW != 0 && (anchors & kAnchorCenterX)) box.x += delta.hW;
  if (delta.dH != 0) {
    if ((anchors & kAnchorTop) && (anchors & kAnchorBottom)) {
      box.height += delta.dH;
    } else if (anchors & kAnchorBottom) {
      box.y += delta.dH;
    }
  }
  if (delta.hH != 0 && (anchors & kAnchorCenterY)) box.y += delta.hH;
  return box.x != before.x || box.y != before.y || box.width != before.width || box.height != before.height;
}

FlowState FlowStart(const Rect& layoutRect) {
  FlowState f{};
  f.x = f.lineStart = layoutRect.left;
  f.rowTop = f.columnTop = f.bottom = layoutRect.top;
  f.rightLimit = layoutRect.right;
  f.rowHeight = 0;
  f.spacing = kFlowSpacing;
  f.stackWidth = f.stackHeight = -1;
  f.centerRow = false;
  f.columnMode = false;
  return f;
}

// Closes the row even when it is empty. Recording the new row top in bottom lets a trailing blank
// line push down what follows FlowEndColumns.
static void EndRow(FlowState& f) {
  f.x = f.lineStart;
  f.centerRow = false;
  f.rowTop += (f.rowHeight ? f.rowHeight : kEmptyRowHeight) + f.spacing;
  f.bottom = std::max(f.bottom, f.rowTop);
  f.rowHeight = 0;
}

Point FlowPlace(FlowState& f, int w, int h) {
  const bool stacked = f.stackHeight > 0;
  if (stacked) {
    // The second control of a stack is measured as the pair: after one of 50 x 20, one of 80 x 30
    // counts as 80 x 50, so the row can hold both. It skips the wrap test, which could part it
    // from the first.
    h += f.stackHeight;
    w = std::max(w, f.stackWidth);
  } else if (f.x > f.lineStart && f.x + w > f.rightLimit) {
    // Only a row already begun can wrap, so a control wider than the limit stays at the line start
    // instead of leaving an empty row above it.
    EndRow(f);
  }
  f.rowHeight = std::max(f.rowHeight, h);
  Point p{f.x + f.spacing, f.rowTop + f.spacing};
  // Centres against the tallest control so far; a taller one placed later does not move those
  // already positioned.
  if (f.centerRow) p.y += (f.rowHeight - h) / 2;
  if (stacked) p.y += f.stackHeight;
  // The first control of a stack leaves x alone, so the next one lands at the same x directly
  // below it. That second call then moves x past the wider of the two and resets stackHeight to
  // -1.
  if (f.stackHeight == 0) {
    f.stackWidth = w;
    f.stackHeight = h;
  } else {
    f.x += f.spacing + w;
    f.stackHeight = -1;
  }
  f.bottom = std::max(f.bottom, p.y + h);
  return p;
}

void FlowNewLine(FlowState& f) { EndRow(f); }

void FlowBeginColumn(FlowState& f, int width, int layoutRight) {
  // A column opened inside a block starts where the previous one ended; the first takes the
  // current line start. bottom is left alone here, so it still remembers the deepest column.
  if (f.columnMode) f.lineStart = f.rightLimit;
  f.x = f.lineStart;
  f.rightLimit = width < 0 ? layoutRight : f.lineStart + width;
  f.rowTop = f.columnTop;
  f.rowHeight = 0;
  f.columnMode = true;
}

void FlowEndColumns(FlowState& f, const Rect& layoutRect) {
  // Continuing from bottom keeps the next row clear of the tallest column, whichever that was.
  f.columnTop = f.rowTop = f.bottom;
  f.rowHeight = 0;
  f.lineStart = f.x = layoutRect.left;
  f.rightLimit = layoutRect.right;
  f.columnMode = false;
}

int FlowCenterShift(const FlowState& f, int rowLeft, int rowRight) {
  // Spacing is taken off because a row already starts that far inside lineStart: between 0 and
  // 200, a row from 8 to 108 shifts by 50 - 8 = 42 and ends up at 50 to 150.
  return ((f.rightLimit - f.lineStart) - (rowRight - rowLeft)) / 2 - f.spacing;
}

int ScrollPositionFor(int code, int minimum, int maximum, int page, int position, int trackPosition) {
  const int line = std::max(page / 10, 1);
  // Last position that still shows a full page: 0 to 100 with a page of 30 stops at 70. A page
  // larger than the range leaves minimum as the only position.
  const int top = std::max(maximum - page, minimum);
  switch (code) {
    case kScrollLineUp: position -= line; break;
    case kScrollLineDown: position += line; break;
    case kScrollPageUp: position -= page; break;
    case kScrollPageDown: position += page; break;
    case kScrollThumbPosition:
    case kScrollThumbTrack: position = trackPosition; break;
    case kScrollTop: position = minimum; break;
    case kScrollBottom: position = top; break;
    default: break;
  }
  // Unknown codes reach this clamp too, so a position left outside by a changed range or page is
  // pulled back.
  return std::min(std::max(position, minimum), top);
}

// Pixel positions come from doubles; keep the conversion defined for any value.
static int TruncToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

ThumbSpan RangeThumb(RangeState& s, int length) {
  if (s.low < s.minimum) s.low = s.minimum;
  if (s.high > s.maximum) s.high = s.maximum;
  ThumbSpan t;
  // Written as a negation so that a NaN bound also lands here; an empty range shows a thumb over
  // the whole track.
  if (!(s.maximum > s.minimum)) {
    t = {1, length - 1};
  } else {
    t.t1 = TruncToInt(spans::ScaledFraction(s.low, s.minimum, s.maximum, length - 2)) + 1;
    t.t2 = TruncToInt(spans::ScaledFraction(s.high, s.minimum, s.maximum, length - 2)) + 1;
  }
  // A short thumb is widened around its middle, 10 to 12 becoming 7 to 15, and then pushed back
  // inside if it crosses either end of the track.
  if (t.t2 - t.t1 < kRangeThumbMinimum) {
    const int half = kRangeThumbMinimum / 2;
    const int middle = (t.t1 + t.t2) / 2;
    t = {middle - half, middle + half};
    if (t.t1 < 1) t = {1, 1 + kRangeThumbMinimum};
    if (t.t2 > length - 1) t = {length - 1 - kRangeThumbMinimum, length - 1};
  }
  // Mirroring comes last, so the steps above can ignore direction: on a bar 100 long, 1 to 50
  // becomes 50 to 99.
  if (s.inverted) t = {length - t.t2, length - t.t1};
  return t;
}

RangeHit RangeHitTest(const ThumbSpan& t, int length, bool vertical, int p) {
  const int axis = vertical ? 1 : 0;
  const int middle = (t.t1 + t.t2) / 2;
  if (p > 0 && p < t.t1) return {0 + axis, 0};
  if (vertical ? (t.t2 <= p && p < length - 1) : (t.t2 < p && p < length - 1)) return {8 + axis, 0};
  // Edges are tested before the body. A thumb from 10 to 110 has its near edge up to 29, its body
  // from 30 to 90 and its far edge from 91; one shorter than two grabs is split at the middle and
  // has no body.
  if (p < middle && p < t.t1 + kRangeEdgeGrab) return {2 + axis, p - t.t1};
  if (p >= middle && p > t.t2 - kRangeEdgeGrab) return {6 + axis, t.t2 - p};
  if (p >= t.t1 && p < t.t2) return {4 + axis, p - t.t1};
  return {-1, 0};
}

bool RangeClickTrack(RangeState& s, int part) {
  const double low = s.low, high = s.high;
  const bool before = part == 0 || part == 1;
  const bool after = part == 8 || part == 9;
  if (!before && !after) return false;
  // On an inverted bar the track before the thumb lies at the far end of the range.
  const bool towardMinimum = before != s.inverted;
  // Only the clicked side moves, so the sub-range grows: 40 to 60 within 0 to 100 becomes 0 to 60
  // or 40 to 100.
  if (towardMinimum) {
    s.low = s.minimum;
  } else {
    s.high = s.maximum;
  }
  return s.low != low || s.high != high;
}

bool RangeDrag(RangeState& s, int length, int part, int grabOffset, int p) {
  if (length < kRangeMinimumTrack) return false;
  // Must run before low and high are saved, because it clamps the state: clamping alone is then
  // not reported as a change, and a body drag keeps the clamped length.
  const ThumbSpan t = RangeThumb(s, length);
  const double low = s.low, high = s.high;
  // A range may span more than a double holds (a plot of -1e308..1e308): the span helpers keep
  // its values, and the sub-range moved whole keeps its length, finite.
  auto value = [&](int q) {
    // Reverses the pixel mapping of RangeThumb: pixel 1 is step 0, or pixel length - 1 when
    // inverted.
    const int steps = s.inverted ? length - q - 1 : q - 1;
    return spans::Along(s.minimum, s.maximum, steps, length - 2);
  };
  switch (part) {
    case 2:
    case 3: {
      // The edge stops one minimum thumb short of the other end. On an inverted bar the near edge
      // carries high instead of low.
      const int q = std::min(p - grabOffset, t.t2 - kRangeThumbMinimum);
      if (!s.inverted) {
        s.low = std::min(std::max(value(q), s.minimum), s.high);
      } else {
        s.high = std::max(std::min(value(q), s.maximum), s.low);
      }
      break;
    }
    case 6:
    case 7: {
      // The far edge's offset was measured inward, as t2 - p, so it is added here rather than
      // subtracted.
      const int q = std::max(p + grabOffset, t.t1 + kRangeThumbMinimum);
      if (!s.inverted) {
        s.high = std::max(std::min(value(q), s.maximum), s.low);
      } else {
        s.low = std::min(std::max(value(q), s.minimum), s.high);
      }
      break;
    }
    case 4:
    case 5: {
      const int q = p - grabOffset;
      if (!s.inverted) {
        s.low = std::max(value(q), s.minimum);
        s.high = spans::Shifted(s.low, low, high);
        // At the end of the range the other end is recomputed, so the length survives: 20 to 50
        // dragged to start at 80 in a range up to 100 becomes 70 to 100.
        if (s.high > s.maximum) {
          s.high = s.maximum;
          s.low = spans::Shifted(s.maximum, high, low);
        }
      } else {
        s.high = std::min(value(q), s.maximum);
        s.low = spans::Shifted(s.high, high, low);
        if (s.low < s.minimum) {
          s.low = s.minimum;
          s.high = spans::Shifted(s.minimum, low, high);
        }
      }
      break;
    }
    default:
      return false;
  }
  if (s.low > s.high) s.low = s.high;
  return s.low != low || s.high != high;
}

int RangeCursorIndex(int part) {
  switch (part) {
    case 0: return 18;
    case 1: return 21;
    case 8: return 19;
    case 9: return 20;
    case 4: return 6;
    case 5: return 4;
    case 2:
    case 3:
    case 6:
    case 7: return 13;
    default: return 0;
  }
}

// ---- Colours.

uint32_t ScaleChannels(uint32_t color, int mul, int add) {
  uint32_t result = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int channel = static_cast<int>((color >> shift) & 0xFF);
    // The mask wraps instead of saturating: 200 with mul 128 gives 100, but with mul 512 gives
    // 400, stored as 144. Callers must keep channel * mul + add below 65536.
    result |= static_cast<uint32_t>(((channel * mul + add) >> 8) & 0xFF) << shift;
  }
  return result;
}

// ---- Track bar.

TrackGeometry TrackBarGeometry(const Rect& client, bool vertical) {
  // Values grow upward, so the start lies below the end: rows 0 to 100 give 95 and 4. The
  // conversions below rely on the sign of that length.
  if (vertical) {
    return {client.bottom - (kTrackEndInset + 1), client.top + kTrackEndInset, (client.left + client.right) / 2};
  }
  return {client.left + kTrackEndInset, client.right - (kTrackEndInset + 1), (client.top + client.bottom) / 2};
}

int TrackValueToPixel(const TrackGeometry& g, double minimum, double maximum, double value) {
  double range = maximum - minimum;
  if (range == 0) range = 1;
  // Truncation goes toward the track start in both orientations: halfway along 4 to 95 is 45.5,
  // giving pixel 49, and along 95 to 4 it gives 50.
  const double offset = std::trunc((g.trackEnd - g.trackStart) * (value - minimum) / range);
  // Far-off values are kept well inside int so the drawing code can add to them.
  constexpr double kReach = 1e7;
  if (!(offset == offset)) return g.trackStart;
  return g.trackStart + static_cast<int>(std::max(-kReach, std::min(kReach, offset)));
}

// The result is neither clamped nor snapped to a step, so a pointer beyond the track gives a value
// outside the range.
double TrackDragValue(const TrackGeometry& g, double minimum, double maximum, int q, int grabOffset) {
  int length = g.trackEnd - g.trackStart;
  if (length == 0) length = 1;
  return minimum + static_cast<double>(q - grabOffset - g.trackStart) * (maximum - minimum) / length;
}

int TrackBarTicks(double origin, double step, double minimum, double maximum, TrackTick* out, int capacity) {
  int n = 0;
  if (!(step > 0) || !std::isfinite(step)) {
    if (capacity > 0) out[n++] = {origin, true};
    return n;
  }
  // origin + i x step, not a running sum: 0 to 1 by 0.1 keeps its last tick.
  for (int i = 0; n < capacity; ++i) {
    const double t = origin + i * step;
    if (!(t <= maximum)) break;
    out[n++] = {t, i == 0};
  }
  // Starts at 1 because the loop above handles the origin. Both loops share n, so upward ticks use
  // up the capacity first.
  for (int i = 1; n < capacity; ++i) {
    const double t = origin - i * step;
    if (!(t >= minimum)) break;
    out[n++] = {t, false};
  }
  return n;
}

// The arrow cases write target even when they return false, so use it only after a true result.
bool TrackKeyTarget(TrackKey key, bool vertical, double value, double minimum, double maximum, double step,
                    double* target) {
  const double page = kTrackPageSteps * step;
  switch (key) {
    case kTrackPageUp: *target = vertical ? value + page : value - page; return true;
    case kTrackPageDown: *target = vertical ? value - page : value + page; return true;
    case kTrackEnd: *target = maximum; return true;
    case kTrackHome: *target = minimum; return true;
    case kTrackLeft: *target = value - step; return !vertical;
    case kTrackRight: *target = value + step; return !vertical;
    case kTrackUp: *target = value + step; return vertical;
    case kTrackDown: *target = value - step; return vertical;
  }
  return false;
}

// ---- Group boxes.

Rect GroupBoxInner(const Rect& client, int charHeight) {
  const int top = charHeight < kGroupMinimumCaption ? kGroupSmallFontTop : charHeight + kGroupCaptionGap;
  return {client.left + kGroupFrameInset, client.top + top, client.right - kGroupFrameInset,
          client.bottom - kGroupFrameInset};
}

Box GroupBoxCell(const Rect& inner, int count, int columns, int index) {
  if (columns < 1) columns = 1;
  // Rounds up so a partly filled last row counts: 7 items in 3 columns need 3 rows. At least one
  // row avoids dividing by zero when count is 0.
  const int rows = std::max(1, (count + columns - 1) / columns);
  const int width = inner.right - inner.left, height = inner.bottom - inner.top;
  const int row = index / columns, column = index % columns;
  // Multiplying before dividing spreads the leftover pixels between cells: 100 pixels in 3 columns
  // start at 0, 33 and 66, where a fourth column of error never builds up.
  return {inner.left + width * column / columns, inner.top + height * row / rows, width / columns, height / rows};
}

}  // namespace layout
