// A file read front to back through one buffer (see chunked_file_reader.h).
#include "model/chunked_file_reader.h"

#include <algorithm>
#include <cstring>

// Returns the number of bytes copied, which is less than count at the end of the file or when Fill
// fails, and never -1.
int64_t ChunkedFileReader::Read(void* out, int64_t count) {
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

int64_t ChunkedFileReader::Seek(int64_t offset, int origin) {
  const int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : size_;
  // The sum is tested before it is formed, as signed overflow is undefined. A position past the
  // end is accepted, and reads there give 0 bytes.
  if ((offset > 0 && base > INT64_MAX - offset) || base + offset < 0) return -1;
  position_ = base + offset;
  return position_;
}

bool ChunkedFileReader::Fill() {
  bufferStart_ = position_;
  bufferLength_ = 0;
  if (fileOffset_ != position_ && file_->Seek(position_, 0) != position_) return false;
  const int64_t got = file_->Read(buffer_, std::min(kChunkBytes, size_ - position_));
  if (got <= 0) {
    // -1 equals no position, so the next Fill has to seek before it reads.
    fileOffset_ = -1;
    return false;
  }
  bufferLength_ = got;
  fileOffset_ = position_ + got;
  return true;
}
