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

// On a bare display a front taken at another program's request may be shown without the display's
// keyboard: a program's keyboard change carries the time of its own first news of the display,
// which lags behind the display's time when the program was busy then, so that an earlier change
// of the other program's, or the display's own (its window with the keyboard gone), wins and the
// user's keys go nowhere. Asked again a moment later, with a later time, the display grants it:
// the window, and how many more times it is asked.
HWND g_askedAgainFor = nullptr;
int g_asksLeft = 0;
constexpr UINT kAskAgainMs = 400;
constexpr int kAsksAgain = 4;

// How many times another program's window took the front from this one (see TimesProgramLeft).
unsigned g_timesLeft = 0;

// TimesProgramLeft() when the program last took the front at another program's request: a window
// the user then answers here was reached for that program, and the visits elsewhere before it no
// longer count.
unsigned g_timesLeftAtRequest = 0;

// A deactivation that left nobody in front, not yet told apart, and since when: a window manager
// passing its keyboard on for a moment, or the user's visit to another program, whose window takes
// the front only once that program has read the display's news (on a loaded machine after this
// one did). Who takes the front next tells.
bool g_leftForNobody = false;
DWORD g_leftForNobodyAt = 0;
constexpr UINT kLookAgainMs = 50;
constexpr DWORD kLookForMs = 10000;

// The keyboard taken away and back, which Wine then asks the display for anew.
void TakeKeyboardAgain(HWND window) {
  HWND focus = GetFocus();
  SetFocus(nullptr);
  SetFocus(focus && IsWindow(focus) ? focus : window);
}

void CALLBACK AskDisplayAgain(HWND, UINT, UINT_PTR timer, DWORD) {
  HWND window = g_askedAgainFor;
  if (--g_asksLeft <= 0 || !window) {
    KillTimer(nullptr, timer);
    g_askedAgainFor = nullptr;
  }
  // Wine shows no more than its own front: while that is still the window, its keyboard is taken
  // again (a user who went elsewhere moved the front), unless a press of the user's is under way.
  if (window && IsWindow(window) && GetForegroundWindow() == GetAncestor(window, GA_ROOT) && !GetCapture())
    TakeKeyboardAgain(window);
}

// False while nobody is in front: Wine's desktop there, or no window at all.
bool SomebodyIsInFront() {
  HWND front = GetForegroundWindow();
  return front && front != GetDesktopWindow();
}

void CALLBACK LookWhoTookTheFront(HWND, UINT, UINT_PTR timer, DWORD) {
  if (g_leftForNobody && !SomebodyIsInFront() && GetTickCount() - g_leftForNobodyAt < kLookForMs) return;
  KillTimer(nullptr, timer);
  if (g_leftForNobody && SomebodyIsInFront() && !ProgramIsInFront()) ++g_timesLeft;
  g_leftForNobody = false;
}

void CALLBACK TakeForegroundAgain(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  HWND window = g_takenFor;
  // Put in front meanwhile (the system's next news, or the user's click), the front stays: taken
  // again, it would move the keyboard away from what the user is typing into, or select the text
  // typed so far in a combo box.
  if (SomebodyIsInFront()) window = nullptr;
  if (window && IsWindow(window) && IsWindowVisible(window)) {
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
  if (cause == FrontCause::kAnothersRequest) g_timesLeftAtRequest = g_timesLeft;
  // A window manager takes no such request from Wine: the keyboard would stay in the other
  // program's window, which then drops the user's keys, as this program is in front for Wine alone.
  // Where the other program's windows went, Wine may have put this program in front itself while
  // the manager gave the keyboard to a window of that one: the manager is asked all the same.
  const bool managed = WindowsManagedByWindowManager();
  const bool throughManager = managed && (!ProgramIsInFront() || cause == FrontCause::kAnothersWindowsWent);
  if (cause != FrontCause::kOwn && !managed) {
    g_askedAgainFor = window;
    g_asksLeft = kAsksAgain;
    SetTimer(nullptr, 0, kAskAgainMs, AskDisplayAgain);
  }
  if (GetForegroundWindow() != window || throughManager) {
    SetForegroundWindow(window);
    if (throughManager) BringForwardThroughWindowManager(window);
    return;
  }
  // Shown in front already, put there by another program (a start that ended and left it the
  // front), which gave it no keyboard: the keyboard is taken again. Not while a window of the
  // program holds the mouse: the user is pressing a button there, so the input is there already,
  // and the focus taken away and back would end the press and lose the click.
  if (!GetCapture()) TakeKeyboardAgain(window);
}

void FollowProgramDeactivation() {
  if (!SomebodyIsInFront()) {
    if (!g_leftForNobody) {
      g_leftForNobody = true;
      g_leftForNobodyAt = GetTickCount();
      SetTimer(nullptr, 0, kLookAgainMs, LookWhoTookTheFront);
    }
  } else if (!ProgramIsInFront()) {
    ++g_timesLeft;  // another program's window took the front: the user went there
    g_leftForNobody = false;
  }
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
  SetTimer(nullptr, 0, 0, TakeForegroundAgain);
}

unsigned TimesProgramLeft() { return g_timesLeft; }

void KeepFrontAsWindowGoes(HWND going, HWND next, unsigned timesLeftWhenShown) {
  // A window brought forward since at another program's request was reached there: only a visit
  // elsewhere after that counts (the window answered, that program takes the front itself).
  const unsigned timesLeftBefore = timesLeftWhenShown > g_timesLeftAtRequest ? timesLeftWhenShown : g_timesLeftAtRequest;
  if (g_timesLeft == timesLeftBefore || !WindowsManagedByWindowManager()) return;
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
  if (WindowsManagedByWindowManager())
    BringForwardThroughWindowManager(window);
  else
    TakeForeground(window, FrontCause::kAnothersRequest);
}
