// Whether a window manager frames the program's windows (under Wine on a desktop), and how the
// program asks the desktop for the keyboard and learns where it is.
#pragma once
#include <windows.h>

// True under Wine when the program's windows are left to a window manager (Wine's default, which
// tools/run.sh keeps on a display with one; on a bare display it has Wine frame them itself).
bool WindowsManagedByWindowManager();

// Asks the desktop to give the keyboard to `window`'s top-level window (or, where a modal window
// holds that one disabled, to the window in front of it), the way a pager or task bar asks it: a
// window manager grants that whichever program had the keyboard (it takes no program's own request
// for the front), and on a bare display the display's keyboard is set on it at the display's own
// time, which the display never refuses as older than its last change. Does not wait for it.
// False where the desktop cannot be asked (not under Wine, or without the desktop's tool).
bool AskDesktopForKeyboard(HWND window);

// Where the desktop's keyboard is: on a window of this program, on nobody (the window manager
// passing it on, or the display's root), or on another program's window, Wine's or not; unknown
// where the desktop could not be asked or did not answer in time.
// `here` (where given) is then this program's top-level window that has it.
enum class DesktopKeyboard { kUnknown, kHere, kNobody, kElsewhere };
DesktopKeyboard WhereDesktopKeyboardIs(HWND* here = nullptr);

// Whether the display's keys go to `window`'s top-level window now: the display's own focus, which
// a window manager's word of its active window may lag behind.
bool DisplayKeysGoTo(HWND window);
