// Popup menus: geometry from the portable measuring, painting, selection and submenus, the popup
// chain, and the nested message loop that drives it.
#include "ui/menu_bar.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/wide.h"
#include "ui/font.h"
#include "ui/frame_paint.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/screen_size.h"

// Shows a menu as a chain of popup windows, one for each open level, linked through parentPopup
// and submenu. RunPopupMenu measures and shows the root; RunMenuLoop then takes the thread's
// messages and turns mouse and keys into Select, OpenSubmenu and Choose on the popup concerned. A
// popup that has a window is closed by a posted WM_CLOSE, so objects outlive the request for a
// while; links are cut at once where input must stop reaching them, and s_livePopups tells which
// pointers may still be followed. A chosen command is posted behind the closes, so the loop ends
// before it runs.
bool g_popupMenuOpen = false;

// Every popup object alive, so that a popup never touches a parent or submenu already deleted.
static std::vector<CQelMenuBar2*> s_livePopups;

// Compares addresses only, so it may be asked about a popup that is already deleted; null is not
// live.
static bool IsLive(const CQelMenuBar2* popup) {
  return popup && std::find(s_livePopups.begin(), s_livePopups.end(), popup) != s_livePopups.end();
}

static bool IsShown(const CQelMenuBar2* popup) { return popup->hwnd && IsWindowVisible(popup->hwnd); }

// In order of creation, so a parent comes before its submenu. A popup whose close is still waiting
// in the queue counts as shown while its window is visible.
std::vector<const CQelMenuBar2*> ShownPopupMenus() {
  std::vector<const CQelMenuBar2*> shown;
  for (const CQelMenuBar2* popup : s_livePopups)
    if (IsShown(popup)) shown.push_back(popup);
  return shown;
}

bool AnyPopupMenuShown() { return std::any_of(s_livePopups.begin(), s_livePopups.end(), IsShown); }

// Posted, not sent: the popup is still intact on return, so callers can go on to unlink it or walk
// through it.
static void PostClose(CQelMenuBar2* popup) {
  if (popup && popup->hwnd) PostMessageW(popup->hwnd, WM_CLOSE, kMenuBarCloseCode, 0);
}

CQelMenuBar2::CQelMenuBar2(CQelMenuItem2* menuItem, CQelControl* ownerControl, CQelMenuBar2* parent)
    : menu(menuItem), owner(ownerControl), parentPopup(parent) {
  mdiClient = nullptr;
  exStyle = 0;
  s_livePopups.push_back(this);
}

CQelMenuBar2::~CQelMenuBar2() {
  // Out of the list first, so that the loop below meets only the other popups.
  s_livePopups.erase(std::remove(s_livePopups.begin(), s_livePopups.end(), this), s_livePopups.end());
  if (IsLive(submenu)) PostClose(submenu);
  // Links are cleared in both directions, so that Root and Innermost cannot walk into this object
  // later.
  for (CQelMenuBar2* other : s_livePopups) {
    if (other->parentPopup == this) other->parentPopup = nullptr;
    if (other->submenu == this) other->submenu = nullptr;
  }
}

// In sibling order, separators and disabled items included. A null item gives an empty list, which
// is what Paint gets after CloseMenusOwnedBy has cleared the menu.
std::vector<CQelMenuItem2*> ChildrenOf(CQelMenuItem2* item) {
  std::vector<CQelMenuItem2*> children;
  for (CQelMenuItem2* child = item ? item->firstChild : nullptr; child; child = child->next) children.push_back(child);
  return children;
}

// One element for each item in the same order, because the geometry refers back to the items by
// index.
std::vector<menu::MeasureItem> MeasureItemsOf(const std::vector<CQelMenuItem2*>& items) {
  std::vector<menu::MeasureItem> measured;
  for (CQelMenuItem2* item : items) measured.push_back({item->caption, item->IsSeparator(), item->enabled, item->bold});
  return measured;
}

int MenuTextWidth(const char16_t* caption, bool bold) {
  if (!caption) return 0;
  // Widths are needed before the popup has a window, so the screen's DC stands in for its own.
  HDC dc = GetDC(nullptr);
  HGDIOBJ saved = SelectObject(dc, (bold ? g_menuBoldFont : g_menuFont)->handle);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(caption), static_cast<int>(std::char_traits<char16_t>::length(caption)), &size);
  SelectObject(dc, saved);
  ReleaseDC(nullptr, dc);
  return size.cx;
}

static RECT ToRect(const menu::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

void CQelMenuBar2::ApplyGeometry(const menu::PopupGeometry& g, const std::vector<CQelMenuItem2*>& items) {
  width = g.width;
  height = g.height;
  entryCount = static_cast<int>(g.entryItems.size());
  // Entries are the items that can be selected, and entryItems maps them back: with {0, 2}, entry
  // 0 is items[0] and entry 1 is items[2]. itemRects below is indexed by item instead, so the two
  // kinds of index must not be mixed.
  for (int i = 0; i < entryCount; ++i) entries[i] = {items[static_cast<size_t>(g.entryItems[i])], ToRect(g.entryRects[i])};
  itemRects.clear();
  for (const menu::Rect& r : g.itemRects) itemRects.push_back(ToRect(r));
}

// Also creates and shows the window, at screen coordinates. The window may fail to come up, so
// callers test hwnd afterwards and delete the popup themselves.
void CQelMenuBar2::Measure(int x, int y) {
  const std::vector<CQelMenuItem2*> items = ChildrenOf(menu);
  ApplyGeometry(menu::MeasurePopup(MeasureItemsOf(items), MenuTextWidth), items);
  Show(x, y, width, height, true);
}

static void RegisterMenuBarClass() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  InitQelFramework();
  WNDCLASSEXW wc = {};
  wc.cbSize = sizeof(wc);
  wc.style = CS_DROPSHADOW | CS_OWNDC | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = QelWndProc;
  wc.hInstance = g_instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kMenuBarClassName;
  RegisterClassExW(&wc);
}

void CQelMenuBar2::Show(int x, int y, int w, int h, bool clampToScreen) {
  if (clampToScreen) {
    const SIZE screen = ScreenMetrics(SM_CXMAXIMIZED, SM_CYMAXIMIZED);
    x = menu::ClampToScreen(x, w, screen.cx);
    y = menu::ClampToScreen(y, h, screen.cy);
  }
  RegisterMenuBarClass();
  doubleBuffered = true;
  StartHoverTimer();
  // Null when the owner is a plain control; Create then gets no container, and the owner window is
  // set by hand below.
  auto* container = dynamic_cast<CQelContainer*>(owner);
  CQelControl::Create(exStyle, kMenuBarClassName, nullptr, WS_POPUP | WS_CLIPSIBLINGS, MakePosition(x, y), w, h,
                      container);
  if (!hwnd) return;
  if (!container && owner && owner->hwnd) {
    // For a WS_POPUP window this index sets the owner, not a parent: the popup stays above that
    // window and is destroyed with it.
    SetWindowLongPtrW(hwnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(owner->hwnd));
  }
  created = true;
  CQelControl::SetBackColor(kMenuBackground);
  // Drives the submenu delay counted in WM_TIMER.
  SetTimer(hwnd, menu::kPopupTimerId, menu::kPopupTimerPeriod, nullptr);
  CloseHint();  // a tooltip of the control that opened the menu would lie over its first entries
  // Activation and keyboard focus stay with the window that had them; the keys reach the menu
  // because RunMenuLoop takes them from the queue.
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

// Takes screen coordinates. Gives the entry's index, -1 outside the window, or -2 inside it but on
// no entry, such as a separator, a disabled item or the frame.
int CQelMenuBar2::HitTest(int x, int y) {
  if (!hwnd) return -1;
  RECT window;
  GetWindowRect(hwnd, &window);
  POINT p = {x, y};
  if (!PtInRect(&window, p)) return -1;
  ScreenToClient(hwnd, &p);
  for (int i = 0; i < entryCount; ++i) {
    if (PtInRect(&entries[i].rect, p)) return i;
  }
  return -2;
}

void CQelMenuBar2::Select(int index) {
  // A pointer moving within the selected entry must neither restart the submenu delay nor close
  // the submenu already open.
  if (index == selected) return;
  delayTicks = 0;
  if (submenu) {
    PostClose(submenu);
    // Detached now because the close is only posted: until it is handled, Innermost would still
    // lead keys to the old submenu.
    submenu->parentPopup = nullptr;
    submenu = nullptr;
  }
  // Either index may be -1 for no selection, hence the range checks; only the two rows that change
  // are repainted.
  if (hwnd && selected >= 0 && selected < entryCount) InvalidateRect(hwnd, &entries[selected].rect, TRUE);
  if (hwnd && index >= 0 && index < entryCount) InvalidateRect(hwnd, &entries[index].rect, TRUE);
  selected = index;
}

void CQelMenuBar2::OpenSubmenu(int index) {
  if (index < 0 || index >= entryCount || closing || !hwnd) return;
  CQelMenuItem2* item = entries[index].item;
  if (!item->firstChild) return;
  // The submenu starts at the entry's top right corner, turned into the screen coordinates Measure
  // expects.
  POINT corner = {entries[index].rect.right, entries[index].rect.top};
  ClientToScreen(hwnd, &corner);
  if (submenu) {
    PostClose(submenu);
    submenu->parentPopup = nullptr;
    submenu = nullptr;
  }
  // Submenus take over the owner of the chain, which is how CloseMenusOwnedBy finds each level.
  submenu = new CQelMenuBar2(item, owner, this);
  CQelMenuBar2* opened = submenu;
  opened->Measure(corner.x, corner.y);
  if (!opened->hwnd) {
    delete opened;  // no window owns it
    submenu = nullptr;
  }
}

CQelMenuBar2* CQelMenuBar2::Innermost() {
  CQelMenuBar2* popup = this;
  while (popup->submenu) popup = popup->submenu;
  return popup;
}

CQelMenuBar2* CQelMenuBar2::Root() {
  CQelMenuBar2* popup = this;
  while (popup->parentPopup) popup = popup->parentPopup;
  return popup;
}

void CQelMenuBar2::CloseChain() {
  // The walk goes outwards, so the root's close is posted last: RunMenuLoop returns on that one
  // and has dispatched the inner ones before. Nothing is destroyed during the walk, so parentPopup
  // stays readable.
  for (CQelMenuBar2* popup = Root()->Innermost(); popup; popup = popup->parentPopup) PostClose(popup);
}

// True when the point lies on an entry of some popup in the chain. A press elsewhere closes the
// whole chain, also one on a separator or a disabled item.
bool CQelMenuBar2::HitTestChain(int x, int y) {
  for (CQelMenuBar2* popup = Root()->Innermost(); popup; popup = popup->parentPopup) {
    if (popup->HitTest(x, y) >= 0) return true;
  }
  CloseChain();
  return false;
}

void CQelMenuBar2::Choose(int index) {
  if (index < 0 || index >= entryCount) return;
  const WPARAM command = entries[index].item->commandId;
  // Null once the owner is gone; the menu then closes and the command is dropped.
  HWND target = owner && owner->hwnd ? GetOwnerForm(owner->hwnd) : nullptr;
  // The closes must go into the queue before the command. The loop leaves on the root's close, and
  // WM_COMMAND is left for the loop outside; posted first, it would be dispatched while the menu
  // is still up.
  CloseChain();
  if (target) PostMessageW(target, WM_COMMAND, command, 0);
}

// The mnemonic rule upper-cases with the system's own mapping, independent of the C locale.
static char16_t SystemUpper(char16_t c) {
  // CharUpperW converts a single character when the pointer's high bits are zero and returns it
  // the same way, so the value is widened without a sign.
  return static_cast<char16_t>(reinterpret_cast<uintptr_t>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<uintptr_t>(c)))));
}

// The position in the list is the entry's index. The strings still belong to the menu items.
static std::vector<const char16_t*> EntryCaptions(const CQelMenuBar2* popup) {
  std::vector<const char16_t*> captions;
  for (int i = 0; i < popup->entryCount; ++i) captions.push_back(popup->entries[i].item->caption);
  return captions;
}

int CQelMenuBar2::FindMnemonic(char16_t ch, int from) {
  return menu::FindMnemonic(EntryCaptions(this), ch, from, SystemUpper);
}

// Acts on the innermost popup, whichever one of the chain it is called on. HandleMenuKey only
// decides, from a snapshot of the state; the changes are made here.
void CQelMenuBar2::HandleKey(int key) {
  CQelMenuBar2* popup = Innermost();
  // Checked before entries is indexed below, as nothing may be selected yet.
  const bool hasSelection = popup->selected >= 0 && popup->selected < popup->entryCount;
  const menu::PopupKeyState state = {popup->selected, popup->entryCount, popup->parentPopup != nullptr,
                                     hasSelection && popup->entries[popup->selected].item->firstChild != nullptr};
  const menu::KeyResult result = menu::HandleMenuKey(key, state);
  switch (result.action) {
    case menu::KeyAction::kSelect:
      popup->Select(result.index);
      break;
    case menu::KeyAction::kOpenSubmenu:
      popup->OpenSubmenu(result.index);
      break;
    case menu::KeyAction::kCloseInnermost:
      // For the root there is no link to cut, and this close is what ends RunMenuLoop.
      PostClose(popup);
      // Out of the chain at once, so that a second key acts on the popup below it.
      if (popup->parentPopup) {
        popup->parentPopup->submenu = nullptr;
        popup->parentPopup = nullptr;
      }
      break;
    case menu::KeyAction::kCommand:
      popup->Choose(result.index);
      break;
    case menu::KeyAction::kNone:
      break;
  }
}

// ---- Painting.

static void DrawPixels(HDC dc, int x0, int y0, const POINT* points, size_t count, COLORREF colour) {
  for (size_t i = 0; i < count; ++i) SetPixel(dc, x0 + points[i].x, y0 + points[i].y, colour);
}

// A check mark of single pixels inside a 20 x 20 icon box.
static void DrawCheckMark(HDC dc, int boxLeft, int boxTop) {
  std::vector<POINT> points;
  // The short stroke falls from (6,10) to (8,12), the long one rises from (9,11) to (13,7). Each
  // column gets two pixels, one below the other.
  for (int i = 0; i <= 2; ++i) points.insert(points.end(), {{6 + i, 10 + i}, {6 + i, 11 + i}});
  for (int i = 0; i <= 4; ++i) points.insert(points.end(), {{9 + i, 11 - i}, {9 + i, 12 - i}});
  DrawPixels(dc, boxLeft, boxTop, points.data(), points.size(), 0x000000);
}

void DrawSubmenuArrow(HDC dc, int x, int y) {
  // A triangle pointing right: column 6 has 7 pixels (rows 5 to 11), column 7 has 5, column 8 has
  // 3, and the tip is at (9,8).
  static const POINT kArrow[] = {{6, 5}, {6, 6}, {6, 7}, {6, 8}, {6, 9}, {6, 10}, {6, 11}, {7, 6}, {7, 7},
                                 {7, 8}, {7, 9}, {7, 10}, {8, 7}, {8, 8}, {8, 9}, {9, 8}};
  DrawPixels(dc, x, y, kArrow, sizeof(kArrow) / sizeof(kArrow[0]), 0x000000);
}

void DrawMenuHighlight(HDC dc, const RECT& r) {
  FillGradientStops(dc, r.left, r.top, r.right, r.bottom, kMenuHighlightStops, kMenuHighlightPositions, 4);
  // Framed after the fill, which would otherwise cover the border.
  FrameRectColor(dc, r.left, r.top, r.right, r.bottom, kMenuHighlightFrame);
}

void DrawMenuCaption(HDC dc, const CQelMenuItem2* item, const RECT& textRect, bool highlighted, int shortcutRight) {
  if (!item->caption) return;
  HGDIOBJ savedFont = SelectObject(dc, (item->bold ? g_menuBoldFont : g_menuFont)->handle);
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, !item->enabled ? kMenuDisabledText : highlighted ? kMenuHighlightedText : kMenuItemText);
  // A tab divides the caption: in "Open\tCtrl+O" the part before it is drawn at the left and the
  // rest as a shortcut ending at shortcutRight.
  const char16_t* tab = item->caption;
  while (*tab && *tab != u'\t') ++tab;
  RECT r = textRect;
  // Without DT_NOPREFIX an ampersand is not drawn but underlines the letter after it, which shows
  // the mnemonic.
  DrawTextW(dc, AsWide(item->caption), static_cast<int>(tab - item->caption), &r, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
  if (*tab && tab[1]) {
    const int length = static_cast<int>(std::char_traits<char16_t>::length(tab + 1));
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, AsWide(tab + 1), length, &size);
    const UINT savedAlign = SetTextAlign(dc, TA_RIGHT | TA_TOP);
    // Centred by hand, as TextOutW does not do it: text 16 high in a row from 0 to 22 starts at 3.
    TextOutW(dc, shortcutRight, (textRect.top + textRect.bottom - size.cy) / 2, AsWide(tab + 1), length);
    SetTextAlign(dc, savedAlign);
  }
  SelectObject(dc, savedFont);
}

void CQelMenuBar2::PaintItem(HDC dc, CQelMenuItem2* item, const RECT* rect, bool highlighted, int popupWidth) {
  const RECT& r = *rect;
  if (highlighted) DrawMenuHighlight(dc, r);
  const int boxLeft = r.left + (menu::kLeftColumn - menu::kIconSize) / 2 - 2;
  // The box begins 2 pixels above and left of the centred icon. With 16-pixel icons and a row from
  // 0 to 22 it starts at 1 and the picture at 3.
  const int boxTop = (r.top + r.bottom - menu::kIconSize) / 2 - 2;
  // Drawn over the highlight, so a checked item keeps its cell while selected. With a picture, the
  // cell alone shows the check.
  if (item->checked) {
    const int cellRight = r.left + menu::kLeftColumn - 1;
    FillSolidRect(dc, r.left, r.top, cellRight, r.bottom, kMenuCheckedCell);
    FrameRectColor(dc, r.left, r.top, cellRight, r.bottom, kMenuHighlightFrame);
  }
  if (item->image) {
    // The pictures of a tree may be drawn for the application menu's large rows: here 16 x 16.
    item->image->AlphaBlendWithin(dc, boxLeft + 2, boxTop + 2, menu::kIconSize, item->enabled ? 255 : kDisabledImageOpacity);
  } else if (item->checked) {
    DrawCheckMark(dc, boxLeft, boxTop);
  }
  const RECT text = {menu::kLeftColumn + menu::kIconGap + 1, r.top, r.right - 16, r.bottom};
  DrawMenuCaption(dc, item, text, highlighted, r.right - 16);
  if (item->firstChild) DrawSubmenuArrow(dc, popupWidth - 18, (r.top + r.bottom - 16) / 2);
}

void CQelMenuBar2::Paint(HDC dc) {
  FrameRectColor(dc, 0, 0, width, height, kMenuFrame);
  FillGradientRect(dc, 1, 1, menu::kLeftColumn + 1, height - 1, kMenuLeftColumnFrom, kMenuLeftColumnTo,
                   kGradientHorizontal);
  DrawLineColour(dc, menu::kLeftColumn + 1, 1, menu::kLeftColumn + 1, height - 1, kMenuColumnLine);
  // Read anew from the menu, while itemRects dates from the measuring; the loops stop at the
  // shorter of the two.
  const std::vector<CQelMenuItem2*> items = ChildrenOf(menu);
  for (size_t i = 0; i < items.size() && i < itemRects.size(); ++i) {
    if (items[i]->IsSeparator()) {
      DrawLineColour(dc, itemRects[i].left, itemRects[i].top, itemRects[i].right, itemRects[i].top, kMenuColumnLine);
    }
  }
  for (size_t i = 0; i < items.size() && i < itemRects.size(); ++i) {
    // Disabled items are not entries, so the last loop would miss them; they are drawn here and
    // are not highlighted.
    if (!items[i]->IsSeparator() && !items[i]->enabled) PaintItem(dc, items[i], &itemRects[i], false, width);
  }
  for (int i = 0; i < entryCount; ++i) PaintItem(dc, entries[i].item, &entries[i].rect, i == selected, width);
}

LRESULT CQelMenuBar2::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      // Painted off screen and copied, so that moving the selection does not flicker.
      HDC memory = CreateCompatibleDC(dc);
      // Made from the window's DC, because a new memory DC is monochrome and its compatible bitmap
      // would be too. At least 1 x 1, since a zero size also gives a monochrome bitmap.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(width, 1), std::max(height, 1));
      HGDIOBJ savedBitmap = SelectObject(memory, bitmap);
      FillSolidRect(memory, 0, 0, width, height, kMenuBackground);
      // An exception must not leave the window procedure or skip EndPaint, without which WM_PAINT
      // would keep coming. What was drawn up to then is copied.
      try {
        Paint(memory);
      } catch (...) {
      }
      BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
      // A bitmap cannot be deleted properly while it is selected into a DC.
      SelectObject(memory, savedBitmap);
      DeleteObject(bitmap);
      DeleteDC(memory);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      // WM_PAINT covers the whole popup, so erasing first would only flicker.
      return 1;
    case WM_TIMER:
      if (wParam != menu::kPopupTimerId) break;
      if (!closing && delayTicks < menu::kSubmenuDelayTicks) {
        ++delayTicks;
        // Opens once, on the tick that reaches the limit; the counter then rests there until
        // Select sets it back to 0.
        if (delayTicks == menu::kSubmenuDelayTicks && selected >= 0 && selected < entryCount) OpenSubmenu(selected);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // Goes with SW_SHOWNOACTIVATE: a click on the popup does not take the activation from the
      // owner's window either.
      return MA_NOACTIVATE;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      return 0;  // RunMenuLoop acts on the mouse; no capture for the popup
    case WM_ACTIVATEAPP:
      // Another program comes to the front: the popups would float over it.
      if (!wParam) CloseChain();
      return 0;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

// ---- The loop.

// The entry under the pointer is selected only when the pointer moved there: a popup shown under a
// resting pointer is told of it by a move to where it rests, which Wine may deliver after the keys
// the user already chose an entry with, and Enter would then run the entry under the pointer.
static void TrackMouse(CQelMenuBar2* root, POINT p, bool moved) {
  // From the innermost outwards, since a submenu may lie over its parent: the first popup
  // containing the point decides.
  for (CQelMenuBar2* popup = root->Innermost(); popup; popup = popup->parentPopup) {
    const int hit = popup->HitTest(p.x, p.y);
    if (hit != -1) SetCursor(g_cursorTable[0]);
    // On a separator or the frame the selection stays, and popups beneath are not asked.
    if (hit == -2) return;
    if (hit >= 0) {
      if (moved) popup->Select(hit);
      return;
    }
  }
}

static void ReleaseMouse(CQelMenuBar2* root, POINT p) {
  for (CQelMenuBar2* popup = root->Innermost(); popup; popup = popup->parentPopup) {
    const int hit = popup->HitTest(p.x, p.y);
    // A release on no entry does nothing, so letting go of the button that opened the menu leaves
    // it open.
    if (hit < 0) continue;
    if (popup->entries[hit].item->firstChild) {
      // A click opens the submenu at once, without waiting for the timer.
      popup->OpenSubmenu(hit);
    } else {
      popup->Choose(hit);
    }
    return;
  }
}

static void TypeCharacter(CQelMenuBar2* root, char16_t ch) {
  CQelMenuBar2* popup = root->Innermost();
  const int found = menu::FindMnemonicAfterSelection(EntryCaptions(popup), ch, popup->selected, SystemUpper);
  // The match is only selected, not run; without one the selection stays.
  if (found >= 0) popup->Select(found);
}

int RunMenuLoop(CQelMenuBar2* root) {
  if (!root || !root->hwnd) return 0;
  // Kept apart from the object, which may be deleted by a message dispatched here; IsWindow is
  // asked before root is used again.
  const HWND rootWindow = root->hwnd;
  POINT pointer = {};
  if (!GetCursorPos(&pointer)) pointer = {LONG_MIN, LONG_MIN};  // then the first move counts
  MSG message;
  for (;;) {
    if (!IsWindow(rootWindow)) return 0;  // destroyed with its owner: the object is gone too
    // No window filter: keys go to the focused window, which is not the popup, and must still be
    // caught here.
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) {
      // The program ends: no popup may stay on the screen, and the outer loop must end too.
      root->CloseChain();
      PostQuitMessage(static_cast<int>(message.wParam));
      return 0;
    }
    if (got == -1) return 0;
    // Comes before the switch because WM_KEYDOWN is not dispatched: this posts the WM_CHAR that
    // TypeCharacter needs.
    TranslateMessage(&message);
    switch (message.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: {
        const bool moved = message.pt.x != pointer.x || message.pt.y != pointer.y;
        pointer = message.pt;
        TrackMouse(root, message.pt, moved);
        continue;
      }
      case WM_LBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
        // A press beside the entries has closed the chain and is swallowed, so it does not also
        // act on the window under the pointer.
        if (!root->HitTestChain(message.pt.x, message.pt.y)) continue;
        break;
      case WM_LBUTTONUP:
      case WM_NCLBUTTONUP:
        ReleaseMouse(root, message.pt);
        continue;
      case WM_KEYDOWN:
        root->HandleKey(static_cast<int>(message.wParam));
        continue;
      case WM_CHAR:
      case WM_UNICHAR:
        // WM_UNICHAR can carry code points above 0xFFFF, which the cast would cut to a different
        // character.
        if (message.wParam <= 0xFFFF) TypeCharacter(root, static_cast<char16_t>(message.wParam));
        continue;
      case WM_CLOSE:
      case WM_DESTROY:
        // Returns without touching root again, as handling the message may have freed it. A
        // submenu's close is dispatched below and the loop goes on.
        if (message.hwnd == rootWindow) return static_cast<int>(DispatchMessageW(&message));
        break;
      default:
        break;
    }
    DispatchMessageW(&message);
  }
}

// Takes over root, which must come from new: it is deleted here when no window appears, and
// otherwise goes with its window. Callers should not use the pointer afterwards. x and y are
// screen coordinates.
int RunPopupMenu(CQelMenuBar2* root, int x, int y) {
  int result = 0;
  try {
    root->Measure(x, y);
    if (!root->hwnd) {
      delete root;  // no window owns it
      return 0;
    }
    result = RunMenuLoop(root);
  } catch (...) {
    // An exception only ends the popup.
    if (IsLive(root)) root->CloseChain();
  }
  return result;
}

void CloseAllPopupMenus() {
  // Roots are collected first and checked again with IsLive, so the closing does not depend on the
  // list staying unchanged.
  std::vector<CQelMenuBar2*> roots;
  for (CQelMenuBar2* popup : s_livePopups)
    if (!popup->parentPopup && IsShown(popup)) roots.push_back(popup);
  for (CQelMenuBar2* root : roots)
    if (IsLive(root)) root->CloseChain();
}

void CloseMenusOwnedBy(CQelControl* owner) {
  if (!owner) return;
  for (CQelMenuBar2* popup : s_livePopups) {
    if (popup->owner != owner) continue;
    // The popup still gets paint, timer and mouse messages until its close arrives. With owner,
    // menu and entries cleared, Paint draws no items, HitTest finds no entry and Choose returns
    // early, so nothing reaches the departed owner or its items.
    popup->owner = nullptr;
    popup->menu = nullptr;
    popup->entryCount = 0;
    popup->itemRects.clear();
    PostClose(popup);
  }
}
