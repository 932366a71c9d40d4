// Byte streams: the abstract CStream with the string and number helpers of every binary format,
// CFileStream over a C file and the growable CMemoryStream.
#pragma once
#include <cstdarg>
#include <cstdint>
#include <cstdio>

class CStream {
 public:
  virtual ~CStream() = default;
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // origin 0 from the start, 1 from the current position, 2 from the end; the new position.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t GetSize();
  virtual int64_t GetPosition();
  // Copies `count` bytes from the source's position (negative or beyond its end: the rest).
  virtual bool CopyFrom(CStream* source, int64_t count);

  // Bytes between the position and the end (0 when unknown).
  int64_t GetRemaining();

  // Strings: an int32 count, then the characters without terminator. Null and "" are the same
  // on the stream and read back as null. Reads set `out` to null first, check the count against
  // the bytes left before allocating, and leave no partial string on failure.
  bool WriteString(const char* s);
  bool WriteWString(const char16_t* s);
  bool ReadString(char*& out);
  bool ReadWString(char16_t*& out);
  // The characters alone: no count, no terminator.
  bool WriteText(const char* s);
  bool WriteWText(const char16_t* s);
  // Formatted text (the project's formatter) cut at kMaxPrintfLength characters.
  static constexpr int64_t kMaxPrintfLength = 63999;
  bool VPrintf(const char* format, va_list args);
  bool Printf(const char* format, ...);
  bool VWPrintf(const char16_t* format, va_list args);
  bool WPrintf(const char16_t* format, ...);

  // Fixed-width little-endian values, byte by byte.
  bool WriteInt32(int32_t v);
  bool WriteUInt16(uint16_t v);
  bool WriteByte(uint8_t v);
  bool WriteDouble(double v);
  bool ReadInt32(int32_t& v);
  bool ReadUInt16(uint16_t& v);
  bool ReadByte(uint8_t& v);
  bool ReadDouble(double& v);

  // Exactly `count` bytes or false.
  bool WriteAll(const void* buffer, int64_t count) { return count <= 0 || Write(buffer, count) == count; }
  bool ReadAll(void* buffer, int64_t count) { return count <= 0 || Read(buffer, count) == count; }
};

class CFileStream : public CStream {
 public:
  explicit CFileStream(FILE* file = nullptr) : file_(file) {}
  ~CFileStream() override;
  CFileStream(const CFileStream&) = delete;
  CFileStream& operator=(const CFileStream&) = delete;

  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  virtual void Close();

  // Closes any open file and opens `path` (UTF-16) with a C mode such as "rb" or "wb".
  bool Open(const char16_t* path, const char* mode);
  bool IsOpen() const { return file_ != nullptr; }
  FILE* GetFile() const { return file_; }
  // Gives the file up unclosed: its owner closes it.
  FILE* Detach() {
    FILE* file = file_;
    file_ = nullptr;
    return file;
  }

 private:
  FILE* file_;
};

class CMemoryStream : public CStream {
 public:
  static constexpr int64_t kDefaultGranularity = 4096;

  CMemoryStream() = default;
  ~CMemoryStream() override;
  CMemoryStream(const CMemoryStream&) = delete;
  CMemoryStream& operator=(const CMemoryStream&) = delete;

  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, int origin) override;
  int64_t GetSize() override { return size_; }
  int64_t GetPosition() override { return position_; }
  bool CopyFrom(CStream* source, int64_t count) override;

  // Resizes the valid data. The buffer grows by half its capacity at least (rounded to the
  // granularity), so a stream written piece by piece costs linear time; it shrinks when the data
  // needs half of it or less.
  bool SetSize(int64_t n);
  bool LoadFromFile(const char16_t* path);
  // Position of the first case-insensitive (ASCII letters) match at or after `start`, or -1.
  int64_t FindText(int64_t start, const char* text) const;
  int64_t FindWText(int64_t start, const char16_t* text) const;

  // Reads a caller's bytes in place: the stream never writes, resizes or frees them.
  void AttachReadOnly(const void* data, int64_t size);
  // Forgets attached bytes (or frees owned ones) and becomes an empty stream.
  void Clear();

  const uint8_t* GetData() const { return data_; }
  int64_t GetCapacity() const { return readOnly_ ? size_ : capacity_; }
  bool IsReadOnly() const { return readOnly_; }

 private:
  int64_t CapacityFor(int64_t n) const { return (n + granularity_ - 1) & ~(granularity_ - 1); }
  bool Reallocate(int64_t capacity);

  uint8_t* data_ = nullptr;
  int64_t position_ = 0;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t granularity_ = kDefaultGranularity;
  bool readOnly_ = false;
};
