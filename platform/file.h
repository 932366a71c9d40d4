// Files by UTF-16 path, with 64-bit sizes and positions, on Windows and Linux.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// fopen by a UTF-16 path ("rb", "wb", "rt" ...); null on failure.
FILE* OpenFile(const char16_t* path, const char* mode);
// 64-bit seek and tell of a C file; -1 on failure.
int64_t FileSeek(FILE* file, int64_t offset, int origin);
int64_t FileTell(FILE* file);

bool FileExists(const char16_t* path);
// True for an ordinary file: not a folder, device, pipe or socket.
bool IsRegularFile(const char16_t* path);
// Size in bytes, or -1 when the file cannot be examined.
int64_t GetFileSize(const char16_t* path);
// Last-write time in 100-nanosecond ticks since 1601-01-01 (the Windows file time); -1 on failure.
int64_t GetFileWriteTime(const char16_t* path);
bool DeleteFileAt(const char16_t* path);
// True when the two paths name one existing file: the system's identity of the file
// (`FileIdentity`) is one, however each path is spelled (relative to the current folder or full,
// with "." and "..", on Windows with "/" for "\\", in another letter case where the folder ignores
// case, with short names; through a link, through either mount point of a file system mounted
// twice). Two files whose names differ only in letter case in a folder that tells case apart (a
// Linux folder under Wine) are two, and so are two files of two file systems that Wine numbers
// alike. False when either names no file.
bool IsSameFile(const char16_t* first, const char16_t* second);

// The system's identity of a file, one for every name of it: its volume and index, and its file
// system, on Windows; device and inode on Linux. Under Wine the file systems of a drive other than
// the drive's own share one volume number (0) and each numbers its files from the start, so two
// files there may share volume and index: their file systems tell them apart.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  // The file's file system: under Wine, where it is not the drive's own, the Linux file system as
  // the kernel's mount table names it ("linux 0:42"), one name at every mount point of it; else the
  // start of the file's final path that the file system's own path of the file follows ("\\?\C:",
  // or "\\?\Z:\mnt\data" where the table tells nothing); empty where the system tells none (and
  // on Linux).
  std::u16string fileSystem;
  bool operator==(const FileIdentity& other) const {
    return volume == other.volume && index == other.index && fileSystem == other.fileSystem;
  }
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};
// False when the path names no file (a folder included).
bool GetFileIdentity(const char16_t* path, FileIdentity& identity);

// What tells whether a file changed since this program read or wrote it: its size and last-write
// time (another program's save changes at least the time). Unknown (size -1) without a file.
struct FileStamp {
  int64_t size = -1;
  int64_t writeTime = -1;
  bool Known() const { return size >= 0; }
  bool operator==(const FileStamp& other) const { return size == other.size && writeTime == other.writeTime; }
  bool operator!=(const FileStamp& other) const { return !(*this == other); }
};
// The stamp of the file the path names now; unknown when it names none (or a folder).
FileStamp GetFileStamp(const char16_t* path);
// The stamp of an open file: of the very file being read, whatever happens to its name meanwhile.
FileStamp GetOpenFileStamp(FILE* file);
// Names of the ordinary files in `folder` (given with its trailing separator), in the order the
// system lists them; empty when the folder cannot be read.
std::vector<std::u16string> ListFolderFiles(const char16_t* folder);

// Creates `path` for binary writing; fails when anything of that name already exists, so it
// never writes over a file.
FILE* CreateNewFile(const char16_t* path);
// Writes the C buffers and the system's cache of the file through to the disk, then closes it
// (closed whatever the answer). False when any step failed.
bool FlushAndCloseFile(FILE* file);
// Puts the file `from` in the place of `to` in one step (an existing `to` is replaced), written
// through to the disk.
bool ReplaceFileWith(const char16_t* to, const char16_t* from);
// Writes the C buffers out and makes the open file `size` bytes long, cutting what lies beyond.
bool SetOpenFileSize(FILE* file, int64_t size);

// The file a path leads to: the file itself where the path is a symbolic link (to a link), and how
// many names (hard links) that file has. Without a file there: the path as given and no names.
struct FileTarget {
  std::u16string path;
  int64_t names = 0;
};
FileTarget ResolveFileTarget(const char16_t* path);
