// CQelMenuItem2: a node of a menu tree (caption, image, command, shortcut, states). Context menus,
// the dialogs' popup menus and the application menu are such trees; this file holds the tree, its
// broadcasts and its shortcuts.
#pragma once
#include <windows.h>

#include <cstdint>

class CImage;
class CQelControl;

constexpr uint8_t kShortcutShift = 4;
constexpr uint8_t kShortcutCtrl = 8;
constexpr uint8_t kShortcutAlt = 0x10;

class CQelMenuItem2 {
 public:
  // Appended as the last child of `parent` (when not null); image from the resources (none for 0).
  CQelMenuItem2(CQelMenuItem2* parent, const char16_t* caption, int imageId, int commandId, int key, int modifiers);
  // Deletes the children first, unlinks itself, frees caption and image.
  virtual ~CQelMenuItem2();
  CQelMenuItem2(const CQelMenuItem2&) = delete;
  CQelMenuItem2& operator=(const CQelMenuItem2&) = delete;

  // Shows the children as a popup at screen (x, y) and returns when it closes; the chosen command
  // is posted (lParam 0) to the owner form of `owner` after the popups have closed. Nothing while
  // another context popup runs.
  virtual void Popup(CQelControl* owner, int x, int y);
  virtual void EnableCommand(int id, bool isEnabled);
  virtual void CheckCommand(int id, bool isChecked);
  // Checked state (0/1) of the first item with the id in depth-first order; 255 when none.
  virtual uint8_t IsCommandChecked(int id);
  // Sends WM_COMMAND(command id, 0) to `window` for the first enabled item whose shortcut matches
  // the key and the current modifier keys exactly.
  bool HandleShortcut(HWND window, int key);
  // That item (depth first), or null.
  const CQelMenuItem2* FindShortcut(int key) const;

  bool IsSeparator() const;

  CQelMenuItem2* next = nullptr;
  CQelMenuItem2* previous = nullptr;
  CQelMenuItem2* firstChild = nullptr;
  CQelMenuItem2* parent = nullptr;
  CImage* image = nullptr;
  char16_t* caption = nullptr;
  uint8_t modifiers = 0;
  uint16_t key = 0;
  uint16_t commandId = 0;
  bool checked = false;
  bool enabled = true;
  bool bold = false;
};

// The modifier bits of the keys held down now (GetKeyState).
uint8_t CurrentShortcutModifiers();
