// The hover timer: mouse-enter and mouse-leave notices for framework controls, and the tooltip
// after the cursor has rested for a while.
#include "ui/control.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/menu_bar.h"
#include "ui/qel_messages.h"

UINT_PTR g_hoverTimer = 0;
CQelControl* g_hoverControl = nullptr;
CHintWindow* g_hintWindow = nullptr;
bool g_hintsEnabled = true;

static bool s_hintShown = false;
// The tooltip the timer opened and the control it describes.
static CHintWindow* s_timerHint = nullptr;
static CQelControl* s_hintControl = nullptr;
static POINT s_lastCursor = {-1, -1};
static DWORD s_lastMoveTime = 0;

void StartHoverTimer() {
  if (!g_hoverTimer) g_hoverTimer = SetTimer(nullptr, 0, kHoverTimerPeriod, HoverTimerProc);
}

// The framework object under the cursor that the user can reach: null over a foreign window and
// over a window whose top-level window is disabled (a form a modal form or a message box holds
// off). The active modal form and windows opened above it stay enabled.
static CQelControl* ReachableObjectAt(POINT p) {
  HWND window = WindowFromPoint(p);
  HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
  if (!root || !IsWindowEnabled(root)) return nullptr;
  return GetQelObject(window);
}

// Moves the hover to the reachable framework object under the cursor, with the leave and enter
// notices; the hover stays while some window holds the mouse capture.
static void FollowCursor(POINT p) {
  if (GetCapture()) return;
  CQelControl* under = ReachableObjectAt(p);
  if (under == g_hoverControl) return;
  if (g_hoverControl) g_hoverControl->Send(QM_MOUSELEAVE);
  g_hoverControl = under;
  if (under) under->Send(QM_MOUSEENTER);
}

void TakeHover(CQelControl* control) {
  if (control == g_hoverControl) return;
  if (g_hoverControl) g_hoverControl->Send(QM_MOUSELEAVE);
  g_hoverControl = control;
}

// The control whose tooltip shows, while it is still the hovered one (a control that goes away
// stops being hovered first, so the pointer is never used after that).
static CQelControl* HintedControl() {
  return g_hintWindow && g_hintWindow == s_timerHint && s_hintControl == g_hoverControl ? s_hintControl : nullptr;
}

// A tooltip describes what the user can reach under the cursor: it ends once its control is
// covered, held off by a modal form or box, or gone, and while a popup menu shows (it would lie
// over the menu's first entries).
static bool HintStillDue(POINT p) {
  CQelControl* control = HintedControl();
  return control && ReachableObjectAt(p) == control && !AnyPopupMenuShown();
}

void CloseHint(HWND within) {
  if (!g_hintWindow || g_hintWindow != s_timerHint) return;
  CQelControl* control = HintedControl();
  HWND described = control ? control->hwnd : nullptr;
  if (!within || !described || described == within || IsChild(within, described)) delete g_hintWindow;
}

static void HoverTick(DWORD time) {
  POINT p;
  if (!GetCursorPos(&p)) return;
  if (g_hintWindow && g_hintWindow == s_timerHint && !HintStillDue(p)) delete g_hintWindow;
  if (p.x != s_lastCursor.x || p.y != s_lastCursor.y) {
    s_lastCursor = p;
    s_lastMoveTime = time;
    s_hintShown = false;
    delete g_hintWindow;
    FollowCursor(p);
    return;
  }
  if (!s_hintShown && time - s_lastMoveTime > kHintRestTime) {
    delete g_hintWindow;
    s_hintShown = true;
    // The control last entered may lie under a window opened since, or have gone: a hint is only
    // for what is under the cursor now, and never for a window a modal form disables.
    FollowCursor(p);
    if (GetCapture() || !g_hoverControl || g_hoverControl != ReachableObjectAt(p) || AnyPopupMenuShown()) return;
    if (!g_hoverControl->hint) return;
    s_hintControl = g_hoverControl;
    s_timerHint = new CHintWindow(g_hoverControl->hint);  // owned by its window
  }
}

void CALLBACK HoverTimerProc(HWND, UINT, UINT_PTR, DWORD time) {
  if (!g_hintsEnabled) return;
  try {
    HoverTick(time);
  } catch (...) {
    // No exception may cross a Windows callback.
  }
}
