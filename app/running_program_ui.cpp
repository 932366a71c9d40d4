// The hand-over of a command-line scheme that another running program already has open.
#include "app/running_program.h"

#include <vector>

#include "platform/wide.h"
#include "ui/framework.h"
#include "ui/user_capture_form.h"

namespace {

// A program busy in a long operation answers later than this: this start then opens the file
// itself, as it always did.
constexpr UINT kAnswerTimeoutMs = 5000;
// Longer paths cannot name a file the program opens.
constexpr DWORD kLongestPath = 32767;

std::vector<HWND> OtherMainWindows() {
  std::vector<HWND> windows;
  const wchar_t* title = AsWide(kMainFormTitle);
  for (HWND w = FindWindowExW(nullptr, nullptr, kMainClassName, title); w;
       w = FindWindowExW(nullptr, w, kMainClassName, title)) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != GetCurrentProcessId()) windows.push_back(w);
  }
  return windows;
}

}  // namespace

bool ShowFileInRunningProgram(const std::u16string& path) {
  // Sent whole: the other program's current folder may not be this one's.
  std::vector<wchar_t> full(kLongestPath + 1, 0);
  const DWORD length = GetFullPathNameW(AsWide(path.c_str()), kLongestPath + 1, full.data(), nullptr);
  if (length == 0 || length > kLongestPath) return false;
  COPYDATASTRUCT request = {kShowOpenFileRequest, static_cast<DWORD>((length + 1) * sizeof(wchar_t)), full.data()};
  for (HWND window : OtherMainWindows()) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    AllowSetForegroundWindow(process);  // the user started this one: the shown window may come forward
    DWORD_PTR shown = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                            kAnswerTimeoutMs, &shown) &&
        shown == 1)
      return true;
  }
  return false;
}

bool ReadShowFileRequest(LPARAM lParam, std::u16string& path) {
  const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!request || request->dwData != kShowOpenFileRequest || !request->lpData) return false;
  const DWORD size = request->cbData;
  if (size < 2 * sizeof(char16_t) || size % sizeof(char16_t) != 0 || size > (kLongestPath + 1) * sizeof(char16_t))
    return false;
  const auto* text = static_cast<const char16_t*>(request->lpData);
  const size_t length = size / sizeof(char16_t) - 1;
  if (text[length] != 0) return false;
  path.assign(text, length);
  return path.find(u'\0') == std::u16string::npos;
}
