// The patient opening of the clipboard, its message when another program keeps it, and the edits'
// clipboard commands through it.
#include "ui/clipboard.h"

#include <string>
#include <utility>
#include <vector>

#include "platform/wide.h"
#include "ui/clipboard_text.h"
#include "ui/user_dialogs.h"

namespace {

// Opens the clipboard, trying again until the wait is over. Messages sent to this thread meanwhile
// are answered: the program that holds the clipboard may be waiting on one of them.
bool OpenWithinWait(HWND owner) {
  const DWORD start = GetTickCount();
  for (;;) {
    if (OpenClipboard(owner)) return true;
    if (GetTickCount() - start >= kClipboardWaitMs) return false;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, kClipboardRetryMs, QS_SENDMESSAGE);
    MSG sent;
    PeekMessageW(&sent, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void SayClipboardHeld(HWND owner, ClipboardUse use) {
  const char16_t* text = use == ClipboardUse::kPaste
                             ? u"Не удалось вставить: буфер обмена занят другой программой."
                             : u"Не удалось скопировать: буфер обмена занят другой программой.";
  GetUserDialogs().ShowMessage(owner, text, u"Ошибка", MB_ICONERROR);
}

// What a hand-over thread places and how it went.
struct Handover {
  std::vector<std::pair<UINT, HANDLE>> forms;
  bool opened = false;
  size_t taken = 0;
};

// The hand-over thread: the clipboard opened for a window of its own (no window, no owner: the
// data would be refused), emptied and given the forms in order.
DWORD WINAPI HandOver(void* parameter) {
  auto* handover = static_cast<Handover*>(parameter);
  HWND window = CreateWindowExW(0, L"STATIC", nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  handover->opened = window && OpenWithinWait(window);
  if (handover->opened) {
    EmptyClipboard();
    for (const auto& form : handover->forms) {
      if (!SetClipboardData(form.first, form.second)) break;
      ++handover->taken;
    }
    CloseClipboard();
  }
  if (window) DestroyWindow(window);
  return 0;
}

bool HasStyle(HWND edit, LONG style) { return (GetWindowLongW(edit, GWL_STYLE) & style) != 0; }

// The edit's selection as start and end offsets; empty when they are equal.
void Selection(HWND edit, DWORD& start, DWORD& end) {
  start = end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
}

std::u16string WholeText(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  if (length <= 0) return {};
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(edit, AsWide(&text[0]), length + 1)));
  return text;
}

// The selected text on the clipboard; false when there was none or it was not placed.
bool CopySelection(HWND edit) {
  DWORD start, end;
  Selection(edit, start, end);
  const std::u16string text = WholeText(edit);
  if (start >= end || end > text.size()) return false;
  return WriteClipboardText(edit, text.data() + start, end - start);
}

// The clipboard's text over the selection. A single-line edit takes one line (the line break a
// copied line ends with left out); a text of more lines is refused with a word, never cut.
void PasteText(HWND edit) {
  std::u16string text;
  if (ReadClipboardText(edit, text) != ClipboardRead::kText) return;
  if (!HasStyle(edit, ES_MULTILINE)) {
    if (!IsOneLine(text)) {
      GetUserDialogs().ShowMessage(edit, kSeveralLinesRefusal, u"Ошибка", MB_ICONERROR);
      return;
    }
    text = WithoutFinalLineBreak(text);
  }
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(AsWide(text.c_str())));
}

}  // namespace

ClipboardScope::ClipboardScope(HWND owner, ClipboardUse use) : open_(OpenWithinWait(owner)) {
  if (!open_) SayClipboardHeld(owner, use);
}

ClipboardScope::~ClipboardScope() {
  if (open_) CloseClipboard();
}

bool PlaceOnClipboard(HWND owner, UINT format, HANDLE data) {
  ClipboardScope clipboard(owner, ClipboardUse::kCopy);
  if (!clipboard.IsOpen()) return false;
  EmptyClipboard();
  return SetClipboardData(format, data) != nullptr;
}

size_t PlaceFormsOnClipboard(HWND owner, const std::vector<std::pair<UINT, HANDLE>>& forms) {
  ClipboardScope clipboard(owner, ClipboardUse::kCopy);
  if (!clipboard.IsOpen()) return 0;
  EmptyClipboard();
  size_t taken = 0;
  for (const auto& form : forms) {
    if (!SetClipboardData(form.first, form.second)) break;
    ++taken;
  }
  return taken;
}

size_t PlaceFormsOnClipboardLiving(HWND owner, std::vector<std::pair<UINT, HANDLE>> forms,
                                   const std::function<void()>& live) {
  Handover handover;
  handover.forms = std::move(forms);
  HANDLE thread = CreateThread(nullptr, 0, HandOver, &handover, 0, nullptr);
  if (!thread) return PlaceFormsOnClipboard(owner, handover.forms);
  while (MsgWaitForMultipleObjects(1, &thread, FALSE, kClipboardLiveMs, QS_ALLINPUT) != WAIT_OBJECT_0) live();
  CloseHandle(thread);
  if (!handover.opened) SayClipboardHeld(owner, ClipboardUse::kCopy);
  return handover.taken;
}

void WatchClipboard(HWND window) {
  if (window) AddClipboardFormatListener(window);
}

void StopWatchingClipboard(HWND window) {
  if (window) RemoveClipboardFormatListener(window);
}

bool HandleEditClipboard(HWND edit, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_PASTE:
      if (!HasStyle(edit, ES_READONLY)) PasteText(edit);
      return true;
    case WM_COPY:
      if (HasStyle(edit, ES_PASSWORD)) return false;  // the edit's own refusal
      CopySelection(edit);
      return true;
    case WM_CUT:
      if (HasStyle(edit, ES_PASSWORD)) return false;
      // The text goes only once it is on the clipboard.
      if (!HasStyle(edit, ES_READONLY) && CopySelection(edit))
        SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
      return true;
    case WM_KEYDOWN: {
      const bool shift = GetKeyState(VK_SHIFT) < 0, ctrl = GetKeyState(VK_CONTROL) < 0;
      DWORD start, end;
      Selection(edit, start, end);
      UINT command = 0;
      if (wParam == VK_INSERT && shift && !ctrl) command = WM_PASTE;
      if (wParam == VK_INSERT && ctrl && !shift) command = WM_COPY;
      // Without a selection Shift+Del deletes the character before the caret: the edit's own.
      if (wParam == VK_DELETE && shift && !ctrl && start != end) command = WM_CUT;
      if (!command) return false;
      SendMessageW(edit, command, 0, 0);
      return true;
    }
    default:
      return false;
  }
}
