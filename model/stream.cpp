// Byte streams (see stream.h).
#include "model/stream.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "model/format.h"
#include "platform/file.h"

// ---- CStream ----------------------------------------------------------------------------------

int64_t CStream::GetSize() {
  // The end's offset is the size, so measuring moves the stream: the old position is noted first
  // and restored before returning. A stream that answers -1 to every seek, such as a closed file,
  // reports a size of -1.
  int64_t position = Seek(0, 1);
  int64_t size = Seek(0, 2);
  Seek(position, 0);
  return size;
}

int64_t CStream::GetPosition() { return Seek(0, 1); }

int64_t CStream::GetRemaining() {
  int64_t position = GetPosition(), size = GetSize();
  // A failed seek (-1) or a position behind the end counts as nothing left: position 10 in 4 bytes
  // gives 0, not -6.
  return (position < 0 || size < position) ? 0 : size - position;
}

bool CStream::CopyFrom(CStream* source, int64_t count) {
  constexpr int64_t kChunk = 65536;
  int64_t rest = source->GetRemaining();
  // A negative count asks for the rest, and a larger one is cut to it, so running short of source
  // bytes here is not an error.
  if (count < 0 || count > rest) count = rest;
  if (count == 0) return true;
  std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[kChunk]);
  if (!buffer) return false;
  while (count > 0) {
    // The fixed buffer bounds memory use: 150000 bytes go as 65536, 65536 and 18928.
    int64_t chunk = count < kChunk ? count : kChunk;
    int64_t got = source->Read(buffer.get(), chunk);
    if (got <= 0) return false;
    // Only the bytes really read are passed on, so a short read just costs another round. On
    // failure, both streams keep the distance already covered.
    if (Write(buffer.get(), got) != got) return false;
    count -= got;
  }
  return true;
}

namespace {

// The count written is in characters, not bytes: u"ab" becomes 02 00 00 00, then 61 00 62 00.
template <typename Char>
bool WriteCounted(CStream& s, const Char* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  // Dividing by the character size keeps the byte length within int32 as well, so at most
  // 1073741823 two-byte units pass.
  if (n > INT32_MAX / sizeof(Char)) return false;
  if (!s.WriteInt32(static_cast<int32_t>(n))) return false;
  // Single bytes have no byte order and go out in one call; wider units pass through WriteUInt16,
  // which puts the low byte first on any host.
  if constexpr (sizeof(Char) == 1) {
    return s.WriteAll(text, static_cast<int64_t>(n));
  } else {
    for (size_t i = 0; i < n; ++i)
      if (!s.WriteUInt16(static_cast<uint16_t>(text[i]))) return false;
    return true;
  }
}

// The result comes from malloc with a terminator added, and the caller owns it: release it with
// free, not delete.
template <typename Char>
bool ReadCounted(CStream& s, Char*& out) {
  out = nullptr;
  int32_t n = 0;
  if (!s.ReadInt32(n) || n < 0) return false;
  if (n == 0) return true;
  // Checked against what is left before anything is allocated (64-bit: no wrap in the 32-bit build).
  int64_t bytes = static_cast<int64_t>(n) * static_cast<int64_t>(sizeof(Char));
  // A count of 1000 with 10 bytes left is refused here; the position then stands just behind the
  // count.
  if (bytes > s.GetRemaining()) return false;
  Char* text = static_cast<Char*>(std::malloc((static_cast<size_t>(n) + 1) * sizeof(Char)));
  if (!text) {
    // Steps over the characters that found no memory, so the stream stands at the next field
    // although this read failed.
    s.Seek(bytes, 1);
    return false;
  }
  if (s.Read(text, bytes) != bytes) {
    std::free(text);
    return false;
  }
  if constexpr (sizeof(Char) == 2) {  // little-endian units, whatever the host's order
    // The conversion can run in place because unit i is built from bytes 2i and 2i+1 before those
    // same two are overwritten: 41 04 becomes 0x0441.
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(text);
    for (int32_t i = 0; i < n; ++i) {
      uint16_t unit = static_cast<uint16_t>(raw[2 * i] | (raw[2 * i + 1] << 8));
      std::memcpy(&text[i], &unit, 2);
    }
  }
  text[n] = 0;
  out = text;
  return true;
}

}  // namespace

bool CStream::WriteString(const char* s) { return WriteCounted(*this, s); }
bool CStream::WriteWString(const char16_t* s) { return WriteCounted(*this, s); }
bool CStream::ReadString(char*& out) { return ReadCounted(*this, out); }
bool CStream::ReadWString(char16_t*& out) { return ReadCounted(*this, out); }

bool CStream::WriteText(const char* s) { return !s || WriteAll(s, static_cast<int64_t>(std::strlen(s))); }

bool CStream::WriteWText(const char16_t* s) {
  if (!s) return true;
  for (; *s; ++s)
    if (!WriteUInt16(static_cast<uint16_t>(*s))) return false;
  return true;
}

bool CStream::VPrintf(const char* format, va_list args) {
  std::string text = FormatStringV(format, args);
  if (static_cast<int64_t>(text.size()) > kMaxPrintfLength) text.resize(kMaxPrintfLength);
  return WriteAll(text.data(), static_cast<int64_t>(text.size()));
}

bool CStream::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = VPrintf(format, args);
  va_end(args);
  return ok;
}

bool CStream::VWPrintf(const char16_t* format, va_list args) {
  std::u16string text = FormatStringV(format, args);
  if (static_cast<int64_t>(text.size()) > kMaxPrintfLength) text.resize(kMaxPrintfLength);
  // Goes by the terminator, whereas VPrintf writes by the string's size.
  return WriteWText(text.c_str());
}

bool CStream::WPrintf(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  bool ok = VWPrintf(format, args);
  va_end(args);
  return ok;
}

bool CStream::WriteInt32(int32_t v) {
  // Shifts are done on the unsigned value, so a negative number keeps its two's complement bits:
  // -2 is written FE FF FF FF.
  uint32_t u = static_cast<uint32_t>(v);
  uint8_t b[4] = {static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
                  static_cast<uint8_t>(u >> 24)};
  return Write(b, 4) == 4;
}

bool CStream::WriteUInt16(uint16_t v) {
  uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
  return Write(b, 2) == 2;
}

bool CStream::WriteByte(uint8_t v) { return Write(&v, 1) == 1; }

bool CStream::WriteDouble(double v) {
  uint64_t u;
  // Copying the bits into an integer lets the shifts below fix the byte order; 1.0 ends in the
  // bytes F0 3F.
  std::memcpy(&u, &v, 8);
  uint8_t b[8];
  for (int i = 0; i < 8; ++i) b[i] = static_cast<uint8_t>(u >> (8 * i));
  return Write(b, 8) == 8;
}

bool CStream::ReadInt32(int32_t& v) {
  uint8_t b[4];
  // A short read leaves v untouched, but the bytes it did get are consumed.
  if (Read(b, 4) != 4) return false;
  // Each byte is widened to unsigned before its shift; as a plain int, a high byte of 0x80 or more
  // would be shifted into the sign bit.
  v = static_cast<int32_t>(static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                           static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool CStream::ReadUInt16(uint16_t& v) {
  uint8_t b[2];
  if (Read(b, 2) != 2) return false;
  v = static_cast<uint16_t>(b[0] | b[1] << 8);
  return true;
}

bool CStream::ReadByte(uint8_t& v) { return Read(&v, 1) == 1; }

bool CStream::ReadDouble(double& v) {
  uint8_t b[8];
  if (Read(b, 8) != 8) return false;
  uint64_t u = 0;
  for (int i = 0; i < 8; ++i) u |= static_cast<uint64_t>(b[i]) << (8 * i);
  std::memcpy(&v, &u, 8);
  return true;
}

// ---- CFileStream ------------------------------------------------------------------------------

CFileStream::~CFileStream() { CFileStream::Close(); }

int64_t CFileStream::Write(const void* buffer, int64_t count) {
  // -1 tells a closed stream from a transfer of no bytes, which gives 0.
  if (!file_) return -1;
  if (count <= 0) return 0;
  return static_cast<int64_t>(std::fwrite(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t CFileStream::Read(void* buffer, int64_t count) {
  if (!file_) return -1;
  if (count <= 0) return 0;
  return static_cast<int64_t>(std::fread(buffer, 1, static_cast<size_t>(count), file_));
}

int64_t CFileStream::Seek(int64_t offset, int origin) {
  if (!file_) return -1;
  return FileSeek(file_, offset, origin);
}

void CFileStream::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool CFileStream::Open(const char16_t* path, const char* mode) {
  // The old file goes first so its handle is not leaked; if opening then fails, the stream is left
  // closed.
  Close();
  file_ = OpenFile(path, mode);
  return file_ != nullptr;
}

// ---- CMemoryStream ----------------------------------------------------------------------------

CMemoryStream::~CMemoryStream() { Clear(); }

void CMemoryStream::Clear() {
  // The flag alone tells owned bytes from borrowed ones, so it must be tested before it is reset
  // below.
  if (!readOnly_) std::free(data_);
  data_ = nullptr;
  size_ = position_ = capacity_ = 0;
  readOnly_ = false;
}

void CMemoryStream::AttachReadOnly(const void* data, int64_t size) {
  // Frees owned bytes before the pointer is replaced. Null data or a size of 0 or less therefore
  // leaves an empty, writable stream.
  Clear();
  if (!data || size <= 0) return;
  // The bytes stay the caller's: every writing operation refuses while they are attached.
  data_ = static_cast<uint8_t*>(const_cast<void*>(data));
  size_ = size;
  readOnly_ = true;
}

bool CMemoryStream::Reallocate(int64_t capacity) {
  // A size beyond the address space (the 32-bit build) fails like any refused allocation.
  if (static_cast<uint64_t>(capacity) > static_cast<uint64_t>(PTRDIFF_MAX)) return false;
  // With null data realloc acts as malloc. A refusal leaves the old block valid, so data_ and
  // capacity_ change only after success.
  uint8_t* moved = static_cast<uint8_t*>(std::realloc(data_, static_cast<size_t>(capacity)));
  if (!moved) return false;
  data_ = moved;
  capacity_ = capacity;
  return true;
}

bool CMemoryStream::SetSize(int64_t n) {
  if (readOnly_) return false;
  if (n < 0) n = 0;
  // Leaves room for the granularity that CapacityFor adds before rounding down, which would
  // otherwise overflow.
  if (n > INT64_MAX - granularity_) return false;
  // Rounded up to the granularity, which must be a power of two for the mask to work: 5000 gives
  // 8192, and 0 gives 0, which releases the buffer.
  int64_t wanted = CapacityFor(n);
  if (wanted == 0) {
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
  } else if (wanted > capacity_) {
    // With 40960 bytes full and one more needed, wanted is 45056 and grown 61440, so the next
    // writes need no reallocation. The bound keeps one and a half times the capacity from
    // overflowing; above it only the exact size is tried.
    int64_t grown = capacity_ <= (INT64_MAX - granularity_) / 3 * 2 ? CapacityFor(capacity_ + capacity_ / 2) : wanted;
    // The larger step is only a saving: when it is refused, the exact size may still be had.
    if (!(grown > wanted && Reallocate(grown)) && !Reallocate(wanted)) return false;
  } else if (wanted <= capacity_ / 2) {
    Reallocate(wanted);  // a refused shrink keeps the larger buffer
  }
  size_ = n;
  // Keeps the position within 0..size, which Read, Write and Seek rely on.
  if (position_ > n) position_ = n;
  return true;
}

int64_t CMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0 || readOnly_) return 0;
  if (count > INT64_MAX - position_) return 0;
  // Only a write past the end resizes: at position 8 of 10 bytes, 5 more make the size 13. Writes
  // are all or nothing, so a refusal returns 0 with the position unmoved.
  if (position_ + count > size_ && !SetSize(position_ + count)) return 0;
  std::memcpy(data_ + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  return count;
}

int64_t CMemoryStream::Read(void* buffer, int64_t count) {
  if (count <= 0) return 0;
  int64_t n = size_ - position_ < count ? size_ - position_ : count;
  if (n <= 0) return 0;
  std::memcpy(buffer, data_ + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t CMemoryStream::Seek(int64_t offset, int origin) {
  int64_t base;
  switch (origin) {
    case 0: base = 0; break;
    case 1: base = position_; break;
    case 2: base = size_; break;
    default: return position_;
  }
  // Clamped into 0..size without overflowing on hostile offsets.
  int64_t target;
  // Since base lies within 0..size, neither -base nor size_ - base can overflow. At 40 of 100
  // bytes, moving on by 80 exceeds the 60 left and lands on 100.
  if (offset < 0) target = offset < -base ? 0 : base + offset;
  else target = offset > size_ - base ? size_ : base + offset;
  position_ = target;
  return position_;
}

bool CMemoryStream::CopyFrom(CStream* source, int64_t count) {
  CMemoryStream* memory = dynamic_cast<CMemoryStream*>(source);
  if (!memory) return CStream::CopyFrom(source, count);
  int64_t rest = memory->size_ - memory->position_;
  if (count < 0 || count > rest) count = rest;
  if (count == 0) return true;
  // Copying a stream into itself would read from a buffer that Write may move.
  if (memory == this) return false;
  // Writes straight from the source's buffer, without a chunk in between. A refused write returns
  // 0, so both positions stay where they were.
  int64_t written = Write(memory->data_ + memory->position_, count);
  memory->position_ += written;
  return written == count;
}

bool CMemoryStream::LoadFromFile(const char16_t* path) {
  if (!path || !*path || readOnly_) return false;
  CFileStream file;
  if (!file.Open(path, "rb")) return false;
  int64_t size = file.Seek(0, 2);
  if (size < 0 || file.Seek(0, 0) != 0) return false;
  // The buffer takes the file's size before reading, so the earlier contents are already given up
  // if the read then falls short.
  if (!SetSize(size)) return false;
  position_ = 0;
  return file.Read(data_, size) == size;
}

namespace {
// Characters outside A to Z pass unchanged, so other letters match only in the same case.
inline unsigned FoldAscii(unsigned c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }
}  // namespace

int64_t CMemoryStream::FindText(int64_t start, const char* text) const {
  if (!text || !*text) return -1;
  int64_t length = static_cast<int64_t>(std::strlen(text));
  if (start < 0) start = 0;
  // A match that would end exactly at the end of the data is not found.
  for (int64_t at = start; at < size_ - length; ++at) {
    int64_t i = 0;
    while (i < length && FoldAscii(data_[at + i]) == FoldAscii(static_cast<unsigned char>(text[i]))) ++i;
    if (i == length) return at;
  }
  return -1;
}

int64_t CMemoryStream::FindWText(int64_t start, const char16_t* text) const {
  if (!text || !*text) return -1;
  int64_t length = 0;
  while (text[length]) ++length;
  if (start < 0) start = 0;
  // Both at and the result are byte offsets. Steps of two keep the parity of start: from 4 it
  // tries 4, 6, 8, and never a unit beginning at an odd byte.
  for (int64_t at = start; at < size_ - 2 * length; at += 2) {
    int64_t i = 0;
    for (; i < length; ++i) {
      // Units are put together low byte first, the order WriteUInt16 stores them in.
      unsigned unit = static_cast<unsigned>(data_[at + 2 * i] | (data_[at + 2 * i + 1] << 8));
      if (FoldAscii(unit) != FoldAscii(text[i])) break;
    }
    if (i == length) return at;
  }
  return -1;
}
