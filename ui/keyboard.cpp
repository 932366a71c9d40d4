// Keyboard pre-translation of every message loop (Tab cycling, Enter for the default button, key
// reports to the owner form) and the bounded message pumps of long computations and transfers.
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

static bool IsChildWindow(HWND window) { return (GetWindowLongW(window, GWL_STYLE) & WS_CHILD) != 0; }

// A tab stop is a visible, enabled child with WS_TABSTOP and without WS_DLGFRAME: focus cannot go
// to a disabled window, so a disabled one would stop the cycle.
static bool IsTabStop(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG needed = WS_CHILD | WS_VISIBLE | WS_TABSTOP;
  return (style & needed) == needed && !(style & WS_DLGFRAME) && !(style & WS_DISABLED);
}

HWND FindTabStop(HWND window, unsigned direction) {
  if (!window || !(GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE)) return nullptr;
  const bool notItself = (direction & kTabNotItself) != 0;
  const bool backward = (direction & ~kTabNotItself) == kTabBackward;
  if (!notItself && IsTabStop(window)) return window;
  HWND child = GetWindow(window, GW_CHILD);
  if (child && backward) child = GetWindow(child, GW_HWNDLAST);
  const UINT step = backward ? GW_HWNDPREV : GW_HWNDNEXT;
  const unsigned plain = backward ? kTabBackward : kTabForward;
  for (; child; child = GetWindow(child, step)) {
    if (HWND found = FindTabStop(child, plain)) return found;
  }
  return nullptr;
}

// Searches after `start` in the given direction: its descendants, its following siblings, then
// the following siblings of each ancestor that is a child window; wraps to the active window.
static HWND NextTabStop(HWND start, bool backward) {
  const UINT step = backward ? GW_HWNDPREV : GW_HWNDNEXT;
  const unsigned plain = backward ? kTabBackward : kTabForward;
  if (start) {
    if (HWND found = FindTabStop(start, plain | kTabNotItself)) return found;
    for (HWND w = start; w && IsChildWindow(w); w = GetParent(w)) {
      for (HWND sibling = GetWindow(w, step); sibling; sibling = GetWindow(sibling, step)) {
        if (HWND found = FindTabStop(sibling, plain)) return found;
      }
    }
  }
  HWND active = GetActiveWindow();
  HWND first = active ? GetWindow(active, GW_CHILD) : nullptr;
  if (first && backward) first = GetWindow(first, GW_HWNDLAST);
  for (HWND w = first; w; w = GetWindow(w, step)) {
    if (HWND found = FindTabStop(w, plain)) return found;
  }
  return nullptr;
}

static UINT DialogCode(HWND window) {
  return window ? static_cast<UINT>(SendMessageW(window, WM_GETDLGCODE, 0, 0)) : 0;
}

// A check box or a radio button: Enter on it presses the dialog's default button, as Windows does
// (Space ticks or chooses it); a push button, the program's own drawn ones among them, takes Enter
// itself.
static bool IsCheckBoxOrRadio(HWND window) {
  wchar_t name[8] = {};
  if (!window || !GetClassNameW(window, name, 8) || lstrcmpiW(name, L"Button") != 0) return false;
  switch (GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return true;
    default: return false;
  }
}

// A default button that is disabled or hidden is never pressed.
static bool IsUsableDefaultButton(HWND window) {
  return (DialogCode(window) & DLGC_DEFPUSHBUTTON) && IsWindowEnabled(window) && IsWindowVisible(window);
}

HWND FindDefaultButton(HWND window) {
  if (!window) return nullptr;
  if (IsUsableDefaultButton(window)) return window;
  HWND child = GetWindow(window, GW_CHILD);
  if (!child || !IsChildWindow(child)) return nullptr;
  for (; child; child = GetWindow(child, GW_HWNDNEXT)) {
    if (HWND found = FindDefaultButton(child)) return found;
  }
  return nullptr;
}

static void MoveFocusByTab(MSG* message) {
  HWND focus = GetFocus();
  if (DialogCode(focus) & DLGC_WANTTAB) return;
  message->message = 0;  // the control never sees this Tab
  const bool backward = GetKeyState(VK_SHIFT) < 0;
  HWND start = focus;
  if (!start && !backward) {
    HWND active = GetActiveWindow();
    start = active ? GetWindow(active, GW_CHILD) : nullptr;
  }
  if (HWND target = NextTabStop(start, backward)) SetFocus(target);
}

static bool IsMdiClient(HWND window) {
  wchar_t name[16] = {};
  return GetClassNameW(window, name, 16) && lstrcmpiW(name, L"MDICLIENT") == 0;
}

// The document window (MDI child) that holds the window, or null outside the document windows.
// The MDI client stands for its active document: it keeps the focus while that one is an icon.
static HWND DocumentWindowOf(HWND window) {
  for (HWND w = window; w && IsChildWindow(w); w = GetParent(w)) {
    if (GetWindowLongW(w, GWL_EXSTYLE) & WS_EX_MDICHILD) return w;
    if (IsMdiClient(w)) return reinterpret_cast<HWND>(SendMessageW(w, WM_MDIGETACTIVE, 0, 0));
  }
  return nullptr;
}

// The Windows keys of document windows: Ctrl+F6 and Ctrl+Tab bring the next one to the front,
// with Shift the previous one; Ctrl+F4 closes the one the key was typed in, as its caption's close
// button does (its usual question first). True when the key was one of them.
static bool HandleDocumentKey(HWND document, WPARAM key) {
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return false;
  HWND client = GetParent(document);
  if (key == VK_F6 || key == VK_TAB) {
    SendMessageW(client, WM_MDINEXT, 0, GetKeyState(VK_SHIFT) < 0 ? 1 : 0);
    return true;
  }
  if (key == VK_F4) {
    PostMessageW(document, WM_CLOSE, kModalCancel, 0);
    return true;
  }
  return false;
}

void PreTranslateKeyboard(MSG* message) {
  const UINT code = message->message;
  const bool keyDown = code == WM_KEYDOWN || code == WM_SYSKEYDOWN;
  const bool keyUp = code == WM_KEYUP || code == WM_SYSKEYUP;
  if (!keyDown && !keyUp) return;
  // A minimised window takes its keys itself (Enter restores it): Tab, the default button and the
  // shortcuts would act on the windows it hides.
  HWND root = message->hwnd ? GetAncestor(message->hwnd, GA_ROOT) : nullptr;
  if (root && IsIconic(root)) return;
  HWND document = DocumentWindowOf(message->hwnd);
  if (document && keyDown && HandleDocumentKey(document, message->wParam)) {
    message->message = 0;  // neither the focused control nor the Tab cycling sees it
    return;
  }
  if (message->wParam == VK_TAB) {
    if (keyDown) MoveFocusByTab(message);
    return;
  }
  HWND owner = GetOwnerForm(message->hwnd);
  const bool reportsToOther = owner && owner != message->hwnd;
  // A document window's keys reach the form that holds the documents too (its ribbon opens the
  // application menu on Alt alone, whichever window has the focus).
  HWND frame = document ? GetOwnerForm(GetParent(document)) : nullptr;
  const UINT report = keyUp ? QM_KEYUP : QM_KEYDOWN;
  const LPARAM addressed = reinterpret_cast<LPARAM>(message->hwnd);
  bool taken = reportsToOther && SendMessageW(owner, report, message->wParam, addressed) == kKeyTaken;
  if (frame && frame != owner) taken = SendMessageW(frame, report, message->wParam, addressed) == kKeyTaken || taken;
  // A shortcut that acted is not typed as well: translated after it, the key would make the
  // character of the keys held now (after a modal window, the plain letter of Ctrl+S).
  if (keyDown && taken) {
    message->message = 0;
    return;
  }
  if (keyUp || message->wParam != VK_RETURN) return;
  // Over an open list Enter chooses the item highlighted, an editable box's too, whose keyboard is
  // in its edit (which wants Enter only when asked with the key).
  HWND focus = GetFocus();
  if (((DialogCode(focus) & (DLGC_WANTALLKEYS | DLGC_BUTTON)) && !IsCheckBoxOrRadio(focus)) || IsDroppedComboBox(focus))
    return;
  // A field's typed text is taken first; one refused or corrected is shown before anything acts.
  if (SendMessageW(GetFocus(), QM_COMMITTYPED, 0, 0) == kKeepEnter) {
    message->message = 0;
    return;
  }
  HWND active = GetActiveWindow();
  HWND button = nullptr;
  if (active && IsUsableDefaultButton(active)) {
    button = active;
  } else if (active) {
    for (HWND child = GetWindow(active, GW_CHILD); child && !button; child = GetWindow(child, GW_HWNDNEXT)) {
      button = FindDefaultButton(child);
    }
  }
  if (!button) return;
  SendMessageW(GetOwnerForm(button), WM_COMMAND, static_cast<WPARAM>(GetDlgCtrlID(button)),
               reinterpret_cast<LPARAM>(button));
  message->message = 0;
}

static void Pump(bool withKeys) {
  MSG message;
  int dispatched = 0;
  while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // The loop that owns the quit must still see it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    if (withKeys) PreTranslateKeyboard(&message);
    TranslateMessage(&message);
    DispatchMessageW(&message);
    if (dispatched++ >= kPumpMessageLimit) break;
  }
}

void PumpMessages() { Pump(false); }

void PumpMessagesWithKeys() { Pump(true); }
