// A tmpfs of a test's own (see scratch_file_system.h).
#include "support/scratch_file_system.h"

#include "platform/file.h"
#include "support/linux_commands.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "model/text.h"
#endif

namespace {

#ifdef _WIN32
constexpr char16_t kSeparator = u'\\';
bool MakeFolder(const std::u16string& folder) {
  return CreateDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str()), nullptr) != 0;
}
void RemoveFolder(const std::u16string& folder) { RemoveDirectoryW(reinterpret_cast<const wchar_t*>(folder.c_str())); }
#else
constexpr char16_t kSeparator = u'/';
bool MakeFolder(const std::u16string& folder) {
  char* narrow = WideToUtf8(folder.c_str());
  // mkdir also fails for a folder that already exists, so made_ stays false and the destructor
  // leaves that folder alone.
  const bool made = narrow && mkdir(narrow, 0755) == 0;
  std::free(narrow);
  return made;
}
void RemoveFolder(const std::u16string& folder) {
  char* narrow = WideToUtf8(folder.c_str());
  // rmdir takes only an empty folder, which is why the destructor deletes the marker file before
  // calling this.
  if (narrow) rmdir(narrow);
  std::free(narrow);
}
#endif

}  // namespace

// Each early return leaves mounted_ false, and the destructor then undoes just the steps that were
// reached.
ScratchFileSystem::ScratchFileSystem(const std::u16string& folder, const std::u16string& shown) : folder_(folder) {
  made_ = MakeFolder(folder_);
  if (!made_) return;
  // Mounted once this file no longer shows: the mount's end is not otherwise seen under Wine.
  hidden_ = Folder() + u"under the mount";
  // The marker has to exist before the mount: its disappearance is what tells that the mount has
  // taken effect.
  FILE* file = CreateNewFile(hidden_.c_str());
  if (!file || !FlushAndCloseFile(file)) return;
  const std::string linuxFolder = LinuxPathOf(folder_);
  const std::string linuxShown = shown.empty() ? std::string() : LinuxPathOf(shown);
  // An empty result means there is no Linux path to give to mount, so nothing is run. An empty
  // `shown` is no error; it asks for a new file system.
  if (linuxFolder.empty() || (!shown.empty() && linuxShown.empty())) return;
  // Without `shown` this is a new tmpfs limited to 1 MB, otherwise a bind mount of the folder. The
  // paths are quoted so that spaces in them survive the command line.
  const std::string source = shown.empty() ? "-t tmpfs -o size=1m dalvtest" : "--bind \"" + linuxShown + "\"";
  mounted_ = RunOnLinux("/bin/mount " + source + " \"" + linuxFolder + "\"", [this] { return !FileExists(hidden_.c_str()); });
}

ScratchFileSystem::~ScratchFileSystem() {
  // Lazily: a program of the test that still holds a file there lets go of it later.
  if (mounted_)
    RunOnLinux("/bin/umount -l \"" + LinuxPathOf(folder_) + "\"", [this] { return FileExists(hidden_.c_str()); });
  // Only after the unmount does this path lead to the marker again; while mounted, it points into
  // the file system on top.
  if (!hidden_.empty()) DeleteFileAt(hidden_.c_str());
  if (made_) RemoveFolder(folder_);
}

std::u16string ScratchFileSystem::Folder() const { return folder_ + kSeparator; }

bool GiveSameTimes(const std::u16string& from, const std::u16string& to) {
#ifdef _WIN32
  // Sharing everything lets the files be opened here while other handles to them are open for
  // reading, writing or deletion, provided those handles share in turn.
  constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE source = CreateFileW(reinterpret_cast<const wchar_t*>(from.c_str()), FILE_READ_ATTRIBUTES, kShareAll,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  HANDLE target = CreateFileW(reinterpret_cast<const wchar_t*>(to.c_str()), FILE_WRITE_ATTRIBUTES, kShareAll, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  FILETIME created, accessed, written;
  // The chain stops at the first failure, so SetFileTime never gets times that GetFileTime did not
  // fill in.
  const bool given = source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE &&
                     GetFileTime(source, &created, &accessed, &written) &&
                     SetFileTime(target, &created, &accessed, &written);
  // Either open can fail alone, so each handle is checked before it is closed.
  if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
  if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
  return given;
#else
  char* source = WideToUtf8(from.c_str());
  char* target = WideToUtf8(to.c_str());
  struct stat info;
  bool given = source && target && stat(source, &info) == 0;
  if (given) {
    // utimensat takes the access time first and the modification time second; both keep their
    // nanoseconds.
    const timespec times[2] = {info.st_atim, info.st_mtim};
    given = utimensat(AT_FDCWD, target, times, 0) == 0;
  }
  std::free(source);
  std::free(target);
  return given;
#endif
}
