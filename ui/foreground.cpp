// The program's place in front of the other programs (see foreground.h).
#include "ui/foreground.h"

#include "ui/form.h"
#include "ui/window_manager.h"

namespace {

// The window this program last took the front for, and when: the news of windows that closed or
// took the keyboard while the program was busy may reach it only afterwards.
HWND g_takenFor = nullptr;
DWORD g_takenAt = 0;
constexpr DWORD kTakenStaysMs = 10000;

// Wine may show this program in front while the display's keyboard is on nobody: a window manager
// passing its keyboard on as the program asked for it, or a display that refused Wine's keyboard
// change (stamped with the time of the program's last news of the display, older than the display's
// last change where the program was busy) as another program's windows went. The user's keys then
// go nowhere. After a take of the front, and after every activation, the desktop is looked at a
// few times, and asked for the keyboard while it is on nobody. The timer and the looks left.
// The keyboard on nobody at one look may be a window manager between two windows, the user's click
// on another program's window on its way: the desktop is asked only where it was on nobody at the
// look before too, 300 ms earlier.
// The other way round, the desktop may give this program's window the keys while Wine shows another
// program in front (Wine activated that one's window as a window of a third program went): the
// keys then go nowhere, and Wine's front follows the desktop where two looks in a row see it so.
UINT_PTR g_lookTimer = 0;
int g_looksLeft = 0;
bool g_nobodyAtLastLook = false;
bool g_hereBehindAtLastLook = false;
constexpr UINT kLookAgainMs = 300;
constexpr int kLooksAfterward = 6;

// How many times the program took the front at another program's request (see
// FrontsTakenForOthers).
unsigned g_frontsTakenForOthers = 0;

// The keyboard taken away and back, which Wine then asks the display for anew.
void TakeKeyboardAgain(HWND window) {
  HWND focus = GetFocus();
  SetFocus(nullptr);
  SetFocus(focus && IsWindow(focus) ? focus : window);
}

void StopLooking() {
  if (g_lookTimer) KillTimer(nullptr, g_lookTimer);
  g_lookTimer = 0;
}

void CALLBACK LookAtDesktopKeyboard(HWND, UINT, UINT_PTR, DWORD) {
  const bool inFront = ProgramIsInFront();
  HWND here = nullptr;
  const DesktopKeyboard keyboard = --g_looksLeft > 0 ? WhereDesktopKeyboardIs(&here) : DesktopKeyboard::kElsewhere;
  const bool hereBehindAtLastLook = g_hereBehindAtLastLook;
  g_hereBehindAtLastLook = keyboard == DesktopKeyboard::kHere && !inFront;
  if (g_hereBehindAtLastLook) {
    if (hereBehindAtLastLook && here && DisplayKeysGoTo(here)) {
      HWND popup = GetLastActivePopup(GetAncestor(here, GA_ROOTOWNER));
      SetForegroundWindow(popup && IsWindowVisible(popup) && IsWindowEnabled(popup) ? popup : here);
      StopLooking();
    }
    return;
  }
  // Another program in front meanwhile, or the keyboard on a window: it stays there.
  if (!inFront || keyboard == DesktopKeyboard::kHere || keyboard == DesktopKeyboard::kElsewhere) {
    StopLooking();
    return;
  }
  // Unknown (the desktop too busy to answer): looked at again.
  const bool nobodyAtLastLook = g_nobodyAtLastLook;
  g_nobodyAtLastLook = keyboard == DesktopKeyboard::kNobody;
  if (g_nobodyAtLastLook && nobodyAtLastLook) AskDesktopForKeyboard(GetForegroundWindow());
}

void LookAtDesktopKeyboardAfterward() {
  StopLooking();
  g_looksLeft = kLooksAfterward;
  g_nobodyAtLastLook = false;
  g_hereBehindAtLastLook = false;
  g_lookTimer = SetTimer(nullptr, 0, kLookAgainMs, LookAtDesktopKeyboard);
}

// False while nobody is in front: Wine's desktop there, or no window at all.
bool SomebodyIsInFront() {
  HWND front = GetForegroundWindow();
  return front && front != GetDesktopWindow();
}

// Under a window manager nobody is in front for Wine, and the keyboard on nobody for the manager, too
// while the user's click on another program's window is on its way: the front is taken back only
// where the second look, 300 ms after the first, sees the same. A desktop too busy to answer is
// looked at again, a few times: where it cannot tell at all, the front stays where the desktop put
// it (Wine's view, nobody in front, is also what it shows while the user is in a program of the
// desktop that is not Wine's, and taking the front then took the keyboard from that program).
constexpr UINT kNextLookMs = 300;
constexpr int kMostLooks = 4;
int g_looksTaken = 0;

void CALLBACK TakeForegroundAgain(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND window = g_takenFor;
  // Put in front meanwhile (the system's next news, or the user's click), the front stays: taken
  // again, it would move the keyboard away from what the user is typing into, or select the text
  // typed so far in a combo box. So where the user went to a program Wine does not show (an X
  // program of the desktop): only the desktop knows of it, and a desktop too busy to tell is
  // looked at again.
  const DesktopKeyboard keyboard = SomebodyIsInFront() ? DesktopKeyboard::kElsewhere : WhereDesktopKeyboardIs();
  const bool managed = WindowsManagedByWindowManager();
  const bool neverTold = keyboard == DesktopKeyboard::kUnknown && g_looksTaken >= kMostLooks;
  if (keyboard == DesktopKeyboard::kElsewhere || (managed && neverTold)) window = nullptr;
  const bool lookAgain = g_looksTaken == 0 || (keyboard == DesktopKeyboard::kUnknown && g_looksTaken < kMostLooks);
  if (window && managed && lookAgain) {
    ++g_looksTaken;
    SetTimer(nullptr, 0, kNextLookMs, TakeForegroundAgain);
    return;
  }
  g_looksTaken = 0;
  // A window its user minimised meanwhile stays so.
  if (window && IsWindow(window) && IsWindowVisible(window) && !IsIconic(GetAncestor(window, GA_ROOTOWNER))) {
    // A question or modal form shown since holds the window off: brought forward over it, the
    // window would hide the question, which the user could then neither see nor answer.
    if (IsWindowEnabled(window))
      TakeForeground(window);
    else
      BringModalWindowForward();
  }
  // Once: a user who then puts nobody in front (a click on a bare display) is not overruled.
  g_takenFor = nullptr;
}

// Whether the window can take the front from `going`: a top-level window the user can work in
// that does not go with it.
bool TakesFrontFrom(HWND window, HWND going) {
  if (window == going || !IsWindowVisible(window) || !IsWindowEnabled(window) || IsIconic(window)) return false;
  if ((GetWindowLongW(window, GWL_STYLE) & WS_CHILD) || (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
    return false;
  for (HWND owner = GetWindow(window, GW_OWNER); owner; owner = GetWindow(owner, GW_OWNER))
    if (owner == going) return false;
  return true;
}

}  // namespace

bool ProgramIsInFront() {
  HWND foreground = GetForegroundWindow();
  DWORD process = 0;
  if (foreground) GetWindowThreadProcessId(foreground, &process);
  return foreground && process == GetCurrentProcessId();
}

void TakeForeground(HWND window, FrontCause cause) {
  // Wine gives its display the keyboard change stamped with the time of the message this thread
  // took last, and the display refuses a change older than its last one. After a long command, or
  // while it answers another program's request, that time is older than the other program's last
  // take of the keyboard: the system would show this program in front while the keyboard stayed
  // there, and the first news of the display this program then reads puts nobody in front. A
  // message of its own taken now makes that time now.
  static const UINT freshTime = RegisterWindowMessageW(L"Dalv2023FreshInputTime");
  if (freshTime && PostThreadMessageW(GetCurrentThreadId(), freshTime, 0, 0)) {
    MSG taken;
    PeekMessageW(&taken, reinterpret_cast<HWND>(-1), freshTime, freshTime, PM_REMOVE | PM_QS_POSTMESSAGE);
  }
  g_takenFor = window;
  g_takenAt = GetTickCount();
  if (cause == FrontCause::kAnothersRequest) ++g_frontsTakenForOthers;
  // Wine's request may go unheard: a window manager takes none from a program, and a bare display
  // may refuse it, or grant it and then give the keyboard to nobody as the other program's windows
  // go, while the system shows this program in front and its user's keys go nowhere. The desktop is
  // asked then, as a pager asks it. Where the program is in front for what its user did here, Wine's
  // request is heard.
  const bool askDesktop = cause != FrontCause::kOwn || (WindowsManagedByWindowManager() && !ProgramIsInFront());
  const bool inFront = GetForegroundWindow() == window;
  if (!inFront) SetForegroundWindow(window);
  if (askDesktop) {
    // Where the desktop cannot be asked, Wine's own request is made anew.
    if (AskDesktopForKeyboard(window))
      LookAtDesktopKeyboardAfterward();
    else if (!GetCapture())
      TakeKeyboardAgain(window);
    return;
  }
  // Shown in front already, put there by another program (a start that ended and left it the
  // front), which gave it no keyboard: the keyboard is taken again. Not while a window of the
  // program holds the mouse: the user is pressing a button there, so the input is there already,
  // and the focus taken away and back would end the press and lose the click.
  if (inFront && !GetCapture()) TakeKeyboardAgain(window);
}

void FollowProgramActivation() {
  if (!g_lookTimer) LookAtDesktopKeyboardAfterward();
}

void FollowProgramDeactivation() {
  if (!g_takenFor) return;
  if (GetTickCount() - g_takenAt > kTakenStaysMs) {
    g_takenFor = nullptr;
    return;
  }
  // Another program's window took the front: it stays there.
  if (SomebodyIsInFront()) {
    g_takenFor = nullptr;
    return;
  }
  // Nobody in front, set so by Wine while it took up the display's older news (a window of another
  // program closed, or took the keyboard, while this one was busy): the window comes back. Later,
  // from the loop, not inside the deactivation.
  if (g_looksTaken > 0) return;  // being looked at already
  SetTimer(nullptr, 0, 0, TakeForegroundAgain);
}

unsigned FrontsTakenForOthers() { return g_frontsTakenForOthers; }

void KeepFrontAsWindowGoes(HWND going, HWND next, unsigned frontsTakenWhenShown) {
  if (!WindowsManagedByWindowManager()) return;
  // A window brought forward since at another program's request was answered for that program,
  // which takes the front itself.
  if (g_frontsTakenForOthers != frontsTakenWhenShown) return;
  // A window that no longer holds the front was closed by no user of it here (a wait that ended).
  if (going && GetForegroundWindow() != going) return;
  next = next ? GetAncestor(next, GA_ROOT) : nullptr;
  if (!next || next == going || !IsWindowVisible(next) || !IsWindowEnabled(next)) return;
  // Hidden first, so that the manager has made its choice when the front is asked for after it.
  if (going && IsWindowVisible(going)) ShowWindow(going, SW_HIDE);
  TakeForeground(next, FrontCause::kAnothersWindowsWent);
}

void PassFrontOn(HWND going) {
  if (!going || GetForegroundWindow() != going) return;
  // An owner the user can work in gets the front from the system itself, as on Windows.
  HWND owner = GetWindow(going, GW_OWNER);
  if (owner && TakesFrontFrom(owner, going)) return;
  HWND next = nullptr;
  for (HWND w = GetWindow(going, GW_HWNDNEXT); w && !next; w = GetWindow(w, GW_HWNDNEXT))
    if (TakesFrontFrom(w, going)) next = w;
  for (HWND w = GetTopWindow(nullptr); w && w != going && !next; w = GetWindow(w, GW_HWNDNEXT))
    if (TakesFrontFrom(w, going)) next = w;
  // None: nothing the user can work in is left, and whatever the system chooses holds no work.
  if (!next) return;
  SetForegroundWindow(next);
  // Another program's window is then in front for Wine alone. Under a window manager the manager
  // gave the keyboard to the going window (or to its question, answered just before), and once
  // that has gone it may give it to nobody; on a bare display the display may refuse that
  // program's keyboard change, stamped with the time of its last message, long ago. That program,
  // one of this kind, takes it itself.
  DWORD process = 0;
  GetWindowThreadProcessId(next, &process);
  if (process != GetCurrentProcessId()) PostMessageW(next, FrontPassedMessage(), 0, 0);
}

UINT FrontPassedMessage() {
  static const UINT message = RegisterWindowMessageW(L"Dalv2023FrontPassed");
  return message;
}

void TakePassedFront(HWND window) {
  // The user may have gone to another window meanwhile: that one keeps the front.
  if (GetForegroundWindow() != window) return;
  TakeForeground(window, FrontCause::kAnothersWindowsWent);
}
