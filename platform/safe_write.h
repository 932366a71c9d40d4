// The one writer of a file the user names: the new contents are written whole beside the file
// before the file changes, so a failure never leaves the user with neither.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file.h"

enum class SafeWriteResult : int32_t {
  Ok = 0,
  CreateFailed,  // no new file could be made beside the target (or the path is empty)
  WriteFailed,   // writing, flushing or replacing failed; the target is as it was
  KeptBeside,    // the target was being written in place and is damaged; the new contents stay whole
                 // in the file beside it
};
// New files tried beside the target: "<path>.tmp", then "<path>.tmp1" and on while names are taken.
constexpr int kSafeWriteTempNames = 100;

// Writes the file a path leads to: through a symbolic link, its target (the link stays a link),
// also one that does not exist yet.
// The new contents go into a new file beside the target, flushed to the disk; then a file with one
// name is replaced by it in one step, while a file with more names (hard links) gets its bytes in
// place, so that every name shows them, and so does a file another program holds open, which the
// system will not let be replaced.
class SafeFileWriter {
 public:
  SafeFileWriter() = default;
  ~SafeFileWriter() { Abandon(); }
  SafeFileWriter(const SafeFileWriter&) = delete;
  SafeFileWriter& operator=(const SafeFileWriter&) = delete;

  // Makes the new file; false when none can be made beside the target.
  bool Begin(const char16_t* path);
  // The new file to write the contents into (binary); null outside Begin and Commit.
  FILE* File() const { return file_; }
  // Puts the written contents in the target. `written` (may be null) receives the stamp of the
  // target as written, taken before anyone else could change it.
  SafeWriteResult Commit(FileStamp* written = nullptr);
  // Drops the new file; the target keeps its bytes.
  void Abandon();
  // The new file's path: after KeptBeside, where the contents are.
  const std::u16string& KeptPath() const { return keptPath_; }

 private:
  SafeWriteResult ReplaceTarget(FileStamp* written);
  SafeWriteResult WriteTargetInPlace(FileStamp* written);

  FileTarget target_;
  std::u16string tempPath_;
  std::u16string keptPath_;
  FILE* file_ = nullptr;
};

// Writes the bytes as SafeFileWriter does. On any failure but KeptBeside the new file is deleted
// and the target keeps its bytes; after KeptBeside `keptAt` (may be null) receives the path of the
// file that holds them.
SafeWriteResult WriteFileSafely(const char16_t* path, const void* bytes, int64_t size, FileStamp* written = nullptr,
                                std::u16string* keptAt = nullptr);
