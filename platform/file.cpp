// Files by UTF-16 path (see file.h).
#include "platform/file.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/text.h"
#include "platform/mount_table.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "platform/wide.h"

FILE* OpenFile(const char16_t* path, const char* mode) {
  if (!path || !mode) return nullptr;
  wchar_t wideMode[16];
  size_t i = 0;
  for (; mode[i] && i + 1 < sizeof wideMode / sizeof wideMode[0]; ++i) wideMode[i] = static_cast<wchar_t>(mode[i]);
  wideMode[i] = 0;
  return _wfopen(AsWide(path), wideMode);
}

int64_t FileSeek(FILE* file, int64_t offset, int origin) {
  if (_fseeki64(file, offset, origin) != 0) return -1;
  return _ftelli64(file);
}

int64_t FileTell(FILE* file) { return _ftelli64(file); }

namespace {
bool GetAttributes(const char16_t* path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return path && GetFileAttributesExW(AsWide(path), GetFileExInfoStandard, &data);
}
}  // namespace

bool FileExists(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetAttributes(path, data);
}

bool IsRegularFile(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  return GetAttributes(path, data) &&
         !(data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE));
}

int64_t GetFileSize(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetAttributes(path, data)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow);
}

int64_t GetFileWriteTime(const char16_t* path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetAttributes(path, data)) return -1;
  return static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                              data.ftLastWriteTime.dwLowDateTime);
}

bool DeleteFileAt(const char16_t* path) { return path && DeleteFileW(AsWide(path)); }

namespace {
// The system's path of an open file in the form the flags ask, through every link, exactly as the
// system gives it; empty when it has none to give.
std::u16string FinalPathOf(HANDLE file, DWORD flags) {
  const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, flags);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed + 1);
  const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), needed + 1, flags);
  if (length == 0 || length > needed) return {};
  return std::u16string(AsU16(buffer.data()), length);
}

// Where the open file's file system is mounted: its full final path less the path within its file
// system ("\\?\Z:\mnt\data" for "\\?\Z:\mnt\data\a.dalv" when a file system is mounted at
// /mnt/data under Wine's drive Z:). Empty when the system tells it not.
std::u16string MountFolderOf(HANDLE file) {
  const std::u16string full = FinalPathOf(file, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  const std::u16string within = FinalPathOf(file, FILE_NAME_NORMALIZED | VOLUME_NAME_NONE);
  if (full.empty() || within.empty() || within.size() >= full.size() ||
      full.compare(full.size() - within.size(), within.size(), within) != 0)
    return {};
  return full.substr(0, full.size() - within.size());
}

// Under Wine the kernel's table of this process's mounts reads as a file of Wine's namespace of
// Linux paths; on Windows nothing of that name opens.
constexpr wchar_t kWineMountTable[] = L"\\\\?\\unix\\proc\\self\\mountinfo";
constexpr char16_t kWineLinuxRoot[] = u"\\\\?\\unix";
// The start of a file system's name that the mount table gave.
constexpr char16_t kLinuxFileSystem[] = u"linux ";
// Far beyond any real table: a longer one is not read.
constexpr size_t kMountTableLimit = 16 << 20;

std::string ReadWineMountTable() {
  HANDLE file = CreateFileW(kWineMountTable, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0 && text.size() <= kMountTableLimit)
    text.append(chunk, got);
  CloseHandle(file);
  return text.size() <= kMountTableLimit ? text : std::string();
}

// The final path of a folder without a trailing separator ("\\?\D:" for the root of D:).
std::u16string FolderFinalPath(const std::u16string& folder) {
  HANDLE handle = CreateFileW(AsWide(folder.c_str()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {};
  std::u16string path = FinalPathOf(handle, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(handle);
  if (!path.empty() && path.back() == u'\\') path.pop_back();
  return path;
}

// The Linux file system mounted at the folder where Wine saw the file's file system begin
// ("\\?\C:\users\root\Temp\mnt"), as the kernel's mount table names it ("linux 0:42"): the
// same for every mount point of one file system, which Wine numbers alike and cannot tell apart
// from two file systems. Empty outside Wine; for a drive's root, whose drive names the files Wine
// finds below any mount point of that folder (which Linux folder a drive leads to, Wine does not
// tell); and for a folder the table has no mount at (a btrfs subvolume mounted with its parent).
std::u16string LinuxFileSystemAt(const std::u16string& mountFolder) {
  // "\\?\X:" and the folder's path under the drive's root, which ends the Linux folder's path.
  constexpr size_t kDrivePrefix = 6;
  if (mountFolder.size() <= kDrivePrefix || mountFolder.compare(0, 4, u"\\\\?\\") != 0 ||
      mountFolder[5] != u':' || mountFolder[kDrivePrefix] != u'\\')
    return {};
  std::u16string tail = mountFolder.substr(kDrivePrefix);
  std::replace(tail.begin(), tail.end(), u'\\', u'/');
  const std::string table = ReadWineMountTable();
  if (table.empty()) return {};
  const std::vector<MountEntry> mounts = ParseMountTable(table);
  // The last mount at a folder lies over the earlier ones there.
  for (auto mount = mounts.rbegin(); mount != mounts.rend(); ++mount) {
    char16_t* wide = Utf8ToWide(mount->folder.c_str());
    const std::u16string folder = wide ? wide : u"";
    std::free(wide);
    if (folder.size() < tail.size() || folder.compare(folder.size() - tail.size(), tail.size(), tail) != 0) continue;
    // That folder as Wine names it: the one the file's file system begins at, or another of the same
    // name under another drive's root.
    std::u16string linuxPath = kWineLinuxRoot + folder;
    std::replace(linuxPath.begin(), linuxPath.end(), u'/', u'\\');
    if (FolderFinalPath(linuxPath) != mountFolder) continue;
    char16_t* device = Utf8ToWide(mount->fileSystem.c_str());
    const std::u16string named = device ? kLinuxFileSystem + std::u16string(device) : u"";
    std::free(device);
    return named;
  }
  return {};
}

// Where the open file's file system is, as its identity holds it (see FileIdentity).
std::u16string FileSystemOf(HANDLE file) {
  const std::u16string mountFolder = MountFolderOf(file);
  const std::u16string named = LinuxFileSystemAt(mountFolder);
  return named.empty() ? mountFolder : named;
}

// The file's identity, size and times as the system gives them through an open handle (and, when
// asked, where its file system is mounted); false when the path names no file (a folder included).
// Opened for no access, so a file another program holds without sharing is read too.
bool ReadFileInformation(const char16_t* path, BY_HANDLE_FILE_INFORMATION& info,
                         std::u16string* fileSystem = nullptr) {
  if (!path || !*path) return false;
  HANDLE file = CreateFileW(AsWide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  if (ok && fileSystem) *fileSystem = FileSystemOf(file);
  CloseHandle(file);
  return ok;
}

int64_t Join(DWORD high, DWORD low) { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info, std::u16string fileSystem) {
  FileIdentity identity;
  // Wine's volume number is its drive's (or 0) and tells nothing the mount table's name does not.
  const bool named = fileSystem.compare(0, std::char_traits<char16_t>::length(kLinuxFileSystem), kLinuxFileSystem) == 0;
  identity.volume = named ? 0 : info.dwVolumeSerialNumber;
  identity.index = static_cast<uint64_t>(Join(info.nFileIndexHigh, info.nFileIndexLow));
  identity.fileSystem = std::move(fileSystem);
  return identity;
}

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp.writeTime = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

bool SameTimes(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return StampOf(a) == StampOf(b) && a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime &&
         a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime;
}
}  // namespace

bool IsSameFile(const char16_t* first, const char16_t* second) {
  // Where the system tells no file system (its final path unknown), two files of two file systems
  // that Wine numbers alike would share an identity: they differ in size or times as well. One
  // file read twice shows one size and times, unless it was written in between: then it is read
  // once more.
  constexpr int kReadings = 2;
  for (int reading = 0; reading < kReadings; ++reading) {
    BY_HANDLE_FILE_INFORMATION a, b;
    std::u16string aFileSystem, bFileSystem;
    if (!ReadFileInformation(first, a, &aFileSystem) || !ReadFileInformation(second, b, &bFileSystem) ||
        IdentityOf(a, aFileSystem) != IdentityOf(b, bFileSystem))
      return false;
    if (SameTimes(a, b)) return true;
  }
  return false;
}

FileStamp GetFileStamp(const char16_t* path) {
  BY_HANDLE_FILE_INFORMATION info;
  return ReadFileInformation(path, info) ? StampOf(info) : FileStamp();
}

bool GetFileIdentity(const char16_t* path, FileIdentity& identity) {
  BY_HANDLE_FILE_INFORMATION info;
  std::u16string fileSystem;
  if (!ReadFileInformation(path, info, &fileSystem)) return false;
  identity = IdentityOf(info, std::move(fileSystem));
  return true;
}

FileStamp GetOpenFileStamp(FILE* file) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!file) return FileStamp();
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, &info) ? StampOf(info) : FileStamp();
}

FILE* CreateNewFile(const char16_t* path) {
  if (!path || !*path) return nullptr;
  HANDLE handle = CreateFileW(AsWide(path), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  if (fd < 0) {
    CloseHandle(handle);
    return nullptr;
  }
  FILE* file = _fdopen(fd, "wb");
  if (!file) _close(fd);
  return file;
}

bool FlushAndCloseFile(FILE* file) {
  if (!file) return false;
  bool ok = std::fflush(file) == 0;
  ok = ok && FlushFileBuffers(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))));
  return std::fclose(file) == 0 && ok;
}

bool ReplaceFileWith(const char16_t* to, const char16_t* from) {
  return to && from && MoveFileExW(AsWide(from), AsWide(to), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

bool SetOpenFileSize(FILE* file, int64_t size) {
  if (!file || size < 0 || std::fflush(file) != 0) return false;
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  LARGE_INTEGER end;
  end.QuadPart = size;
  return handle != INVALID_HANDLE_VALUE && SetFilePointerEx(handle, end, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

namespace {
// The system's full path of an open file, through every link, as the user writes it; empty when it
// has none to give.
std::u16string UsersFinalPathOf(HANDLE file) {
  std::u16string path = FinalPathOf(file, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  // "\\?\C:\..." and "\\?\UNC\server\..." read as the user writes them.
  if (path.compare(0, 8, u"\\\\?\\UNC\\") == 0) return u"\\" + path.substr(7);
  if (path.compare(0, 4, u"\\\\?\\") == 0 && path.size() > 6 && path[5] == u':') return path.substr(4);
  return path;
}
}  // namespace

FileTarget ResolveFileTarget(const char16_t* path) {
  FileTarget target;
  if (!path || !*path) return target;
  target.path = path;
  // Opened without access and following links, as any program that opens the path reaches it.
  HANDLE file = CreateFileW(AsWide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return target;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    target.names = info.nNumberOfLinks;
    std::u16string resolved = UsersFinalPathOf(file);
    if (!resolved.empty()) target.path = std::move(resolved);
  }
  CloseHandle(file);
  return target;
}

std::vector<std::u16string> ListFolderFiles(const char16_t* folder) {
  std::vector<std::u16string> names;
  if (!folder) return names;
  std::u16string pattern = std::u16string(folder) + u"*";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(AsWide(pattern.c_str()), &found);
  if (search == INVALID_HANDLE_VALUE) return names;
  do {
    if (!(found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
      names.emplace_back(AsU16(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return names;
}

#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Seconds between 1601-01-01 and 1970-01-01.
constexpr int64_t kUnixEpochInFileTimeSeconds = 11644473600LL;

bool Stat(const char16_t* path, struct stat& info) {
  char* narrow = WideToUtf8(path);
  bool ok = narrow && stat(narrow, &info) == 0;
  std::free(narrow);
  return ok;
}
}  // namespace

FILE* OpenFile(const char16_t* path, const char* mode) {
  if (!path || !mode) return nullptr;
  char* narrow = WideToUtf8(path);
  FILE* file = narrow ? std::fopen(narrow, mode) : nullptr;
  std::free(narrow);
  return file;
}

int64_t FileSeek(FILE* file, int64_t offset, int origin) {
  if (fseeko(file, static_cast<off_t>(offset), origin) != 0) return -1;
  return ftello(file);
}

int64_t FileTell(FILE* file) { return ftello(file); }

bool FileExists(const char16_t* path) {
  struct stat info;
  return Stat(path, info);
}

bool IsRegularFile(const char16_t* path) {
  struct stat info;
  return Stat(path, info) && S_ISREG(info.st_mode);
}

int64_t GetFileSize(const char16_t* path) {
  struct stat info;
  return Stat(path, info) ? static_cast<int64_t>(info.st_size) : -1;
}

int64_t GetFileWriteTime(const char16_t* path) {
  struct stat info;
  if (!Stat(path, info)) return -1;
  return (static_cast<int64_t>(info.st_mtim.tv_sec) + kUnixEpochInFileTimeSeconds) * 10000000LL +
         info.st_mtim.tv_nsec / 100;
}

bool DeleteFileAt(const char16_t* path) {
  char* narrow = WideToUtf8(path);
  bool ok = narrow && unlink(narrow) == 0;
  std::free(narrow);
  return ok;
}
FILE* CreateNewFile(const char16_t* path) {
  if (!path || !*path) return nullptr;
  char* narrow = WideToUtf8(path);
  int fd = narrow ? open(narrow, O_WRONLY | O_CREAT | O_EXCL, 0666) : -1;
  std::free(narrow);
  if (fd < 0) return nullptr;
  FILE* file = fdopen(fd, "wb");
  if (!file) close(fd);
  return file;
}

bool FlushAndCloseFile(FILE* file) {
  if (!file) return false;
  bool ok = std::fflush(file) == 0 && fsync(fileno(file)) == 0;
  return std::fclose(file) == 0 && ok;
}

bool ReplaceFileWith(const char16_t* to, const char16_t* from) {
  char* narrowTo = WideToUtf8(to);
  char* narrowFrom = WideToUtf8(from);
  bool ok = narrowTo && narrowFrom && std::rename(narrowFrom, narrowTo) == 0;
  std::free(narrowTo);
  std::free(narrowFrom);
  return ok;
}

bool SetOpenFileSize(FILE* file, int64_t size) {
  return file && size >= 0 && std::fflush(file) == 0 && ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
}

FileTarget ResolveFileTarget(const char16_t* path) {
  FileTarget target;
  if (!path || !*path) return target;
  target.path = path;
  struct stat info;
  if (!Stat(path, info) || !S_ISREG(info.st_mode)) return target;
  target.names = static_cast<int64_t>(info.st_nlink);
  char* narrow = WideToUtf8(path);
  char* resolved = narrow ? realpath(narrow, nullptr) : nullptr;
  char16_t* wide = resolved ? Utf8ToWide(resolved) : nullptr;
  if (wide) target.path = wide;
  std::free(wide);
  std::free(resolved);
  std::free(narrow);
  return target;
}

bool IsSameFile(const char16_t* first, const char16_t* second) {
  struct stat a, b;
  return first && second && Stat(first, a) && Stat(second, b) && S_ISREG(a.st_mode) && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

namespace {
FileStamp StampOf(const struct stat& info) {
  FileStamp stamp;
  if (!S_ISREG(info.st_mode)) return stamp;
  stamp.size = static_cast<int64_t>(info.st_size);
  stamp.writeTime = (static_cast<int64_t>(info.st_mtim.tv_sec) + kUnixEpochInFileTimeSeconds) * 10000000LL +
                    info.st_mtim.tv_nsec / 100;
  return stamp;
}
}  // namespace

FileStamp GetFileStamp(const char16_t* path) {
  struct stat info;
  return path && Stat(path, info) ? StampOf(info) : FileStamp();
}

bool GetFileIdentity(const char16_t* path, FileIdentity& identity) {
  struct stat info;
  if (!path || !Stat(path, info) || !S_ISREG(info.st_mode)) return false;
  identity = FileIdentity();  // the device tells the file systems apart
  identity.volume = static_cast<uint64_t>(info.st_dev);
  identity.index = static_cast<uint64_t>(info.st_ino);
  return true;
}

FileStamp GetOpenFileStamp(FILE* file) {
  struct stat info;
  return file && fstat(fileno(file), &info) == 0 ? StampOf(info) : FileStamp();
}

std::vector<std::u16string> ListFolderFiles(const char16_t* folder) {
  std::vector<std::u16string> names;
  char* narrow = folder ? WideToUtf8(folder) : nullptr;
  DIR* dir = narrow ? opendir(narrow) : nullptr;
  if (dir) {
    while (const dirent* entry = readdir(dir)) {
      std::string path = std::string(narrow) + entry->d_name;
      struct stat info;
      if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
      char16_t* wide = Utf8ToWide(entry->d_name);
      if (wide) names.emplace_back(wide);
      std::free(wide);
    }
    closedir(dir);
  }
  std::free(narrow);
  return names;
}
#endif
