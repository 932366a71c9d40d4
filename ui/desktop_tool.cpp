// The desktop's own tool for its windows, run from the program under Wine (see desktop_tool.h).
#include "ui/desktop_tool.h"

#include <cstdio>
#include <cstring>

namespace {

// How long an answer of the tool is waited for: it answers in milliseconds, but a loaded machine
// may take a good part of a second to start a program.
constexpr DWORD kAnswerWaitMs = 1500;
constexpr DWORD kAnswerPollMs = 2;
// The tool's answers are a line of digits: no more is read.
constexpr DWORD kAnswerBytes = 64;
// What the shell prints after the tool, so that an answer is known to be whole (the tool prints
// nothing where it fails).
constexpr char kAnswerEnd[] = "end\n";

// Wine's name, in the program's own file system, of a path of the Linux one ("Z:\bin\sh");
// empty outside Wine.
std::wstring ProgramPathOf(const char* linuxPath) {
  using DosName = WCHAR*(CDECL*)(const char*);
  static const auto dosName = reinterpret_cast<DosName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
  WCHAR* name = dosName ? dosName(linuxPath) : nullptr;
  if (!name) return {};
  std::wstring path = name;
  HeapFree(GetProcessHeap(), 0, name);
  return path;
}

// Runs "xdotool <arguments>" by the desktop's shell with `output` as its output (or none), its
// errors dropped: where there is no active window the tool says so on its error stream, which is
// the program's own log. Wine starts a Linux program as one of its own, but gives back no handle
// of it, nor does a pipe carry its output: a file does.
bool RunTool(const char* arguments, HANDLE output) {
  static const std::wstring shell = ProgramPathOf("/bin/sh");
  if (shell.empty()) return false;
  char script[160];
  std::snprintf(script, sizeof script, "xdotool %s 2>/dev/null; echo end", arguments);
  std::wstring line = L"\"" + shell + L"\" -c \"";
  for (const char* c = script; *c; ++c) line += static_cast<wchar_t>(*c);
  line += L"\"";
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = nothing;
  startup.hStdOutput = output ? output : nothing;
  startup.hStdError = nothing;
  // Never closed: Wine fills in no handle of a Linux program (see above).
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(shell.c_str(), &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  return started != FALSE;
}

}  // namespace

uint64_t DesktopWindowOf(HWND window) {
  HWND root = window ? GetAncestor(window, GA_ROOT) : nullptr;
  return root ? reinterpret_cast<uintptr_t>(GetPropW(root, L"__wine_x11_whole_window")) : 0;
}

bool StartDesktopTool(const char* arguments) { return RunTool(arguments, nullptr); }

std::string AskDesktopTool(const char* arguments, bool* answered) {
  if (answered) *answered = false;
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t path[MAX_PATH + 1] = {};
  if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, L"dlv", 0, path)) return {};
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE answer = CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (answer == INVALID_HANDLE_VALUE) return {};
  std::string text;
  if (RunTool(arguments, answer)) {
    const DWORD start = GetTickCount();
    char bytes[kAnswerBytes + 1] = {};
    DWORD read = 0;
    for (;;) {
      OVERLAPPED at = {};  // from the start each time: the tool writes at its own place
      if (ReadFile(answer, bytes, kAnswerBytes, &read, &at) && read >= sizeof kAnswerEnd - 1 &&
          std::memcmp(bytes + read - (sizeof kAnswerEnd - 1), kAnswerEnd, sizeof kAnswerEnd - 1) == 0) {
        if (answered) *answered = true;
        break;
      }
      read = 0;
      if (GetTickCount() - start > kAnswerWaitMs) break;
      Sleep(kAnswerPollMs);
    }
    bytes[read] = 0;
    text = bytes;
    const size_t end = text.find('\n');
    text.erase(end == std::string::npos ? 0 : end);
    if (text == "end") text.clear();
  }
  CloseHandle(answer);
  return text;
}
