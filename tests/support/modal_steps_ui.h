// Drives modal loops from inside: queued steps run one after another, each from a one-shot thread
// timer that fires in whatever message loop waits at the time. A step that finds nothing to act
// on yet answers false and is tried again a little later.
#pragma once
#include <windows.h>

#include <cstddef>
#include <functional>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/wide.h"
#include "support/window_text_ui.h"
#include "ui/form.h"
#include "ui/user_dialogs.h"

namespace modal_steps {

constexpr UINT kDelay = 10;
// A step that is never ready gives up after about two seconds, so that no test waits for ever.
constexpr int kRetryLimit = 200;

inline std::vector<std::function<bool()>> queue;
inline size_t next = 0;
inline int retries = 0;
// Every try of a step counts, so a watchdog can tell a step still trying (on a loaded machine
// its two hundred tries take longer) from loops that no step reaches any more.
inline size_t tries = 0;

inline void CALLBACK RunNext(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  if (next >= queue.size()) return;
  ++tries;
  // A step must not open a modal loop of its own: its successor would wait behind it.
  if (!queue[next]() && ++retries < kRetryLimit) {
    SetTimer(nullptr, 0, kDelay, RunNext);
    return;
  }
  retries = 0;
  if (++next < queue.size()) SetTimer(nullptr, 0, kDelay, RunNext);
}

}  // namespace modal_steps

// Queues the steps; the first runs once a message loop waits.
inline void DriveModal(std::vector<std::function<bool()>> steps) {
  modal_steps::queue = std::move(steps);
  modal_steps::next = 0;
  modal_steps::retries = 0;
  SetTimer(nullptr, 0, modal_steps::kDelay, modal_steps::RunNext);
}

// True when every queued step has run.
inline bool ModalStepsDone() { return modal_steps::next >= modal_steps::queue.size(); }

// The newest open form of exactly the class T (not of a class derived from it), or null.
template <typename T>
T* OpenForm() {
  for (int64_t i = g_formList.count; i > 0; --i) {
    CQelCustomForm* form = g_formList.items[i - 1];
    auto* open = dynamic_cast<CQelForm*>(form);
    if (typeid(*form) == typeid(T) && form->hwnd && IsWindowVisible(form->hwnd) && open && !open->closing)
      return static_cast<T*>(form);
  }
  return nullptr;
}

// The system message box of this thread that is open on top, or null.
inline HWND OpenMessageBox() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM out) {
        wchar_t name[16];
        if (IsWindowVisible(window) && GetClassNameW(window, name, 16) && lstrcmpW(name, L"#32770") == 0) {
          *reinterpret_cast<HWND*>(out) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// Records the message boxes and help topics asked for while it lives, answering without a window.
class ScopedDialogLog : public UserDialogs {
 public:
  ScopedDialogLog() : previous_(&GetUserDialogs()) { SetUserDialogs(this); }
  ~ScopedDialogLog() override { SetUserDialogs(previous_); }
  ScopedDialogLog(const ScopedDialogLog&) = delete;
  ScopedDialogLog& operator=(const ScopedDialogLog&) = delete;
  int ShowMessage(HWND, const char16_t* text, const char16_t*, UINT) override {
    messages.push_back(text ? text : u"");
    return IDOK;
  }
  HWND OpenHelp(HWND, const char16_t* topic, UINT, DWORD_PTR) override {
    helpTopics.push_back(topic ? topic : u"");
    return nullptr;
  }

  std::vector<std::u16string> messages;
  std::vector<std::u16string> helpTopics;

 private:
  UserDialogs* previous_;
};

// What an input box showed when a step found it: its title, the proposed text and the texts of
// its controls in order (the prompt first).
struct SeenInputBox {
  std::u16string title;
  std::u16string proposed;
  std::vector<std::u16string> texts;
};

// A step: the open input box is answered with `text` typed over its proposal and Enter, or, for
// null, with Escape.
inline std::function<bool()> AnswerInputBox(const char16_t* text, SeenInputBox* seen = nullptr) {
  return [=] {
    CQelForm* box = OpenForm<CQelForm>();
    HWND edit = GetFocus();
    if (!box || !edit || GetParent(edit) != box->hwnd) return false;
    if (seen) {
      *seen = {WindowText(box->hwnd), WindowText(edit), {}};
      for (HWND child = GetWindow(box->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        seen->texts.push_back(WindowText(child));
    }
    if (text) SetWindowTextW(edit, AsWide(text));
    PostMessageW(edit, WM_KEYDOWN, text ? VK_RETURN : VK_ESCAPE, 0);
    return true;
  };
}
