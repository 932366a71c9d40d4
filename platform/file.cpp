// Files by UTF-16 path (see file.h).
#include "platform/file.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "model/text.h"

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
// The file's identity, size and times as the system gives them through an open handle; false when
// the path names no file (a folder included). Opened for no access, so a file another program holds
// without sharing is read too.
bool ReadFileInformation(const char16_t* path, BY_HANDLE_FILE_INFORMATION& info) {
  if (!path || !*path) return false;
  HANDLE file = CreateFileW(AsWide(path), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(file);
  return ok;
}

int64_t Join(DWORD high, DWORD low) { return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low); }

FileStamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileStamp stamp;
  stamp.size = Join(info.nFileSizeHigh, info.nFileSizeLow);
  stamp.writeTime = Join(info.ftLastWriteTime.dwHighDateTime, info.ftLastWriteTime.dwLowDateTime);
  return stamp;
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

bool SameTimes(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return StampOf(a) == StampOf(b) && a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime &&
         a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime;
}
}  // namespace

bool IsSameFile(const char16_t* first, const char16_t* second) {
  // Wine gives the file systems of a drive other than the drive's own one volume serial (0), and
  // each numbers its files apart: one index there may be two files, which then differ in size or
  // times as well. One file read twice shows one size and times, unless it was written in between:
  // then it is read once more.
  constexpr int kReadings = 2;
  for (int reading = 0; reading < kReadings; ++reading) {
    BY_HANDLE_FILE_INFORMATION a, b;
    if (!ReadFileInformation(first, a) || !ReadFileInformation(second, b) || !SameIdentity(a, b)) return false;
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
  if (!ReadFileInformation(path, info)) return false;
  identity.volume = info.dwVolumeSerialNumber;
  identity.index = static_cast<uint64_t>(Join(info.nFileIndexHigh, info.nFileIndexLow));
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
// The system's full path of an open file, through every link; empty when it has none to give.
std::u16string FinalPathOf(HANDLE file) {
  constexpr DWORD kFlags = FILE_NAME_NORMALIZED | VOLUME_NAME_DOS;
  const DWORD needed = GetFinalPathNameByHandleW(file, nullptr, 0, kFlags);
  if (needed == 0) return {};
  std::vector<wchar_t> buffer(needed + 1);
  const DWORD length = GetFinalPathNameByHandleW(file, buffer.data(), needed + 1, kFlags);
  if (length == 0 || length > needed) return {};
  std::u16string path(AsU16(buffer.data()), length);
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
    std::u16string resolved = FinalPathOf(file);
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
