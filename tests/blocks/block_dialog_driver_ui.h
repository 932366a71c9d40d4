// GUI test helper for the block dialogs: acts inside a dialog's modal loop as a user would (a
// one-shot thread timer runs the steps on the active window once the loop runs), and finds, types
// into and clicks the dialog's controls.
//
//   WhenDialogOpens([](HWND dialog) { TypeInto(FindEdit(dialog, 0), L"5"); ClickButton(dialog, L"OK"); });
//   block->PropertyDialog(onChange, &calls);
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "model/ports.h"
#include "support/window_text_ui.h"

namespace dialog_driver {

inline std::function<void(HWND)>& PendingSteps() {
  static std::function<void(HWND)> steps;
  return steps;
}

inline UINT_PTR& PendingTimer() {
  static UINT_PTR timer = 0;
  return timer;
}

inline void CALLBACK RunPendingSteps(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PendingTimer() = 0;
  std::function<void(HWND)> steps = std::move(PendingSteps());
  PendingSteps() = nullptr;
  if (steps) steps(GetActiveWindow());
}

}  // namespace dialog_driver

// Runs `steps` on the next modal dialog, inside its loop.
inline void WhenDialogOpens(std::function<void(HWND)> steps) {
  dialog_driver::PendingSteps() = std::move(steps);
  dialog_driver::PendingTimer() = SetTimer(nullptr, 0, 10, dialog_driver::RunPendingSteps);
}

// Drops steps that no dialog took (a dialog that did not open), so that they cannot act on a later
// one. True when there were such steps.
inline bool ForgetDialogSteps() {
  if (!dialog_driver::PendingTimer()) return false;
  KillTimer(nullptr, dialog_driver::PendingTimer());
  dialog_driver::PendingTimer() = 0;
  dialog_driver::PendingSteps() = nullptr;
  return true;
}

// The `index`-th child edit (spin edits and memos are "EDIT" windows), in creation order.
inline HWND FindEdit(HWND dialog, int index) {
  HWND edit = nullptr;
  for (int i = 0; i <= index; ++i) edit = FindWindowExW(dialog, edit, L"EDIT", nullptr);
  return edit;
}

inline HWND FindButton(HWND dialog, const wchar_t* caption) { return FindWindowExW(dialog, nullptr, L"BUTTON", caption); }

// Replaces the whole text of an edit by typing `text` over it.
inline void TypeInto(HWND edit, const wchar_t* text) {
  SetFocus(edit);
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  for (const wchar_t* c = text; *c; ++c) SendMessageW(edit, WM_CHAR, *c, 1);
}

// A left click inside the button, as the mouse gives it.
inline void ClickButton(HWND dialog, const wchar_t* caption) {
  HWND button = FindButton(dialog, caption);
  SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

// The caption's close button (the dialog's result 0).
inline void CloseByCaption(HWND dialog) { PostMessageW(dialog, WM_CLOSE, 0, 0); }

// The user value of a change callback: counts the calls and lets a test look at the block as the
// callback finds it (before the change).
struct ChangeWatch {
  int calls = 0;
  std::function<void()> atCall;
};
inline void WatchChange(void* userValue) {
  auto* watch = static_cast<ChangeWatch*>(userValue);
  ++watch->calls;
  if (watch->atCall) watch->atCall();
}

// The names of a block's inputs or outputs, "" for a port without name.
template <typename Port>
std::vector<std::u16string> NamesOf(const blk::PortList<Port>& ports) {
  std::vector<std::u16string> names;
  for (const Port* port : ports) names.push_back(port->name ? port->name : u"");
  return names;
}
