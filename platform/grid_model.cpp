// Grid model arithmetic: edges, spans, cell rectangles, lookups by pixel, scrolling, selection
// repaint sets, the column rules, and the string grid's texts.
#include "platform/grid_model.h"

#include <algorithm>
#include <limits>

namespace grid {

namespace {

// The sum is formed in 64 bits and clamped, so a very wide or tall grid ends in edges stuck at the
// int32 limit instead of wrapping. Clamping never reverses an order, which keeps the edge arrays
// sorted for the binary searches.
int32_t AddSaturated(int32_t a, int64_t b) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(sum);
}

// Index of the first edge in [0, count) greater than `value`, or count.
int32_t FirstEdgeAbove(const std::vector<int32_t>& edges, int32_t count, int64_t value) {
  auto end = edges.begin() + count;
  // Works only because edges never decrease. The value is 64-bit since callers add a scroll
  // position to a client coordinate. Equal edges are passed together: in {100, 100, 200} the value
  // 99 gives 0 and 100 gives 2, so the zero-width column 1 is never found.
  auto it = std::upper_bound(edges.begin(), end, value,
                             [](int64_t v, int32_t edge) { return v < static_cast<int64_t>(edge); });
  return static_cast<int32_t>(it - edges.begin());
}

// The index of a cell depends on the column count, so a plain vector resize would shift cells
// between rows. Each surviving cell is copied to its new index instead: going from 3 to 4 columns,
// cell (1, 2) moves from 1 + 2 * 3 = 7 to 1 + 2 * 4 = 9.
template <class T>
void ResizeCells(std::vector<T>& cells, int32_t oldColumns, int32_t oldRows, int32_t columns, int32_t rows, T fill) {
  std::vector<T> resized(static_cast<size_t>(columns) * static_cast<size_t>(rows), fill);
  const int32_t keepColumns = std::min(oldColumns, columns), keepRows = std::min(oldRows, rows);
  for (int32_t r = 0; r < keepRows; ++r) {
    for (int32_t c = 0; c < keepColumns; ++c) {
      resized[static_cast<size_t>(c) + static_cast<size_t>(r) * columns] =
          cells[static_cast<size_t>(c) + static_cast<size_t>(r) * oldColumns];
    }
  }
  cells.swap(resized);
}

}  // namespace

bool GridModel::Resize(int32_t columns, int32_t rows) {
  // The product is taken in 64 bits, since two large int32 counts would overflow. The test comes
  // before the first change, and the casts to size_t below rely on it having ruled out negative
  // counts.
  if (columns < 0 || rows < 0 || static_cast<int64_t>(columns) * rows > kMaxCells) return false;
  // A span of 1 in both directions makes each new cell its own origin, covering nothing else.
  ResizeCells<int16_t>(columnSpans, columnCount, rowCount, columns, rows, 1);
  ResizeCells<int16_t>(rowSpans, columnCount, rowCount, columns, rows, 1);
  columnEdges.resize(static_cast<size_t>(columns));
  // Each new edge builds on the one just before it, so the loop must run upwards: edges 100, 200
  // grown to four columns of 100 become 100, 200, 300, 400.
  for (int32_t c = columnCount; c < columns; ++c) columnEdges[c] = AddSaturated(ColumnLeft(c), defaultColumnWidth);
  rowEdges.resize(static_cast<size_t>(rows));
  for (int32_t r = rowCount; r < rows; ++r) rowEdges[r] = AddSaturated(RowTop(r), defaultRowHeight);
  headerAlignment.resize(static_cast<size_t>(columns), 0);
  cellAlignment.resize(static_cast<size_t>(columns), 0);
  editorKind.resize(static_cast<size_t>(columns), 0);
  pickList.resize(static_cast<size_t>(columns));
  if (columns > columnCount) fitColumn = columns - 1;
  // The counts change last, because the steps above still need the old ones as the cell stride and
  // as the start of the new columns and rows.
  columnCount = columns;
  rowCount = rows;
  return true;
}

bool GridModel::SetColumnWidthOnly(int32_t c, int32_t width) {
  // As unsigned, a negative index becomes a huge one, so a single comparison covers both ends.
  if (static_cast<uint32_t>(c) >= static_cast<uint32_t>(columnCount)) return false;
  // Taken before the loop, which overwrites the edges it is computed from. Later columns move by
  // the same delta and so keep their widths: with edges 100, 200, 300, setting column 1 to 40
  // gives delta -60 and edges 100, 140, 240.
  const int64_t delta = static_cast<int64_t>(std::max(width, 0)) - ColumnWidth(c);
  for (int32_t i = c; i < columnCount; ++i) columnEdges[i] = AddSaturated(columnEdges[i], delta);
  return true;
}

int32_t GridModel::HeaderHeight() const {
  // headerRows may exceed the number of rows, so it is capped before it indexes an edge.
  const int32_t n = std::min(rowCount, headerRows);
  return n > 0 ? rowEdges[n - 1] : 0;
}

bool GridModel::IsVisible(int32_t c, int32_t r) const {
  if (!Inside(c, r)) return false;
  const size_t i = Index(c, r);
  return columnSpans[i] >= 1 && rowSpans[i] >= 1;
}

// Owners write the spans directly: offsets are kept inside the grid here.
Cell GridModel::SpanOrigin(int32_t c, int32_t r) const {
  // The index is taken once, from the cell as given: both offsets belong to that cell, and
  // changing c first must not redirect the row lookup.
  const size_t i = Index(c, r);
  if (columnSpans[i] < 0) c = std::max(0, c + columnSpans[i]);
  if (rowSpans[i] < 0) r = std::max(0, r + rowSpans[i]);
  return {c, r};
}

bool GridModel::CellRect(int32_t c, int32_t r, PixelRect* rect) const {
  if (!IsVisible(c, r)) return false;
  const size_t i = Index(c, r);
  // A span can reach past the last column or row, for instance after the grid shrank, so it is cut
  // there to keep the edge lookups below in bounds.
  const int32_t cs = std::min<int32_t>(columnSpans[i], columnCount - c);
  const int32_t rs = std::min<int32_t>(rowSpans[i], rowCount - r);
  const int32_t offset = IsHeaderRow(r) ? 0 : scrollY;
  // The grid line lies on the edge pixel itself, hence the + 1: with unscrolled columns of 100,
  // column 0 covers pixels 1 to 99, the line is at 100 and column 1 starts at 101.
  rect->left = ColumnLeft(c) + 1 - scrollX;
  rect->right = columnEdges[c + cs - 1] - scrollX;
  rect->top = RowTop(r) + 1 - offset;
  rect->bottom = rowEdges[r + rs - 1] - offset;
  return true;
}

int32_t GridModel::ColumnAt(int32_t x) const {
  // The - 1 gives a grid line to the column on its left: with a first edge at 100 and no
  // scrolling, x = 100 searches above 99 and finds column 0, while x = 101 finds column 1.
  const int32_t c = FirstEdgeAbove(columnEdges, columnCount, static_cast<int64_t>(x) + scrollX - 1);
  return c < columnCount ? c : -1;
}

bool GridModel::HitTest(int32_t x, int32_t y, Cell* cell) const {
  const int32_t c = ColumnAt(x);
  const int32_t r = FirstEdgeAbove(rowEdges, rowCount, static_cast<int64_t>(y) + scrollY - 1);
  if (c < 0 || r >= rowCount) return false;
  *cell = SpanOrigin(c, r);
  return true;
}

int32_t GridModel::HeaderRowAt(int32_t y) const {
  const int32_t n = std::min(rowCount, headerRows);
  if (n <= 0) return -1;
  const int32_t r = FirstEdgeAbove(rowEdges, n, y);
  return r < n ? r : -1;
}

int32_t GridModel::ColumnEdgeAt(int32_t x, int32_t y, bool fitWidth) const {
  const int32_t header = std::min(rowCount, headerRows);
  if (header <= 0 || y >= rowEdges[header - 1]) return -1;
  const int32_t limit = fitWidth ? columnCount - 1 : columnCount;
  // Edges do not decrease: the first edge right of x - kEdgeGrab is the only candidate.
  const int32_t c = FirstEdgeAbove(columnEdges, std::max(limit, 0), static_cast<int64_t>(x) - kEdgeGrab + scrollX);
  if (c >= limit) return -1;
  // Both comparisons are strict, so an unscrolled pointer at 100 takes edges from 96 to 104. When
  // several edges are in reach, the leftmost wins.
  return static_cast<int64_t>(columnEdges[c]) - scrollX < static_cast<int64_t>(x) + kEdgeGrab ? c : -1;
}

VisibleRange GridModel::VisibleCells(const PixelRect& area) const {
  // These empty ranges stand when there are no columns or no data rows, so loops over them do
  // nothing.
  VisibleRange v = {0, -1, 0, -1};
  if (columnCount > 0) {
    v.firstColumn = std::max(0, FirstEdgeAbove(columnEdges, columnCount, static_cast<int64_t>(scrollX) + area.left) - 1);
    // The search returns the column count when the area reaches past the last edge, and the
    // minimum turns that into the last column.
    v.lastColumn = std::min(columnCount - 1, FirstEdgeAbove(columnEdges, columnCount,
                                                            static_cast<int64_t>(scrollX) + area.right - 1));
  }
  if (rowCount > headerRows) {
    // Data rows scroll beneath the header band, so the search starts at its bottom. With rows of
    // 23, one header row and scrollY 46, it looks above 46 + 23 = 69 and finds row 3, as row 2 is
    // wholly hidden.
    const int32_t top = std::max(area.top, HeaderHeight());
    v.firstRow = std::max(std::max(headerRows, 0),
                          FirstEdgeAbove(rowEdges, rowCount, static_cast<int64_t>(scrollY) + top));
    v.lastRow = std::min(rowCount - 1, FirstEdgeAbove(rowEdges, rowCount,
                                                      static_cast<int64_t>(scrollY) + area.bottom - 1));
  }
  return v;
}

int32_t GridModel::MaxScrollX(int32_t clientWidth) const {
  return std::max(0, LastColumnEdge() - (clientWidth + 1));
}

int32_t GridModel::MaxScrollY(int32_t clientHeight) const {
  return std::max(0, LastRowEdge() - (clientHeight + 1));
}

void GridModel::EnsureVisibleScroll(int32_t c, int32_t r, int32_t clientWidth, int32_t clientHeight, int32_t* x,
                                    int32_t* y) const {
  *x = scrollX;
  *y = scrollY;
  PixelRect cell;
  // A covered cell or one outside the grid has no rectangle, and the caller gets the current
  // scroll position back.
  if (!CellRect(c, r, &cell)) return;
  const int32_t visibleTop = IsHeaderRow(r) ? 0 : HeaderHeight();
  int32_t dy = 0, dx = 0;
  // The top is tested first, so a cell too tall for the space shows its beginning rather than its
  // end. The same holds for the left side below.
  if (cell.top < visibleTop) dy = cell.top - visibleTop;
  else if (cell.bottom > clientHeight) dy = cell.bottom - clientHeight;
  if (cell.left < 0) dx = cell.left;
  else if (cell.right > clientWidth) dx = cell.right - clientWidth;
  *x = std::max(0, std::min(LastColumnEdge() - (clientWidth + 1), scrollX + dx));
  *y = std::max(0, std::min(LastRowEdge() - (clientHeight + 1), scrollY + dy));
}

int32_t GridModel::WheelScroll(int32_t delta, int32_t clientHeight) const {
  // A positive delta scrolls towards the top. The upper bound is never below 0, as std::clamp
  // requires.
  return static_cast<int32_t>(
      std::clamp<int64_t>(static_cast<int64_t>(scrollY) - delta, 0, MaxScrollY(clientHeight)));
}

CellRange GridModel::SpanSelection(Cell anchor, Cell cell) {
  // The anchor may lie on any side of the cell, and the + 1 makes the far corner exclusive: (4, 2)
  // and (1, 5) give left 1, top 2, right 5, bottom 6.
  return {std::min(anchor.column, cell.column), std::min(anchor.row, cell.row),
          std::max(anchor.column, cell.column) + 1, std::max(anchor.row, cell.row) + 1};
}

bool GridModel::MeetsClient(int32_t c, int32_t r, int32_t clientWidth, int32_t clientHeight) const {
  PixelRect rect;
  if (!CellRect(c, r, &rect)) return false;
  // The last two tests drop empty rectangles: a zero-width column has its left one pixel beyond
  // its right.
  return rect.left < clientWidth && rect.right > 0 && rect.top < clientHeight && rect.bottom > 0 &&
         rect.left < rect.right && rect.top < rect.bottom;
}

std::vector<Cell> GridModel::InvalidationSet(const CellRange& before, const CellRange& after, Cell current,
                                             Cell previous, int32_t clientWidth, int32_t clientHeight) const {
  std::vector<Cell> cells;
  auto add = [&](int32_t c, int32_t r) {
    if (MeetsClient(c, r, clientWidth, clientHeight)) cells.push_back({c, r});
  };
  add(current.column, current.row);
  add(previous.column, previous.row);
  // Only the cells on screen can need a repaint: walk the selections inside the visible range.
  const VisibleRange v = VisibleCells(clientWidth, clientHeight);
  const int32_t headerEnd = std::min(rowCount, headerRows);
  // Adds the cells of one range that the other lacks. Called both ways round, it yields just the
  // cells whose selected state changes, and cells in both ranges are left alone.
  auto walk = [&](const CellRange& from, const CellRange& other) {
    auto row = [&](int32_t r) {
      for (int32_t c = std::max(from.left, v.firstColumn); c < from.right && c <= v.lastColumn; ++c) {
        if (!other.Contains(c, r)) add(c, r);
      }
    };
    // Header rows stay on screen at any vertical scroll and are not part of the visible data rows,
    // so they need a loop of their own.
    for (int32_t r = std::max(from.top, 0); r < from.bottom && r < headerEnd; ++r) row(r);
    for (int32_t r = std::max(from.top, v.firstRow); r < from.bottom && r <= v.lastRow; ++r) row(r);
  };
  walk(before, after);
  walk(after, before);
  return cells;
}

int32_t GridModel::DraggedEdge(int32_t c, int32_t x) const {
  int64_t edge = static_cast<int64_t>(x) + scrollX;
  const bool hasNext = c + 1 < columnCount;
  // The limits are applied in order of rising priority. With the left edge at 100 and the next at
  // 300, the result stays within 108 to 292; with the next at 105, it goes to 97, up to 108 and
  // finally back to 105.
  if (hasNext) edge = std::min<int64_t>(edge, columnEdges[c + 1] - kMinimumColumnWidth);
  edge = std::max<int64_t>(edge, kMinimumColumnWidth);
  edge = std::max<int64_t>(edge, static_cast<int64_t>(ColumnLeft(c)) + kMinimumColumnWidth);
  // A neighbour narrower than the minimum: the edge still may not pass it.
  if (hasNext) edge = std::min<int64_t>(edge, columnEdges[c + 1]);
  return static_cast<int32_t>(std::min<int64_t>(edge, std::numeric_limits<int32_t>::max()));
}

int32_t GridModel::FitWidth(int32_t clientWidth) const {
  // The fit column takes up the gap between the last edge and the client's right side: 100 wide
  // with columns ending at 450 in a client of 500 gives 150. Ending at 650 gives -50, raised to
  // the minimum of 8.
  const int64_t width = static_cast<int64_t>(ColumnWidth(fitColumn)) + clientWidth - LastColumnEdge();
  return static_cast<int32_t>(std::clamp<int64_t>(width, kMinimumColumnWidth, std::numeric_limits<int32_t>::max()));
}

// ---- String grid texts.

void CellTexts::Resize(int32_t columns, int32_t rows) {
  texts_.resize(static_cast<size_t>(std::max(columns, 0)) * static_cast<size_t>(std::max(rows, 0)));
  columnCount = columns;
  rowCount = rows;
}

const char16_t* CellTexts::Get(int32_t c, int32_t r) const {
  if (static_cast<uint32_t>(c) >= static_cast<uint32_t>(columnCount) ||
      static_cast<uint32_t>(r) >= static_cast<uint32_t>(rowCount)) {
    return nullptr;
  }
  const auto& text = texts_[static_cast<size_t>(c) + static_cast<size_t>(r) * columnCount];
  // The text stays owned by the cell, so the pointer holds only until that cell is set again or
  // removed. An empty text gives a pointer to an empty string, unlike a cell without text.
  return text ? text->c_str() : nullptr;
}

bool CellTexts::Set(int32_t c, int32_t r, const char16_t* text) {
  if (static_cast<uint32_t>(c) >= static_cast<uint32_t>(columnCount) ||
      static_cast<uint32_t>(r) >= static_cast<uint32_t>(rowCount)) {
    return false;
  }
  auto& slot = texts_[static_cast<size_t>(c) + static_cast<size_t>(r) * columnCount];
  // Copy before dropping the old text: the new one may be the old one's own characters.
  slot = text ? std::make_unique<std::u16string>(text) : nullptr;
  return true;
}

bool CellTexts::DeleteRow(int32_t row) {
  if (static_cast<uint32_t>(row) >= static_cast<uint32_t>(rowCount)) return false;
  const size_t from = static_cast<size_t>(row) * static_cast<size_t>(columnCount);
  // Exactly one row's worth of slots is removed, which keeps the remaining indexes in step with
  // the column count: in 3 columns, row 1 is slots 3 to 5, and old slot 6 becomes the first of row
  // 1.
  texts_.erase(texts_.begin() + static_cast<ptrdiff_t>(from),
               texts_.begin() + static_cast<ptrdiff_t>(from + static_cast<size_t>(columnCount)));
  --rowCount;
  return true;
}

std::vector<std::u16string> SplitPickList(const char16_t* list) {
  std::vector<std::u16string> items;
  if (!list || !*list) return items;
  const char16_t* start = list;
  for (const char16_t* p = list;; ++p) {
    // The terminator ends an item just as a line feed does, so the last piece is added before the
    // loop stops: "A\n\nB" gives "A", an empty item and "B".
    if (*p == u'\n' || *p == 0) {
      items.emplace_back(start, static_cast<size_t>(p - start));
      if (!*p) break;
      start = p + 1;
    }
  }
  return items;
}

}  // namespace grid
