// Grid model without windows: edges and cell rectangles, hit tests while scrolled, spans,
// scrolling into view, resize remaps, repaint sets, copy text, column rules and string-grid texts.
#include "platform/grid_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

using namespace grid;

namespace {

// Resize is checked with EXPECT rather than ASSERT because a fatal assertion can't be used in a
// function that returns a value. A refused size is recorded and the grid is still returned. The
// pixel numbers below rest on new columns being 100 wide and new rows 23 high.
GridModel MakeGrid(int columns, int rows) {
  GridModel g;
  EXPECT_TRUE(g.Resize(columns, rows));
  return g;
}

// Makes (c, r) the origin of a span of cs columns and rs rows.
void Span(GridModel& g, int c, int r, int cs, int rs) {
  for (int j = 0; j < rs; ++j) {
    for (int i = 0; i < cs; ++i) {
      // An origin cell holds the positive span size and a covered cell the negative distance back
      // to it. A span of 2 columns stores 2, then -1, and the same pair is repeated on its lower
      // rows, while rowSpans does this downwards.
      g.columnSpans[g.Index(c + i, r + j)] = static_cast<int16_t>(i == 0 ? cs : -i);
      g.rowSpans[g.Index(c + i, r + j)] = static_cast<int16_t>(j == 0 ? rs : -j);
    }
  }
}

}  // namespace

TEST(GridModel, NewGridEdgesAndCellRectangle) {
  GridModel g = MakeGrid(3, 4);
  // Edges are running sums of the sizes, so an entry is the far side of its column or row: four
  // rows of 23 end at 92.
  EXPECT_EQ(g.columnEdges, (std::vector<int32_t>{100, 200, 300}));
  EXPECT_EQ(g.rowEdges, (std::vector<int32_t>{23, 46, 69, 92}));
  EXPECT_EQ(g.fitColumn, 2);
  EXPECT_EQ(g.HeaderHeight(), 23);
  PixelRect r;
  ASSERT_TRUE(g.CellRect(1, 2, &r));
  // A cell starts one pixel after the previous edge and includes its own edge. Column 1 therefore
  // runs from 101 to 200 and row 2 from 47 to 69.
  EXPECT_EQ(r.left, 101);
  EXPECT_EQ(r.right, 200);
  EXPECT_EQ(r.top, 47);
  EXPECT_EQ(r.bottom, 69);
  EXPECT_FALSE(g.CellRect(3, 0, &r));
  EXPECT_FALSE(g.CellRect(-1, 0, &r));
  EXPECT_FALSE(g.CellRect(0, 4, &r));
  // Scrolled: data rows move both ways, header rows only sideways.
  g.scrollX = 50;
  g.scrollY = 10;
  ASSERT_TRUE(g.CellRect(1, 2, &r));
  EXPECT_EQ(r.left, 51);
  EXPECT_EQ(r.top, 37);
  ASSERT_TRUE(g.CellRect(1, 0, &r));
  EXPECT_EQ(r.left, 51);
  EXPECT_EQ(r.top, 1);
}

TEST(GridModel, HitTestsWhileScrolledAndOverSpans) {
  GridModel g = MakeGrid(3, 4);
  Span(g, 0, 1, 2, 1);  // (0, 1) covers (1, 1)
  // Scrolling is added to the point before the edges are searched. With scrollX 50, x 50 becomes
  // 100, still column 0, and x 51 becomes 101, column 1. With scrollY 23, y 24 lies below the
  // header and becomes 47, the first pixel of row 2. A negative x counts as column 0, but a point
  // past the last edge misses.
  struct Case {
    int scrollX, scrollY, x, y;
    bool hit;
    Cell cell;
  } cases[] = {
      {0, 0, 0, 0, true, {0, 0}},     {0, 0, 100, 23, true, {0, 0}},   {0, 0, 101, 24, true, {0, 1}},  // covered
      {0, 0, 201, 47, true, {2, 2}},  {0, 0, 301, 10, false, {}},      {0, 0, 10, 93, false, {}},
      {50, 0, 50, 10, true, {0, 0}},  {50, 0, 51, 10, true, {1, 0}},   {50, 23, 10, 24, true, {0, 2}},
      {0, 0, -5, 10, true, {0, 0}},
  };
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    const Case& c = cases[i];
    g.scrollX = c.scrollX;
    g.scrollY = c.scrollY;
    // The cell is compared only for hits, so the test sets no rule for what a miss leaves in it.
    Cell cell = {-7, -7};
    EXPECT_EQ(g.HitTest(c.x, c.y, &cell), c.hit) << "case " << i;
    if (c.hit) {
      EXPECT_TRUE(cell == c.cell) << "case " << i << ": " << cell.column << "," << cell.row;
    }
  }
}

TEST(GridModel, TwoColumnSpanRectangleAndVisibility) {
  GridModel g = MakeGrid(3, 4);
  Span(g, 1, 2, 2, 1);
  PixelRect r;
  ASSERT_TRUE(g.CellRect(1, 2, &r));
  EXPECT_EQ(r.left, 101);
  EXPECT_EQ(r.right, 300);
  EXPECT_FALSE(g.IsVisible(2, 2));
  EXPECT_FALSE(g.CellRect(2, 2, &r));
  // The covered cell has no rectangle of its own; its stored -1 leads one column back to the
  // origin (1, 2).
  EXPECT_TRUE(g.SpanOrigin(2, 2) == (Cell{1, 2}));
  // A span an owner left reaching past the grid stops at its edge.
  g.columnSpans[g.Index(2, 3)] = 5;
  ASSERT_TRUE(g.CellRect(2, 3, &r));
  EXPECT_EQ(r.right, 300);
}

TEST(GridModel, EnsureVisibleScrollDeltas) {
  // The outputs are new scroll positions, not distances. For "left", the cell at 101 appears at
  // 101 - 300 = -199, and 300 - 199 gives 101. For "above the header band", row 3 starts at 70,
  // and the 23 pixels of header are also subtracted so that the band doesn't cover it: 47. The
  // last row would need 460 - 100 = 360, but the maximum is 460 - 101 = 359.
  GridModel g = MakeGrid(5, 20);  // 500 x 460 pixels
  const int w = 250, h = 100;     // maxima: x 249, y 359
  struct Case {
    const char* name;
    int scrollX, scrollY, c, r;
    int x, y;
  } cases[] = {
      {"visible", 0, 0, 1, 2, 0, 0},
      {"below", 0, 0, 0, 6, 0, 161 - 100},         // bottom 161
      {"right", 0, 0, 3, 1, 400 - 250, 0},         // right 400
      {"above the header band", 0, 100, 0, 3, 0, 100 + (70 - 100) - 23},
      {"left", 300, 0, 1, 1, 101, 0},              // left edge at 101 - 300
      {"header row keeps y", 0, 50, 1, 0, 0, 50},
      {"last row clamped to the maximum", 0, 0, 0, 19, 0, 359},
  };
  for (const Case& c : cases) {
    g.scrollX = c.scrollX;
    g.scrollY = c.scrollY;
    // No expected position is negative, so an output left unwritten fails the comparison.
    int x = -1, y = -1;
    g.EnsureVisibleScroll(c.c, c.r, w, h, &x, &y);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

TEST(GridModel, ResizeKeepsSurvivingSpansAndRefusesTooManyCells) {
  GridModel g = MakeGrid(3, 3);
  Span(g, 0, 1, 2, 2);
  g.editorKind[1] = 3;
  g.pickList[1] = u"a\nb";
  // The column count changes here, so cells are looked up through Index again afterwards instead
  // of reusing old positions.
  ASSERT_TRUE(g.Resize(4, 2));
  EXPECT_EQ(g.columnSpans[g.Index(0, 1)], 2);
  EXPECT_EQ(g.columnSpans[g.Index(1, 1)], -1);
  // Row 2 is gone, yet the origin keeps its row span of 2. A stored span can thus be larger than
  // the grid, and code that reads it has to stop at the grid's edge.
  EXPECT_EQ(g.rowSpans[g.Index(0, 1)], 2);
  EXPECT_EQ(g.columnSpans[g.Index(3, 1)], 1);
  EXPECT_EQ(g.columnEdges[3], 400);
  EXPECT_EQ(g.editorKind[1], 3);
  EXPECT_EQ(g.pickList[1], u"a\nb");
  EXPECT_EQ(g.editorKind[3], 0);
  // Adding a column moves the fit column from 2 to the new last column, 3.
  EXPECT_EQ(g.fitColumn, 3);
  g.fitColumn = 0;
  ASSERT_TRUE(g.Resize(2, 2));  // no column added: the fit column stays
  EXPECT_EQ(g.fitColumn, 0);
  EXPECT_EQ(g.columnSpans[g.Index(0, 1)], 2);
  EXPECT_FALSE(g.Resize(-1, 2));
  // The product is 2^32, which wraps to 0 in 32-bit arithmetic, so the cell count must be checked
  // in a wider type or by division.
  EXPECT_FALSE(g.Resize(1 << 16, 1 << 16));
  EXPECT_FALSE(g.Resize(static_cast<int32_t>(kMaxCells / 2), 3));
  // The three refused sizes leave the grid at its last accepted 2 by 2.
  EXPECT_EQ(g.columnCount, 2);
  EXPECT_EQ(g.rowCount, 2);
  ASSERT_TRUE(g.Resize(0, 0));
  EXPECT_EQ(g.HeaderHeight(), 0);
}

TEST(GridModel, InvalidationSetsOfSelectionChanges) {
  // Ranges are left, top, right, bottom, with right and bottom exclusive. In the first check (1,
  // 2) is selected before and after, so it is left out, and the cells in just one of the two
  // ranges remain. In the second, 4 columns by 8 visible rows give 32. In the third the selection
  // doesn't change, but the current cell is still repainted.
  GridModel g = MakeGrid(4, 40);  // 400 x 920; the client shows 4 columns and rows 1 to 8
  // Sorting and removing duplicates lets InvalidationSet return cells in whatever order it likes
  // and name a cell twice.
  auto sorted = [](std::vector<Cell> cells) {
    std::vector<std::pair<int, int>> out;
    for (Cell c : cells) out.push_back({c.column, c.row});
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
  };
  using Cells = std::vector<std::pair<int, int>>;
  // (0,1) to (1,2) selected before, (1,2) to (1,3) after; current (1,3), previous (0,1).
  EXPECT_EQ(sorted(g.InvalidationSet({0, 1, 2, 3}, {1, 2, 2, 4}, {1, 3}, {0, 1}, 400, 200)),
            (Cells{{0, 1}, {0, 2}, {1, 1}, {1, 3}}));
  // Cells off screen are left out, however large the selection.
  EXPECT_EQ(sorted(g.InvalidationSet({-1, -1, -1, -1}, {0, 1, 4, 40}, {0, 30}, {-1, -1}, 400, 200)).size(), 32u);
  // With row selection the whole row changes.
  EXPECT_EQ(sorted(g.InvalidationSet({0, 2, 4, 3}, {0, 2, 4, 3}, {2, 2}, {2, 2}, 400, 200)), (Cells{{2, 2}}));
}

TEST(GridModel, CopyTextOfSelection) {
  GridModel g = MakeGrid(3, 4);
  std::map<std::pair<int, int>, std::u16string> texts = {{{0, 1}, u"a"}, {{1, 1}, u"b"}, {{0, 2}, u"c"},
                                                         {{0, 0}, u"head"}};
  // A missing text is reported as null, which CopyText must treat as empty. The pointers stay
  // valid because the map isn't changed during the calls.
  auto get = [&](int c, int r) -> const char16_t* {
    auto it = texts.find({c, r});
    return it == texts.end() ? nullptr : it->second.c_str();
  };
  // Tabs separate columns and newlines separate rows, with no newline at the end. Cell (1, 2) has
  // no text, so "two by two" ends in a bare tab. The clamped range is two rows of two empty cells
  // and still counts as copied, unlike a single empty cell.
  struct Case {
    const char* name;
    CellRange selection;
    bool copied;
    std::u16string text;
  } cases[] = {
      {"two by two", {0, 1, 2, 3}, true, u"a\tb\nc\t"},
      {"header rows left out", {0, 0, 1, 2}, true, u"a"},
      {"clamped to the grid", {1, 2, 9, 9}, true, u"\t\n\t"},
      {"one empty cell", {2, 3, 3, 4}, false, u""},
      {"nothing selected", {-1, -1, -1, -1}, false, u""},
  };
  for (const Case& c : cases) {
    // The old content must be gone even when CopyText returns false.
    std::u16string out = u"old";
    EXPECT_EQ(g.CopyText(c.selection, get, &out), c.copied) << c.name;
    EXPECT_TRUE(out == c.text) << c.name;
  }
}

TEST(GridModel, FitWidthAndColumnDragClamps) {
  GridModel g = MakeGrid(2, 3);
  // The fit column takes what the other column leaves: 250 - 100 = 150.
  EXPECT_EQ(g.FitWidth(250), 150);
  EXPECT_EQ(g.FitWidth(150), 50);
  EXPECT_EQ(g.FitWidth(60), kMinimumColumnWidth);  // a narrow client keeps the column 8 wide
  GridModel h = MakeGrid(3, 2);
  // The pointer is moved by the scroll position, 120 + 50 = 170, then held 8 pixels from the
  // neighbouring edges: at most 200 - 8 = 192 and at least 100 + 8 = 108.
  struct Case {
    const char* name;
    int scrollX, column, x, edge;
  } cases[] = {
      {"free", 0, 0, 60, 60},
      {"into the next column", 0, 0, 250, 192},
      {"below the minimum", 0, 0, 3, 8},
      {"before the previous edge", 0, 1, 90, 108},
      {"last column unbounded", 0, 2, 500, 500},
      {"scrolled", 50, 1, 120, 170},
  };
  for (const Case& c : cases) {
    h.scrollX = c.scrollX;
    EXPECT_EQ(h.DraggedEdge(c.column, c.x), c.edge) << c.name;
  }
  // Zero-width neighbours: the edge never passes the next one.
  h.scrollX = 0;
  // Changing one width shifts the edges after it, so column 2 keeps its 100 pixels and now ends at
  // 200.
  h.SetColumnWidthOnly(1, 0);
  EXPECT_EQ(h.columnEdges, (std::vector<int32_t>{100, 100, 200}));
  EXPECT_LE(h.DraggedEdge(0, 150), 100);
  EXPECT_TRUE(h.SetColumnWidthOnly(0, -20));  // stored as 0
  EXPECT_EQ(h.columnEdges, (std::vector<int32_t>{0, 0, 100}));
  EXPECT_FALSE(h.SetColumnWidthOnly(3, 10));
}

TEST(GridModel, ColumnEdgesAndHeaderLookups) {
  GridModel g = MakeGrid(3, 4);
  // An edge is caught within 4 pixels on either side: 96 finds edge 0 and 95 doesn't. In fit width
  // mode the last edge can't be caught.
  struct Case {
    const char* name;
    int scrollX, x, y;
    bool fit;
    int edge;
  } cases[] = {
      {"on the edge", 0, 100, 5, false, 0},      {"4 left", 0, 96, 5, false, 0},
      {"5 left", 0, 95, 5, false, -1},           {"4 right", 0, 204, 5, false, 1},
      {"below the header", 0, 100, 23, false, -1}, {"last edge", 0, 299, 5, false, 2},
      {"last edge in fit width", 0, 299, 5, true, -1}, {"scrolled 50", 50, 150, 5, false, 1},
  };
  for (const Case& c : cases) {
    g.scrollX = c.scrollX;
    EXPECT_EQ(g.ColumnEdgeAt(c.x, c.y, c.fit), c.edge) << c.name;
  }
  g.scrollX = 50;
  EXPECT_EQ(g.HeaderRowAt(22), 0);
  // The header lookups end before y 23, although HitTest still gives row 0 there.
  EXPECT_EQ(g.HeaderRowAt(23), -1);
  EXPECT_EQ(g.ColumnAt(60), 1);
  g.headerRows = 0;
  // Content x is 50 + 50 = 100, exactly on an edge, but without header rows there is nowhere to
  // grab it.
  EXPECT_EQ(g.ColumnEdgeAt(50, 5, false), -1);
}

TEST(GridModel, VisibleRangeAndWheel) {
  GridModel g = MakeGrid(10, 100);
  g.scrollX = 250;
  g.scrollY = 230;
  const VisibleRange v = g.VisibleCells(300, 200);
  // The right side is at 250 + 300 = 550, inside column 5, which covers 501 to 600.
  EXPECT_EQ(v.firstColumn, 1);  // column 2 starts in view; one more on the left
  EXPECT_EQ(v.lastColumn, 5);
  EXPECT_EQ(v.firstRow, 11);  // rows below the header band at y 253
  EXPECT_EQ(v.lastRow, 18);   // 429
  // A part of the client: one cell at the bottom right.
  const VisibleRange part = g.VisibleCells(PixelRect{260, 190, 300, 200});
  EXPECT_EQ(part.firstColumn, 4);
  EXPECT_EQ(part.lastColumn, 5);
  EXPECT_EQ(part.firstRow, 18);
  EXPECT_EQ(part.lastRow, 18);
  // The wheel amount is subtracted as pixels: 230 - 120 = 110. Results are held between 0 and the
  // content height less the client height and one more pixel.
  EXPECT_EQ(g.WheelScroll(120, 200), 110);
  EXPECT_EQ(g.WheelScroll(-120, 200), 350);
  EXPECT_EQ(g.WheelScroll(1000, 200), 0);
  EXPECT_EQ(g.WheelScroll(-100000, 200), 2300 - 201);
}

TEST(GridModel, SpanSelectionIsInclusive) {
  // The corners may come in either order. Right and bottom are one past the larger corner, so 2
  // becomes 3 and 5 becomes 6.
  const CellRange s = GridModel::SpanSelection({2, 5}, {0, 1});
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 1);
  EXPECT_EQ(s.right, 3);
  EXPECT_EQ(s.bottom, 6);
}

TEST(CellTexts, ResizeKeepsCellIndexesAndDeletesCleanly) {
  CellTexts t;
  t.Resize(2, 4);
  ASSERT_TRUE(t.Set(0, 1, u"x"));  // index 2
  ASSERT_TRUE(t.Set(1, 3, u"last"));
  EXPECT_FALSE(t.Set(2, 0, u"outside"));
  EXPECT_EQ(t.Get(-1, 0), nullptr);
  // Texts keep their flat index, row times columns plus column, and so change cells: index 2 was
  // (0, 1) with two columns and is (2, 0) with three.
  t.Resize(3, 4);
  ASSERT_NE(t.Get(2, 0), nullptr);
  EXPECT_EQ(std::u16string(t.Get(2, 0)), u"x");
  EXPECT_EQ(t.Get(0, 1), nullptr);
  // Setting a text from its own storage.
  ASSERT_TRUE(t.Set(2, 0, t.Get(2, 0)));
  EXPECT_EQ(std::u16string(t.Get(2, 0)), u"x");
  t.Set(2, 0, nullptr);
  EXPECT_EQ(t.Get(2, 0), nullptr);
}

TEST(CellTexts, DeleteRowMovesTheFollowingRowsUp) {
  CellTexts t;
  t.Resize(2, 4);
  for (int r = 0; r < 4; ++r) {
    // Rows get "a" to "d" in column 0, so a shifted row can be recognised by its letter.
    const std::u16string text(1, static_cast<char16_t>(u'a' + r));
    t.Set(0, r, text.c_str());
  }
  t.Set(1, 3, u"last");
  ASSERT_TRUE(t.DeleteRow(1));
  EXPECT_EQ(t.rowCount, 3);
  const char16_t* expected[3][2] = {{u"a", nullptr}, {u"c", nullptr}, {u"d", u"last"}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 2; ++c) {
      const char16_t* got = t.Get(c, r);
      if (!expected[r][c]) {
        EXPECT_EQ(got, nullptr) << c << "," << r;
      } else {
        // This stops the test on null, because building a string from a null pointer is undefined.
        ASSERT_NE(got, nullptr) << c << "," << r;
        EXPECT_EQ(std::u16string(got), expected[r][c]) << c << "," << r;
      }
    }
  }
  EXPECT_EQ(t.Get(0, 3), nullptr);
  // Row 3 existed before the deletion; the limit follows the new row count.
  EXPECT_FALSE(t.DeleteRow(3));
  EXPECT_FALSE(t.DeleteRow(-1));
  EXPECT_EQ(t.rowCount, 3);
}

TEST(PickList, SplitKeepsEmptyPieces) {
  struct Case {
    const char16_t* list;
    std::vector<std::u16string> items;
  } cases[] = {
      {u"mm\ncm\n", {u"mm", u"cm", u""}},
      {u"one", {u"one"}},
      {u"\n", {u"", u""}},
      {u"", {}},
      {nullptr, {}},
  };
  // A newline separates pieces, so one at the end adds an empty last piece and a lone newline
  // gives two. An empty or null list gives none rather than one empty item.
  for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
    EXPECT_EQ(SplitPickList(cases[i].list), cases[i].items) << "case " << i;
  }
}
