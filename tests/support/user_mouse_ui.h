// Clicks as a user does: the real mouse moves to a control's place on the screen, its left button
// goes down, stays down while the program's loop runs, and comes up again. Controls that start
// timers of their own while the button is held (the spin edit's arrows) show here what a user sees.
#pragma once
#include <windows.h>

#include "support/mouse_move.h"
#include "ui/spin_edit.h"

// Every test program that uses this has its own: dispatches every waiting message.
void PumpPending();

namespace user_mouse {

// How long a quick click holds the button: a real click, not an instant down-up pair.
constexpr DWORD kQuickClick = 150;

// Dispatches whatever arrives for about `milliseconds`, with the test program's own PumpPending.
inline void RunLoopFor(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < milliseconds) {
    PumpPending();
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
  PumpPending();
}

inline void SendButton(DWORD flag) {
  INPUT input = {};
  input.type = INPUT_MOUSE;
  input.mi.dwFlags = flag;
  SendInput(1, &input, sizeof(input));
}

// Moves the real mouse to the screen point.
inline void MoveScreen(POINT p) { SendMouseMove(p); }

// Moves the real mouse to the screen point and waits until it stays there with the loop running:
// under Wine the X server's answer to an earlier move can come late on a busy machine and put the
// cursor back where it was (a click would then land there, or a button pressed here see a drag).
// False when it never stays.
inline bool SettleCursor(POINT p) {
  int steady = 0;
  MoveScreen(p);
  for (const DWORD start = GetTickCount(); GetTickCount() - start < 3000;) {
    RunLoopFor(10);
    POINT at;
    GetCursorPos(&at);
    if (at.x == p.x && at.y == p.y) {
      if (++steady == 3) return true;
    } else {
      steady = 0;
      MoveScreen(p);
    }
  }
  return false;
}

// Moves the real mouse to the point given in the window's client coordinates.
inline void MoveTo(HWND window, POINT client) {
  POINT p = client;
  ClientToScreen(window, &p);
  SettleCursor(p);
}

}  // namespace user_mouse

// Presses the left button at the point, holds it `holdMilliseconds` while the loop runs, releases
// it and lets the loop settle.
inline void UserClick(HWND window, POINT client, DWORD holdMilliseconds = user_mouse::kQuickClick) {
  user_mouse::MoveTo(window, client);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::RunLoopFor(holdMilliseconds);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(50);
}

// The middle of the up (upper) or down (lower) arrow of a spin edit, in the arrows' client coordinates.
inline POINT SpinArrowPoint(CQelSpinEdit* spin, bool up) {
  RECT r;
  GetClientRect(spin->arrows->hwnd, &r);
  return {r.right / 2, up ? r.bottom / 4 : r.bottom * 3 / 4};
}

// A user's click on one arrow of a spin edit (held longer, the arrows repeat).
inline void ClickSpinArrow(CQelSpinEdit* spin, bool up, DWORD holdMilliseconds = user_mouse::kQuickClick) {
  UserClick(spin->arrows->hwnd, SpinArrowPoint(spin, up), holdMilliseconds);
}

// A click on item `index` of a drop-down box's open list.
inline void UserClickOpenListItem(HWND box, LRESULT index) {
  COMBOBOXINFO info = {};
  info.cbSize = sizeof info;
  GetComboBoxInfo(box, &info);
  const LRESULT row = SendMessageW(box, CB_GETITEMHEIGHT, 0, 0);
  const LRESULT top = SendMessageW(info.hwndList, LB_GETTOPINDEX, 0, 0);
  UserClick(info.hwndList, {20, static_cast<LONG>(row * (index - top) + row / 2)});
}

// A point of the window's frame where it answers `hitTest` (HTCAPTION, HTCLOSE …), found by asking
// the window itself along the top of its frame, from the right; false where there is none.
inline bool FindFramePoint(HWND window, LRESULT hitTest, POINT& client) {
  RECT r;
  GetWindowRect(window, &r);
  for (LONG y = r.top + 2; y < r.top + 40; y += 2)
    for (LONG x = r.right - 2; x > r.left; x -= 2)
      if (SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) == hitTest) {
        client = {x, y};
        ScreenToClient(window, &client);
        return true;
      }
  return false;
}

// Drags with the left button from one point to another, both in the window's client coordinates,
// in a few moves with the loop running between them (a splitter follows the mouse as it moves).
inline void UserDrag(HWND window, POINT from, POINT to) {
  constexpr int kMoves = 4;
  user_mouse::MoveTo(window, from);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::RunLoopFor(30);
  for (int i = 1; i <= kMoves; ++i)
    user_mouse::MoveTo(window, {from.x + (to.x - from.x) * i / kMoves, from.y + (to.y - from.y) * i / kMoves});
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(50);
}

// Drags the window's bottom-right corner to a screen point with the real mouse. The system sizes
// the window in a loop of its own that starts at the button's press and reads the moves and the
// release: they are all queued before the loop runs. False when the corner is not found.
inline bool UserDragCorner(HWND window, POINT screenTo) {
  RECT r;
  GetWindowRect(window, &r);
  POINT corner = {};
  bool found = false;
  for (LONG inset = 1; inset < 8 && !found; ++inset) {
    corner = {r.right - inset, r.bottom - inset};
    found = SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(corner.x, corner.y)) == HTBOTTOMRIGHT;
  }
  if (!found) return false;
  user_mouse::MoveScreen(corner);
  user_mouse::RunLoopFor(20);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::MoveScreen({(corner.x + screenTo.x) / 2, (corner.y + screenTo.y) / 2});
  user_mouse::MoveScreen(screenTo);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(200);
  return true;
}

// A click whose button comes up before the loop runs: for a window's caption and its buttons,
// where the system tracks the button in a loop of its own until it sees the button come up.
inline void UserCaptionClick(HWND window, POINT client) {
  user_mouse::MoveTo(window, client);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(100);
}
