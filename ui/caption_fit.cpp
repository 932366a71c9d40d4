// Captions that fit: measuring a control's text in its own font, widening what is too narrow,
// moving the controls to its right (or below a grown container) and growing the form.
#include "ui/caption_fit.h"

#include <algorithm>
#include <commctrl.h>
#include <cwchar>
#include <string>
#include <vector>

#include "platform/layout_math.h"
#include "ui/container.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"
#include "ui/scroll_box.h"
#include "ui/speed_button.h"

namespace {

// Room a push button needs beside its caption: its edge and the focus frame, on each side.
constexpr int kPushButtonMargin = 6;
// Between a check box's (or radio button's) box and its caption, with the focus frame around it.
constexpr int kCheckCaptionGap = 8;
// A drop-down list's field and list: the edges and the text inset, besides the arrow.
constexpr int kComboTextMargin = 8;
// A list header's text inset on each side, as the header control draws it (three edges).
constexpr int kHeaderEdgesPerSide = 3;
// What a report list's cell takes beside its text: the margins the list draws it with, as its own
// automatic column width counts them.
constexpr int kCellPadding = 12;
// The longest window text measured.
constexpr int kMaxCaption = 512;

std::wstring WindowTextOf(HWND window) {
  wchar_t text[kMaxCaption] = {};
  GetWindowTextW(window, text, kMaxCaption);
  return text;
}

// A button shows "&x" as an underlined x and "&&" as one ampersand.
std::wstring WithoutMnemonics(const std::wstring& text) {
  std::wstring shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == L'&' && i + 1 < text.size()) ++i;
    shown += text[i];
  }
  return shown;
}

bool HasClass(HWND window, const wchar_t* name) {
  wchar_t className[32] = {};
  GetClassNameW(window, className, 32);
  return _wcsicmp(className, name) == 0;
}


bool IsDocked(HWND window) {
  CQelControl* object = GetQelObject(window);
  if (!object || (object->position & QEL_POS_LAYOUT_BITS) != QEL_POS_LAYOUT_BITS) return false;
  const uint32_t code = object->position - QEL_POS_LAYOUT_BITS;
  return code >= layout::kDockTop && code <= layout::kDockFill;
}

uint8_t AnchorsOf(HWND window) {
  CQelControl* object = GetQelObject(window);
  return object ? object->anchors : 0;
}

std::vector<HWND> ChildrenOf(HWND parent) {
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  return children;
}

// Growth a container owes to its children: what they stick out, and what its anchored children
// must move to clear a grown neighbour (they move with the container, not by themselves).
struct Owed {
  int width = 0;
  int height = 0;
};

// Grows a child by (dx, dy) and moves by as much its siblings that start at or beyond its old right
// edge in its row, or at or below its old bottom edge. Docked siblings are placed by their
// container; anchored ones follow the container's own growth, which `owed` records.
void Grow(HWND child, int dx, int dy, Owed* owed) {
  const RECT old = RectInParent(child);
  SetWindowPos(child, nullptr, 0, 0, old.right - old.left + dx, old.bottom - old.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  for (HWND sibling = GetWindow(child, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == child || IsDocked(sibling)) continue;
    const RECT r = RectInParent(sibling);
    const uint8_t anchors = AnchorsOf(sibling);
    const bool sameRow = r.top < old.bottom && r.bottom > old.top;
    const int moveX = dx > 0 && sameRow && r.left >= old.right ? dx : 0;
    const int moveY = dy > 0 && r.top >= old.bottom ? dy : 0;
    const bool followsX = (anchors & (layout::kAnchorRight | layout::kAnchorCenterX)) != 0;
    const bool followsY = (anchors & (layout::kAnchorBottom | layout::kAnchorCenterY)) != 0;
    if (followsX && moveX) owed->width = std::max(owed->width, moveX);
    if (followsY && moveY) owed->height = std::max(owed->height, moveY);
    const int x = followsX ? 0 : moveX, y = followsY ? 0 : moveY;
    if (x || y) SetWindowPos(sibling, nullptr, r.left + x, r.top + y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Widens each column of a report list to its header's text (the list scrolls what then lies beyond).
void FitColumnHeaders(HWND list) {
  if ((GetWindowLongW(list, GWL_STYLE) & LVS_TYPEMASK) != LVS_REPORT) return;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  const int count = header ? static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    const int needed = ColumnWidthNeeded(list, i);
    if (needed > SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(i), 0))
      SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(i), MAKELPARAM(needed, 0));
  }
}

bool IsFittedContainer(HWND window) {
  CQelControl* object = GetQelObject(window);
  // A scroll box shows a part of its content by design.
  return dynamic_cast<CQelContainer*>(object) && !dynamic_cast<CQelScrollBox*>(object);
}

// Fits the children of a container and answers how much its client area must grow.
Owed FitChildren(HWND container) {
  Owed owed;
  // Containers first: their growth moves what stands beside them.
  for (HWND child : ChildrenOf(container)) {
    if (!IsFittedContainer(child)) continue;
    const Owed inner = FitChildren(child);
    if (inner.width <= 0 && inner.height <= 0) continue;
    if (IsDocked(child)) {  // placed by this container: it grows instead
      owed.width = std::max(owed.width, inner.width);
      owed.height = std::max(owed.height, inner.height);
    } else {
      Grow(child, std::max(inner.width, 0), std::max(inner.height, 0), &owed);
    }
  }
  // Then the captions, left to right: each sees where the widening of its left neighbours put it.
  std::vector<HWND> children = ChildrenOf(container);
  std::stable_sort(children.begin(), children.end(),
                   [](HWND a, HWND b) { return RectInParent(a).left < RectInParent(b).left; });
  for (HWND child : children) {
    if (HasClass(child, WC_LISTVIEWW)) FitColumnHeaders(child);
    if (HasClass(child, L"ComboBox")) {
      const int dropped = DroppedWidthNeeded(child);
      if (dropped > SendMessageW(child, CB_GETDROPPEDWIDTH, 0, 0)) SendMessageW(child, CB_SETDROPPEDWIDTH, dropped, 0);
    }
    if (IsDocked(child)) continue;
    const int needed = CaptionWidthNeeded(child);
    RECT client;
    GetClientRect(child, &client);
    if (needed > client.right) Grow(child, needed - client.right, 0, &owed);
  }
  // What the children stick out of the client area, the padding kept; hidden ones too, as a choice
  // in the form may show them.
  RECT client;
  GetClientRect(container, &client);
  RECT padding = {0, 0, 0, 0};
  if (auto* object = dynamic_cast<CQelContainer*>(GetQelObject(container))) padding = object->padding;
  for (HWND child : ChildrenOf(container)) {
    if (IsDocked(child)) continue;
    const RECT r = RectInParent(child);
    owed.width = std::max(owed.width, static_cast<int>(r.right + padding.right - client.right));
    owed.height = std::max(owed.height, static_cast<int>(r.bottom + padding.bottom - client.bottom));
  }
  return owed;
}

}  // namespace

HFONT ControlFontOf(HWND control) {
  CQelControl* object = GetQelObject(control);
  if (object && object->font && object->font->handle) return object->font->handle;
  return reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
}

int TextWidthInFont(HFONT font, const wchar_t* text, int length) {
  if (!text) return 0;
  if (length < 0) length = static_cast<int>(wcslen(text));
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ saved = font ? SelectObject(dc, font) : nullptr;
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text, length, &size);
  if (saved) SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

int LineHeightOfFont(HFONT font) {
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ saved = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  if (saved) SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  return metrics.tmHeight;
}

int DroppedWidthNeeded(HWND combo) {
  const HFONT font = ControlFontOf(combo);
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  int widest = 0;
  for (int i = 0; i < count; ++i) {
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length <= 0) continue;
    std::wstring item(static_cast<size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item[0]));
    widest = std::max(widest, TextWidthInFont(font, item.c_str(), static_cast<int>(length)));
  }
  return widest > 0 ? widest + kComboTextMargin + GetSystemMetrics(SM_CXVSCROLL) : 0;
}

int ColumnWidthNeeded(HWND list, int column) {
  wchar_t text[kMaxCaption] = {};
  LVCOLUMNW item = {};
  item.mask = LVCF_TEXT;
  item.pszText = text;
  item.cchTextMax = kMaxCaption;
  if (!SendMessageW(list, LVM_GETCOLUMNW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item)) || !text[0])
    return 0;
  HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
  HFONT font = header ? reinterpret_cast<HFONT>(SendMessageW(header, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = ControlFontOf(list);
  return TextWidthInFont(font, text) + 2 * kHeaderEdgesPerSide * GetSystemMetrics(SM_CXEDGE);
}

int CellWidthNeeded(HWND list, int row, int column) {
  wchar_t text[kMaxCaption] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = text;
  item.cchTextMax = kMaxCaption;
  SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  if (!text[0]) return 0;
  return static_cast<int>(SendMessageW(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text))) +
         kCellPadding;
}

void WidenColumnToCell(HWND list, int row, int column) {
  const int needed = CellWidthNeeded(list, row, column);
  if (needed > SendMessageW(list, LVM_GETCOLUMNWIDTH, static_cast<WPARAM>(column), 0))
    SendMessageW(list, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(column), MAKELPARAM(needed, 0));
}

int CaptionWidthNeeded(HWND control) {
  if (auto* button = dynamic_cast<CQelSpdBtn*>(GetQelObject(control))) return button->CaptionWidthNeeded();
  const LONG style = GetWindowLongW(control, GWL_STYLE);
  if (HasClass(control, L"Button")) {
    if (style & (BS_BITMAP | BS_ICON | BS_MULTILINE)) return 0;
    const std::wstring text = WithoutMnemonics(WindowTextOf(control));
    if (text.empty()) return 0;
    const int width = TextWidthInFont(ControlFontOf(control), text.c_str());
    switch (style & BS_TYPEMASK) {
      case BS_PUSHBUTTON:
      case BS_DEFPUSHBUTTON:
        return width + 2 * kPushButtonMargin;
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE:
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON:
        return width + GetSystemMetrics(SM_CXMENUCHECK) + kCheckCaptionGap;
      default:
        return 0;
    }
  }
  if (HasClass(control, L"ComboBox")) return (style & 3) == CBS_DROPDOWNLIST ? DroppedWidthNeeded(control) : 0;
  if (dynamic_cast<CQelLabel*>(GetQelObject(control))) {
    const std::wstring text = WindowTextOf(control);
    const HFONT font = ControlFontOf(control);
    RECT client;
    GetClientRect(control, &client);
    // A label with room for more lines wraps between words by design.
    if (text.empty() || text.find(L'\n') != std::wstring::npos || client.bottom >= 2 * LineHeightOfFont(font)) return 0;
    return TextWidthInFont(font, text.c_str());
  }
  return 0;
}

void FitCaptions(HWND form) {
  if (!form || !IsFittedContainer(form)) return;
  const Owed owed = FitChildren(form);
  if (owed.width <= 0 && owed.height <= 0) return;
  RECT r;
  GetWindowRect(form, &r);
  const int dx = std::max(owed.width, 0), dy = std::max(owed.height, 0);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int x = r.left, y = r.top;
  if (GetWindowLongW(form, GWL_STYLE) & WS_CHILD) {
    flags |= SWP_NOMOVE;
  } else {  // a top-level form keeps its centre, on the screen
    x = std::max(0, static_cast<int>(r.left) - dx / 2);
    y = std::max(0, static_cast<int>(r.top) - dy / 2);
  }
  SetWindowPos(form, nullptr, x, y, r.right - r.left + dx, r.bottom - r.top + dy, flags);
}
