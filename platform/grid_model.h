// Window-free model of the toolkit's grid: column and row edges, cell spans, cell rectangles, hit
// tests, scrolling, selection and invalidation sets, the resize and fit-width rules, copy text, and
// the texts a string grid keeps with the pick-list split of combo editors.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace grid {

constexpr int kDefaultColumnWidth = 100;
constexpr int kDefaultRowHeight = 23;
constexpr int kMinimumColumnWidth = 8;  // a dragged edge and the fit column stop this far from their neighbours
constexpr int kEdgeGrab = 5;            // a column edge takes the pointer this many pixels either side
// Largest columns x rows: the per-cell arrays (two spans, and a text pointer in a string grid) stay
// below about 50 MB. A larger SetSize changes nothing.
constexpr int64_t kMaxCells = int64_t{1} << 22;

struct Cell {
  int32_t column, row;
};
inline bool operator==(Cell a, Cell b) { return a.column == b.column && a.row == b.row; }

// Cells from (left, top) to (right, bottom), right and bottom exclusive.
struct CellRange {
  int32_t left, top, right, bottom;
  bool Contains(int32_t c, int32_t r) const { return c >= left && c < right && r >= top && r < bottom; }
};

// Pixels: right and bottom exclusive.
struct PixelRect {
  int32_t left, top, right, bottom;
};

// Columns [firstColumn, lastColumn] and data rows [firstRow, lastRow] that meet a client area;
// an empty range has last < first.
struct VisibleRange {
  int32_t firstColumn, lastColumn, firstRow, lastRow;
};

class GridModel {
 public:
  // ---- Sizes. Edges never decrease, so every lookup by pixel is a binary search.
  // Resizes every per-column, per-row and per-cell array; cells that exist before and after keep
  // their spans; new columns and rows get the default sizes. False (nothing changed) for negative
  // counts or more than kMaxCells cells.
  bool Resize(int32_t columns, int32_t rows);
  int32_t ColumnLeft(int32_t c) const { return c > 0 ? columnEdges[c - 1] : 0; }
  int32_t RowTop(int32_t r) const { return r > 0 ? rowEdges[r - 1] : 0; }
  int32_t ColumnWidth(int32_t c) const { return columnEdges[c] - ColumnLeft(c); }
  int32_t LastColumnEdge() const { return columnCount > 0 ? columnEdges[columnCount - 1] : 0; }
  int32_t LastRowEdge() const { return rowCount > 0 ? rowEdges[rowCount - 1] : 0; }
  // Moves the edges from c on so that column c is `width` wide (below 0 counts as 0). False when c
  // lies outside the grid.
  bool SetColumnWidthOnly(int32_t c, int32_t width);
  // Bottom of the frozen header rows.
  int32_t HeaderHeight() const;
  bool IsHeaderRow(int32_t r) const { return r < headerRows; }

  // ---- Cells.
  bool Inside(int32_t c, int32_t r) const {
    return static_cast<uint32_t>(c) < static_cast<uint32_t>(columnCount) &&
           static_cast<uint32_t>(r) < static_cast<uint32_t>(rowCount);
  }
  size_t Index(int32_t c, int32_t r) const {
    return static_cast<size_t>(c) + static_cast<size_t>(r) * static_cast<size_t>(columnCount);
  }
  // Inside the grid and a span origin.
  bool IsVisible(int32_t c, int32_t r) const;
  // The cell moved to its span origin (covered cells hold negative offsets).
  Cell SpanOrigin(int32_t c, int32_t r) const;
  int32_t ColumnSpanAt(Cell cell) const { return columnSpans[Index(cell.column, cell.row)]; }
  int32_t RowSpanAt(Cell cell) const { return rowSpans[Index(cell.column, cell.row)]; }
  // Client rectangle of a visible cell at the current scroll position (header rows scroll only
  // horizontally); the grid line at its right and bottom edge is outside it.
  bool CellRect(int32_t c, int32_t r, PixelRect* rect) const;
  // The span origin under a client point; false outside every column or row.
  bool HitTest(int32_t x, int32_t y, Cell* cell) const;
  // First column whose visible right edge lies right of x - 1, or -1.
  int32_t ColumnAt(int32_t x) const;
  // Header row under y (header rows do not scroll), or -1.
  int32_t HeaderRowAt(int32_t y) const;
  // Column whose visible right edge lies within kEdgeGrab of x while y is inside the header
  // (the last column excluded in fit-width mode), or -1.
  int32_t ColumnEdgeAt(int32_t x, int32_t y, bool fitWidth) const;
  // Columns and data rows that meet a part of the client area (data rows only below the header
  // band), the columns extended by one to the left (a spanning cell may reach in from there).
  VisibleRange VisibleCells(const PixelRect& area) const;
  VisibleRange VisibleCells(int32_t clientWidth, int32_t clientHeight) const {
    return VisibleCells(PixelRect{0, 0, clientWidth, clientHeight});
  }

  // ---- Scrolling. Page = client size + 1, as the scroll bars are given.
  int32_t MaxScrollX(int32_t clientWidth) const;
  int32_t MaxScrollY(int32_t clientHeight) const;
  // Scroll position that brings the cell into view (data rows below the header band).
  void EnsureVisibleScroll(int32_t c, int32_t r, int32_t clientWidth, int32_t clientHeight, int32_t* x,
                           int32_t* y) const;
  // Scroll y after a wheel turn of `delta`.
  int32_t WheelScroll(int32_t delta, int32_t clientHeight) const;

  // ---- Selection.
  // The rectangle of an extended selection between the anchor and a cell, both inclusive.
  static CellRange SpanSelection(Cell anchor, Cell cell);
  // Cells to repaint when the selection changes from `before` to `after`: the current and previous
  // cell, cells leaving and cells entering the selection, each only when visible in a client area
  // of that size. In row-major order per source, duplicates possible.
  std::vector<Cell> InvalidationSet(const CellRange& before, const CellRange& after, Cell current, Cell previous,
                                    int32_t clientWidth, int32_t clientHeight) const;
  bool MeetsClient(int32_t c, int32_t r, int32_t clientWidth, int32_t clientHeight) const;

  // ---- Column resizing and fit width.
  // Where the dragged right edge of column c goes for a pointer at x: at most the next column's
  // edge - 8, at least 8 and the previous edge + 8, never past the next edge.
  int32_t DraggedEdge(int32_t c, int32_t x) const;
  // Width of the fit column that ends the columns at the client's right edge (at least 8).
  int32_t FitWidth(int32_t clientWidth) const;

  // ---- Copy. The selection clamped to the data cells as text: rows separated by a line feed,
  // cells by a tab. False when nothing (not even a separator) was added.
  template <class GetText>
  bool CopyText(CellRange selection, GetText getText, std::u16string* out) const;

  int32_t columnCount = 0, rowCount = 0;
  std::vector<int32_t> columnEdges, rowEdges;
  std::vector<int16_t> columnSpans, rowSpans;  // per cell: count at an origin, negative offset in a covered cell
  std::vector<int8_t> headerAlignment, cellAlignment;  // per column: 0 centred, above 0 right, below 0 left
  std::vector<int32_t> editorKind;                     // per column
  std::vector<std::u16string> pickList;                // per column: line-feed separated values, empty = none
  int32_t scrollX = 0, scrollY = 0;
  int32_t headerRows = 1;
  int32_t fitColumn = -1;
  int32_t defaultColumnWidth = kDefaultColumnWidth;
  int32_t defaultRowHeight = kDefaultRowHeight;
};

template <class GetText>
bool GridModel::CopyText(CellRange s, GetText getText, std::u16string* out) const {
  if (s.right > columnCount) s.right = columnCount;
  if (s.bottom > rowCount) s.bottom = rowCount;
  if (s.top < headerRows) s.top = headerRows;
  if (s.left < 0) s.left = 0;
  out->clear();
  bool any = false;
  for (int32_t r = s.top; r < s.bottom; ++r) {
    if (r > s.top) {
      out->push_back(u'\n');
      any = true;
    }
    for (int32_t c = s.left; c < s.right; ++c) {
      if (c > s.left) {
        out->push_back(u'\t');
        any = true;
      }
      const char16_t* text = getText(c, r);
      if (text && *text) {
        out->append(text);
        any = true;
      }
    }
  }
  return any;
}

// Texts of a string grid, one owned copy or none per cell, indexed column + row x columns.
class CellTexts {
 public:
  // Keeps every text at its cell index: a change of the column count moves texts between rows.
  void Resize(int32_t columns, int32_t rows);
  const char16_t* Get(int32_t c, int32_t r) const;
  // Null clears; false outside the grid.
  bool Set(int32_t c, int32_t r, const char16_t* text);
  // Moves the texts of the rows after `row` up by one and drops the last row; false (nothing
  // changed) when the row does not exist.
  bool DeleteRow(int32_t row);
  int32_t columnCount = 0, rowCount = 0;

 private:
  std::vector<std::unique_ptr<std::u16string>> texts_;
};

// The items of a combo editor's pick list: pieces between line feeds, empty pieces kept (a final
// line feed gives an empty last item); none for null or an empty list.
std::vector<std::u16string> SplitPickList(const char16_t* list);

}  // namespace grid
