// The program's place in front of the other programs: whether it holds it, and how it takes it
// back for a window the user asked for in another program.
#pragma once
#include <windows.h>

// True while the foreground window is one of this program's (its popups and modeless windows
// included).
bool ProgramIsInFront();

// Brings the window's program to the front with the keyboard, however long ago it last took a
// message.
void TakeForeground(HWND window);
// The same where another program's request brings the window forward: on a bare display the
// display's keyboard may then stay elsewhere whatever the system's front shows, and is asked for
// again a moment later.
void TakeForegroundAtAnothersRequest(HWND window);
// The same where another program's windows went and the window takes the front back for what the
// user asked for here: under a window manager the manager is asked even where the system's front
// is already the window's (Wine's alone).
void TakeForegroundAsAnothersWindowsWent(HWND window);

// To be called when the program is deactivated: shortly after it took the front, where the
// system's late news of other windows then put nobody in front, it takes the front again.
void FollowProgramDeactivation();

// Under a window manager the front passed to another program's window (see PassFrontOn) is
// Wine's alone, and the manager may give the keyboard to nobody: that program, where it is one of
// this kind, is asked by this message to take the front through the manager.
UINT FrontPassedMessage();

// Answers FrontPassedMessage in the window it was posted to: while the window still holds the
// front, its program comes forward through the window manager, with the keyboard.
void TakePassedFront(HWND window);

// To be called before a top-level window of this program goes away: where it holds the front, the
// front goes on as Windows passes it, to its owner or else to the next window under it that the
// user can work in (shown, enabled, not minimised), not to the next one whatever it is, as Wine
// passes it, which may be another program's minimised box that then takes the user's keys.
// Under a window manager another program's window there is told (FrontPassedMessage).
void PassFrontOn(HWND going);
