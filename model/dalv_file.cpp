// The ".dalv" file reader and the safe writer.
#include "model/dalv_file.h"

#include <cstring>
#include <string>

#include "model/scheme.h"
#include "model/stream.h"
#include "platform/file.h"

DalvFileResult ReadDalvSignature(CStream* stream) {
  char signature[kDalvFileSignatureSize];
  if (stream->Read(signature, kDalvFileSignatureSize) != kDalvFileSignatureSize)
    return DalvFileResult::ShortSignature;
  if (std::memcmp(signature, kDalvFileSignature, kDalvFileSignatureSize) != 0) return DalvFileResult::WrongSignature;
  return DalvFileResult::Ok;
}

DalvFileResult ReadDalvScheme(CStream* stream, Scheme* scheme) {
  bool loaded = false;
  try {
    loaded = scheme->Load(stream);
  } catch (...) {
    loaded = false;  // out of memory inside a block's load fails like a damaged stream
  }
  if (loaded) return DalvFileResult::Ok;
  scheme->Clear();
  return DalvFileResult::ReadFailed;
}

bool WriteDalvFile(CStream* stream, Scheme* scheme) {
  return stream->WriteAll(kDalvFileSignature, kDalvFileSignatureSize) && scheme->Save(stream, false);
}

namespace {

// Writes into a new file; the writer seeks back to patch record lengths.
class NewFileStream : public CStream {
 public:
  explicit NewFileStream(FILE* file) : file_(file) {}
  int64_t Write(const void* buffer, int64_t count) override {
    if (count <= 0) return 0;
    return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
  }
  int64_t Read(void*, int64_t) override { return -1; }
  int64_t Seek(int64_t offset, int origin) override { return FileSeek(file_, offset, origin); }

 private:
  FILE* file_;
};

}  // namespace

DalvSaveResult SaveDalvFile(const char16_t* path, Scheme* scheme, DalvStreamFilter filter, void* user) {
  if (!path || !*path) return DalvSaveResult::CreateFailed;
  std::u16string tempPath;
  FILE* file = CreateFileBeside(path, tempPath);
  if (!file) return DalvSaveResult::CreateFailed;
  bool written = false;
  {
    NewFileStream fileStream(file);
    CStream* out = filter ? filter(&fileStream, user) : &fileStream;
    try {
      written = out && WriteDalvFile(out, scheme);
    } catch (...) {
      written = false;  // out of memory inside a block's save fails like a full disk
    }
  }
  bool closed = FlushAndCloseFile(file);
  if (written && closed && ReplaceFileWith(path, tempPath.c_str())) return DalvSaveResult::Ok;
  DeleteFileAt(tempPath.c_str());
  return DalvSaveResult::WriteFailed;
}
