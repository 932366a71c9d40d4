// The safe writer of a user's file (see safe_write.h).
#include "platform/safe_write.h"

#include <string>
#include <vector>

namespace {

// A new file beside `path` under a name nothing has yet; its name in `tempPath`.
FILE* CreateFileNextTo(const std::u16string& path, std::u16string& tempPath) {
  for (int i = 0; i < kSafeWriteTempNames; ++i) {
    tempPath = path + u".tmp";
    if (i > 0) {
      std::string digits = std::to_string(i);
      tempPath.append(digits.begin(), digits.end());
    }
    if (FILE* file = CreateNewFile(tempPath.c_str())) return file;
    if (!FileExists(tempPath.c_str())) return nullptr;  // the folder refuses, not the name
  }
  tempPath.clear();
  return nullptr;
}

// Copies the rest of `from` into `to`; the count of bytes copied, or -1 when a read or write failed.
int64_t CopyFileBytes(FILE* from, FILE* to) {
  constexpr size_t kChunk = 1 << 16;
  std::vector<char> chunk(kChunk);
  int64_t total = 0;
  for (;;) {
    const size_t got = std::fread(chunk.data(), 1, kChunk, from);
    if (got > 0 && std::fwrite(chunk.data(), 1, got, to) != got) return -1;
    total += static_cast<int64_t>(got);
    if (got < kChunk) return std::ferror(from) ? -1 : total;
  }
}

// Where a write through the path lands while nothing is there yet: through a symbolic link whose
// file does not exist, that file (the new file put in the place of the path itself would replace the
// link). Learned by making the file through the path, as every write follows a link, and deleting
// it again at once: no empty file stands while the new one is written. False when no file can be
// made there (its folder is missing, say).
bool FindNewFileTarget(const char16_t* path, std::u16string& target) {
  FILE* made = OpenFile(path, "ab");
  if (!made) return false;
  std::fclose(made);
  target = ResolveFileTarget(path).path;
  DeleteFileAt(target.c_str());
  return true;
}

}  // namespace

bool SafeFileWriter::Begin(const char16_t* path) {
  Abandon();
  keptPath_.clear();
  if (!path || !*path) return false;
  target_ = ResolveFileTarget(path);
  if (target_.names == 0 && !FileExists(path) && !FindNewFileTarget(path, target_.path)) return false;
  file_ = CreateFileNextTo(target_.path, tempPath_);
  return file_ != nullptr;
}

void SafeFileWriter::Abandon() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
  if (!tempPath_.empty()) DeleteFileAt(tempPath_.c_str());
  tempPath_.clear();
}

SafeWriteResult SafeFileWriter::Commit(FileStamp* written) {
  if (!file_) return SafeWriteResult::CreateFailed;
  const bool flushed = FlushAndCloseFile(file_);
  file_ = nullptr;
  SafeWriteResult result = SafeWriteResult::WriteFailed;
  if (flushed) result = target_.names > 1 ? WriteTargetInPlace(written) : ReplaceTarget(written);
  // A file another program holds open may not be replaced (under Wine not even one it shares for
  // deletion); one it shares for writing takes the bytes in place, as a file of several names does.
  if (flushed && result == SafeWriteResult::WriteFailed && target_.names == 1) result = WriteTargetInPlace(written);
  if (result == SafeWriteResult::KeptBeside) {
    keptPath_ = tempPath_;  // the only whole copy: it stays
    tempPath_.clear();
    return result;
  }
  Abandon();
  return result;
}

SafeWriteResult SafeFileWriter::ReplaceTarget(FileStamp* written) {
  // Taking the target's place keeps the file's size and last-write time.
  const FileStamp made = GetFileStamp(tempPath_.c_str());
  if (!ReplaceFileWith(target_.path.c_str(), tempPath_.c_str())) return SafeWriteResult::WriteFailed;
  tempPath_.clear();
  if (written) *written = made;
  return SafeWriteResult::Ok;
}

SafeWriteResult SafeFileWriter::WriteTargetInPlace(FileStamp* written) {
  // Replacing the file would give this name a new file and leave the old one to the other names.
  FILE* from = OpenFile(tempPath_.c_str(), "rb");
  FILE* to = from ? OpenFile(target_.path.c_str(), "r+b") : nullptr;
  if (!to) {
    if (from) std::fclose(from);
    return SafeWriteResult::WriteFailed;  // nothing of the target was touched
  }
  const int64_t size = CopyFileBytes(from, to);
  std::fclose(from);
  bool ok = size >= 0 && SetOpenFileSize(to, size);
  const FileStamp made = GetOpenFileStamp(to);
  ok = FlushAndCloseFile(to) && ok;
  if (!ok) return SafeWriteResult::KeptBeside;
  if (written) *written = made;
  return SafeWriteResult::Ok;
}

SafeWriteResult WriteFileSafely(const char16_t* path, const void* bytes, int64_t size, FileStamp* written,
                                std::u16string* keptAt) {
  if (!path || !*path || size < 0 || (size > 0 && !bytes)) return SafeWriteResult::CreateFailed;
  SafeFileWriter writer;
  if (!writer.Begin(path)) return SafeWriteResult::CreateFailed;
  if (size > 0 && std::fwrite(bytes, 1, static_cast<size_t>(size), writer.File()) != static_cast<size_t>(size)) {
    writer.Abandon();
    return SafeWriteResult::WriteFailed;
  }
  const SafeWriteResult result = writer.Commit(written);
  if (result == SafeWriteResult::KeptBeside && keptAt) *keptAt = writer.KeptPath();
  return result;
}
