// The register tree's rows, painting, hover, clicks, scrolling and its in-place value editor.
#include "avr/register_viewer_ui.h"

#include <cstdlib>
#include <string>
#include <utility>

#include "avr/view_paint_ui.h"
#include "avr/viewer_layout.h"
#include "model/format.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

using namespace avr::viewer;

namespace {

// Shows a tree of rows over bytes in memory and lets a click change those bytes. Painting, hit
// testing and the scroll range walk the visible rows in one order through NextVisible, so a row's
// place is its index in that walk times the row height, less scrollOffset. A click first commits
// an open editor, then expands a row, flips a bit or opens an editor over a value. Writes go
// straight through the row's byte pointer and are then reported by Edited. An editor that closes
// itself is deleted later by a message posted to the viewer.
constexpr COLORREF kHotColor = RGB(51, 51, 255);
constexpr COLORREF kBitSetColor = RGB(0, 102, 255);
constexpr COLORREF kOutsideBitColor = RGB(204, 204, 204);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kInitialSize = 300;
constexpr int kBoxSize = 11;
constexpr int kOutsideBitSize = 7;
// The viewer deletes an editor that closed itself (lParam: the editor's window) once the
// editor's own window procedure has returned.
constexpr UINT kDeleteEditorMessage = WM_APP + 0x51;
// A refused edit's reason, said by the viewer once the editor is gone.
constexpr UINT kSayRefusalMessage = WM_APP + 0x52;

// The next row shown below `row`: its first child when expanded, else the next sibling of it or
// of the nearest ancestor that has one.
RegViewer::Node* NextVisible(RegViewer::Node* row) {
  if (row->expanded && row->firstChild) return row->firstChild;
  // The climb starts at the row itself and ends above a top-level row, so the last visible row
  // gives null, which ends the walks.
  for (; row; row = row->parent)
    if (row->next) return row->next;
  return nullptr;
}

int IndentOf(const RegViewer::Node* row) {
  int indent = kTopIndent;
  for (const RegViewer::Node* p = row->parent; p; p = p->parent) indent += kLevelIndent;
  return indent;
}

// Dots fall where x + y is even, so the lines of neighbouring rows join without a break: x 10 and
// y1 5 start at y 6. The end y2 is left out.
void DottedVertical(HDC dc, int x, int y1, int y2) {
  for (int y = y1 + ((x + y1) & 1); y < y2; y += 2) SetPixel(dc, x, y, 0);
}

void DottedHorizontal(HDC dc, int x1, int x2, int y) {
  for (int x = x1 + ((x1 + y) & 1); x < x2; x += 2) SetPixel(dc, x, y, 0);
}

void Box(HDC dc, int left, int top, int size, COLORREF fill, COLORREF outline) {
  HBRUSH brush = CreateSolidBrush(fill);
  HPEN pen = CreatePen(PS_SOLID, 1, outline);
  // The old brush and pen go back before the new ones are deleted, because GDI does not free an
  // object that is still selected.
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Rectangle leaves out its right and bottom edges, so the box covers exactly size pixels each
  // way.
  Rectangle(dc, left, top, left + size, top + size);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(brush);
  DeleteObject(pen);
}

void Text(HDC dc, int x, int y, const std::u16string& text, COLORREF color) {
  ::SetTextColor(dc, color);
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
}

}  // namespace

// ---- Rows.

RegViewer::Node::Node(RegViewer* owner, Node* parentRow, const char16_t* caption, int imageIndex, uint8_t* byte,
                      int bitNumber)
    : viewer(owner), parent(parentRow), image(imageIndex), value(byte), bit(static_cast<int8_t>(bitNumber)) {
  text = CopyString(caption);
  // link points at the pointer to fill, so the store after the loop serves both an empty list and
  // an append.
  Node** link = parent ? &parent->firstChild : &viewer->roots;
  Node* last = nullptr;
  while (*link) {
    last = *link;
    link = &last->next;
  }
  *link = this;
  previous = last;
}

RegViewer::Node::~Node() { std::free(text); }

// Each child's Delete moves firstChild on to the next sibling, which ends the loop. The row then
// leaves its siblings, its parent or roots, and the hover state before it is freed.
void RegViewer::Node::Delete() {
  while (firstChild) firstChild->Delete();
  if (previous) previous->next = next;
  if (next) next->previous = previous;
  if (parent && parent->firstChild == this) parent->firstChild = next;
  if (!parent && viewer->roots == this) viewer->roots = next;
  // The next mouse move calls InvalidateRow on hoveredNode, so it must not keep a freed row.
  if (viewer->hoveredNode == this) viewer->hoveredNode = nullptr;
  delete this;
}

void RegViewer::Node::InvalidateRow() {
  int top, indent;
  // A row under a collapsed one has no place on screen and needs no repaint.
  if (!viewer->hwnd || !viewer->RowPlace(this, &top, &indent)) return;
  RECT r = {0, top, viewer->GetClientWidth(), top + kRowHeight};
  InvalidateRect(viewer->hwnd, &r, FALSE);
}

// ---- The viewer.

RegViewer::RegViewer(CQelContainer* parent) {
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, QEL_POS_FILL, kInitialSize,
         kInitialSize, parent);
}

RegViewer::~RegViewer() {
  // Committing writes through the editor's target and calls back into the viewer, so it comes
  // before the rows and images go.
  CloseEditor();
  while (roots) roots->Delete();
  for (int64_t i = 0; i < images.count; ++i) delete images.items[i];
  for (int64_t i = 0; i < imageFiles.count; ++i) std::free(imageFiles.items[i]);
}

// A file that fails to load still takes a slot, holding null, so later images keep the indices
// callers expect. The result is -1 when the slot itself cannot be added.
int RegViewer::AddImage(const char16_t* path) {
  auto* image = new CImage;
  if (!image->Load(path)) {
    delete image;
    image = nullptr;
  }
  const int64_t index = images.Add(image);
  if (index < 0) {
    delete image;
    return -1;
  }
  imageFiles.Add(CopyString(path));
  return static_cast<int>(index);
}

// A negative index, one past the end and a slot whose image failed to load count alike as no icon.
bool RegViewer::HasIcon(const Node* row) const {
  return row->image >= 0 && row->image < images.count && images.items[row->image];
}

// Walks from the first row, counting the visible ones: the third has index 2 and its top at
// kFirstRowTop - scrollOffset + 2 * kRowHeight. On false the outputs are left unset.
bool RegViewer::RowPlace(const Node* row, int* top, int* indent) {
  int index = 0;
  for (Node* n = roots; n; n = NextVisible(n), ++index) {
    if (n != row) continue;
    *top = kFirstRowTop - scrollOffset + index * kRowHeight;
    *indent = IndentOf(n);
    return true;
  }
  return false;
}

RegViewer::Node* RegViewer::HitTest(int x, int y, int* part) {
  *part = kPartRow;
  const int width = GetClientWidth();
  int index = 0;
  for (Node* n = roots; n; n = NextVisible(n), ++index) {
    const int top = kFirstRowTop - scrollOffset + index * kRowHeight;
    // The bottom pixel line is excluded, so a point on a border belongs to the lower row.
    if (y < top || y >= top + kRowHeight) continue;
    const RowShape shape = {IndentOf(n), HasIcon(n), n->bit >= 0, n->value != nullptr, n->namedBits};
    const int found = RowPartAt(shape, x, width);
    // A spot in the row that belongs to no part gives null and leaves part at kPartRow, the same
    // answer as a point below the rows.
    if (found == kNoPart) return nullptr;
    *part = found;
    return n;
  }
  return nullptr;
}

void RegViewer::UpdateScrollRange() {
  clientHeight = GetClientHeight();
  int64_t rows = 0;
  for (Node* n = roots; n; n = NextVisible(n)) ++rows;
  const ScrollRange range = TreeScrollRange(rows, clientHeight, scrollOffset);
  // Collapsing rows or enlarging the window can leave the old offset out of range, so the position
  // from TreeScrollRange replaces it.
  scrollOffset = static_cast<int32_t>(range.position);
  if (hwnd) {
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = static_cast<int>(range.maximum);
    info.nPage = static_cast<UINT>(range.page);
    info.nPos = scrollOffset;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  }
  Repaint(false);
}

// Takes the offset as given, so callers pass one already held within the range.
void RegViewer::ScrollTo(int32_t offset) {
  // Going from offset 40 to 20 gives 20, a positive distance that moves the picture down.
  const int moved = scrollOffset - offset;
  scrollOffset = offset;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = offset;
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  // Scrolling the children too keeps an open editor over its row; the uncovered strip is
  // invalidated for painting.
  if (moved) ScrollWindowEx(hwnd, 0, moved, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_SCROLLCHILDREN);
}

void RegViewer::Edited(const uint8_t* byte) { NoteByteEdited(core, byte); }

void RegViewer::SayRefusalLater(std::u16string refusal) {
  // A newer refusal replaces one not yet shown; the extra message then finds an empty text and
  // does nothing.
  pendingRefusal = std::move(refusal);
  if (hwnd) PostMessageW(hwnd, kSayRefusalMessage, 0, 0);
}

void RegViewer::PaintRow(HDC dc, Node* row, int x, int y, bool firstTopLevel) {
  // The row's own line runs from its top to the middle, or on to the bottom when a sibling
  // follows. The first top-level row starts at the middle, having nothing above it.
  const int middle = y + kRowHeight / 2;
  // 1. Tree lines.
  DottedVertical(dc, x, firstTopLevel ? middle : y, row->next ? y + kRowHeight : middle);
  DottedHorizontal(dc, x, x + 16, middle);
  // Steps one level left for each ancestor. An ancestor with a later sibling needs its line
  // carried through this row to reach that sibling.
  int ancestorIndent = x;
  for (Node* a = row->parent; a; a = a->parent) {
    ancestorIndent -= kLevelIndent;
    if (a->next) DottedVertical(dc, ancestorIndent, y, y + kRowHeight);
  }
  const bool hot = row == hoveredNode;
  // 2. The expander.
  if (row->firstChild) {
    // The expander lights up together with the caption, since both belong to kPartRow and a click
    // on either toggles the row.
    HPEN pen = CreatePen(PS_SOLID, 1, hot && hoveredPart == kPartRow ? kHotColor : 0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The box spans x - 4 to x + 4, centred on the tree line. LineTo omits its end point, so each
    // stroke is five pixels long.
    Rectangle(dc, x - 4, y + 5, x + 5, y + 14);
    MoveToEx(dc, x - 2, y + 9, nullptr);
    LineTo(dc, x + 3, y + 9);
    if (!row->expanded) {
      MoveToEx(dc, x, y + 7, nullptr);
      LineTo(dc, x, y + 12);
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
  }
  // 3. Icon or check box.
  int captionX = x + 20;
  // An icon takes the place of the check box, even on a row that shows a single bit.
  if (HasIcon(row)) {
    const CImage* icon = images.items[row->image];
    icon->Draw(dc, x + 18, y + (kRowHeight - icon->GetHeight()) / 2);
    captionX = x + 18 + icon->GetWidth() + 4;
  } else if (row->bit >= 0 && row->value) {
    const bool set = (*row->value >> row->bit) & 1;
    // A bit row's check box is part kPartBit0 whichever bit it shows; OnClick takes the number
    // from row->bit.
    Box(dc, x + 18, y + 3, kBoxSize, set ? kBitSetColor : kWhite, hot && hoveredPart == kPartBit0 ? kHotColor : 0);
    captionX = x + 33;
  }
  // 4. The caption.
  const int textY = y + (kRowHeight - GetTextHeight(dc, u"A")) / 2;
  if (row->text) Text(dc, captionX, textY, row->text, hot && hoveredPart == kPartRow ? kHotColor : 0);
  if (!row->value) return;
  // 5. Named bits.
  if (row->namedBits) {
    for (int b = 7; b >= 0; --b) {
      // Bit 7 stands leftmost and bit 0 seven steps to its right, as in a written binary number.
      const int column = clientWidth - kBitsLeft + (7 - b) * kBitStep;
      if (row->namedBits & (1 << b)) {
        const bool set = (*row->value >> b) & 1;
        Box(dc, column - 2, y + 3, kBoxSize, set ? kBitSetColor : kWhite, hot && hoveredPart == b + 1 ? kHotColor : 0);
      } else {
        HBRUSH grey = CreateSolidBrush(kOutsideBitColor);
        FillRectWithBrush(dc, column, y + 5, column + kOutsideBitSize, y + 5 + kOutsideBitSize, grey);
        DeleteObject(grey);
      }
    }
  }
  // 6. The value.
  if (row->bit >= 0) return;
  const uint8_t byte = *row->value;
  const char16_t character[2] = {CodePage1251Char(byte), 0};
  auto color = [&](int part) { return hot && hoveredPart == part ? kHotColor : 0; };
  // Decimal is signed while hexadecimal is not: the byte 0xF0 reads -16 here and 0xF0 in the next
  // column.
  Text(dc, clientWidth - kDecimalFromRight, textY, FormatString(u"%d", static_cast<int8_t>(byte)), color(kPartDecimal));
  Text(dc, clientWidth - kHexFromRight, textY, FormatString(u"0x%02X", byte), color(kPartHex));
  std::u16string quoted = u"'";
  // A zero byte has no character to show and appears as two quotes with nothing between.
  quoted += std::u16string(character, byte ? 1 : 0);
  quoted += u"'";
  Text(dc, clientWidth - kCharacterFromRight, textY, quoted, color(kPartCharacter));
}

void RegViewer::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  // PaintRow measures its bit and value columns from the right edge, so the width must be current
  // before any row is drawn.
  clientWidth = client.right;
  clientHeight = client.bottom;
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, font->handle);
  SetBkMode(dc, TRANSPARENT);
  int index = 0;
  for (Node* n = roots; n; n = NextVisible(n), ++index) {
    const int top = kFirstRowTop - scrollOffset + index * kRowHeight;
    // Rows below the window end the walk, while rows above it must still be counted to place the
    // later ones.
    if (top >= clientHeight) break;
    if (top + kRowHeight <= 0) continue;
    PaintRow(dc, n, IndentOf(n), top, n == roots);
  }
  SelectObject(dc, oldFont);
}

void RegViewer::OnMouseMove(int x, int y) {
  int part;
  Node* row = HitTest(x, y, &part);
  if (row == hoveredNode && part == hoveredPart) return;
  // The old row is invalidated before it is forgotten; otherwise its highlight would stay on
  // screen.
  if (hoveredNode) hoveredNode->InvalidateRow();
  hoveredNode = row;
  hoveredPart = part;
  if (row) row->InvalidateRow();
}

void RegViewer::CloseEditor() {
  // Commit clears the editor member, so the pointer is kept here for the deletion.
  RegViewerInnerEditor* open = editor;
  if (!open) return;
  open->Commit();
  // The editor is already committed, so the WM_KILLFOCUS this causes neither writes again nor
  // posts a deletion.
  if (hwnd && open->HasFocus()) SetFocus(hwnd);
  delete open;
}

void RegViewer::OpenEditor(Node* row, int part) {
  int top, indent;
  if (!RowPlace(row, &top, &indent)) return;
  const uint8_t byte = *row->value;
  // Relies on the decimal, hexadecimal and character parts being numbered in the same order as the
  // editor modes 0, 1 and 2.
  const int mode = part - kPartDecimal;
  std::u16string text;
  int maxLength = 1;
  if (mode == kEditorDecimal) {
    text = FormatString(u"%d", static_cast<int8_t>(byte));
    // Four characters hold the longest signed value, -128.
    maxLength = 4;
  } else if (mode == kEditorHex) {
    text = FormatString(u"%02X", byte);
    maxLength = 2;
  } else if (byte) {
    text.assign(1, CodePage1251Char(byte));
  }
  const int left = GetClientWidth() - kDecimalFromRight + mode * kValueColumnWidth;
  const RECT place = {left, top, left + kValueColumnWidth, top + kRowHeight};
  // The constructor stores the editor in viewer->editor, where CloseEditor finds it.
  new RegViewerInnerEditor(this, row->value, mode, place, text.c_str(), maxLength);
}

void RegViewer::OnClick(int x, int y) {
  // An open edit is written first, so a bit flipped by this click changes the new value and is not
  // overwritten afterwards.
  CloseEditor();
  int part;
  Node* row = HitTest(x, y, &part);
  if (!row) return;
  if (part == kPartRow) {
    if (!row->firstChild) return;
    row->expanded = !row->expanded;
    UpdateScrollRange();
    return;
  }
  if (!row->value) return;
  // The value parts are numbered after the bit parts, so one comparison tells them apart.
  if (part >= kPartDecimal) {
    OpenEditor(row, part);
    return;
  }
  if (row->bit >= 0) {
    *row->value ^= static_cast<uint8_t>(1 << row->bit);
    row->InvalidateRow();
    // The parent row may show the same bit as a box and within its value, so it is redrawn too.
    if (row->parent) row->parent->InvalidateRow();
  } else {
    const int bit = part - kPartBit0;
    // A grey square stands for a bit without a name, and clicking it changes nothing.
    if (!(row->namedBits & (1 << bit))) return;
    *row->value ^= static_cast<uint8_t>(1 << bit);
    row->InvalidateRow();
    for (Node* child = row->firstChild; child; child = child->next) child->InvalidateRow();
  }
  Edited(row->value);
}

LRESULT RegViewer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Client coordinates are signed: a point left of or above the window must not turn into a large
  // positive number.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      PaintBuffered(hwnd, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      break;
    case WM_LBUTTONUP:
      if (GetCapture() == hwnd) ReleaseCapture();
      OnClick(x, y);
      return 0;
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta == 0) return 0;
      int64_t rows = 0;
      for (Node* n = roots; n; n = NextVisible(n)) ++rows;
      ScrollTo(static_cast<int32_t>(TreeWheelOffset(TreeScrollRange(rows, GetClientHeight(), scrollOffset), delta)));
      return 0;
    }
    case WM_VSCROLL:
      ScrollTo(ApplyScrollCode(SB_VERT, LOWORD(wParam), hwnd));
      return 0;
    case WM_SIZE:
      UpdateScrollRange();
      break;
    case kSayRefusalMessage: {
      if (pendingRefusal.empty()) return 0;
      // The text is taken out before the box opens, because the box runs its own message loop and
      // a further refusal may arrive meanwhile.
      const std::u16string refusal = std::move(pendingRefusal);
      pendingRefusal.clear();
      GetUserDialogs().ShowMessage(GetAncestor(hwnd, GA_ROOT), refusal.c_str(), u"Ошибка", MB_ICONERROR);
      return 0;
    }
    case kDeleteEditorMessage: {
      // CloseEditor may have deleted the editor after this message was posted, so the window is
      // looked up again and its type, owner and committed state are checked.
      auto* closed = dynamic_cast<RegViewerInnerEditor*>(GetQelObject(reinterpret_cast<HWND>(lParam)));
      if (!closed || closed->viewer != this || !closed->committed) return 0;
      if (closed->HasFocus()) SetFocus(hwnd);
      delete closed;
      return 0;
    }
    default:
      break;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}

// ---- The in-place editor.

RegViewerInnerEditor::RegViewerInnerEditor(RegViewer* owner, uint8_t* byte, int editMode, const RECT& place,
                                           const char16_t* text, int maxLength)
    : CQelEdit(owner, 0, MakePosition(0, 0), place.right - place.left, place.bottom - place.top, false, maxLength),
      viewer(owner),
      target(byte),
      mode(editMode) {
  if (!hwnd) return;
  SetWindowPos(hwnd, HWND_TOP, place.left, place.top, place.right - place.left, place.bottom - place.top, 0);
  SetWindowTextW(hwnd, AsWide(text));
  // With the whole text selected, the first key typed replaces the old value.
  SetSelection(0, -1);
  SetFocus(hwnd);
  viewer->editor = this;
}

RegViewerInnerEditor::~RegViewerInnerEditor() {
  if (viewer && viewer->editor == this) viewer->editor = nullptr;
}

void RegViewerInnerEditor::Commit() {
  if (committed) return;
  // Set before anything else, so a focus change during the commit cannot write the byte twice.
  committed = true;
  wchar_t text[kMaxEditText + 1] = {};
  if (hwnd) GetWindowTextW(hwnd, text, kMaxEditText + 1);
  const char16_t* typed = AsU16(text);
  if (viewer->editor == this) viewer->editor = nullptr;
  EditedByte read = mode == kEditorCharacter ? ReadEditedCharacter(typed) : ReadEditedByte(typed, mode == kEditorHex);
  if (!read.taken) {
    // The byte stays; the reason is said once the editor has gone and the focus has settled.
    viewer->SayRefusalLater(std::move(read.refusal));
    return;
  }
  *target = read.byte;
  viewer->Edited(target);
  // Several rows can show this byte, so the whole view is repainted.
  viewer->Repaint(false);
}

void RegViewerInnerEditor::CommitAndClose() {
  if (committed) return;
  Commit();
  // Deleting here would destroy the object while its own WndProc is still running, so the viewer
  // does it from its message queue.
  PostMessageW(viewer->hwnd, kDeleteEditorMessage, 0, reinterpret_cast<LPARAM>(hwnd));
}

LRESULT RegViewerInnerEditor::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Claiming all keys keeps a surrounding dialog from taking Enter for its default button.
      return CQelEdit::WndProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    case WM_KILLFOCUS:
      CommitAndClose();
      break;
    case WM_KEYUP:
      if (wParam == VK_RETURN) {
        CommitAndClose();
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelEdit::WndProc(message, wParam, lParam);
}
