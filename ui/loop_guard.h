// LoopGuard: a scope object a window holds while one of its nested message loops is on the stack
// (a run's pump, a modal form, a message box or file dialog). A loop dispatches whatever is posted
// meanwhile; closes and commands that would free or change what the code under the loop still
// uses are remembered instead and posted again, in their order, once the loops they wait for have
// ended.
#pragma once
#include <windows.h>

#include <functional>

class LoopGuard {
 public:
  // `window`: the window whose loop this is, or null for a loop that belongs to no window (a modal
  // form's or a message box's loop, run inside whatever operation opened it). `stop` asks the loop
  // to end soon (null: only its user ends it). With `holdsCommands`, commands and the closes of
  // document windows wait while it lives; a run lets them through (its root refuses on its own).
  explicit LoopGuard(HWND window, std::function<void()> stop = nullptr, bool holdsCommands = true);
  ~LoopGuard();
  LoopGuard(const LoopGuard&) = delete;
  LoopGuard& operator=(const LoopGuard&) = delete;

  // For the WM_CLOSE of a window: true (remembered with its wParam) while a loop of that window, or
  // a loop that holds commands, is on the stack.
  static bool DeferClose(HWND window, WPARAM wParam);
  // For the main window's WM_CLOSE: true (remembered) while any loop is on the stack.
  static bool DeferMainClose(HWND window, WPARAM wParam);
  // For a WM_COMMAND: true (remembered) while a loop that holds commands is on the stack.
  static bool DeferCommand(HWND window, WPARAM wParam, LPARAM lParam);
  // The same for any other posted message that must not act under such a loop (a dropped file).
  static bool DeferMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // True while any loop is on the stack.
  static bool AnyRunning();
  // Asks every loop that can be stopped to end.
  static void StopAll();
  // Loops of this window on the stack.
  static int Count(HWND window);
  // Loops on the stack.
  static int Depth();

 private:
  friend struct LoopGuardList;
  HWND window_;
  std::function<void()> stop_;
  bool holdsCommands_;
};
