// Menu trees: building, broadcasts of enable and check states, and keyboard shortcuts.
#include "ui/menu_item.h"

#include <cstdlib>

#include "model/text.h"
#include "ui/image.h"
#include "ui/menu_bar.h"
#include "ui/resource_image.h"

// Links items into a tree through raw parent, child and sibling pointers, where each parent
// deletes its children. A new item with a parent goes to the end of that parent's child list, so
// creation order is list order. Enable and check changes visit the whole subtree, while the
// checked-state query and the shortcut search stop at the first match, an item coming before its
// children. A matched shortcut is sent to the window as WM_COMMAND, and Popup hands the item to a
// nested message loop.
CQelMenuItem2::CQelMenuItem2(CQelMenuItem2* parentItem, const char16_t* text, int imageId, int command, int shortcutKey,
                             int shortcutModifiers)
    : image(CreateImageFromResource(imageId)),
      caption(CopyString(text)),
      modifiers(static_cast<uint8_t>(shortcutModifiers)),
      key(static_cast<uint16_t>(shortcutKey)),
      commandId(static_cast<uint16_t>(command)) {
  if (!parentItem) return;
  parent = parentItem;
  if (!parentItem->firstChild) {
    parentItem->firstChild = this;
    return;
  }
  CQelMenuItem2* last = parentItem->firstChild;
  while (last->next) last = last->next;
  last->next = this;
  previous = last;
}

CQelMenuItem2::~CQelMenuItem2() {
  while (firstChild) delete firstChild;  // each child unlinks itself
  if (previous) previous->next = next;
  if (next) next->previous = previous;
  // Moving the parent's firstChild on is what ends the delete loop above when the parent is being
  // destroyed; otherwise it would delete the same child again.
  if (parent && parent->firstChild == this) parent->firstChild = next;
  std::free(caption);
  delete image;
}

void CQelMenuItem2::Popup(CQelControl* owner, int x, int y) {
  if (g_popupMenuOpen) return;
  // Set before the nested loop starts, because messages dispatched there can call Popup again; the
  // catch below ensures the flag is cleared after an exception too.
  g_popupMenuOpen = true;
  try {
    RunPopupMenu(new CQelMenuBar2(this, owner, nullptr), x, y);
  } catch (...) {
    // An exception only ends the popup.
  }
  g_popupMenuOpen = false;
}

void CQelMenuItem2::EnableCommand(int id, bool isEnabled) {
  // The walk goes on after a match, so several items sharing one id change together.
  if (commandId == id) enabled = isEnabled;
  for (CQelMenuItem2* child = firstChild; child; child = child->next) child->EnableCommand(id, isEnabled);
}

void CQelMenuItem2::CheckCommand(int id, bool isChecked) {
  if (commandId == id) checked = isChecked;
  for (CQelMenuItem2* child = firstChild; child; child = child->next) child->CheckCommand(id, isChecked);
}

uint8_t CQelMenuItem2::IsCommandChecked(int id) {
  if (commandId == id) return checked ? 1 : 0;
  for (CQelMenuItem2* child = firstChild; child; child = child->next) {
    uint8_t state = child->IsCommandChecked(id);
    // Only 255 means "not found"; a 0 from an unchecked match also ends the search.
    if (state != 255) return state;
  }
  return 255;
}

uint8_t CurrentShortcutModifiers() {
  uint8_t bits = 0;
  if (GetKeyState(VK_SHIFT) < 0) bits |= kShortcutShift;
  if (GetKeyState(VK_CONTROL) < 0) bits |= kShortcutCtrl;
  if (GetKeyState(VK_MENU) < 0) bits |= kShortcutAlt;
  return bits;
}

bool CQelMenuItem2::HandleShortcut(HWND window, int pressed) {
  const CQelMenuItem2* item = FindShortcut(pressed);
  if (item) SendMessageW(window, WM_COMMAND, item->commandId, 0);
  return item != nullptr;
}

const CQelMenuItem2* CQelMenuItem2::FindShortcut(int pressed) const {
  // Modifiers must be equal, not merely included: with Ctrl and Shift held the bits are 8 + 4 =
  // 12, so an item with modifiers 8 does not match. A disabled item is passed over, but its
  // children are still searched.
  if (enabled && key != 0 && key == pressed && modifiers == CurrentShortcutModifiers()) return this;
  for (const CQelMenuItem2* child = firstChild; child; child = child->next)
    if (const CQelMenuItem2* item = child->FindShortcut(pressed)) return item;
  return nullptr;
}

bool CQelMenuItem2::IsSeparator() const { return caption && caption[0] == u'-' && caption[1] == 0; }
