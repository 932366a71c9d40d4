// CQelMenuBar2: the framework's popup menu, a borderless window listing the children of a menu
// item, with submenus opening to the right; RunMenuLoop, the nested message loop that drives a
// chain of popups by mouse and keyboard until the root popup closes. The popup never takes the
// activation: every mouse and key message reaches it through RunMenuLoop.
#pragma once
#include "platform/menu_math.h"
#include "ui/form.h"

#include <vector>

class CQelMenuItem2;
class CQelMenuBar2;

// ---- The menus' fixed look.
constexpr COLORREF kMenuBackground = 0xF6F6F6;
constexpr COLORREF kMenuFrame = 0x962D00;
constexpr COLORREF kMenuItemText = 0x000000;
constexpr COLORREF kMenuHighlightedText = 0x000000;
constexpr COLORREF kMenuDisabledText = 0xC0C0C0;
constexpr COLORREF kMenuHighlightStops[4] = {0xE2FEFF, 0x9FE7FF, 0x5FD5FF, 0xE0FDFF};
constexpr float kMenuHighlightPositions[4] = {0.0f, 0.4f, 0.4f, 1.0f};
constexpr COLORREF kMenuHighlightFrame = 0x962D00;
constexpr COLORREF kMenuCheckedCell = 0x5FD5FF;
constexpr COLORREF kMenuLeftColumnFrom = 0xFFEFE3;
constexpr COLORREF kMenuLeftColumnTo = 0xE4AC86;
constexpr COLORREF kMenuColumnLine = 0xCB8C6A;
constexpr wchar_t kMenuBarClassName[] = L"menuBar2Class";
constexpr int kMenuBarCloseCode = 2;     // wParam of the WM_CLOSE that closes a popup
constexpr BYTE kDisabledImageOpacity = 128;

// A context popup is running (only one at a time).
extern bool g_popupMenuOpen;
// Any popup, the application menu's included, shows on the screen.
bool AnyPopupMenuShown();
// The popups that show on the screen, the application menu's included.
std::vector<const CQelMenuBar2*> ShownPopupMenus();

struct MenuEntry {
  CQelMenuItem2* item;
  RECT rect;  // client coordinates
};

class CQelMenuBar2 : public CQelForm {
 public:
  // Lists the children of `menu`; commands go to the owner form of `owner`'s window.
  CQelMenuBar2(CQelMenuItem2* menu, CQelControl* owner, CQelMenuBar2* parent);
  // Closes its open submenu and leaves its parent's submenu pointer.
  ~CQelMenuBar2() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Slot 13: computes the entries and shows the popup at screen (x, y), kept on the screen.
  virtual void Measure(int x, int y);
  // Slot 14: one row (icon cell, caption, shortcut text, submenu arrow).
  virtual void PaintItem(HDC dc, CQelMenuItem2* item, const RECT* rect, bool highlighted, int width);
  // Slot 15: the whole popup.
  virtual void Paint(HDC dc);
  // Slot 16: true when a popup of the chain has an entry at the screen point; else closes the chain.
  virtual bool HitTestChain(int x, int y);

  // Creates and shows the window (never activated); clamps to the screen when asked.
  void Show(int x, int y, int width, int height, bool clampToScreen);
  // Screen point: -1 outside the window, -2 inside on no entry, else the entry index.
  int HitTest(int x, int y);
  void Select(int index);
  void OpenSubmenu(int index);
  // Posts WM_CLOSE to every popup from the innermost submenu up to the root.
  void CloseChain();
  int FindMnemonic(char16_t ch, int from);
  void HandleKey(int key);
  CQelMenuBar2* Innermost();
  CQelMenuBar2* Root();
  // Closes the chain and posts the chosen command (lParam 0) to the owner's form.
  void Choose(int index);

  CQelMenuItem2* menu;
  CQelControl* owner;
  int selected = 0;
  int delayTicks = 0;
  int entryCount = 0;
  MenuEntry entries[menu::kMaxEntries] = {};
  CQelMenuBar2* submenu = nullptr;
  CQelMenuBar2* parentPopup = nullptr;
  int width = 0;
  int height = 0;
  // Rows of every child of the menu (separators: their line's y in top), painted in this geometry.
  std::vector<RECT> itemRects;

 protected:
  // Takes a computed geometry for the children listed in `items` order.
  void ApplyGeometry(const menu::PopupGeometry& geometry, const std::vector<CQelMenuItem2*>& items);
};

// Runs the popups' message loop until the root popup closes: the result of dispatching the root's
// closing message, or 0 when WM_QUIT arrived (it is posted again for the outer loop).
int RunMenuLoop(CQelMenuBar2* root);

// Creates the root popup's window at screen (x, y) and runs RunMenuLoop on it; an exception only
// ends the popup. Takes ownership of `root` (its window deletes it).
int RunPopupMenu(CQelMenuBar2* root, int x, int y);

// Closes every popup on the screen, as a click outside them does (the closes are posted).
void CloseAllPopupMenus();

// Closes every popup whose owner is `owner` and makes it forget its items: called when a control
// (and with it its context menu) goes away while a popup of it may be open.
void CloseMenusOwnedBy(CQelControl* owner);

// Pieces of a menu row shared by the ordinary popup and the application menu.
void DrawMenuHighlight(HDC dc, const RECT& rect);
// The caption before the tab in `textRect` (mnemonic underlined), the shortcut text after it ending at
// shortcutRight, in the item's font and state colour.
void DrawMenuCaption(HDC dc, const CQelMenuItem2* item, const RECT& textRect, bool highlighted, int shortcutRight);
// A right-pointing arrow of single pixels with its 16 x 16 cell at (x, y).
void DrawSubmenuArrow(HDC dc, int x, int y);

// The children of a menu item as the portable measuring wants them.
std::vector<menu::MeasureItem> MeasureItemsOf(const std::vector<CQelMenuItem2*>& items);
std::vector<CQelMenuItem2*> ChildrenOf(CQelMenuItem2* item);
// Width of a caption in the menu font (bold or normal), from a screen DC.
int MenuTextWidth(const char16_t* caption, bool bold);
