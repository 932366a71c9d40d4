// Opening the clipboard for a copy or a paste, and the clipboard commands of the program's edits.
// Another program may hold the clipboard for a moment (Wine's exporter takes it right after every
// copy to hand the data on to X), so an opening waits a little for it, and a copy or a paste that
// still cannot have it says so instead of doing nothing.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

enum class ClipboardUse { kCopy, kPaste };

// How long an opening waits for another program to let go of the clipboard, and its step.
constexpr DWORD kClipboardWaitMs = 2000;
constexpr DWORD kClipboardRetryMs = 20;

// The most bytes of text one copy puts on the clipboard, its forms together: more than a
// spreadsheet's sheet takes of a table (1 048 576 rows of about a hundred UTF-16 characters), and
// well within what the clipboards hold (Wine's took 1 GiB in and gave it back whole, in half a
// minute each way; Windows converts texts of up to 2^31 characters).
constexpr int64_t kClipboardTextMostBytes = int64_t{1} << 28;

// The clipboard opened for `owner` while the scope lives. When it stays held by another program
// for kClipboardWaitMs, a message box owned by `owner` says that the copy or the paste was not
// made, and IsOpen() is false.
class ClipboardScope {
 public:
  ClipboardScope(HWND owner, ClipboardUse use);
  ~ClipboardScope();
  ClipboardScope(const ClipboardScope&) = delete;
  ClipboardScope& operator=(const ClipboardScope&) = delete;
  bool IsOpen() const { return open_; }

 private:
  bool open_;
};

// Puts `data` on the emptied clipboard as `format`; false when it was not taken (the caller still
// owns the data then), the clipboard held by another program included.
bool PlaceOnClipboard(HWND owner, UINT format, HANDLE data);
// Puts the forms of one content on the emptied clipboard, in order; the count taken (the caller
// still owns the data of the rest, from the first not taken on).
size_t PlaceFormsOnClipboard(HWND owner, const std::vector<std::pair<UINT, HANDLE>>& forms);
// The same from a thread of its own, while this thread takes its messages through `live` at least
// every kClipboardLiveMs: Wine's clipboard server takes a large text in at 20 to 30 ms a megabyte,
// which would hold the program as long.
constexpr DWORD kClipboardLiveMs = 50;
size_t PlaceFormsOnClipboardLiving(HWND owner, std::vector<std::pair<UINT, HANDLE>> forms,
                                   const std::function<void()>& live);

// Makes `window` hear of every change of the clipboard's content (WM_CLIPBOARDUPDATE), until
// StopWatchingClipboard (at its WM_DESTROY): a paste command's state follows what this or another
// program copies while the window is open.
void WatchClipboard(HWND window);
void StopWatchingClipboard(HWND window);

// What a single-line edit says when it is pasted a text of several lines.
constexpr char16_t kSeveralLinesRefusal[] =
    u"Не удалось вставить: в буфере обмена несколько строк текста, а в поле вставляется одна.";

// The clipboard messages of an edit control (WM_PASTE, WM_COPY, WM_CUT), and the keys the system's
// edit carries out without sending them (Shift+Ins, Ctrl+Ins, Shift+Del over a selection), done
// through ClipboardScope: a cut keeps its text when the copy could not be made. True when the
// message was one of them and is done (answer 0); every edit of the program passes its messages
// here first.
bool HandleEditClipboard(HWND edit, UINT message, WPARAM wParam);
