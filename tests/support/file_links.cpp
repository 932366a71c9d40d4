// Symbolic and hard links for tests (see file_links.h).
#include "support/file_links.h"

#include <cstdlib>

#include "model/text.h"
#include "platform/file.h"

#ifdef _WIN32
#include <windows.h>

#include "support/linux_commands.h"

// Wine's CreateSymbolicLinkW answers success and makes nothing: Linux's ln makes the link, and
// Wine follows it as any Linux program does.
bool MakeSymbolicLink(const std::u16string& link, const std::u16string& target) {
  const auto wideLink = reinterpret_cast<const wchar_t*>(link.c_str());
  const auto wideTarget = reinterpret_cast<const wchar_t*>(target.c_str());
  constexpr DWORD kUnprivileged = 0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
  if (CreateSymbolicLinkW(wideLink, wideTarget, kUnprivileged) && FileExists(link.c_str())) return true;
  const std::string linuxLink = LinuxPathOf(link), linuxTarget = LinuxPathOf(target);
  if (linuxLink.empty() || linuxTarget.empty()) return false;
  return RunOnLinux("/bin/ln -s \"" + linuxTarget + "\" \"" + linuxLink + "\"",
                    [&] { return FileExists(link.c_str()); });
}

// Wine's DeleteFileW of a symbolic link deletes the file it leads to: Linux's rm deletes the link.
bool DeleteSymbolicLink(const std::u16string& link) {
  const std::string linuxLink = LinuxPathOf(link);
  if (linuxLink.empty()) return DeleteFileAt(link.c_str());
  return RunOnLinux("/bin/rm -f \"" + linuxLink + "\"", [&] { return !FileExists(link.c_str()); });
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
