// A read-only window [start, start + length) of another stream: a record read through it meets
// its own end as the end of the data, so it can never read into the next record.
#pragma once
#include <cstdint>

#include "model/stream.h"

class CRecordWindow : public CStream {
 public:
  // The window starts at the source's current position; `length` is cut to what the source holds.
  CRecordWindow(CStream* source, int64_t length);

  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t GetSize() override { return length_; }
  int64_t GetPosition() override { return position_; }

  // Puts the source at the window's end, whatever was read.
  void SkipToEnd();

 private:
  CStream* source_;
  int64_t start_;
  int64_t length_;
  int64_t position_ = 0;
};
