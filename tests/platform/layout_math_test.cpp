// Toolkit layout arithmetic without windows: docking, anchors, flow rows and columns, scroll codes,
// the range bar's thumb, hit test and drags, the track bar and the group boxes.
#include "platform/layout_math.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace layout;

TEST(LayoutDock, EdgesInOrderThenFirstFill) {
  // Items take their strip from what earlier ones left. The tops use 50 pixels of height, left and
  // right narrow the width to 50..360, and the bottom strip starts at 300 - 25 = 275. Its fifth
  // value, 15, shortens the box from 310 to 295, while the remaining area still loses the full 25.
  // The first fill gets the rest, 310 by 225.
  DockItem items[] = {
      {kDockTop, true, 0, 30, 0, false, {}},     {kDockTop, true, 0, 20, 0, false, {}},
      {kDockLeft, true, 50, 0, 0, false, {}},    {kDockRight, false, 70, 0, 0, false, {}},  // hidden
      {kDockRight, true, 40, 0, 0, false, {}},   {kDockBottom, true, 0, 25, 15, false, {}},
      {kDockFill, true, 0, 0, 0, false, {}},     {kDockFill, true, 0, 0, 0, false, {}},
      {kDockNone, true, 10, 10, 0, false, {}},
  };
  Rect left = DockChildren({0, 0, 400, 300}, items, sizeof(items) / sizeof(items[0]));
  struct Expect {
    bool placed;
    Box box;
  } expected[] = {
      {true, {0, 0, 400, 30}},    {true, {0, 30, 400, 20}},  {true, {0, 50, 50, 250}}, {false, {}},
      {true, {360, 50, 40, 250}}, {true, {50, 275, 295, 25}}, {true, {50, 50, 310, 225}}, {false, {}},
      {false, {}},
  };
  for (size_t i = 0; i < sizeof(items) / sizeof(items[0]); ++i) {
    EXPECT_EQ(items[i].placed, expected[i].placed) << "child " << i;
    // The box of an unplaced child isn't checked, so callers should look at placed first.
    if (!expected[i].placed) continue;
    const Box& b = items[i].box;
    const Box& e = expected[i].box;
    EXPECT_TRUE(b.x == e.x && b.y == e.y && b.width == e.width && b.height == e.height)
        << "child " << i << ": " << b.x << "," << b.y << " " << b.width << "x" << b.height;
  }
  // The returned rectangle is what the edge strips left over; the fill item doesn't reduce it.
  EXPECT_EQ(left.left, 50);
  EXPECT_EQ(left.top, 50);
  EXPECT_EQ(left.right, 360);
  EXPECT_EQ(left.bottom, 275);
}

TEST(LayoutAnchors, GrowthMovesStretchesAndCentres) {
  // The right anchor moves x by the growth, -10 + 20 = 10. Left and right together keep x and
  // widen the box from 50 to 70. The centre anchor moves by the difference of the halves, 110 -
  // 100 = 10. The result tells whether the box changed, so a left and top anchor gives false even
  // when the parent grows.
  struct Case {
    uint8_t anchors;
    int growW, growH;
    Box expected;
    bool changed;
  } cases[] = {
      {kAnchorRight, 20, 0, {10, 10, 50, 20}, true},
      {kAnchorLeft | kAnchorRight, 20, 0, {-10, 10, 70, 20}, true},
      {kAnchorCenterX, 20, 0, {0, 10, 50, 20}, true},
      {kAnchorLeft | kAnchorTop, 20, 20, {-10, 10, 50, 20}, false},
      {kAnchorBottom, 0, -6, {-10, 4, 50, 20}, true},
      {kAnchorTop | kAnchorBottom, 0, 7, {-10, 10, 50, 27}, true},
      {kAnchorCenterY, 0, 1, {-10, 10, 50, 20}, false},  // 101/2 - 100/2 = 0: halves truncate apart
      {kAnchorRight | kAnchorBottom, 0, 0, {-10, 10, 50, 20}, false},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    Box box{-10, 10, 50, 20};
    // The delta is built from old and new sizes, not from the growth alone, because the halves
    // used for centring are truncated separately.
    ResizeDelta d = MakeResizeDelta(200, 100, 200 + c.growW, 100 + c.growH);
    EXPECT_EQ(ApplyAnchors(c.anchors, d, box), c.changed) << "case " << i;
    EXPECT_TRUE(box.x == c.expected.x && box.y == c.expected.y && box.width == c.expected.width &&
                box.height == c.expected.height)
        << "case " << i << ": " << box.x << "," << box.y << " " << box.width << "x" << box.height;
  }
}

TEST(LayoutFlow, RowsWrapBeforeTheRightLimit) {
  FlowState f = FlowStart({0, 0, 400, 1000});
  // Margin and spacing are both 8, giving 8, 116 and 224. The fourth control would run from 332 to
  // 432, past 400, so it wraps. The new row starts below the tallest control of the first one,
  // which is 30 high.
  const int xs[] = {8, 116, 224, 8};
  const int ys[] = {8, 8, 8, 8 + 30 + 8};
  for (int i = 0; i < 4; ++i) {
    Point p = FlowPlace(f, 100, i == 1 ? 30 : 20);
    EXPECT_EQ(p.x, xs[i]) << "control " << i;
    EXPECT_EQ(p.y, ys[i]) << "control " << i;
  }
}

TEST(LayoutFlow, EmptyRowAdvancesByEighteenPlusSpacing) {
  FlowState f = FlowStart({5, 10, 400, 1000});
  FlowNewLine(f);
  // rowTop doesn't include the spacing above the controls. An empty row counts as 18 high, so
  // rowTop goes from 10 to 36, and the next control is placed 8 lower, at 44.
  EXPECT_EQ(f.rowTop, 10 + 18 + 8);
  EXPECT_EQ(f.bottom, 36);
  Point p = FlowPlace(f, 40, 20);
  EXPECT_EQ(p.x, 13);
  EXPECT_EQ(p.y, 44);
}

TEST(LayoutFlow, StackedControlGoesBelowTheFirst) {
  FlowState f = FlowStart({0, 0, 400, 1000});
  // Zero arms the stacking. Placing the label records its height of 14, and the edit then goes at
  // the same x directly below it, without spacing. After that the row continues to the right of
  // the 80-wide edit and the field is back at -1.
  f.stackHeight = 0;  // the next control asks for the one after it to go below
  Point label = FlowPlace(f, 60, 14);
  Point edit = FlowPlace(f, 80, 20);
  Point next = FlowPlace(f, 10, 10);
  EXPECT_EQ(label.x, 8);
  EXPECT_EQ(label.y, 8);
  EXPECT_EQ(edit.x, 8);
  EXPECT_EQ(edit.y, 8 + 14);
  EXPECT_EQ(next.x, 8 + 80 + 8);
  EXPECT_EQ(f.stackHeight, -1);
}

TEST(LayoutFlow, CentredRowsAndColumns) {
  FlowState f = FlowStart({0, 0, 400, 1000});
  f.centerRow = true;
  // The taller control has to be placed first here, since the second one is centred against the
  // height the row already has.
  FlowPlace(f, 50, 30);
  Point small = FlowPlace(f, 50, 10);
  EXPECT_EQ(small.y, 8 + 10);  // (30 - 10) / 2 below the row top

  f = FlowStart({0, 0, 400, 1000});
  FlowBeginColumn(f, 150, 400);
  FlowPlace(f, 100, 50);
  // The second column starts at 150, where the first ended, and its controls 8 further on. The
  // width of -1 lets it run to the given right side, 400. Placement also returns to the top, so y
  // is 8 again.
  FlowBeginColumn(f, -1, 400);
  Point second = FlowPlace(f, 100, 20);
  EXPECT_EQ(second.x, 158);
  EXPECT_EQ(second.y, 8);
  EXPECT_EQ(f.rightLimit, 400);
  // Leaving the columns restores the full width and continues below the lowest column. The first
  // ends at 8 + 50 = 58, the second at 28.
  FlowEndColumns(f, {0, 0, 400, 1000});
  Point below = FlowPlace(f, 100, 20);
  EXPECT_EQ(below.x, 8);
  EXPECT_EQ(below.y, 58 + 8);  // below the taller column
  // A row of two 100-wide controls from x 8 to 216 centred in 0..400.
  EXPECT_EQ(FlowCenterShift(f, 8, 216), (400 - 208) / 2 - 8);
}

TEST(LayoutScroll, CodesAndClamp) {
  // The range is 0 to 150 with a page of 50, so the last position is 150 - 50 = 100. Paging down
  // from 60 would give 110 and stops there, and paging up from 30 stops at 0. A line is 5 here, a
  // tenth of the page.
  struct Case {
    int code, position, expected;
  } cases[] = {
      {kScrollLineUp, 50, 45},   {kScrollLineDown, 50, 55},  {kScrollPageUp, 30, 0},
      {kScrollPageDown, 30, 80}, {kScrollPageDown, 60, 100}, {kScrollThumbTrack, 0, 77},
      {kScrollThumbPosition, 0, 77}, {kScrollTop, 60, 0},    {kScrollBottom, 0, 100},
      {8, 33, 33},  // SB_ENDSCROLL keeps the position
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    // The final argument is the tracked thumb position, which the two thumb codes return in place
    // of the current one.
    EXPECT_EQ(ScrollPositionFor(cases[i].code, 0, 150, 50, cases[i].position, 77), cases[i].expected) << "case " << i;
  }
  EXPECT_EQ(ScrollPositionFor(kScrollLineDown, 0, 5, 5, 0, 0), 0);  // page covers everything
  EXPECT_EQ(ScrollPositionFor(kScrollLineDown, 0, 100, 3, 0, 0), 1);  // line at least 1
}

TEST(LayoutRangeBar, ThumbGeometry) {
  // One pixel at both ends is frame, so a length of 202 leaves 200 pixels for 100 units: 25 maps
  // to 1 + 50 = 51. Inverted bars measure from the maximum, so 25..50 becomes 101..151. The range
  // 50..51 would be 101..103; it is widened to 8 around 102. The range 99..100 would then reach
  // 204 and is pushed back to 193..201.
  struct Case {
    double minimum, maximum, low, high;
    bool inverted;
    int length, t1, t2;
  } cases[] = {
      {0, 100, 0, 100, false, 202, 1, 201},
      {0, 100, 25, 50, false, 202, 51, 101},
      {5, 5, 5, 5, false, 100, 1, 99},      // span 0: the whole track
      {0, 100, 50, 51, false, 202, 98, 106},  // widened to 8 around the middle
      {0, 100, 0, 1, false, 202, 1, 9},     // at the start
      {0, 100, 99, 100, false, 202, 193, 201},  // at the end
      {0, 100, 25, 50, true, 202, 101, 151},
      {0, 100, -10, 140, false, 202, 1, 201},  // clamped into the range
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    RangeState s{c.minimum, c.maximum, c.low, c.high, false, c.inverted};
    ThumbSpan t = RangeThumb(s, c.length);
    EXPECT_EQ(t.t1, c.t1) << "case " << i;
    EXPECT_EQ(t.t2, c.t2) << "case " << i;
  }
  RangeState s{0, 100, -10, 140, false, false};
  // Computing the thumb also writes the clamped values back into the state, so the call isn't a
  // pure query.
  RangeThumb(s, 100);
  EXPECT_EQ(s.low, 0);
  EXPECT_EQ(s.high, 100);
}

TEST(LayoutRangeBar, HitTestParts) {
  const ThumbSpan thumb{50, 150};  // long enough for a body
  // Even parts are horizontal and odd ones vertical, in order along the bar: track, near edge,
  // body, far edge, track. Near edge and body offsets count from the thumb's start, 55 - 50 = 5,
  // and far edge offsets back from its end, 150 - 140 = 10. Pixel 150 itself belongs to the far
  // edge on a horizontal bar but to the track on a vertical one.
  struct Case {
    bool vertical;
    int p, part, offset;
  } cases[] = {
      {false, 10, 0, 0},   {true, 10, 1, 0},   {false, 160, 8, 0},  {false, 150, 6, 0},  {true, 150, 9, 0},
      {false, 55, 2, 5},   {true, 69, 3, 19},  {false, 140, 6, 10}, {false, 100, 4, 50}, {true, 80, 5, 30},
      {false, 0, 2, -50},  {false, 199, 6, -49},  // the frame pixels fall to the edge tests
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    RangeHit h = RangeHitTest(thumb, 200, cases[i].vertical, cases[i].p);
    EXPECT_EQ(h.part, cases[i].part) << "case " << i;
    EXPECT_EQ(h.offset, cases[i].offset) << "case " << i;
  }
  // A thumb shorter than 40 pixels has no body: its halves are edges.
  EXPECT_EQ(RangeHitTest({50, 80}, 200, false, 64).part, 2);
  // The halves meet at (50 + 80) / 2 = 65, and that pixel belongs to the far one.
  EXPECT_EQ(RangeHitTest({50, 80}, 200, false, 65).part, 6);
}

TEST(LayoutRangeBar, TrackClicksJumpOneEnd) {
  // A click on the track sends the nearer end to its limit. On an inverted bar the track before
  // the thumb lies on the maximum's side, so part 1 raises high to 100 and part 9 lowers low to 0.
  struct Case {
    bool inverted;
    int part;
    double low, high;
  } cases[] = {
      {false, 0, 0, 60}, {false, 8, 30, 100}, {true, 1, 30, 100}, {true, 9, 0, 60},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    RangeState s{0, 100, 30, 60, false, cases[i].inverted};
    EXPECT_TRUE(RangeClickTrack(s, cases[i].part)) << "case " << i;
    EXPECT_EQ(s.low, cases[i].low) << "case " << i;
    EXPECT_EQ(s.high, cases[i].high) << "case " << i;
  }
  RangeState s{0, 100, 0, 60, false, false};
  // low is already at the minimum, so nothing changes and the result is false.
  EXPECT_FALSE(RangeClickTrack(s, 0));
}

TEST(LayoutRangeBar, BodyDragKeepsTheSpanAndStopsAtTheEnds) {
  for (bool inverted : {false, true}) {
    RangeState s{0, 100, 40, 60, false, inverted};
    ThumbSpan t = RangeThumb(s, 202);
    const int grab = 30;
    // The grab distance is subtracted from the pointer, so the thumb moves by 40 pixels and
    // doesn't jump to the pointer. At 2 pixels a unit that is 20 units: low goes from 40 to 60, or
    // on an inverted bar high goes from 60 to 40.
    EXPECT_TRUE(RangeDrag(s, 202, 4, grab, t.t1 + grab + 40)) << inverted;
    EXPECT_DOUBLE_EQ(s.high - s.low, 20) << inverted;
    EXPECT_DOUBLE_EQ(inverted ? s.high : s.low, inverted ? 40 : 60) << inverted;
    // Both ends must stop together. Clamping just the leading one would shrink the selected span.
    RangeDrag(s, 202, 4, grab, 5000);
    EXPECT_DOUBLE_EQ(s.high - s.low, 20);
    EXPECT_DOUBLE_EQ(inverted ? s.low : s.high, inverted ? 0 : 100) << inverted;
    RangeDrag(s, 202, 4, grab, -5000);
    EXPECT_DOUBLE_EQ(s.high - s.low, 20);
    EXPECT_DOUBLE_EQ(inverted ? s.high : s.low, inverted ? 100 : 0) << inverted;
  }
}

// A range wider than a double holds (a phase portrait's axis of ±1.1e308): the thumb, its edge and
// body drags as on a range of ±1.1 scaled.
TEST(LayoutRangeBar, RangesBeyondADoubleActAsScaledOnes) {
  // At this scale maximum - minimum is 2.2e308, beyond the largest double of about 1.8e308, and
  // becomes infinity. Thumb and drag code therefore can't form the span by plain subtraction.
  constexpr double kScale = 1e308;
  for (bool inverted : {false, true}) {
    RangeState small{-1.1, 1.1, -1, 0.5, false, inverted};
    RangeState huge{-1.1 * kScale, 1.1 * kScale, -1 * kScale, 0.5 * kScale, false, inverted};
    const ThumbSpan smallThumb = RangeThumb(small, 222), hugeThumb = RangeThumb(huge, 222);
    EXPECT_EQ(hugeThumb.t1, smallThumb.t1) << inverted;
    EXPECT_EQ(hugeThumb.t2, smallThumb.t2) << inverted;
    for (int part : {2, 6, 4}) {
      // Fresh copies let the three parts start from the same state instead of building on the
      // previous drag.
      RangeState smallDragged = small, hugeDragged = huge;
      EXPECT_TRUE(RangeDrag(smallDragged, 222, part, 5, 60)) << part;
      EXPECT_TRUE(RangeDrag(hugeDragged, 222, part, 5, 60)) << part;
      // Dividing by the scale brings the huge result back to the small range, where an absolute
      // tolerance has meaning.
      EXPECT_NEAR(hugeDragged.low / kScale, smallDragged.low, 1e-12) << inverted << " part " << part;
      EXPECT_NEAR(hugeDragged.high / kScale, smallDragged.high, 1e-12) << inverted << " part " << part;
    }
    // The body of a thumb longer than a double holds, dragged to the far end, keeps its length.
    RangeState body{-1.1 * kScale, 1.1 * kScale, -1 * kScale, 0.9 * kScale, false, inverted};
    // The body is 1.9e308 long, so its length overflows too. At the far end high is 1.1 and low is
    // 1.1 - 1.9 = -0.8, in units of the scale.
    EXPECT_TRUE(RangeDrag(body, 222, 4, 5, 5000)) << inverted;
    EXPECT_DOUBLE_EQ(inverted ? body.low : body.high, (inverted ? -1.1 : 1.1) * kScale) << inverted;
    EXPECT_DOUBLE_EQ(inverted ? body.high : body.low, (inverted ? 0.8 : -0.8) * kScale) << inverted;
  }
}

TEST(LayoutRangeBar, EdgeDragsStayOrderedAndShortBarsIgnoreDrags) {
  RangeState s{0, 100, 20, 60, false, false};
  EXPECT_TRUE(RangeDrag(s, 202, 2, 0, 21));  // near edge to q = 21: v = 10
  EXPECT_DOUBLE_EQ(s.low, 10);
  RangeDrag(s, 202, 2, 0, 500);  // cannot pass the far edge minus 8 pixels
  EXPECT_LE(s.low, s.high);
  // The far edge is at 1 + 60 * 2 = 121. Less the 8 pixels of smallest thumb that is 113, and (113
  // - 1) / 2 = 56.
  EXPECT_DOUBLE_EQ(s.low, 56);
  RangeDrag(s, 202, 6, 0, 1000);
  EXPECT_DOUBLE_EQ(s.high, 100);
  // Once the two frame pixels are taken off, these lengths leave no track to divide by, so the
  // drag must be refused and the state left alone.
  for (int length : {0, 1, 2}) {
    RangeState tiny{0, 100, 20, 60, false, false};
    EXPECT_FALSE(RangeDrag(tiny, length, 4, 0, 1)) << length;
    EXPECT_EQ(tiny.low, 20);
  }
}

TEST(LayoutRangeBar, CursorPerPart) {
  const int parts[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -1};
  // The arrays are read in parallel, so an entry added to one needs its partner in the other. Both
  // edges share one cursor in either direction, while body and track cursors differ by direction.
  // Part -1 gives index 0.
  const int cursors[] = {18, 21, 13, 13, 6, 4, 13, 13, 19, 20, 0};
  for (size_t i = 0; i < sizeof(parts) / sizeof(parts[0]); ++i) EXPECT_EQ(RangeCursorIndex(parts[i]), cursors[i]) << i;
}

TEST(LayoutColours, ChannelScaling) {
  // The channels are worked out separately as (channel * factor + offset) / 256, cut down to a
  // whole number. For 0xC0 this is (192 * 128 + 32640) / 256 = 223, or 0xDF. The offset is 255 *
  // 128, so a full channel gives exactly 255 and can't spill into its neighbour.
  EXPECT_EQ(ScaleChannels(0xC0C0C0, 128, 32640), 0xDFDFDFu);  // light
  EXPECT_EQ(ScaleChannels(0xC0C0C0, 128, 0), 0x606060u);      // dark
  EXPECT_EQ(ScaleChannels(0xFF8000, 192, 0), 0xBF6000u);      // focused thumb: a quarter darker
  EXPECT_EQ(ScaleChannels(0x0000FF, 166, 0), 0x0000A5u);
}

TEST(LayoutTrackBar, TicksOfRangesAndBrokenSteps) {
  TrackTick ticks[kTrackMaxTicks];
  // A step that is zero, negative, infinite or not a number leaves just the tick at the origin, as
  // it could never walk through the range. A tiny step would ask for a thousand million ticks and
  // is cut off at the size of the array.
  struct Case {
    const char* name;
    double origin, step, minimum, maximum;
    int count;
  } cases[] = {
      {"0 to 100", 0, 10, 0, 100, 11},
      {"0 to 1 by 0.1", 0, 0.1, 0, 1, 11},
      {"origin inside", 35, 10, 0, 100, 10},  // 35..95 up, 25..5 down
      {"minimum = maximum", 5, 0, 5, 5, 1},
      {"maximum below minimum", 10, -1, 10, 0, 1},
      {"not a number", 0, std::nan(""), 0, std::nan(""), 1},
      {"infinite range", 0, INFINITY, 0, INFINITY, 1},
      {"tiny step", 0, 1e-9, 0, 1, kTrackMaxTicks},
  };
  for (const Case& c : cases) {
    const int n = TrackBarTicks(c.origin, c.step, c.minimum, c.maximum, ticks, kTrackMaxTicks);
    EXPECT_EQ(n, c.count) << c.name;
    if (n > 0) {
      // The origin's tick is stored first and is the one that carries the mark, even when other
      // ticks lie below it, as with origin 35.
      EXPECT_TRUE(ticks[0].first) << c.name;
      for (int i = 1; i < n; ++i) EXPECT_FALSE(ticks[i].first) << c.name << " tick " << i;
    }
  }
  TrackBarTicks(0, 10, 0, 100, ticks, kTrackMaxTicks);
  for (int i = 0; i <= 10; ++i) EXPECT_EQ(ticks[i].value, i * 10.0) << "tick " << i;
}

TEST(LayoutTrackBar, GeometryPixelsDragsAndKeys) {
  // The track keeps 4 pixels free at both ends, so a length of 200 gives 4 to 195. A vertical
  // track has start and end swapped, which makes values grow upwards.
  const TrackGeometry h = TrackBarGeometry({0, 0, 200, 24}, false);
  EXPECT_EQ(h.trackStart, 4);
  EXPECT_EQ(h.trackEnd, 195);
  EXPECT_EQ(h.axis, 12);
  const TrackGeometry v = TrackBarGeometry({0, 0, 24, 200}, true);
  EXPECT_EQ(v.trackStart, 195);
  EXPECT_EQ(v.trackEnd, 4);
  // Half of the 191 pixels is 95.5, cut down to 95.
  EXPECT_EQ(TrackValueToPixel(h, 0, 100, 50), 4 + 95);
  EXPECT_EQ(TrackValueToPixel(v, 0, 100, 100), 4);
  EXPECT_EQ(TrackValueToPixel(h, 5, 5, 5), 4);             // zero range counts as 1
  EXPECT_EQ(TrackValueToPixel(h, 0, 100, std::nan("")), 4);
  // The distance is limited before it becomes an integer, because converting a double that doesn't
  // fit is undefined.
  EXPECT_EQ(TrackValueToPixel(h, 0, 100, 1e300), 4 + 10000000);
  // Dragging past the track end asks for more than the maximum (the setter clamps it).
  EXPECT_GT(TrackDragValue(h, 0, 100, 260, 0), 100);
  // The pointer is at 102. Less the grab offset of 3 and the track start of 4, that leaves 95 of
  // 191 pixels, about 49.7.
  EXPECT_DOUBLE_EQ(TrackDragValue(h, 0, 100, 4 + 191 / 2 + 3, 3), 0 + 95 * 100.0 / 191);
  // The calls start at 50 in 0..100 with a step of 10. Page keys go straight to an end, and Page
  // Up means the maximum on a vertical bar but the minimum on a horizontal one. Arrow keys across
  // the bar's direction are not acted on.
  struct Case {
    TrackKey key;
    bool vertical;
    bool acts;
    double target;
  } cases[] = {
      {kTrackPageUp, false, true, 0},  {kTrackPageUp, true, true, 100},  {kTrackPageDown, false, true, 100},
      {kTrackEnd, true, true, 100},    {kTrackHome, false, true, 0},     {kTrackLeft, false, true, 40},
      {kTrackLeft, true, false, 0},    {kTrackUp, true, true, 60},       {kTrackDown, false, false, 0},
      {kTrackRight, false, true, 60},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    double target = -1;
    EXPECT_EQ(TrackKeyTarget(cases[i].key, cases[i].vertical, 50, 0, 100, 10, &target), cases[i].acts) << "case " << i;
    // The target is compared only when the key acts; otherwise the result alone counts.
    if (cases[i].acts) {
      EXPECT_EQ(target, cases[i].target) << "case " << i;
    }
  }
}

TEST(LayoutGroupBox, InnerRectangleAndCells) {
  // The sides and the bottom are inset by 8, and the top by the second argument plus 8: 13 + 8 =
  // 21.
  const Rect inner = GroupBoxInner({0, 0, 216, 129}, 13);
  EXPECT_EQ(inner.left, 8);
  EXPECT_EQ(inner.top, 21);
  EXPECT_EQ(inner.right, 208);
  EXPECT_EQ(inner.bottom, 121);
  // Here 3 + 8 would be 11, so the top inset doesn't shrink below 12 for this small value.
  EXPECT_EQ(GroupBoxInner({0, 0, 100, 100}, 3).top, 12);
  // Rows are the count divided by the columns, rounded up: 5 in 2 makes three rows of 100 / 3 =
  // 33. Row tops are taken from the full height, so seven rows put the last one at 6 * 100 / 7 =
  // 85 rather than 6 * 14 = 84, and rounding losses don't add up. A lone last item keeps its
  // column width.
  struct Case {
    const char* name;
    int count, columns, index;
    Box cell;
  } cases[] = {
      {"5 in 2: first", 5, 2, 0, {8, 21, 100, 33}},
      {"5 in 2: second", 5, 2, 1, {108, 21, 100, 33}},
      {"5 in 2: fifth alone", 5, 2, 4, {8, 21 + 66, 100, 33}},
      {"3 in 4: one row", 3, 4, 2, {8 + 100, 21, 50, 100}},
      {"14 in 2: seven rows", 14, 2, 13, {108, 21 + 600 / 7, 100, 14}},
      {"0 columns count as 1", 2, 0, 1, {8, 71, 200, 50}},
  };
  for (const Case& c : cases) {
    const Box b = GroupBoxCell(inner, c.count, c.columns, c.index);
    EXPECT_TRUE(b.x == c.cell.x && b.y == c.cell.y && b.width == c.cell.width && b.height == c.cell.height)
        << c.name << ": " << b.x << "," << b.y << " " << b.width << "x" << b.height;
  }
}
