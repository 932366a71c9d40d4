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

// To be called when the program is deactivated: shortly after it took the front, where the
// system's late news of other windows then put nobody in front, it takes the front again.
void FollowProgramDeactivation();
