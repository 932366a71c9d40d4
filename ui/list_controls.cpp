// List box, combo box, tree view, list view and status bar wrappers.
#include "ui/list_controls.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/text.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "ui/caption_fit.h"
#include "ui/clipboard.h"
#include "ui/container.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image_list.h"
#include "ui/qel_messages.h"

static void InitControlClasses(DWORD classes) {
  INITCOMMONCONTROLSEX icc = {sizeof(icc), classes};
  InitCommonControlsEx(&icc);
}

// ---- List box: its user creates the window.

CQelListBox::CQelListBox() { backColor = GetSysColor(COLOR_WINDOW); }

void CQelListBox::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  background.Set(color);
}

LRESULT CQelListBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QM_CTLCOLOR) return background.Answer(reinterpret_cast<HDC>(wParam), textColor, backColor);
  return CQelControl::WndProc(message, wParam, lParam);
}

// ---- Combo box.

// The edit part of an editable combo box also reports its key presses to the combo box, and an
// arrow or page key there steps from the value its text shows.
static LRESULT CALLBACK ComboEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (message == WM_KEYDOWN) PostMessageW(GetParent(window), QM_KEYDOWN, wParam, lParam);
  auto* box = dynamic_cast<CQelComboBox*>(GetQelObject(GetParent(window)));
  if (box && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN || message == WM_CHAR)) box->HoldShownChoice();
  const bool arrow = wParam == VK_UP || wParam == VK_DOWN, page = wParam == VK_PRIOR || wParam == VK_NEXT;
  if (box && message == WM_KEYDOWN && (arrow || page) && GetKeyState(VK_MENU) >= 0) {
    const bool down = wParam == VK_DOWN || wParam == VK_NEXT;
    if (box->StepFromShownText(down, arrow ? 1 : box->PageStep())) return 0;
  }
  if (HandleEditClipboard(window, message, wParam)) return 0;
  if (!previous) return DefWindowProcW(window, message, wParam, lParam);
  return CallWindowProcW(previous, window, message, wParam, lParam);
}

CQelComboBox::CQelComboBox(CQelContainer* parent, int controlId, bool editable, uint32_t positionCode, int width,
                           int height) {
  backColor = GetSysColor(COLOR_WINDOW);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL |
                      (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
  Create(WS_EX_CLIENTEDGE, L"COMBOBOX", nullptr, style, positionCode, width, height, parent);
  if (!hwnd) return;
  SetWindowLongW(hwnd, GWL_ID, controlId);
  SetWindowPos(hwnd, nullptr, 0, 0, width, kDroppedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND edit = editable ? GetWindow(hwnd, GW_CHILD) : nullptr;
  if (edit) {
    SetWindowLongPtrW(edit, GWLP_USERDATA, GetWindowLongPtrW(edit, GWLP_WNDPROC));
    SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ComboEditProc));
  }
}

void CQelComboBox::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  background.Set(color);
}

bool CQelComboBox::HasFocus() {
  if (!hwnd) return false;
  HWND focus = GetFocus();
  return focus == hwnd || (focus && focus == GetWindow(hwnd, GW_CHILD));
}

LRESULT CQelComboBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORSTATIC:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return CallWindowProcW(prevWndProc, hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
      // An open list takes Enter to choose its item; a closed one leaves it to the dialog's default
      // button, as Windows does (it took the key and did nothing with it).
      return CQelControl::WndProc(message, wParam, lParam) | (Send(CB_GETDROPPEDSTATE) ? DLGC_WANTALLKEYS : 0);
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case QM_CTLCOLOR:
      return background.Answer(reinterpret_cast<HDC>(wParam), textColor, backColor);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
      HoldShownChoice();
      break;
    case QM_NOTICEFIRST:
      return FollowOpenList(HIWORD(wParam)) ? 1 : 0;
    case QM_COMMAND:
      if (HIWORD(wParam) == CBN_SELENDOK) return 0;
      break;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

bool CQelComboBox::Editable() { return (GetWindowLongW(hwnd, GWL_STYLE) & 3) == CBS_DROPDOWN; }

void CQelComboBox::HoldShownChoice() {
  if (!hwnd || Send(CB_GETDROPPEDSTATE)) return;  // the open list holds the choice it opened on
  held.item = Send(CB_GETCURSEL);
  held.text = TakeHeapText(GetText());
}

// Whether the box's choice is still the one held: the same item, or in an editable box the same
// text (typed or stored, which no item may hold). No item chosen chooses nothing.
bool CQelComboBox::ShowsHeldChoice() {
  const LRESULT index = Send(CB_GETCURSEL);
  if (index < 0) return true;
  return Editable() ? ItemText(index) == held.text : index == held.item;
}

// The owner reads the new choice as the window text when its WM_COMMAND arrives.
void CQelComboBox::ShowChosenItemText() {
  const LRESULT index = Send(CB_GETCURSEL);
  const std::u16string text = index >= 0 ? ItemText(index) : std::u16string();
  Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(text.c_str())));
}

// The toolkit leaves the list's highlight in the box when the list closes without a choice (it
// says CBN_SELENDCANCEL, and a click elsewhere even puts back the item without a word); the box
// tracks the open list so that it shows the choice it held instead, as the owner holds it.
// The toolkit also confirms the held choice again (Enter or a click on it in the list, Home on the
// first item of the closed box; after a click's or a closed box's CBN_SELENDOK comes CBN_SELCHANGE,
// the list closed by then): the owner hears none of that. True: the notification is kept from it.
bool CQelComboBox::FollowOpenList(WORD notification) {
  switch (notification) {
    case CBN_DROPDOWN:
      list = OpenList();
      list.open = true;
      held.item = Send(CB_GETCURSEL);
      held.text = TakeHeapText(GetText());
      return false;
    case CBN_SELCHANGE:
      if (list.open) {
        list.highlighted = true;
        return false;
      }
      return !reportingHeld && ShowsHeldChoice();
    case CBN_SELENDOK:
      if (ShowsHeldChoice()) {
        list.confirmedHeld = list.open;
        return true;
      }
      list.confirmed = true;
      ShowChosenItemText();
      return false;
    case CBN_SELENDCANCEL:
      list.cancelled = true;
      return false;
    case CBN_CLOSEUP:
      // Only a close the toolkit calls cancelled: an owner that kept the confirmation from the
      // box must not see its choice undone.
      if (list.open && list.confirmedHeld) {
        TellOwnerTheListClosedUnchosen();  // the box shows the held choice: a text as it was
      } else if (list.open && list.cancelled && !list.confirmed) {
        ShowHeldChoice();
      } else if (list.open) {
        SendMessageW(GetOwnerForm(hwnd), QM_LISTCLOSED, 1, reinterpret_cast<LPARAM>(hwnd));
      }
      list = OpenList();
      return false;
    default:
      return false;
  }
}

void CQelComboBox::ShowHeldChoice() {
  Send(CB_SETCURSEL, static_cast<WPARAM>(held.item));
  // An editable box's text may be one typed, which no item holds.
  if (Editable()) Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(held.text.c_str())));
  TellOwnerTheListClosedUnchosen();
}

// An owner that followed the highlight goes back to what it showed before the list opened: by
// itself where it kept that, else by taking the held choice back as the box reports a change.
void CQelComboBox::TellOwnerTheListClosedUnchosen() {
  const OpenList closed = list;
  list = OpenList();
  const bool ownerWentBack =
      SendMessageW(GetOwnerForm(hwnd), QM_LISTCLOSED, 0, reinterpret_cast<LPARAM>(hwnd)) != 0;
  if (closed.highlighted && !ownerWentBack) {
    reportingHeld = true;
    SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(hwnd));
    reportingHeld = false;
  }
}

std::u16string CQelComboBox::ItemText(LRESULT index) {
  const LRESULT length = Send(CB_GETLBTEXTLEN, static_cast<WPARAM>(index));
  if (length <= 0) return std::u16string();
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

// The item `items` steps from the text shown, where the text is not the chosen item's: from the
// item of that text, or from a number between the items' numbers (ascending), the first step to the
// item beside it that way. -1: the text shows neither (the box steps from its choice as usual); -2:
// no item lies that way.
LRESULT CQelComboBox::ItemBesideShownText(bool down, LRESULT items) {
  const std::u16string shown = TakeHeapText(GetText());
  const LRESULT count = Send(CB_GETCOUNT), chosen = Send(CB_GETCURSEL);
  if (chosen >= 0 && ItemText(chosen) == shown) return -1;
  // The position of the text among the items: on item `at`, or just above the `below` items whose
  // numbers lie below its value.
  LRESULT at = -1, below = 0;
  for (LRESULT i = 0; i < count && at < 0; ++i)
    if (ItemText(i) == shown) at = i;
  if (at < 0) {
    const TypedNumber value = ReadTypedNumber(shown.c_str());
    if (value.kind != TypedNumberKind::kNumber || count == 0) return -1;
    double previous = -HUGE_VAL;
    for (LRESULT i = 0; i < count; ++i) {
      const TypedNumber item = ReadTypedNumber(ItemText(i).c_str());
      if (item.kind != TypedNumberKind::kNumber || !(item.value > previous)) return -1;
      previous = item.value;
      if (item.value < value.value) below = i + 1;
    }
  }
  const LRESULT first = down ? (at >= 0 ? at + 1 : below) : (at >= 0 ? at - 1 : below - 1);
  if (first < 0 || first >= count) return -2;
  return down ? std::min(first + items - 1, count - 1) : std::max<LRESULT>(first - (items - 1), 0);
}

bool CQelComboBox::StepFromShownText(bool down, LRESULT items) {
  if (Send(CB_GETDROPPEDSTATE)) return false;
  const LRESULT target = ItemBesideShownText(down, std::max<LRESULT>(items, 1));
  if (target == -1) return false;
  if (target >= 0) {
    Send(CB_SETCURSEL, static_cast<WPARAM>(target));
    // As the box's own step reports it: a choice made by the key.
    for (WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
      SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(hwnd), notification),
                   reinterpret_cast<LPARAM>(hwnd));
  }
  return true;
}

LRESULT CQelComboBox::PageStep() {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof(info);
  RECT r = {};
  const LRESULT itemHeight = Send(CB_GETITEMHEIGHT, 0);
  if (!GetComboBoxInfo(hwnd, &info) || !info.hwndList || !::GetClientRect(info.hwndList, &r) || itemHeight <= 0)
    return 1;
  return std::max<LRESULT>(r.bottom / itemHeight - 1, 1);
}

int CQelComboBox::AddItem(const char16_t* text, LPARAM data) {
  const int index = static_cast<int>(Send(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text ? AsWide(text) : L"")));
  if (index >= 0 && data != 0) Send(CB_SETITEMDATA, static_cast<WPARAM>(index), data);
  return index;
}

char16_t* CQelComboBox::GetText() {
  if (!hwnd) return nullptr;
  const int length = GetWindowTextLengthW(hwnd);
  if (length <= 0) return nullptr;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  GetWindowTextW(hwnd, AsWide(&text[0]), length + 1);
  return text[0] ? CopyString(text.c_str()) : nullptr;
}

// ---- Tree view.

CQelTreeView::CQelTreeView(CQelContainer* parent) {
  InitControlClasses(ICC_TREEVIEW_CLASSES);
  backColor = GetSysColor(COLOR_WINDOW);
  Create(WS_EX_CLIENTEDGE, WC_TREEVIEWW, nullptr,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS,
         QEL_POS_FILL, 250, 600, parent);
}

CQelTreeView::~CQelTreeView() {
  CQelImageList::Release(imageList);
  imageList = nullptr;
}

void CQelTreeView::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  Send(TVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
  if (imageList) ImageList_SetBkColor(imageList->handle, color);
}

void CQelTreeView::SetTextColor(COLORREF color) {
  CQelControl::SetTextColor(color);
  Send(TVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color));
}

void CQelTreeView::SetImageList(CQelImageList* list) {
  if (list) list->AddRef();
  CQelImageList::Release(imageList);
  imageList = list;
  Send(TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(list ? list->handle : nullptr));
}

HTREEITEM CQelTreeView::InsertItem(HTREEITEM parentItem, int, const char16_t* text, int image, int selectedImage,
                                   LPARAM data) {
  TVINSERTSTRUCTW insert = {};
  insert.hParent = parentItem;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = const_cast<wchar_t*>(text ? AsWide(text) : L"");
  insert.item.iImage = image;
  insert.item.iSelectedImage = selectedImage == -1 ? image : selectedImage;
  insert.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(Send(TVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&insert)));
}

int CQelTreeView::GetItemImage(HTREEITEM item) {
  TVITEMW info = {};
  info.mask = TVIF_IMAGE;
  info.hItem = item;
  Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return info.iImage;
}

LPARAM CQelTreeView::GetItemData(HTREEITEM item) {
  TVITEMW info = {};
  info.mask = TVIF_PARAM;
  info.hItem = item;
  Send(TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&info));
  return info.lParam;
}

void CQelTreeView::SetItemText(HTREEITEM item, const char16_t* text) {
  TVITEMW info = {};
  info.mask = TVIF_TEXT;
  info.hItem = item;
  info.pszText = const_cast<wchar_t*>(text ? AsWide(text) : L"");
  Send(TVM_SETITEMW, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT CQelTreeView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case QM_NOTIFYREFLECT:
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(NM_RCLICK)) {
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(hwnd, &p);
        PostMessageW(hwnd, WM_RBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        return 0;
      }
      break;
    case WM_HSCROLL:
    case WM_VSCROLL:
      return CallWindowProcW(prevWndProc, hwnd, message, wParam, lParam);
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

// ---- List view.

CQelListView::CQelListView(CQelContainer* parent, uint32_t positionCode, int width, int height, DWORD extraStyle) {
  InitControlClasses(ICC_LISTVIEW_CLASSES);
  backColor = GetSysColor(COLOR_WINDOW);
  Create(WS_EX_CLIENTEDGE, WC_LISTVIEWW, nullptr, WS_CHILD | WS_CLIPCHILDREN | LVS_SHAREIMAGELISTS | extraStyle,
         positionCode, width, height, parent);
  DWORD extended = LVS_EX_FULLROWSELECT;
  if (parent && parent->doubleBuffered) extended |= LVS_EX_DOUBLEBUFFER | LVS_EX_BORDERSELECT;
  Send(LVM_SETEXTENDEDLISTVIEWSTYLE, extended, static_cast<LPARAM>(extended));
}

CQelListView::~CQelListView() {
  CQelImageList::Release(smallImageList);
  smallImageList = nullptr;
}

void CQelListView::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  Send(LVM_SETBKCOLOR, 0, static_cast<LPARAM>(color));
  Send(LVM_SETTEXTBKCOLOR, 0, static_cast<LPARAM>(color));
  if (smallImageList) ImageList_SetBkColor(smallImageList->handle, color);
}

void CQelListView::SetTextColor(COLORREF color) {
  CQelControl::SetTextColor(color);
  Send(LVM_SETTEXTCOLOR, 0, static_cast<LPARAM>(color));
}

void CQelListView::SetImageList(CQelImageList* list) {
  if (list) list->AddRef();
  CQelImageList::Release(smallImageList);
  smallImageList = list;
  Send(LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(list ? list->handle : nullptr));
}

int CQelListView::AddItem(const char16_t* text, int image, LPARAM data) {
  return InsertItem(static_cast<int>(Send(LVM_GETITEMCOUNT)), text, image, data);
}

int CQelListView::InsertItem(int index, const char16_t* text, int image, LPARAM data) {
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(text ? AsWide(text) : L"");
  item.iImage = image;
  item.lParam = data;
  Send(LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return index;
}

LPARAM CQelListView::GetItemData(int index) {
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = index;
  Send(LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
  return item.lParam;
}

void CQelListView::SelectItem(int index) {
  LVITEMW item = {};
  item.stateMask = LVIS_SELECTED;
  item.state = LVIS_SELECTED;
  Send(LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

int CQelListView::InsertColumn(int index, const char16_t* title, int width) {
  LVCOLUMNW column = {};
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  column.fmt = LVCFMT_LEFT;
  column.cx = width;
  column.pszText = const_cast<wchar_t*>(title ? AsWide(title) : L"");
  Send(LVM_INSERTCOLUMNW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&column));
  ++columnCount;
  return index;
}

namespace {

constexpr UINT_PTR kEscapeWatchId = 1;

// Watches the label edit for Escape, the one key that cancels it; its clipboard commands are the
// program's edits' own.
LRESULT CALLBACK WatchLabelEscape(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data) {
  if (message == WM_KEYDOWN && wParam == VK_ESCAPE) reinterpret_cast<CQelListView*>(data)->labelEditCancelled = true;
  if (HandleEditClipboard(edit, message, wParam)) return 0;
  if (message == WM_NCDESTROY) RemoveWindowSubclass(edit, WatchLabelEscape, kEscapeWatchId);
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

void CQelListView::BeginLabelEdit() {
  labelEditCancelled = false;
  HWND edit = reinterpret_cast<HWND>(Send(LVM_GETEDITCONTROL));
  if (edit) SetWindowSubclass(edit, WatchLabelEscape, kEscapeWatchId, reinterpret_cast<DWORD_PTR>(this));
}

// A committed edit (Enter or a focus loss) stores the edit's text, an empty one too: Wine's list
// view hands no text for an empty commit, as for a cancel, so the edit is read here. A cancelled
// one (Escape) keeps the item's text. Either way the owner hears the item's text as it now stands.
LRESULT CQelListView::EndLabelEdit(const NMLVDISPINFOW* info) {
  std::wstring text;
  HWND edit = reinterpret_cast<HWND>(Send(LVM_GETEDITCONTROL));
  if (info->item.pszText || (edit && !labelEditCancelled)) {
    const int length = edit ? GetWindowTextLengthW(edit) : 0;
    text.resize(static_cast<size_t>(length) + 1);
    if (edit) GetWindowTextW(edit, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = const_cast<wchar_t*>(text.c_str());
    Send(LVM_SETITEMTEXTW, static_cast<WPARAM>(info->item.iItem), reinterpret_cast<LPARAM>(&item));
  } else {
    wchar_t buffer[kLabelTextLimit] = {};
    LVITEMW item = {};
    item.iSubItem = 0;
    item.pszText = buffer;
    item.cchTextMax = kLabelTextLimit;
    Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(info->item.iItem), reinterpret_cast<LPARAM>(&item));
    text = buffer;
  }
  labelEditCancelled = false;
  LVITEMW report = info->item;
  report.mask = LVIF_TEXT;
  report.pszText = text.empty() ? nullptr : &text[0];
  SendMessageW(GetOwnerForm(hwnd), QM_LABELEDITED, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&report));
  return 0;
}

int CQelListView::ScrollPixels(bool horizontal, int code, int p, int minimum, int maximum, int trackPosition,
                               int rowHeight) {
  auto clamp = [&](int v) { return v < minimum ? minimum : (v > maximum ? maximum : v); };
  switch (code) {
    case SB_LINEUP: return (clamp(p - 1) - p) * kLinePixels;
    case SB_LINEDOWN: return (clamp(p + 1) - p) * kLinePixels;
    case SB_PAGEUP: return (clamp(p - kPageLines) - p) * kLinePixels;
    case SB_PAGEDOWN: return (clamp(p + kPageLines) - p) * kLinePixels;
    case SB_TOP: return (minimum - p) * kLinePixels;
    case SB_BOTTOM: return (maximum - p) * kLinePixels;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return (trackPosition - p) * (horizontal ? 1 : (rowHeight > 0 ? rowHeight : 1));
    default: return 0;
  }
}

void CQelListView::ScrollByCode(bool horizontal, int code) {
  const int bar = horizontal ? SB_HORZ : SB_VERT;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_POS;
  GetScrollInfo(hwnd, bar, &info);
  SCROLLINFO track = {};
  track.cbSize = sizeof(track);
  track.fMask = SIF_TRACKPOS;
  const int trackPosition = GetScrollInfo(hwnd, bar, &track) ? track.nTrackPos : info.nPos;
  RECT row = {LVIR_BOUNDS, 0, 0, 0};
  const int rowHeight = Send(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)) ? row.bottom - row.top : 0;
  const int pixels = ScrollPixels(horizontal, code, info.nPos, info.nMin, info.nMax, trackPosition, rowHeight);
  if (pixels) Send(LVM_SCROLL, horizontal ? static_cast<WPARAM>(pixels) : 0, horizontal ? 0 : pixels);
}

LRESULT CQelListView::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* notice = reinterpret_cast<NMHDR*>(lParam);
      if (notice->code == static_cast<UINT>(HDN_ENDTRACKW)) Repaint(true);
      // The header's notices are the list view's own as well: it keeps its columns' places by them
      // (under Wine a column widened by a fit or by the mouse would otherwise still draw its cells
      // in the old width, cut, and those after it where the columns stood before). The owner hears
      // them as before; the answer is the list view's.
      if (notice->hwndFrom && notice->hwndFrom == reinterpret_cast<HWND>(Send(LVM_GETHEADER))) {
        const LRESULT own = DefaultStep(message, wParam, lParam);
        CQelControl::WndProc(message, wParam, lParam);
        return own;
      }
      break;
    }
    case QM_NOTIFYREFLECT:
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(LVN_BEGINLABELEDITW)) BeginLabelEdit();
      if (reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(LVN_ENDLABELEDITW)) {
        return EndLabelEdit(reinterpret_cast<const NMLVDISPINFOW*>(lParam));
      }
      break;
    case WM_COMMAND:
      // The label edit's notices are the list view's own: it sizes the edit by them, and a focus
      // loss ends the edit.
      if (lParam && reinterpret_cast<HWND>(lParam) == reinterpret_cast<HWND>(Send(LVM_GETEDITCONTROL)))
        return DefaultStep(message, wParam, lParam);
      break;
    case WM_VSCROLL:
    case WM_HSCROLL:
      ScrollByCode(message == WM_HSCROLL, LOWORD(wParam));
      return 0;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}

// ---- Status bar.

CQelStatusBar::CQelStatusBar(CQelContainer* parent) {
  InitControlClasses(ICC_BAR_CLASSES);
  Create(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, QEL_POS_BOTTOM, kWidth, kHeight, parent);
}

CQelStatusBar::~CQelStatusBar() {
  partCount = 0;
  ResizePartArrays();
}

void CQelStatusBar::ResizePartArrays() {
  partEdges.resize(static_cast<size_t>(partCount));
  partAlignments.resize(static_cast<size_t>(partCount));
}

// A status-bar part's borders and the inset of its text, both sides together.
static constexpr int kPartTextMargin = 12;

// The width a part needs to show its text on one line in the bar's font.
static int PartWidthNeeded(const CQelFont* font, const char16_t* text) {
  if (!text || !*text) return 0;
  return TextWidthInFont(font ? font->handle : nullptr, AsWide(text)) + kPartTextMargin;
}

int CQelStatusBar::AddPart(int width, signed char alignment, const char16_t* text) {
  const int index = partCount++;
  ResizePartArrays();
  partEdges[index] = -1;  // the last part reaches the right border
  Send(SB_SETPARTS, static_cast<WPARAM>(partCount), reinterpret_cast<LPARAM>(partEdges.data()));
  partEdges[index] = std::max(width, PartWidthNeeded(font, text)) + (index > 0 ? partEdges[index - 1] : 0);
  partAlignments[index] = alignment;
  SetPartText(index, text);
  return index;
}

void CQelStatusBar::SetPartText(int index, const char16_t* text) {
  if (index < 0 || index >= partCount) return;
  // A text wider than its part widens it and moves the parts after it (the last one reaches the
  // border anyway).
  if (index + 1 < partCount) {
    const int left = index > 0 ? partEdges[static_cast<size_t>(index) - 1] : 0;
    const int grow = PartWidthNeeded(font, text) - (partEdges[static_cast<size_t>(index)] - left);
    if (grow > 0) {
      for (int i = index; i < partCount; ++i) partEdges[static_cast<size_t>(i)] += grow;
      std::vector<int32_t> shown(partEdges);
      shown.back() = -1;
      Send(SB_SETPARTS, static_cast<WPARAM>(partCount), reinterpret_cast<LPARAM>(shown.data()));
    }
  }
  const signed char alignment = partAlignments[static_cast<size_t>(index)];
  std::u16string shown;
  if (alignment == 0) shown = u"\t";
  if (alignment > 0) shown = u"\t\t";
  const bool none = !text && alignment < 0;
  if (text) shown += text;
  Send(SB_SETTEXTW, static_cast<WPARAM>(index), none ? 0 : reinterpret_cast<LPARAM>(AsWide(shown.c_str())));
}
