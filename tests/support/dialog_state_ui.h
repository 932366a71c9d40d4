// A window's whole shown state as one text, to compare before and after a user's step: every
// control below it with its class, place, text, visibility, enabled state, check and list choice
// (an editable box's text).
// The keyboard focus and the selected part of a text are not in it (leaving a list by Tab moves them).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/window_text_ui.h"

namespace dialog_state {

inline std::string Line(HWND root, HWND window, int depth) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  RECT r;
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, root, reinterpret_cast<POINT*>(&r), 2);
  std::u16string line(static_cast<size_t>(depth) * 2, u' ');
  line += AsU16(className);
  line += u" " + WindowText(window);
  std::string state = Utf8(line);
  state += " at " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left) +
           "x" + std::to_string(r.bottom - r.top);
  state += IsWindowVisible(window) ? " shown" : " hidden";
  state += IsWindowEnabled(window) ? "" : " disabled";
  const std::wstring kind = className;
  if (kind == L"Button") state += " check " + std::to_string(SendMessageW(window, BM_GETCHECK, 0, 0));
  if (kind == L"ComboBox") {
    const LRESULT count = SendMessageW(window, CB_GETCOUNT, 0, 0);
    // An editable box's choice is the text it shows, whichever item its list marks for it.
    const bool editable = (GetWindowLongW(window, GWL_STYLE) & 3) == CBS_DROPDOWN;
    if (!editable) state += " choice " + std::to_string(SendMessageW(window, CB_GETCURSEL, 0, 0));
    state += " of";
    for (LRESULT i = 0; i < count; ++i) {
      wchar_t item[128] = {};
      if (SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 128)
        SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
      state += " [" + Utf8(AsU16(item)) + "]";
    }
  }
  if (kind == WC_LISTVIEWW) state += " rows " + std::to_string(SendMessageW(window, LVM_GETITEMCOUNT, 0, 0));
  return state + "\n";
}

inline void Append(HWND root, HWND parent, int depth, std::string& state) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // A drop-down list's own list window lives apart from the box and shows only while it is open.
    state += Line(root, child, depth);
    Append(root, child, depth + 1, state);
  }
}

}  // namespace dialog_state

// The state of `root` and every window below it, one line a window in window order.
inline std::string ShownState(HWND root) {
  std::string state = dialog_state::Line(root, root, 0);
  dialog_state::Append(root, root, 1, state);
  return state;
}
