// Linux commands from tests (see linux_commands.h).
#include "support/linux_commands.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "model/text.h"

#ifdef _WIN32
#include <windows.h>

std::string LinuxPathOf(const std::u16string& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(reinterpret_cast<const wchar_t*>(path.c_str())) : nullptr;
  if (!name) return {};
  std::string linuxPath = name;
  HeapFree(GetProcessHeap(), 0, name);
  return linuxPath;
}

std::u16string LinuxNamespacePath(const std::u16string& path) {
  const std::string linuxPath = LinuxPathOf(path);
  if (linuxPath.empty()) return {};
  char16_t* wide = Utf8ToWide(linuxPath.c_str());
  if (!wide) return {};
  std::u16string translated = u"\\\\?\\unix";
  for (const char16_t* c = wide; *c; ++c) translated += *c == u'/' ? u'\\' : *c;
  std::free(wide);
  return translated;
}

bool RunOnLinux(const std::string& command, const std::function<bool()>& done) {
  char16_t* wide = Utf8ToWide(command.c_str());
  if (!wide) return false;
  std::u16string line = wide;  // CreateProcessW writes into its command line
  std::free(wide);
  // The command gets standard handles of its own: its output is the test's business, not the log's.
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  HANDLE nothing = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                               OPEN_EXISTING, 0, nullptr);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = startup.hStdOutput = startup.hStdError = nothing;
  PROCESS_INFORMATION process = {};
  const BOOL started = CreateProcessW(nullptr, reinterpret_cast<wchar_t*>(&line[0]), nullptr, nullptr, TRUE, 0,
                                      nullptr, nullptr, &startup, &process);
  if (nothing != INVALID_HANDLE_VALUE) CloseHandle(nothing);
  if (!started) return false;
  // No handle of the started program is closed: Wine gives a Linux program none, and the values it
  // hands back are whatever lay on its stack, often handles of this process's own (its output,
  // a started program's). Closed, they took the test's later words and its hold on its programs.
  for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

#else

std::string LinuxPathOf(const std::u16string& path) {
  char* narrow = WideToUtf8(path.c_str());
  std::string linuxPath = narrow ? narrow : "";
  std::free(narrow);
  return linuxPath;
}

bool RunOnLinux(const std::string& command, const std::function<bool()>& done) {
  return std::system(command.c_str()) == 0 && done();
}

#endif
