// Group boxes: the frame and caption, the inner rectangle, and the item grid of the check and
// radio group boxes.
#include "ui/group_boxes.h"

#include <algorithm>
#include <string>

#include "platform/layout_math.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/qel_messages.h"

// Creates a captioned container window, paints its frame and, in the item variants, places child
// controls in cells inside it. AddItem makes a control through the derived class's MakeItem; it
// and WM_SIZE lead to Arrange, which takes the room inside the frame from the overridden
// GetClientRect. The items, their count and updateCounter are the shared state: a raised counter
// holds the layout back until Arrange has brought it down to zero.
CQelGroupBox::CQelGroupBox(CQelContainer* parent, const char16_t* caption, uint32_t positionCode, int width,
                           int height) {
  CreateBox(parent, 0, caption, positionCode, width, height);
}

// Kept apart from the constructors so that a derived class can run it from its own, when virtual
// calls already reach its overrides.
void CQelGroupBox::CreateBox(CQelContainer* parent, int controlId, const char16_t* caption, uint32_t positionCode,
                             int width, int height) {
  Create(0, nullptr, caption, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, positionCode, width, height, parent);
  // For a child window GWL_ID holds the control id; MakeItem reads it back with GetDlgCtrlID for
  // the items.
  if (hwnd) SetWindowLongW(hwnd, GWL_ID, controlId);
}

void CQelGroupBox::GetClientRect(RECT* rect) {
  CQelControl::GetClientRect(rect);
  HDC screen = GetDC(nullptr);
  // Without a font the screen DC keeps its default one, and the height is measured with that.
  HGDIOBJ saved = font ? SelectObject(screen, font->handle) : nullptr;
  SIZE size = {};
  GetTextExtentPoint32W(screen, L"A", 1, &size);
  if (saved) SelectObject(screen, saved);
  ReleaseDC(nullptr, screen);
  const layout::Rect inner = layout::GroupBoxInner({rect->left, rect->top, rect->right, rect->bottom}, size.cy);
  *rect = {inner.left, inner.top, inner.right, inner.bottom};
}

void CQelGroupBox::Paint() {
  const int length = GetWindowTextLengthW(hwnd);
  // GetWindowTextW also writes a terminating null, hence the extra character, which the resize
  // below drops again.
  std::u16string caption(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(hwnd, AsWide(&caption[0]), length + 1);
  caption.resize(static_cast<size_t>(length));
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  HGDIOBJ savedFont = SelectObject(dc, font->handle);
  SIZE size = {};
  GetTextExtentPoint32W(dc, AsWide(caption.c_str()), length, &size);
  // An empty caption measures zero high; the minimum still leaves the frame's top edge a sensible
  // place.
  const int cy = std::max<int>(size.cy, layout::kGroupMinimumCaption);
  const int dark = static_cast<int>(layout::ScaleChannels(backColor, 166, 0));
  const int light = static_cast<int>(layout::ScaleChannels(backColor, 128, 32640));
  RECT r;
  ::GetClientRect(hwnd, &r);
  // The top edge runs through the middle of the caption: with cy 16 this frame starts at 7 and the
  // second at 8. Swapping dark and light between the two gives the etched look.
  DrawFrame3DColors(dc, r.left + 2, cy / 2 - 1, r.right - 2, r.bottom - 2, kNoColor, dark, light);
  DrawFrame3DColors(dc, r.left + 3, cy / 2, r.right - 3, r.bottom - 3, kNoColor, light, dark);
  if (length > 0) {
    ::SetTextColor(dc, textColor);
    SetBkColor(dc, backColor);
    // The opaque background wipes out the piece of frame behind the caption, so the text has to be
    // drawn after both frames.
    SetBkMode(dc, OPAQUE);
    TextOutW(dc, r.left + 16, r.top, AsWide(caption.c_str()), length);
  }
  SelectObject(dc, savedFont);
  PaintDecorations(dc);
  EndPaint(hwnd, &paint);
}

LRESULT CQelGroupBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PAINT) {
    Paint();
    return 0;
  }
  return CQelContainer::WndProc(message, wParam, lParam);
}

// ---- Item group boxes.

int CQelItemGroupBox::AddItem(const char16_t* text) {
  ++itemCount;
  items.push_back(MakeItem(text));
  // With no update open, Arrange lowers the counter to -1 and puts it back to 0, so single
  // additions leave it unchanged.
  if (updateCounter <= 0) Arrange();
  return itemCount - 1;
}

void CQelItemGroupBox::Arrange() {
  // From 2, the first call only lowers the counter to 1; the second reaches 0 and lays out.
  if (--updateCounter > 0) return;
  updateCounter = 0;
  if (columnCount < 1) columnCount = 1;
  RECT inner;
  GetClientRect(&inner);
  for (int i = 0; i < itemCount; ++i) {
    // A missing item still uses up its index, so the items after it keep their cells.
    if (!items[i] || !items[i]->hwnd) continue;
    const layout::Box b =
        layout::GroupBoxCell({inner.left, inner.top, inner.right, inner.bottom}, itemCount, columnCount, i);
    if (repaintOnArrange) {
      // MoveWindow with TRUE repaints the item at once; the other branch leaves painting to the
      // usual WM_PAINT.
      MoveWindow(items[i]->hwnd, b.x, b.y, b.width, b.height, TRUE);
    } else {
      SetWindowPos(items[i]->hwnd, nullptr, b.x, b.y, b.width, b.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
}

// A resize ends an open update: it lowers the counter like Arrange does.
LRESULT CQelItemGroupBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SIZE) Arrange();
  return CQelGroupBox::WndProc(message, wParam, lParam);
}

CQelCheckGroupBox::CQelCheckGroupBox(CQelContainer* parent, const char16_t* caption, uint32_t positionCode, int width,
                                     int height) {
  CreateBox(parent, 0, caption, positionCode, width, height);
}

CQelControl* CQelCheckGroupBox::MakeItem(const char16_t* text) {
  // The item gets the box's own control id. Its position and size are provisional until Arrange
  // moves it.
  return new CQelCheckBox(this, text, false, GetDlgCtrlID(hwnd), 0, kItemWidth, kItemHeight);
}

CQelRadioGroupBox::CQelRadioGroupBox(CQelContainer* parent, int controlId, const char16_t* caption,
                                     uint32_t positionCode, int width, int height) {
  repaintOnArrange = true;
  CreateBox(parent, controlId, caption, positionCode, width, height);
}

CQelControl* CQelRadioGroupBox::MakeItem(const char16_t* text) {
  return new CQelRadio(this, text, GetDlgCtrlID(hwnd), 0, kItemWidth);
}

int CQelRadioGroupBox::GetItemIndex() {
  for (int i = 0; i < itemCount; ++i) {
    // Asks the buttons themselves, so no separate selection has to be kept in step with them.
    if (items[i] && items[i]->Send(BM_GETCHECK) == BST_CHECKED) return i;
  }
  return -1;
}
