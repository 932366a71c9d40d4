// A file read front to back through one buffer: the scheme stream's many small reads and position
// queries become copies and counters instead of calls into the C library, which cost a call into
// the system each under Wine (a scheme of 32 000 blocks took 8 s to open, 0.1 s from memory).
#pragma once
#include <cstdint>
#include <memory>
#include <new>

#include "model/stream.h"

// Reads a file of known size through one buffer of kChunkBytes; the file needs no memory of its own
// size (on some systems a fresh buffer of a large file's size costs more in page faults than the
// reading itself).
class ChunkedFileReader : public CStream {
 public:
  // The bytes the reader takes from the file at a time.
  static constexpr int64_t kChunkBytes = 64 * 1024;

  ChunkedFileReader(CFileStream* file, int64_t size, uint8_t* buffer) : file_(file), size_(size), buffer_(buffer) {}

  int64_t Write(const void*, int64_t) override { return -1; }
  int64_t Read(void* out, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t GetSize() override { return size_; }
  int64_t GetPosition() override { return position_; }

 private:
  // Loads the chunk that starts at the position; false when the file gives nothing there.
  bool Fill();

  CFileStream* file_;
  const int64_t size_;
  uint8_t* buffer_;
  int64_t position_ = 0;
  int64_t bufferStart_ = 0;
  int64_t bufferLength_ = 0;
  int64_t fileOffset_ = 0;  // where the C file stands (-1 after a failed read)
};

// Gives `read` a stream over the whole open file from its start: a ChunkedFileReader where the
// file's size is known and its buffer could be had, else the file stream itself. Answers what
// `read` answers.
template <typename Read>
auto ReadFileInChunks(CFileStream& file, Read read) -> decltype(read(static_cast<CStream*>(nullptr))) {
  const int64_t size = file.Seek(0, 2);
  if (file.Seek(0, 0) == 0 && size >= 0) {
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[ChunkedFileReader::kChunkBytes]);
    if (buffer) {
      ChunkedFileReader reader(&file, size, buffer.get());
      return read(&reader);
    }
  }
  file.Seek(0, 0);
  return read(&file);
}
