// The program's place in front of the other programs: whether it holds it, and how it takes it
// back for a window the user asked for in another program.
#pragma once
#include <windows.h>

// True while the foreground window is one of this program's (its popups and modeless windows
// included).
bool ProgramIsInFront();

// Why a window takes the front. For another program's sake the desktop itself is asked for the
// keyboard (see AskDesktopForKeyboard): a window manager takes no program's own request, and a bare
// display may refuse it or lose it as the other program's windows go.
enum class FrontCause {
  // For what the user did in this program.
  kOwn,
  // At another program's request (a question it waits on, a file it hands over).
  kAnothersRequest,
  // Back for what the user asked for here, where another program's windows went, or where a window
  // manager may have given the keyboard to another program as a window of this one went: the
  // desktop is asked even where the system's front is already the window's (Wine's alone).
  kAnothersWindowsWent,
};

// Brings the window's program to the front with the keyboard, however long ago it last took a
// message.
void TakeForeground(HWND window, FrontCause cause = FrontCause::kOwn);

// To be called when the program is activated: where Wine shows it in front while the display's
// keyboard is on nobody (its keyboard change refused, or a window manager passing it on), the
// desktop is asked for it.
void FollowProgramActivation();

// To be called when the program is deactivated: shortly after it took the front, where the
// system's late news of other windows then put nobody in front (and the desktop's keyboard is not
// with another program, Wine's or not), it takes the front again.
void FollowProgramDeactivation();

// How many times the program has taken the front at another program's request so far: a window
// compares it across its life.
unsigned FrontsTakenForOthers();

// To be called as a window of this program the user worked in goes (a modal form, a system
// dialog), with FrontsTakenForOthers() from when it showed; `going` is hidden first where it still
// shows. A window manager gives the keyboard, as the window goes, to the window focused last before
// it: another program's where the user went there meanwhile (Wine's or not), though the user closed
// the window here. So under a window manager `next`, the window that follows it here, takes the
// front, unless the program has taken the front for another program's request since the window
// showed (the window was answered for that program, which takes the front itself).
void KeepFrontAsWindowGoes(HWND going, HWND next, unsigned frontsTakenWhenShown);

// The front passed to another program's window (see PassFrontOn) is Wine's alone: a window
// manager may give the keyboard to nobody, and a bare display may refuse it. That program, where
// it is one of this kind, is asked by this message to take the keyboard itself.
UINT FrontPassedMessage();

// Answers FrontPassedMessage in the window it was posted to: while the window still holds the
// front, its program comes forward with the keyboard (through the window manager where one runs).
void TakePassedFront(HWND window);

// To be called before a top-level window of this program goes away: where it holds the front, the
// front goes on as Windows passes it, to its owner or else to the next window under it that the
// user can work in (shown, enabled, not minimised), not to the next one whatever it is, as Wine
// passes it, which may be another program's minimised box that then takes the user's keys.
// Another program's window there is told (FrontPassedMessage).
void PassFrontOn(HWND going);
