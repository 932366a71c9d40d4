// The requests between running programs about the schemes they show.
#include "app/running_program.h"

#include <vector>

#include "platform/wide.h"
#include "ui/framework.h"

namespace {

// A program busy in a long operation answers later than this: it is then taken as one that does
// not show the file (a program that ended answers nothing at all).
constexpr UINT kAnswerTimeoutMs = 5000;
// Longer paths cannot name a file the program opens.
constexpr DWORD kLongestPath = 32767;

// The main window's mark: its title is none, as a maximised document adds its own name to it, and
// every form of the toolkit shares the window class.
constexpr wchar_t kRunningProgramMark[] = L"Dalv2023RunningProgram";

std::vector<HWND> OtherMainWindows() {
  std::vector<HWND> windows;
  for (HWND w = FindWindowExW(nullptr, nullptr, kMainClassName, nullptr); w;
       w = FindWindowExW(nullptr, w, kMainClassName, nullptr)) {
    if (!GetPropW(w, kRunningProgramMark)) continue;
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    if (process != GetCurrentProcessId()) windows.push_back(w);
  }
  return windows;
}

// Sends the request to every other program until one answers 1.
bool AskRunningPrograms(ULONG_PTR kind, const std::u16string& path) {
  // Sent whole: the other program's current folder may not be this one's.
  std::vector<wchar_t> full(kLongestPath + 1, 0);
  const DWORD length = GetFullPathNameW(AsWide(path.c_str()), kLongestPath + 1, full.data(), nullptr);
  if (length == 0 || length > kLongestPath) return false;
  COPYDATASTRUCT request = {kind, static_cast<DWORD>((length + 1) * sizeof(wchar_t)), full.data()};
  for (HWND window : OtherMainWindows()) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The user asked for the file here: the program that shows it may come forward.
    if (kind == kShowOpenFileRequest) AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                            kAnswerTimeoutMs, &answer) &&
        answer == 1)
      return true;
  }
  return false;
}

}  // namespace

void MarkRunningProgram(HWND main) { SetPropW(main, kRunningProgramMark, main); }

void UnmarkRunningProgram(HWND main) { RemovePropW(main, kRunningProgramMark); }

bool ShowFileInRunningProgram(const std::u16string& path) { return AskRunningPrograms(kShowOpenFileRequest, path); }

bool IsFileOpenInRunningProgram(const std::u16string& path) { return AskRunningPrograms(kIsFileOpenRequest, path); }

FileRequest ReadFileRequest(LPARAM lParam, std::u16string& path) {
  const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!request || !request->lpData) return FileRequest::kNone;
  if (request->dwData != kShowOpenFileRequest && request->dwData != kIsFileOpenRequest) return FileRequest::kNone;
  const DWORD size = request->cbData;
  if (size < 2 * sizeof(char16_t) || size % sizeof(char16_t) != 0 || size > (kLongestPath + 1) * sizeof(char16_t))
    return FileRequest::kNone;
  const auto* text = static_cast<const char16_t*>(request->lpData);
  const size_t length = size / sizeof(char16_t) - 1;
  if (text[length] != 0) return FileRequest::kNone;
  path.assign(text, length);
  if (path.find(u'\0') != std::u16string::npos) return FileRequest::kNone;
  return request->dwData == kShowOpenFileRequest ? FileRequest::kShow : FileRequest::kIsOpen;
}
