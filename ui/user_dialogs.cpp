// The system implementation of the user-dialog layer, with the program's own timed box: Wine
// shows MessageBoxTimeoutW but never closes it, so a thread timer ends the box instead. Every box
// belongs to the modal form that runs, if any, and holds a loop guard while it is open.
#include "ui/user_dialogs.h"

#include <shellapi.h>

#include <vector>

#include "platform/wide.h"
#include "ui/foreground.h"
#include "ui/form.h"
#include "ui/keyboard_place.h"
#include "ui/loop_guard.h"

HWND DialogOwner(HWND requested) {
  HWND modal = GetModalWindow();
  if (!modal) return requested;
  // A box owned by another window would enable that window when it closes, and raise it over
  // the modal form.
  if (requested && GetAncestor(requested, GA_ROOT) == modal) return requested;
  return modal;
}

namespace {

// The keyboard goes back where it was once a system dialog has closed. The program's forms do not
// set their focus on activation (their controls do it themselves), so a form the dialog's end
// activated again kept the keyboard on itself: a grid refusing a paste with a box lost the user's
// next keys, with no word. Where the window that had the keyboard went while the dialog was up,
// the control around it takes the keyboard (KeyboardPlace). A window manager may give the keyboard,
// as the dialog goes, to another program (the one the user went to while it was up): the front is
// taken back through it.
class FocusKept {
 public:
  FocusKept() : frontsTaken_(FrontsTakenForOthers()) {}
  ~FocusKept() {
    HWND focus = place_.Window();
    if (!focus) return;
    HWND root = GetAncestor(focus, GA_ROOT);
    if (answered_) KeepFrontAsWindowGoes(nullptr, root, frontsTaken_);
    HWND now = GetFocus();
    // Only where nothing took the keyboard meanwhile: the form itself has it, or nobody.
    if (GetActiveWindow() == root && (!now || now == root)) SetFocus(focus);
  }
  FocusKept(const FocusKept&) = delete;
  FocusKept& operator=(const FocusKept&) = delete;
  // The dialog ended by itself (a timed notice): the user may be working elsewhere.
  void Unanswered() { answered_ = false; }

 private:
  KeyboardPlace place_;
  unsigned frontsTaken_;
  bool answered_ = true;
};

// The boxes a system dialog shows over itself (a path that does not exist) are its own, made and
// ended inside it. While it runs, their making and end are watched, so that a box closed here
// leaves the keyboard in the dialog under a window manager too, as the program's own boxes leave it
// in the window under them. One system dialog runs at a time.
class DialogBoxesWatched {
 public:
  explicit DialogBoxesWatched(HWND owner) {
    s_owner = owner;
    s_boxes.clear();
    s_hook = SetWindowsHookExW(WH_CBT, Watch, nullptr, GetCurrentThreadId());
  }
  ~DialogBoxesWatched() {
    if (s_hook) UnhookWindowsHookEx(s_hook);
    s_hook = nullptr;
    s_boxes.clear();
  }
  DialogBoxesWatched(const DialogBoxesWatched&) = delete;
  DialogBoxesWatched& operator=(const DialogBoxesWatched&) = delete;

 private:
  struct Box {
    HWND box;
    HWND under;  // the dialog it was shown over
    unsigned frontsTaken;
  };

  static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND) {
      const CREATESTRUCTW* made = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
      wchar_t className[16] = {};
      // A dialog owned by another than the one the system dialog was asked for: a box over it.
      if (!(made->style & WS_CHILD) && made->hwndParent && made->hwndParent != s_owner &&
          GetClassNameW(window, className, 16) && lstrcmpW(className, L"#32770") == 0)
        s_boxes.push_back({window, GetAncestor(made->hwndParent, GA_ROOT), FrontsTakenForOthers()});
    } else if (code == HCBT_DESTROYWND) {
      for (auto box = s_boxes.begin(); box != s_boxes.end(); ++box) {
        if (box->box != window) continue;
        // After the box has gone, from the dialog's loop.
        s_ended = *box;
        SetTimer(nullptr, 0, 0, BoxEnded);
        s_boxes.erase(box);
        break;
      }
    }
    return CallNextHookEx(s_hook, code, wParam, lParam);
  }

  static void CALLBACK BoxEnded(HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    if (IsWindow(s_ended.under) && IsWindowVisible(s_ended.under))
      KeepFrontAsWindowGoes(nullptr, s_ended.under, s_ended.frontsTaken);
    s_ended = {};
  }

  static HHOOK s_hook;
  static HWND s_owner;
  static std::vector<Box> s_boxes;
  static Box s_ended;
};

HHOOK DialogBoxesWatched::s_hook = nullptr;
HWND DialogBoxesWatched::s_owner = nullptr;
std::vector<DialogBoxesWatched::Box> DialogBoxesWatched::s_boxes;
DialogBoxesWatched::Box DialogBoxesWatched::s_ended = {};

}  // namespace

int UserDialogs::ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) {
  FocusKept focus;
  LoopGuard loop(nullptr);
  return MessageBoxW(DialogOwner(owner), AsWide(text), AsWide(caption), style);
}

namespace {

// State of the one timed box of the thread (timed boxes do not nest: a later one replaces it).
struct TimedBox {
  DWORD thread = 0;
  UINT_PTR timer = 0;
  bool expired = false;
};
TimedBox s_timedBox;

BOOL CALLBACK EndTimedDialog(HWND window, LPARAM) {
  wchar_t className[16];
  if (GetClassNameW(window, className, 16) && lstrcmpW(className, L"#32770") == 0) {
    EndDialog(window, UserDialogs::kTimedOut);
    s_timedBox.expired = true;
    return FALSE;
  }
  return TRUE;
}

void CALLBACK TimedBoxExpired(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (s_timedBox.timer == id) s_timedBox.timer = 0;
  EnumThreadWindows(s_timedBox.thread, EndTimedDialog, 0);
}

}  // namespace

int UserDialogs::ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style,
                                 DWORD milliseconds) {
  if (s_timedBox.timer) KillTimer(nullptr, s_timedBox.timer);
  s_timedBox.thread = GetCurrentThreadId();
  s_timedBox.expired = false;
  s_timedBox.timer = SetTimer(nullptr, 0, milliseconds, TimedBoxExpired);
  FocusKept focus;
  LoopGuard loop(nullptr);
  const int answer = MessageBoxW(DialogOwner(owner), AsWide(text), AsWide(caption), style);
  if (s_timedBox.timer) KillTimer(nullptr, s_timedBox.timer);
  s_timedBox.timer = 0;
  if (s_timedBox.expired) focus.Unanswered();
  return s_timedBox.expired ? kTimedOut : answer;
}

bool UserDialogs::GetOpenFile(OPENFILENAMEW* request) {
  FocusKept focus;
  LoopGuard loop(nullptr);
  request->hwndOwner = DialogOwner(request->hwndOwner);
  DialogBoxesWatched boxes(request->hwndOwner);
  return GetOpenFileNameW(request) != FALSE;
}

bool UserDialogs::GetSaveFile(OPENFILENAMEW* request) {
  FocusKept focus;
  LoopGuard loop(nullptr);
  request->hwndOwner = DialogOwner(request->hwndOwner);
  DialogBoxesWatched boxes(request->hwndOwner);
  return GetSaveFileNameW(request) != FALSE;
}

bool UserDialogs::PickColor(CHOOSECOLORW* request) {
  FocusKept focus;
  LoopGuard loop(nullptr);
  request->hwndOwner = DialogOwner(request->hwndOwner);
  DialogBoxesWatched boxes(request->hwndOwner);
  return ChooseColorW(request) != FALSE;
}

INT_PTR UserDialogs::ShellOpen(HWND owner, const char16_t* file, const char16_t* parameters, int show) {
  return reinterpret_cast<INT_PTR>(::ShellExecuteW(DialogOwner(owner), nullptr, AsWide(file), AsWide(parameters), nullptr, show));
}

HWND UserDialogs::OpenHelp(HWND owner, const char16_t* topic, UINT command, DWORD_PTR data) {
  typedef HWND(WINAPI * HtmlHelpProc)(HWND, LPCWSTR, UINT, DWORD_PTR);
  static HtmlHelpProc htmlHelp = nullptr;
  static bool looked = false;
  if (!looked) {
    looked = true;
    HMODULE library = LoadLibraryW(L"hhctrl.ocx");
    if (library) {
      htmlHelp = reinterpret_cast<HtmlHelpProc>(reinterpret_cast<void (*)()>(GetProcAddress(library, "HtmlHelpW")));
    }
  }
  return htmlHelp ? htmlHelp(DialogOwner(owner), AsWide(topic), command, data) : nullptr;
}

static UserDialogs s_systemDialogs;
static UserDialogs* s_dialogs = &s_systemDialogs;

UserDialogs& GetUserDialogs() { return *s_dialogs; }
void SetUserDialogs(UserDialogs* replacement) { s_dialogs = replacement ? replacement : &s_systemDialogs; }
