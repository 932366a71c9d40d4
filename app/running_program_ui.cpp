// The requests between running programs about the schemes they show, and the wait for a busy one.
#include "app/running_program.h"

#include <vector>

#include "app/file_owner_wait.h"
#include "app/shown_file_mark.h"
#include "platform/wide.h"
#include "ui/foreground.h"
#include "ui/form.h"
#include "ui/framework.h"

namespace {

// A program that shows the file is asked once it answers at all; a program found by asking alone
// (one whose file was replaced since it marked it) that answers later than this is taken as one
// that does not show it (a program that ended answers nothing at all).
constexpr UINT kAnswerTimeoutMs = 5000;
// How long a hand-over waits without a word, and how long each later look waits for the busy
// program (the word's "Отмена" answers in between).
constexpr UINT kQuietWaitMs = 1000;
constexpr UINT kLookWaitMs = 100;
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

// The path whole, with its terminator: the other program's current folder may not be this one's.
bool FullPath(const std::u16string& path, std::vector<wchar_t>& full) {
  full.assign(kLongestPath + 1, 0);
  const DWORD length = GetFullPathNameW(AsWide(path.c_str()), kLongestPath + 1, full.data(), nullptr);
  if (length == 0 || length > kLongestPath) return false;
  full.resize(length + 1);
  return true;
}

bool SendRequest(HWND window, ULONG_PTR kind, std::vector<wchar_t>& full, UINT timeoutMs, DWORD_PTR& answer) {
  COPYDATASTRUCT request = {kind, static_cast<DWORD>(full.size() * sizeof(wchar_t)), full.data()};
  answer = kFileNotShownHere;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&request), SMTO_ABORTIFHUNG,
                             timeoutMs, &answer) != 0;
}

// Sends the request to every other program until one answers that it shows the file.
bool AskRunningPrograms(ULONG_PTR kind, std::vector<wchar_t>& full) {
  for (HWND window : OtherMainWindows()) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // The user asked for the file here: the program that shows it may come forward.
    if (kind == kShowOpenFileRequest) AllowSetForegroundWindow(process);
    DWORD_PTR answer = 0;
    if (SendRequest(window, kind, full, kAnswerTimeoutMs, answer) && answer == kFileShownHere) return true;
  }
  return false;
}

// Whether the window answers within the wait. A busy program is asked its request only once it
// answers: what it takes up long after the asker stopped waiting is such an empty message.
bool Answers(HWND window, UINT timeoutMs) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, timeoutMs, &ignored) != 0;
}

// The question a program that asks its user shows: its frontmost window that takes input, other
// than its main window (which the question holds disabled); null when it shows none.
HWND QuestionOf(DWORD process, HWND main) {
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process && w != main && IsWindowVisible(w) && IsWindowEnabled(w) &&
        (GetWindowLongW(w, GWL_STYLE) & WS_CAPTION) == WS_CAPTION)
      return w;
  }
  return nullptr;
}

enum class Look { kShownThere, kOpenHere, kWait };

// One look at the program whose mark the file has: shown there once it answers, here once no
// program marks it any more. While it waits, `found` (where given) tells the question that program
// asks its user (none while it is busy), or that it did not answer at all; `shownBy` is the main
// window of the program that showed the file.
Look LookAtHolder(const std::u16string& path, std::vector<wchar_t>& full, UINT waitMs, FileOwnerLook* found = nullptr,
                  HWND* shownBy = nullptr) {
  FileOwnerLook ignored;
  if (!found) found = &ignored;
  *found = FileOwnerLook();
  ShownFileHolder holder;
  if (!FindShownFileHolder(path, holder) || holder.process == GetCurrentProcessId()) return Look::kOpenHere;
  // A mark still being written, or one whose program is ending: it goes, or gets its window.
  if (!holder.window || !IsWindow(holder.window)) return Look::kWait;
  found->silent = true;
  if (!Answers(holder.window, waitMs)) return Look::kWait;
  AllowSetForegroundWindow(holder.process);
  DWORD_PTR answer = 0;
  if (!SendRequest(holder.window, kShowOpenFileRequest, full, kAnswerTimeoutMs, answer)) return Look::kWait;
  found->silent = false;
  if (answer == kFileShownHere) {
    if (shownBy) *shownBy = holder.window;
    return Look::kShownThere;
  }
  if (answer == kFileShownAskLater) {
    found->question = QuestionOf(holder.process, holder.window);
    return Look::kWait;
  }
  // Not its file (any more): its window is going, or the system told neither program where the
  // file's file system is, and a file of another one that Wine numbers alike has that mark.
  return Look::kOpenHere;
}

}  // namespace

void MarkRunningProgram(HWND main) { SetPropW(main, kRunningProgramMark, main); }

void UnmarkRunningProgram(HWND main) { RemovePropW(main, kRunningProgramMark); }

HandOver HandFileToRunningProgram(const std::u16string& path) {
  std::vector<wchar_t> full;
  if (!FullPath(path, full)) return HandOver::kOpenHere;
  ShownFileHolder holder;
  if (!FindShownFileHolder(path, holder) || holder.process == GetCurrentProcessId())
    return AskRunningPrograms(kShowOpenFileRequest, full) ? HandOver::kShownThere : HandOver::kOpenHere;
  FileOwnerLook found;
  HWND shownBy = nullptr;
  Look look = LookAtHolder(path, full, kQuietWaitMs, &found, &shownBy);
  if (look == Look::kWait) {
    const auto lookAgain = [&] {
      FileOwnerLook again;
      look = LookAtHolder(path, full, kLookWaitMs, &again, &shownBy);
      again.over = look != Look::kWait;
      return again;
    };
    // The question may lie under another program's window, where the word beside it tells of a
    // question the user cannot see: its program brings it forward, with the keyboard.
    const auto bringForward = [&](HWND question) {
      HWND owner = GetAncestor(question, GA_ROOTOWNER);
      DWORD process = 0;
      if (!owner || !GetWindowThreadProcessId(owner, &process)) return;
      AllowSetForegroundWindow(process);
      DWORD_PTR ignored = 0;
      SendRequest(owner, kShowQuestionRequest, full, kAnswerTimeoutMs, ignored);
    };
    if (!WaitForFileOwner(path, found, lookAgain, bringForward)) return HandOver::kCancelled;
    // That program's windows went meanwhile, and their front went to the window under them
    // (another program's, or under Wine its minimised box), which would take the user's next keys:
    // the file opens here, where the user asked for it, so this program takes the front back for
    // it. A start's main window is not shown yet: its showing puts it in front.
    HWND main = g_mainForm ? g_mainForm->hwnd : nullptr;
    if (look == Look::kOpenHere && main && IsWindowVisible(main))
      TakeForeground(main, FrontCause::kAnothersWindowsWent);
    // Shown there, the other program took the desktop's front for the file while the word went
    // here, and the word's going gave Wine's front back to this program's window under it, drawn
    // active over the program that has the keys. Wine's front goes to that program too.
    if (look == Look::kShownThere && shownBy && IsWindow(shownBy) && ProgramIsInFront())
      SetForegroundWindow(GetLastActivePopup(shownBy));
  }
  return look == Look::kShownThere ? HandOver::kShownThere : HandOver::kOpenHere;
}

bool IsFileOpenInRunningProgram(const std::u16string& path) {
  std::vector<wchar_t> full;
  if (!FullPath(path, full)) return false;
  ShownFileHolder holder;
  if (FindShownFileHolder(path, holder) && holder.process != GetCurrentProcessId()) {
    // A busy program still shows it; one that answers says whether it does (see LookAtHolder).
    DWORD_PTR answer = 0;
    if (!holder.window || !IsWindow(holder.window) || !Answers(holder.window, kLookWaitMs) ||
        !SendRequest(holder.window, kIsFileOpenRequest, full, kAnswerTimeoutMs, answer) || answer != kFileNotShownHere)
      return true;
  }
  return AskRunningPrograms(kIsFileOpenRequest, full);
}

FileRequest ReadFileRequest(LPARAM lParam, std::u16string& path) {
  const auto* request = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
  if (!request || !request->lpData) return FileRequest::kNone;
  if (request->dwData != kShowOpenFileRequest && request->dwData != kIsFileOpenRequest &&
      request->dwData != kShowQuestionRequest)
    return FileRequest::kNone;
  const DWORD size = request->cbData;
  if (size < 2 * sizeof(char16_t) || size % sizeof(char16_t) != 0 || size > (kLongestPath + 1) * sizeof(char16_t))
    return FileRequest::kNone;
  const auto* text = static_cast<const char16_t*>(request->lpData);
  const size_t length = size / sizeof(char16_t) - 1;
  if (text[length] != 0) return FileRequest::kNone;
  path.assign(text, length);
  if (path.find(u'\0') != std::u16string::npos) return FileRequest::kNone;
  switch (request->dwData) {
    case kShowOpenFileRequest: return FileRequest::kShow;
    case kIsFileOpenRequest: return FileRequest::kIsOpen;
    default: return FileRequest::kShowQuestion;
  }
}
