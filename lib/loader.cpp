// The library's scheme loader and its load messages.
#include "lib/loader.h"

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "model/dalv_file.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/file.h"
#ifdef _WIN32
#include "platform/wide.h"
#else
#include <sys/stat.h>
#endif

namespace dalvlib {
namespace {

// Process-wide, unguarded: the library is called from one thread.
bool g_firstLoadDone = false;

void PrepareFirstLoad() {
  if (g_firstLoadDone) return;
  g_firstLoadDone = true;
  BuildBlockPalette();
#ifdef _WIN32
  std::setlocale(LC_CTYPE, "Russian");
#endif
}

// The bytes a file reader takes from the file at a time.
constexpr int64_t kFileChunkBytes = 64 * 1024;

// Reads a file of known size front to back through one buffer of kFileChunkBytes: the scheme
// stream's many small reads and position queries become copies and counters instead of calls
// into the C library, and the file needs no memory of its own size (on some systems a fresh
// buffer of a large file's size costs more in page faults than the reading itself).
class ChunkedFileReader : public CStream {
 public:
  ChunkedFileReader(CFileStream* file, int64_t size, uint8_t* buffer) : file_(file), size_(size), buffer_(buffer) {}

  int64_t Write(const void*, int64_t) override { return -1; }

  int64_t Read(void* out, int64_t count) override {
    int64_t done = 0;
    while (done < count && position_ < size_) {
      if ((position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) && !Fill()) break;
      const int64_t offset = position_ - bufferStart_;
      const int64_t n = std::min(count - done, bufferLength_ - offset);
      std::memcpy(static_cast<uint8_t*>(out) + done, buffer_ + offset, static_cast<size_t>(n));
      done += n;
      position_ += n;
    }
    return done;
  }

  int64_t Seek(int64_t offset, int origin) override {
    const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size_;
    if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
    position_ = base + offset;
    return position_;
  }

  int64_t GetSize() override { return size_; }
  int64_t GetPosition() override { return position_; }

 private:
  // Loads the chunk that starts at the position; false when the file gives nothing there.
  bool Fill() {
    bufferStart_ = position_;
    bufferLength_ = 0;
    if (fileOffset_ != position_ && file_->Seek(position_, 0) != position_) return false;
    const int64_t got = file_->Read(buffer_, std::min(kFileChunkBytes, size_ - position_));
    if (got <= 0) {
      fileOffset_ = -1;
      return false;
    }
    bufferLength_ = got;
    fileOffset_ = position_ + got;
    return true;
  }

  CFileStream* file_;
  const int64_t size_;
  uint8_t* buffer_;
  int64_t position_ = 0;
  int64_t bufferStart_ = 0;
  int64_t bufferLength_ = 0;
  int64_t fileOffset_ = 0;  // where the C file stands (-1 after a failed read)
};

}  // namespace

LoadedScheme* LoadSchemeFromStream(CStream* stream) {
  PrepareFirstLoad();
  switch (ReadDalvSignature(stream)) {
    case DalvFileResult::Ok: break;
    case DalvFileResult::ShortSignature: WriteLoadMessage(u"Can't read file signature!\n"); return nullptr;
    default: WriteLoadMessage(u"Invalid file signature!\n"); return nullptr;
  }
  std::unique_ptr<LoadedScheme> scheme(new (std::nothrow) LoadedScheme());
  if (!scheme) return nullptr;
  if (ReadDalvScheme(stream, scheme.get()) != DalvFileResult::Ok) {
    WriteLoadMessage(u"Can't load scheme from stream!\n");
    return nullptr;
  }
  return scheme.release();
}

LoadedScheme* LoadSchemeFromFile(FILE* file) {
  CFileStream stream(file);  // closes the file whatever the result
  const int64_t size = stream.Seek(0, 2);
  if (stream.Seek(0, 0) == 0 && size >= 0) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kFileChunkBytes]);
    if (buffer) {
      ChunkedFileReader reader(&stream, size, buffer.get());
      return LoadSchemeFromStream(&reader);
    }
  }
  stream.Seek(0, 0);
  return LoadSchemeFromStream(&stream);
}

FILE* OpenSchemeFile(const char16_t* path) {
  if (!path || !*path) return nullptr;
  FILE* file = OpenFile(path, "rb");
#ifndef _WIN32
  // fopen opens a directory for reading on Linux; only a regular file holds a scheme.
  struct stat info;
  if (file && (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode))) {
    std::fclose(file);
    file = nullptr;
  }
#endif
  return file;
}

void WriteLoadMessage(const char16_t* text) {
#ifdef _WIN32
  std::fputws(AsWide(text), stderr);
#else
  char* utf8 = WideToUtf8(text);
  if (utf8) std::fputs(utf8, stderr);
  std::free(utf8);
#endif
  std::fflush(stderr);
}

void WriteLoadFileMessage(const char16_t* path) {
  std::u16string text = u"Can't load file \"";
  if (path) text += path;
  text += u"\"!\n";
  WriteLoadMessage(text.c_str());
}

void WriteLoadFileMessageA(const char* path) {
#ifdef _WIN32
  std::string text = "Can't load file \"";
  if (path) text += path;
  text += "\"!\n";
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
#else
  char16_t* wide = Cp1251ToWide(path);
  WriteLoadFileMessage(wide);
  std::free(wide);
#endif
}

}  // namespace dalvlib
