// The clipboard held by another window, on a thread of its own, as another program holds it (Wine's
// exporter does for a moment right after every copy): for the tests of copies and pastes that must
// wait for it, or say that they could not have it.
#pragma once
#include <windows.h>

#include "ui/clipboard.h"

// Longer than a holder that lets go within the program's wait, and longer than the wait itself.
constexpr DWORD kClipboardHeldAMoment = kClipboardWaitMs / 5;
constexpr DWORD kClipboardHeldForGood = kClipboardWaitMs + 3000;

// Holds the clipboard from construction until `ms` have passed or the holder goes.
class ClipboardHolder {
 public:
  explicit ClipboardHolder(DWORD ms) : ms_(ms) {
    held_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    release_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &ClipboardHolder::Run, this, 0, nullptr);
    WaitForSingleObject(held_, INFINITE);
  }
  ~ClipboardHolder() {
    SetEvent(release_);
    WaitForSingleObject(thread_, INFINITE);
    for (HANDLE h : {thread_, held_, release_}) CloseHandle(h);
  }
  ClipboardHolder(const ClipboardHolder&) = delete;
  ClipboardHolder& operator=(const ClipboardHolder&) = delete;
  bool opened = false;

 private:
  static DWORD WINAPI Run(void* data) {
    auto* self = static_cast<ClipboardHolder*>(data);
    HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    self->opened = OpenClipboard(window) != FALSE;
    SetEvent(self->held_);
    WaitForSingleObject(self->release_, self->ms_);
    if (self->opened) CloseClipboard();
    DestroyWindow(window);
    return 0;
  }
  DWORD ms_;
  HANDLE held_ = nullptr, release_ = nullptr, thread_ = nullptr;
};
