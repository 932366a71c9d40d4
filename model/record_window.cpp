// Record windows over a stream (see record_window.h).
#include "model/record_window.h"

#include <algorithm>

// Reads a slice of another stream by keeping a position of its own and seeking the source before
// each read, so the source may be moved by others in between.
CRecordWindow::CRecordWindow(CStream* source, int64_t length)
    : source_(source), start_(source->GetPosition()), length_(std::max<int64_t>(0, std::min(length, source->GetRemaining()))) {}

int64_t CRecordWindow::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  count = std::min(count, length_ - position_);
  if (count <= 0) return 0;
  if (source_->Seek(start_ + position_, 0) != start_ + position_) return 0;
  int64_t got = source_->Read(buffer, count);
  if (got > 0) position_ += got;
  return got;
}

int64_t CRecordWindow::Seek(int64_t offset, int origin) {
  int64_t base = origin == 0 ? 0 : origin == 1 ? position_ : length_;
  // A target outside the window stops at its edge: in a 10-byte window Seek(20, 0) returns 10.
  position_ = std::clamp(base + offset, int64_t{0}, length_);
  return position_;
}

void CRecordWindow::SkipToEnd() { source_->Seek(start_ + length_, 0); }
