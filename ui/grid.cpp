// The grid window: sizes and scroll bars, selection, painting, keys, mouse and copying. Editing
// and the string grid are in grid_editing.cpp.
#include "ui/grid.h"

#include <cstdlib>
#include <cstring>

#include "platform/layout_math.h"
#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

using grid::Cell;
using grid::CellRange;
using grid::PixelRect;

namespace {

// Window messages enter through WndProc, which hands painting, keys and mouse to their own
// methods; geometry such as cell rectangles, hit tests and scroll limits comes from the inherited
// GridModel. A move of the current cell runs through SelectCell to SetSelection, which invalidates
// the changed cells for a later Paint. Cell contents and decisions come from virtual methods that
// by default send QM_GRIDNOTIFY to the owner form, so the grid stores no texts here. Keyboard and
// mouse share one extension state, mouseSelecting with anchor. An open editor is closed before the
// size, the selection or the wheel position changes, because its text belongs to the cell it was
// opened on.
RECT ToRect(const PixelRect& p) { return {p.left, p.top, p.right, p.bottom}; }
bool ShiftDown() { return (GetKeyState(VK_SHIFT) & 0x8000) != 0; }
bool ControlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

}  // namespace

CQelGrid::CQelGrid(CQelContainer* parent, bool fitWidthMode, uint32_t positionCode, int width, int height)
    : fitWidth(fitWidthMode) {
  headerColor = GetSysColor(COLOR_BTNFACE);
  headerLight = layout::ScaleChannels(headerColor, 128, 32640);
  headerDark = layout::ScaleChannels(headerColor, 128, 0);
  headerTextColor = GetSysColor(COLOR_WINDOWTEXT);
  cellColor = GetSysColor(COLOR_WINDOW);
  cellTextColor = GetSysColor(COLOR_WINDOWTEXT);
  backColor = layout::ScaleChannels(GetSysColor(COLOR_WINDOW), 224, 0);
  DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | WS_VSCROLL;
  if (!fitWidth) style |= WS_HSCROLL;
  Create(WS_EX_STATICEDGE, nullptr, nullptr, style, positionCode, width, height, parent);
}

// EndEdit comes first, while the cells still exist to receive the text. Virtual calls made here
// reach the grid's own SetCellText, never a derived one, so a derived class that stores texts must
// end the edit in its own destructor. Releasing headerFont pairs with the AddRef in Paint.
CQelGrid::~CQelGrid() {
  EndEdit();
  Resize(0, 0);
  CQelFont::Release(headerFont);
  headerFont = nullptr;
}

// The message is sent, not posted, so the record can live on the stack: it is gone once the owner
// has answered. Without a window the result is 0, which callers read as not drawn, no text and
// move allowed.
LRESULT CQelGrid::Notify(int code, int column, int row, HDC dc, const RECT* rect, int flags, const char16_t* text) {
  if (!hwnd) return 0;
  GridNotifyRecord record = {this, column, row, dc, rect, flags, text};
  return SendMessageW(GetOwnerForm(hwnd), QM_GRIDNOTIFY, static_cast<WPARAM>(code),
                      reinterpret_cast<LPARAM>(&record));
}

bool CQelGrid::DrawCell(HDC dc, int column, int row, const RECT& rect, int flags) {
  return Notify(kGridDrawCell, column, row, dc, &rect, flags) != 0;
}

const char16_t* CQelGrid::GetCellText(int column, int row) {
  return reinterpret_cast<const char16_t*>(Notify(kGridGetText, column, row));
}

const char16_t* CQelGrid::GetCellCopyText(int column, int row) {
  return reinterpret_cast<const char16_t*>(Notify(kGridGetText, column, row, nullptr, nullptr, kCellCopied));
}

void CQelGrid::SetCellText(int column, int row, const char16_t* text) {
  Notify(kGridSetText, column, row, nullptr, nullptr, 0, text);
}

bool CQelGrid::CanSelectCell(int column, int row) { return Notify(kGridCanSelect, column, row) != 0; }

void CQelGrid::OnCellSelected(int column, int row) { Notify(kGridSelected, column, row); }

int CQelGrid::ClientWidth() {
  RECT r = {};
  if (hwnd) ::GetClientRect(hwnd, &r);
  return r.right;
}

int CQelGrid::ClientHeight() {
  RECT r = {};
  if (hwnd) ::GetClientRect(hwnd, &r);
  return r.bottom;
}

// ---- Sizes and scrolling.

void CQelGrid::SetSize(int columns, int rows) {
  // The editor's text must be stored before Resize, which may remove the cell it belongs to.
  EndEdit();
  if (!Resize(columns, rows)) return;
  UpdateScrollBars();
  Repaint(true);
}

void CQelGrid::SetColumnWidth(int column, int width) {
  if (!SetColumnWidthOnly(column, width)) return;
  Repaint(true);
  // In a fitted grid this can set the fit column and so come back through SetColumnWidth; the
  // recursion ends when that column already has the fit width.
  UpdateScrollBars();
}

void CQelGrid::SetColumnPickList(int column, const char16_t* text) {
  // The unsigned comparison refuses negative columns too: -1 becomes 4294967295, which is beyond
  // any column count.
  if (static_cast<uint32_t>(column) >= static_cast<uint32_t>(columnCount)) return;
  pickList[column] = text ? text : u"";
}

void CQelGrid::UpdateScrollBars() {
  if (!hwnd) return;
  const int width = ClientWidth(), height = ClientHeight();
  if (fitWidth && columnCount > 0 && fitColumn >= 0 && fitColumn < columnCount && LastColumnEdge() != width) {
    // The fit width is clamped, so the columns may stay apart from the edge: stop once it holds.
    const int fit = FitWidth(width);
    if (fit != ColumnWidth(fitColumn)) {
      SetColumnWidth(fitColumn, fit);  // comes back here with the columns ending at the edge
      return;
    }
  }
  // A bar that appears or goes resizes the client, and that WM_SIZE has updated everything again:
  // false then, and this update stops.
  auto setBar = [&](int bar, int maximum, int clientSize, int position) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    info.nMax = maximum;
    // The last position a scroll bar reaches is nMax - nPage + 1, so the extra 1 makes it end
    // exactly at the edge. With columns ending at 500 and a client 300 wide, the page is 301 and
    // the last position 200. If both are 300, the page covers the whole range 0 to 300 and the bar
    // goes away.
    info.nPage = static_cast<UINT>(clientSize + 1);
    info.nPos = position;
    SetScrollInfo(hwnd, bar, &info, TRUE);
    return ClientWidth() == width && ClientHeight() == height;
  };
  const int x = std::min(std::max(scrollX, 0), MaxScrollX(width));
  if (!setBar(SB_HORZ, LastColumnEdge(), width, x)) return;
  const int y = std::min(std::max(scrollY, 0), MaxScrollY(height));
  if (!setBar(SB_VERT, LastRowEdge(), height, y)) return;
  // Reached only when neither bar changed the client size. The offsets may have been clamped
  // above, so cells left scrolled too far after a change of size move back here.
  ScrollGrid(x, y);
}

// Moves the picture and stores the offsets, but does not set the scroll bar positions;
// EnsureVisible and the wheel do that themselves afterwards.
void CQelGrid::ScrollGrid(int x, int y) {
  if (!hwnd) return;
  RECT below;
  ::GetClientRect(hwnd, &below);
  const int header = HeaderHeight();
  // Header cells are painted at the horizontal offset: they must follow a horizontal scroll.
  if (x != scrollX) {
    RECT band = below;
    band.bottom = std::min<LONG>(band.bottom, header);
    InvalidateRect(hwnd, &band, TRUE);
  }
  below.top = std::min<LONG>(below.bottom, header);
  // The shift is old minus new: going from 0 to 20 moves the cells up by 20 and leaves a strip of
  // 20 pixels to repaint. The rectangle starts under the header, so header rows stay in place
  // vertically. The new offsets may be stored only after this.
  if (x != scrollX || y != scrollY) ScrollWindow(hwnd, scrollX - x, scrollY - y, &below, &below);
  scrollX = x;
  scrollY = y;
}

void CQelGrid::EnsureVisible(int column, int row) {
  int x, y;
  EnsureVisibleScroll(column, row, ClientWidth(), ClientHeight(), &x, &y);
  ScrollGrid(x, y);
  SetScrollPos(hwnd, SB_HORZ, x, TRUE);
  SetScrollPos(hwnd, SB_VERT, y, TRUE);
}

// ---- Cells and selection.

bool CQelGrid::GetCellRect(int column, int row, RECT* rect) {
  PixelRect p;
  // On failure *rect keeps its old content, so the result must be tested before it is used.
  if (!CellRect(column, row, &p)) return false;
  *rect = ToRect(p);
  return true;
}

void CQelGrid::InvalidateCell(int column, int row) {
  RECT r;
  // No background erase is asked for, since PaintCell fills a data cell completely and erasing
  // first would flicker.
  if (hwnd && GetCellRect(column, row, &r)) InvalidateRect(hwnd, &r, FALSE);
}

bool CQelGrid::HitTest(int x, int y, int* column, int* row) {
  Cell cell;
  if (!GridModel::HitTest(x, y, &cell)) return false;
  *column = cell.column;
  *row = cell.row;
  return true;
}

// Moves the current cell and selects it, or extends the selection from the anchor. A cell inside a
// span stands for the span's origin. Choosing the current cell again ends an open edit but changes
// no selection and tells the owner nothing.
void CQelGrid::SelectCell(int column, int row) {
  EndEdit();
  if (!Inside(column, row)) return;
  Cell cell = SpanOrigin(column, row);
  // A span may begin in the header: with two header rows, an origin in row 0 becomes row 2.
  if (cell.row < headerRows) cell.row = headerRows;
  if (!Inside(cell.column, cell.row)) return;  // every row is a header row
  if (cell == currentCell) return;
  EnsureVisible(cell.column, cell.row);
  // True means refused. The cell has been scrolled into view by then, so a refused move can still
  // scroll the grid.
  if (CanSelectCell(cell.column, cell.row)) return;
  // Both cells must be set before SetSelection, which uses them to find what to repaint, including
  // the focus rectangle left behind in the previous cell.
  previousCell = currentCell;
  currentCell = cell;
  // Right and bottom are exclusive: cell (2, 5) alone is the range {2, 5, 3, 6}. Despite its name,
  // mouseSelecting is also set by Shift with the arrow keys.
  const CellRange range = mouseSelecting && rangeSelection
                              ? SpanSelection(anchor, cell)
                              : CellRange{cell.column, cell.row, cell.column + 1, cell.row + 1};
  SetSelection(range);
  // Comes last, so that the owner's handler finds the new current cell and selection in place.
  OnCellSelected(cell.column, cell.row);
}

// The current cell stays where it is, and the owner gets no selection notice.
void CQelGrid::SelectAll() { SetSelection({0, headerRows, columnCount, rowCount}); }

void CQelGrid::SetSelection(CellRange range) {
  EndEdit();
  if (rowSelection) {
    range.left = 0;
    range.right = columnCount;
  }
  const CellRange old = selection;
  selection = range;
  // Takes the old and the new range together, so cells that lose the highlight are repainted as
  // well as those that gain it.
  for (Cell cell : InvalidationSet(old, range, currentCell, previousCell, ClientWidth(), ClientHeight())) {
    InvalidateCell(cell.column, cell.row);
  }
  // The previous cell counts for one repaint only; left set, it would be handed to the next
  // selection change too.
  previousCell = {-1, -1};
}

void CQelGrid::CopySelection() {
  std::u16string text;
  // The text is collected before the clipboard is opened, so the owner's handlers do not run while
  // other programs are kept from it.
  if (!CopyText(selection, [this](int c, int r) { return GetCellCopyText(c, r); }, &text)) return;
  ClipboardScope clipboard(hwnd, ClipboardUse::kCopy);
  if (!clipboard.IsOpen()) return;
  // An empty text still empties the clipboard, but puts nothing on it.
  if (EmptyClipboard() && !text.empty()) {
    // The terminating null is part of the block: three characters take 8 bytes.
    const size_t bytes = (text.size() + 1) * sizeof(char16_t);
    if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
      if (void* target = GlobalLock(memory)) {
        std::memcpy(target, text.c_str(), bytes);
        GlobalUnlock(memory);
        // Once SetClipboardData succeeds the system owns the memory, so it is freed here only on
        // failure.
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
      } else {
        GlobalFree(memory);
      }
    }
  }
}

// ---- Painting.

void CQelGrid::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // Without a header font of its own the grid shares the cell font, and takes a reference because
  // the destructor releases it.
  if (!headerFont && font) {
    headerFont = font;
    headerFont->AddRef();
  }
  const int width = ClientWidth(), height = ClientHeight();
  // Only cells meeting the update rectangle: the rest would be clipped away anyway.
  const RECT& update = paint.rcPaint;
  const grid::VisibleRange v = VisibleCells(PixelRect{update.left, update.top, update.right, update.bottom});
  auto paintRow = [&](int r) {
    for (int c = v.firstColumn; c <= v.lastColumn; ++c) {
      PixelRect p;
      RECT meets;
      if (!MeetsClient(c, r, width, height) || !CellRect(c, r, &p)) continue;
      const RECT cell = ToRect(p);
      if (IntersectRect(&meets, &cell, &update)) PaintCell(dc, c, r, cell);
    }
  };
  const int header = HeaderHeight();
  // Header rows are skipped when the update lies wholly below them: with a header 40 high and an
  // update starting at 60, none are painted.
  const int headerEnd = update.top < header ? std::min(rowCount, headerRows) : 0;
  for (int r = 0; r < headerEnd; ++r) paintRow(r);
  const int saved = SaveDC(dc);
  // A data row scrolled partly under the header would otherwise paint over it. The clip is set
  // after the header rows are painted, and RestoreDC removes it.
  IntersectClipRect(dc, 0, header, width, height);
  for (int r = v.firstRow; r <= v.lastRow; ++r) paintRow(r);
  RestoreDC(dc, saved);
  EndPaint(hwnd, &paint);
}

void CQelGrid::PaintCell(HDC dc, int column, int row, const RECT& r) {
  const bool header = IsHeaderRow(row);
  int flags = kCellHeader;
  HGDIOBJ savedFont;
  if (header) {
    SetBkColor(dc, headerColor);
    ::SetTextColor(dc, headerTextColor);
    savedFont = SelectObject(dc, (headerFont ? headerFont : font)->handle);
    DrawFrame3DColors(dc, r.left, r.top, r.right, r.bottom, static_cast<int>(headerColor),
                      static_cast<int>(headerLight), static_cast<int>(headerDark));
    // No row chosen yet: the heading in the current place shows the grid has the keyboard.
    if (currentCell == Cell{column, row} && GetFocus() == hwnd) {
      RECT focus = r;
      InflateRect(&focus, -kFocusInset, -kFocusInset);
      DrawFocusRect(dc, &focus);
    }
  } else {
    const bool current = currentCell == Cell{column, row};
    const bool selected = selection.Contains(column, row);
    flags = (current ? kCellCurrent : 0) | (selected ? kCellSelected : 0);
    const COLORREF back = selected ? selectionColor : cellColor;
    SetBkColor(dc, back);
    ::SetTextColor(dc, selected ? selectionTextColor : cellTextColor);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    if (current) {
      RECT focus = r;
      InflateRect(&focus, -kFocusInset, -kFocusInset);
      DrawFocusRect(dc, &focus);
    }
    savedFont = SelectObject(dc, font->handle);
  }
  // Colours, font and background are ready before the owner is asked, so it draws on a prepared
  // cell. The grid lines follow afterwards, on top of whatever it drew.
  if (!DrawCell(dc, column, row, r, flags)) {
    const char16_t* text = GetCellText(column, row);
    const bool inColumn = column < columnCount;
    // A toggle is ticked by having a text at all: null is clear, and even an empty string is
    // ticked. BeginEdit uses the same test when it switches the cell.
    if (!header && inColumn && editorKind[column] == kEditorToggle) {
      RECT box = r;
      InflateRect(&box, -kToggleInset, -kToggleInset);
      DrawFrameControl(dc, &box, DFC_BUTTON, DFCS_BUTTONCHECK | (text ? DFCS_CHECKED : 0));
    } else if (text) {
      // Negative alignment is left, zero centred and positive right; a column outside the arrays
      // is centred.
      const int alignment = inColumn ? (header ? headerAlignment[column] : cellAlignment[column]) : 0;
      UINT format = DT_NOPREFIX | DT_WORDBREAK;
      if (alignment == 0) format |= DT_CENTER;
      else if (alignment > 0) format |= DT_RIGHT;
      RECT area = r;
      InflateRect(&area, -kFocusInset, -kFocusInset);
      RECT measured = area;
      // DrawText centres vertically only for single lines, so wrapped text is measured first and
      // placed by hand. In an area from 2 to 38, text 16 high starts at (2 + 38 - 16) / 2 = 12 and
      // ends at 28.
      const int textHeight = DrawTextW(dc, AsWide(text), -1, &measured, format | DT_CALCRECT);
      area.top = (area.top + area.bottom - textHeight) / 2;
      DrawTextW(dc, AsWide(text), -1, &area, format);
    }
  }
  SelectObject(dc, savedFont);
  if (header || (!horizontalLines && !verticalLines)) return;
  HPEN pen = CreatePen(PS_SOLID, 1, gridLineColor);
  HGDIOBJ savedPen = SelectObject(dc, pen);
  if (horizontalLines) {
    // The lines lie one pixel outside the cell's rectangle, at top - 1 and at bottom, so they do
    // not cut into its content.
    MoveToEx(dc, r.left - 1, r.top - 1, nullptr);
    LineTo(dc, r.right, r.top - 1);
    MoveToEx(dc, r.left - 1, r.bottom, nullptr);
    LineTo(dc, r.right, r.bottom);
  }
  if (verticalLines) {
    MoveToEx(dc, r.left - 1, r.top - 1, nullptr);
    LineTo(dc, r.left - 1, r.bottom);
    MoveToEx(dc, r.right, r.top - 1, nullptr);
    LineTo(dc, r.right, r.bottom);
  }
  // The pen must be out of the device context before it can be deleted.
  SelectObject(dc, savedPen);
  DeleteObject(pen);
}

// ---- Keyboard.

// Shift extends the selection from where it was pressed; arrows without it end the extension.
void CQelGrid::TrackShift() {
  if (!ShiftDown()) {
    mouseSelecting = false;
  } else if (!mouseSelecting) {
    // Runs before SelectCell moves the current cell, so the anchor is the cell the extension
    // starts from; further arrows with Shift held leave it alone.
    anchor = currentCell;
    mouseSelecting = true;
  }
}

void CQelGrid::OnKeyDown(WPARAM key) {
  const int c = currentCell.column, r = currentCell.row;
  const bool inside = Inside(c, r);
  switch (key) {
    case VK_RETURN:
    case VK_F2:
      BeginEdit();
      break;
    case VK_LEFT:
      TrackShift();
      if (c > 0) SelectCell(c - 1, r);
      break;
    case VK_UP:
      TrackShift();
      if (r > headerRows) SelectCell(c, r - 1);
      break;
    case VK_RIGHT: {
      TrackShift();
      // Steps over the whole span: from column 2 with a span of 3 the next is column 5. A span
      // below 1 counts as 1, or the key would not move. Going left needs no such step, because
      // SelectCell turns a covered cell into its origin.
      const int next = c + (inside ? std::max(ColumnSpanAt(currentCell), 1) : 1);
      if (next < columnCount) SelectCell(next, r);
      break;
    }
    case VK_DOWN: {
      TrackShift();
      const int next = r + (inside ? std::max(RowSpanAt(currentCell), 1) : 1);
      if (next < rowCount) SelectCell(c, next);
      break;
    }
    case 'A':
      if (ControlDown()) SelectAll();
      break;
    case 'C':
      if (ControlDown()) CopySelection();
      break;
    case 'V':
      if (ControlDown()) PasteClipboardCells(currentCell);
      break;
    case VK_INSERT:
      if (ShiftDown() && !ControlDown()) PasteClipboardCells(currentCell);
      break;
    default:
      break;
  }
}

// ---- Mouse.

void CQelGrid::EndMouseModes() {
  resizingColumn = -1;
  mouseSelecting = false;
}

void CQelGrid::OnLButtonDown(int x, int y, LPARAM lParam) {
  EndEdit();
  SetFocus(hwnd);
  // The owner form sees the click first, and a non-zero answer keeps the grid from acting on it.
  if (SendMessageW(GetOwnerForm(hwnd), QM_LBUTTONDOWN, reinterpret_cast<WPARAM>(hwnd), lParam)) return;
  resizingColumn = -1;
  if (columnResizing) {
    // Edges are tested before the header, so grabbing a column border there starts a drag and does
    // not count as a header click.
    const int edge = ColumnEdgeAt(x, y, fitWidth);
    if (edge >= 0) {
      resizingColumn = edge;
      SetCapture(hwnd);  // a release outside the grid must still end the drag
      return;
    }
  }
  const int headerRow = HeaderRowAt(y);
  if (headerRow >= 0) {
    const int column = ColumnAt(x);
    if (column >= 0) Notify(kGridHeaderClick, column, headerRow);
    return;
  }
  Cell cell;
  if (!GridModel::HitTest(x, y, &cell)) return;
  // Without this, a plain click could extend the selection from an old anchor.
  mouseSelecting = false;
  SelectCell(cell.column, cell.row);
  if (editOnClick) {
    BeginEdit();
  } else {
    mouseSelecting = true;
    // The anchor is the cell that was hit, which may differ from the current cell when a span
    // moved the choice or the owner refused it.
    anchor = cell;
    SetCapture(hwnd);
  }
}

void CQelGrid::OnMouseMove(int x, int y, LPARAM lParam) {
  if (cursor >= 0 && cursor < kCursorCount) SetCursor(g_cursorTable[cursor]);
  if (SendMessageW(GetOwnerForm(hwnd), QM_MOUSEMOVE, reinterpret_cast<WPARAM>(hwnd), lParam)) return;
  if (resizingColumn >= 0 && resizingColumn < columnCount) {
    // The edge is written straight from the mouse position, so the whole grid is repainted: every
    // column after it may shift.
    columnEdges[resizingColumn] = DraggedEdge(resizingColumn, x);
    Repaint(true);
  } else if (mouseSelecting) {
    Cell cell;
    if (GridModel::HitTest(x, y, &cell) && !(cell == currentCell)) SelectCell(cell.column, cell.row);
  } else if (columnResizing && ColumnEdgeAt(x, y, fitWidth) >= 0) {
    SetCursor(g_cursorTable[kColumnResizeCursor]);
  } else if (headerHotTracking && y < HeaderHeight() && x < LastColumnEdge() - scrollX - 1) {
    SetCursor(g_cursorTable[kHeaderHotCursor]);
  }
}

LRESULT CQelGrid::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps the sign, needed while the mouse is captured outside the grid: 0xFFF6
  // is -10, not 65526.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // A header cell in the current place shows its focus rectangle only while the grid has the
      // keyboard, so it is repainted on both changes.
      if (IsHeaderRow(currentCell.row)) InvalidateCell(currentCell.column, currentCell.row);
      break;
    case WM_KEYDOWN:
      OnKeyDown(wParam);
      break;
    case WM_CHAR:
      // A tick cell changes by Space alone: a digit meant for a field elsewhere changed it unseen.
      if (wParam >= 32 && wParam != L' ' && Inside(currentCell.column, currentCell.row) &&
          editorKind[currentCell.column] == kEditorToggle)
        return 0;
      if (wParam >= 32) {
        BeginEdit();
        // The typed character is posted on, so it becomes the first input of the new editor. On a
        // toggle or read-only cell no editor opens and the character is dropped.
        if (editor && editor->hwnd) PostMessageW(editor->hwnd, WM_CHAR, wParam, lParam);
        return 0;
      }
      break;
    case WM_LBUTTONDBLCLK:
      BeginEdit();
      break;
    case WM_LBUTTONDOWN:
      OnLButtonDown(x, y, lParam);
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y, lParam);
      return 0;
    case WM_LBUTTONUP: {
      SendMessageW(GetOwnerForm(hwnd), QM_LBUTTONUP, reinterpret_cast<WPARAM>(hwnd), lParam);
      // ReleaseCapture sends WM_CAPTURECHANGED, which ends the modes a second time with no further
      // effect.
      EndMouseModes();
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    }
    case WM_CAPTURECHANGED:
      EndMouseModes();
      return 0;
    case WM_MOUSEWHEEL: {
      // The distance is signed: 0xFF88 is -120, one notch towards the user.
      const int delta = static_cast<short>(HIWORD(wParam));
      if (delta) {
        const int newY = WheelScroll(delta, ClientHeight());
        if (newY != scrollY) {
          EndEdit();  // as the scroll bars do: an editor would stay behind over another cell
          ScrollGrid(scrollX, newY);
          SetScrollPos(hwnd, SB_VERT, newY, TRUE);
        }
      }
      break;
    }
    case WM_HSCROLL:
      if (fitWidth) return 0;
      // Taking the focus also makes an open editor lose it, which leads to its text being stored
      // and the editor closed.
      SetFocus(hwnd);
      ScrollGrid(ApplyScrollCode(SB_HORZ, LOWORD(wParam), hwnd), scrollY);
      return 0;
    case WM_VSCROLL:
      SetFocus(hwnd);
      ScrollGrid(scrollX, ApplyScrollCode(SB_VERT, LOWORD(wParam), hwnd));
      return 0;
    case WM_SIZE:
      UpdateScrollBars();
      // Goes to the control's handler, past the container's, because the grid lays out no
      // children.
      return CQelControl::WndProc(message, wParam, lParam);
    case WM_COPY:
      CopySelection();
      return 0;
    case WM_PASTE:
      PasteClipboardCells(currentCell);
      return 0;
    case kEndEditPosted:
      // By the time the posted message arrives, the editor may have been closed or replaced by
      // another. The pointer is therefore only compared, and the message counts only for the
      // editor still open.
      if (editor && reinterpret_cast<LPARAM>(editor) == lParam) EndEdit();
      return 0;
    case kPasteCellsPosted:
      if (editor && reinterpret_cast<LPARAM>(editor) == lParam) PasteClipboardCells(editCell);
      return 0;
    default:
      break;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}
