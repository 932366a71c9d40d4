// Whether a window manager frames the program's windows (under Wine on a desktop), and how a
// window of the program is brought to the front through it.
#pragma once
#include <windows.h>

// True under Wine when the program's windows are left to a window manager (Wine's default, which
// tools/run.sh keeps on a display with one; on a bare display it has Wine frame them itself).
bool WindowsManagedByWindowManager();

// Asks the window manager to bring the window's program forward with the keyboard: the window
// manager takes no request of Wine's for the front, but it activates a window restored from
// minimised, and gives the keyboard to the window the program shows in front (a question held
// over the main window among them). The program's main window is minimised without losing the
// activation and restored at once, and looked at again for a moment: a minimise the manager
// answers only after the restore is undone.
void BringForwardThroughWindowManager(HWND window);
