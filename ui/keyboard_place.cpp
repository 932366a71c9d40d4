// The keyboard's place before a window in front took it, and its way back.
#include "ui/keyboard_place.h"

namespace {

bool HasStyle(HWND window, LONG style) { return (GetWindowLongW(window, GWL_STYLE) & style) == style; }

}  // namespace

KeyboardPlace::KeyboardPlace() {
  HWND window = GetFocus();
  if (!window) return;
  chain_[count_++] = window;
  // The controls around it that take the keyboard themselves (a grid around its editor); the form
  // and the panels in between take none.
  for (HWND parent = GetParent(window); count_ < kDepthLimit && parent && HasStyle(window, WS_CHILD);
       window = parent, parent = GetParent(parent))
    if (HasStyle(parent, WS_CHILD | WS_TABSTOP)) chain_[count_++] = parent;
}

HWND KeyboardPlace::Window() const {
  for (int i = 0; i < count_; ++i) {
    HWND window = chain_[i];
    if (IsWindow(window) && IsWindowVisible(window) && IsWindowEnabled(window)) return window;
  }
  return nullptr;
}
