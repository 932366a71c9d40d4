// Symbolic and hard links for tests (see file_links.h).
#include "support/file_links.h"

#include <chrono>
#include <cstdlib>
#include <thread>

#include "model/text.h"
#include "platform/file.h"

#ifdef _WIN32
#include <windows.h>

namespace {

// The Linux path Wine gives a Windows path; empty outside Wine.
std::wstring LinuxPathOf(const std::u16string& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  char* name = unixName ? unixName(reinterpret_cast<const wchar_t*>(path.c_str())) : nullptr;
  if (!name) return {};
  std::wstring unixPath(MultiByteToWideChar(CP_UTF8, 0, name, -1, nullptr, 0), L'\0');
  if (!unixPath.empty()) MultiByteToWideChar(CP_UTF8, 0, name, -1, &unixPath[0], static_cast<int>(unixPath.size()));
  HeapFree(GetProcessHeap(), 0, name);
  if (!unixPath.empty()) unixPath.pop_back();  // the terminator
  return unixPath;
}

// Runs a Linux command line under Wine; true once `done` holds (a Linux process's handle does not
// tell its end).
template <typename Done>
bool RunOnLinux(std::wstring command, Done done) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  for (int i = 0; i < 100 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return done();
}

}  // namespace

// Wine's CreateSymbolicLinkW answers success and makes nothing: Linux's ln makes the link, and
// Wine follows it as any Linux program does.
bool MakeSymbolicLink(const std::u16string& link, const std::u16string& target) {
  const auto wideLink = reinterpret_cast<const wchar_t*>(link.c_str());
  const auto wideTarget = reinterpret_cast<const wchar_t*>(target.c_str());
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkW(wideLink, wideTarget, kUnprivileged) && FileExists(link.c_str())) return true;
  const std::wstring linuxLink = LinuxPathOf(link), linuxTarget = LinuxPathOf(target);
  if (linuxLink.empty() || linuxTarget.empty()) return false;
  return RunOnLinux(L"/bin/ln -s \"" + linuxTarget + L"\" \"" + linuxLink + L"\"",
                    [&] { return FileExists(link.c_str()); });
}

// Wine's DeleteFileW of a symbolic link deletes the file it leads to: Linux's rm deletes the link.
bool DeleteSymbolicLink(const std::u16string& link) {
  const std::wstring linuxLink = LinuxPathOf(link);
  if (linuxLink.empty()) return DeleteFileAt(link.c_str());
  return RunOnLinux(L"/bin/rm -f \"" + linuxLink + L"\"", [&] { return !FileExists(link.c_str()); });
}

bool MakeHardLink(const std::u16string& link, const std::u16string& target) {
  return CreateHardLinkW(reinterpret_cast<const wchar_t*>(link.c_str()),
                         reinterpret_cast<const wchar_t*>(target.c_str()), nullptr);
}

#else
#include <unistd.h>

namespace {
bool LinkNarrow(const std::u16string& link, const std::u16string& target, bool symbolic) {
  char* narrowLink = WideToUtf8(link.c_str());
  char* narrowTarget = WideToUtf8(target.c_str());
  const bool ok = narrowLink && narrowTarget &&
                  (symbolic ? ::symlink(narrowTarget, narrowLink) : ::link(narrowTarget, narrowLink)) == 0;
  std::free(narrowLink);
  std::free(narrowTarget);
  return ok;
}
}  // namespace

bool MakeSymbolicLink(const std::u16string& link, const std::u16string& target) {
  return LinkNarrow(link, target, true);
}

bool MakeHardLink(const std::u16string& link, const std::u16string& target) {
  return LinkNarrow(link, target, false);
}

bool DeleteSymbolicLink(const std::u16string& link) { return DeleteFileAt(link.c_str()); }
#endif
