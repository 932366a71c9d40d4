// Byte streams: memory granules and clamps, string records, search, copies, files and hostile counts.
#include "model/stream.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file.h"
#include "support/fixtures.h"

namespace {
// Copies the stream's whole contents, wherever its position stands. The length is passed
// explicitly, so zero bytes inside records survive into the comparison.
std::string Bytes(const CMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.GetData()), static_cast<size_t>(const_cast<CMemoryStream&>(s).GetSize()));
}
}  // namespace

TEST(MemoryStream, GranulesAndSize) {
  CMemoryStream s;
  EXPECT_EQ(s.GetCapacity(), 0);
  uint8_t byte = 7;
  EXPECT_EQ(s.Write(&byte, 1), 1);
  EXPECT_EQ(s.GetSize(), 1);
  EXPECT_EQ(s.GetCapacity(), 4096);
  const uint8_t* first = s.GetData();
  EXPECT_TRUE(s.SetSize(4096));
  EXPECT_EQ(s.GetData(), first) << "same capacity keeps the buffer";
  // One byte past the first 4096-byte granule takes a second one, hence 8192. The negative size
  // below is accepted and empties the stream, leaving no buffer behind.
  EXPECT_TRUE(s.SetSize(4097));
  EXPECT_EQ(s.GetCapacity(), 8192);
  EXPECT_TRUE(s.SetSize(-3));
  EXPECT_EQ(s.GetData(), nullptr);
  EXPECT_EQ(s.GetSize(), 0);
}

// A stream written piece by piece grows its buffer geometrically: writing n bytes reallocates
// O(log n) times, not n / 4096 times (a large text saved through a memory stream stays linear).
TEST(MemoryStream, PiecewiseWritesGrowGeometrically) {
  CMemoryStream s;
  std::vector<uint8_t> piece(4096, 0x5A);
  int capacityChanges = 0;
  int64_t capacity = 0;
  for (int i = 0; i < 4096; ++i) {
    ASSERT_EQ(s.Write(piece.data(), 4096), 4096) << "write " << i;
    if (s.GetCapacity() != capacity) ++capacityChanges, capacity = s.GetCapacity();
  }
  EXPECT_EQ(s.GetSize(), int64_t(4096) * 4096);
  // 4096 pieces make 16 MiB. Doubling from 4096 gets there in 12 steps and growing by half in
  // about 21, so 32 admits either, while one granule at a time would take 4096. The next check
  // bounds the other side: less than half the buffer may be slack.
  EXPECT_LE(capacityChanges, 32);
  EXPECT_LT(s.GetCapacity(), 2 * s.GetSize());
  EXPECT_EQ(s.GetData()[s.GetSize() - 1], 0x5A);
  EXPECT_TRUE(s.SetSize(10));  // shrinking far frees the rest
  EXPECT_EQ(s.GetCapacity(), 4096);
}

// Sizes beyond what the address space can hold are refused before any allocation, and the stream
// keeps its bytes.
TEST(MemoryStream, SizesBeyondTheAddressSpaceAreRefused) {
  // Rounding INT64_MAX up to a whole granule would overflow an int64_t. INT64_MAX - 4095 is
  // already a multiple of 4096, so it must be refused for its size alone, with no overflow to give
  // it away.
  std::vector<int64_t> sizes = {INT64_MAX, INT64_MAX - 1, INT64_MAX - 4095};
  if (static_cast<uint64_t>(PTRDIFF_MAX) < static_cast<uint64_t>(INT64_MAX))
    sizes.push_back(static_cast<int64_t>(static_cast<uint64_t>(PTRDIFF_MAX) + 1u));  // 32-bit builds
  for (int64_t size : sizes) {
    CMemoryStream s;
    const uint8_t bytes[3] = {1, 2, 3};
    ASSERT_EQ(s.Write(bytes, 3), 3);
    const uint8_t* data = s.GetData();
    EXPECT_FALSE(s.SetSize(size)) << size;
    EXPECT_EQ(s.GetSize(), 3) << size;
    EXPECT_EQ(s.GetData(), data) << size;
    // A write whose end lies beyond the address space writes nothing.
    EXPECT_EQ(s.Write(bytes, size), 0) << size;
    // The source array holds only 3 bytes, so the refusal has to come before any copying. Size,
    // position and contents are checked separately because a partly done write could change just
    // one of them.
    EXPECT_EQ(s.GetSize(), 3) << size;
    EXPECT_EQ(s.GetPosition(), 3) << size;
    EXPECT_EQ(std::memcmp(s.GetData(), bytes, 3), 0) << size;
  }
}

TEST(MemoryStream, SeekReadWriteClamps) {
  CMemoryStream s;
  char data[100];
  std::memset(data, 'x', sizeof data);
  ASSERT_EQ(s.Write(data, 100), 100);
  // Origin 0 counts from the start, 1 from the current position and 2 from the end. The cases run
  // in order on one stream: {5, 1} gives 95 only because the case before left the position at 90,
  // and INT64_MAX is then added to 95, which must clamp to 100 instead of wrapping. An unknown
  // origin such as 7 does not apply its offset.
  struct Case {
    int64_t offset;
    int origin;
    int64_t want;
  } seeks[] = {{-5, 0, 0}, {10, 2, 100}, {-10, 2, 90}, {5, 1, 95}, {INT64_MAX, 1, 100}, {INT64_MIN, 1, 0}, {3, 7, 0}};
  for (const Case& c : seeks) EXPECT_EQ(s.Seek(c.offset, c.origin), c.want) << c.offset << "/" << c.origin;
  s.Seek(95, 0);
  char out[10];
  // Only bytes 95 to 99 remain, so a request for 10 gives 5, and the next one 0 rather than an
  // error.
  EXPECT_EQ(s.Read(out, 10), 5);
  EXPECT_EQ(s.Read(out, 10), 0);
  EXPECT_EQ(s.Write(out, 0), 0);
  EXPECT_EQ(s.Write(out, -1), 0);
  s.Seek(10, 0);
  EXPECT_EQ(s.Write("ab", 2), 2);
  EXPECT_EQ(s.GetSize(), 100) << "writing inside keeps the size";
}

TEST(MemoryStream, StringRecords) {
  CMemoryStream s;
  EXPECT_TRUE(s.WriteString(""));
  EXPECT_TRUE(s.WriteString(nullptr));
  EXPECT_TRUE(s.WriteWString(u"ab"));
  EXPECT_TRUE(s.WriteString("\xE6x"));
  // A record is a 4-byte little-endian count and then the characters, with no terminator. The
  // count is in units, not bytes: "ab" in UTF-16 has count 2 and 4 bytes. Null is written like an
  // empty string, so the total is 4 + 4 + 8 + 6 = 22.
  EXPECT_EQ(Bytes(s), std::string("\0\0\0\0\0\0\0\0\2\0\0\0a\0b\0\2\0\0\0\xE6x", 22));
  s.Seek(0, 0);
  // A non-null start value shows that reading an empty record sets the pointer to null instead of
  // leaving it alone. Non-empty results belong to the caller, who releases them with std::free.
  char* a = reinterpret_cast<char*>(1);
  char16_t* w = nullptr;
  EXPECT_TRUE(s.ReadString(a));
  EXPECT_EQ(a, nullptr);
  EXPECT_TRUE(s.ReadString(a));
  EXPECT_EQ(a, nullptr);
  ASSERT_TRUE(s.ReadWString(w));
  EXPECT_EQ(std::u16string(w), u"ab");
  std::free(w);
  ASSERT_TRUE(s.ReadString(a));
  EXPECT_STREQ(a, "\xE6x");
  std::free(a);
  EXPECT_FALSE(s.ReadString(a)) << "short count";
  EXPECT_EQ(a, nullptr);
}

TEST(MemoryStream, HostileStringCountsFailWithoutAllocating) {
  // Literals such as "\x00" "ab" are split because a hex escape takes in every hex digit after it,
  // and a and b are hex digits. The explicit lengths keep the zero bytes.
  struct Case {
    std::string bytes;
    bool wide;
  } cases[] = {
      {std::string("\xFF\xFF\xFF\x7F", 4), false},          // 2^31 - 1 bytes announced, none there
      {std::string("\xFF\xFF\xFF\x7F", 4), true},           // (n + 1) * 2 would wrap in 32 bits
      {std::string("\xFF\xFF\xFF\xFF", 4), false},          // negative
      {std::string("\x03\x00\x00\x00" "ab", 6), false},     // one byte short
      {std::string("\x02\x00\x00\x00" "abc", 7), true},     // 3 of 4 bytes of two units
      {std::string("\x01\x00", 2), false},                  // short count
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    CMemoryStream s;
    s.AttachReadOnly(cases[i].bytes.data(), static_cast<int64_t>(cases[i].bytes.size()));
    if (cases[i].wide) {
      // Starting from a non-null value proves that a failed read clears the pointer, so a caller
      // that frees it anyway does no harm.
      char16_t* out = reinterpret_cast<char16_t*>(1);
      EXPECT_FALSE(s.ReadWString(out)) << "case " << i;
      EXPECT_EQ(out, nullptr) << "case " << i;
    } else {
      char* out = reinterpret_cast<char*>(1);
      EXPECT_FALSE(s.ReadString(out)) << "case " << i;
      EXPECT_EQ(out, nullptr) << "case " << i;
    }
  }
}

TEST(MemoryStream, ReadOnlyAttachmentNeverWritesOrFrees) {
  const char bytes[] = "abcdef";
  {
    CMemoryStream s;
    s.AttachReadOnly(bytes, 6);
    EXPECT_EQ(s.Write("zz", 2), 0);
    EXPECT_FALSE(s.SetSize(100));
    // Even emptying is refused: an attached stream cannot change its size in either direction.
    EXPECT_FALSE(s.SetSize(0));
    EXPECT_EQ(s.GetSize(), 6);
    // Zero-filled, so that the two bytes read below leave a terminator for the string comparison.
    char out[3] = {};
    s.Seek(4, 0);
    EXPECT_EQ(s.Read(out, 3), 2);
    EXPECT_STREQ(out, "ef");
  }  // the destructor must not free the caller's bytes
  EXPECT_STREQ(bytes, "abcdef");
}

TEST(MemoryStream, FindText) {
  CMemoryStream s;
  s.Write("x<TD>", 5);
  EXPECT_EQ(s.FindText(0, "<td"), 1);
  EXPECT_EQ(s.FindText(0, "td"), 2);
  // The search starts at offset 3, inside the match at 2, and a match must begin at or after the
  // start.
  EXPECT_EQ(s.FindText(3, "td"), -1);
  EXPECT_EQ(s.FindText(0, ""), -1);
  CMemoryStream end;
  end.Write("ab<T", 4);
  EXPECT_EQ(end.FindText(0, "<t"), -1) << "a match ending exactly at the end is not found";
  CMemoryStream w;
  w.WriteWText(u"аb<Tr>!");
  // Wide searches return byte offsets: "<" is the third unit, so 4. The next pattern ends at byte
  // 14, the very end, and is not found, as in the narrow search. A negative start counts as 0.
  EXPECT_EQ(w.FindWText(0, u"<tR>"), 4);
  EXPECT_EQ(w.FindWText(0, u"<tr>!"), -1);
  EXPECT_EQ(w.FindWText(-100, u"b"), 2);
}

TEST(MemoryStream, CopyAndPrintf) {
  CMemoryStream source, target;
  source.Write("0123456789", 10);
  source.Seek(4, 0);
  // A count of -1 copies from the source's current position to its end, here 6 bytes from offset
  // 4. The later copy of 3 is appended at the target's own position.
  EXPECT_TRUE(target.CopyFrom(&source, -1));
  EXPECT_EQ(Bytes(target), "456789");
  EXPECT_EQ(source.GetPosition(), 10);
  source.Seek(0, 0);
  EXPECT_TRUE(target.CopyFrom(&source, 3));
  EXPECT_EQ(Bytes(target), "456789012");

  CMemoryStream text;
  EXPECT_TRUE(text.Printf("%s=%d;", "k", 5));
  EXPECT_TRUE(text.WPrintf(u"ж"));
  EXPECT_EQ(Bytes(text), std::string("k=5;\x36\x04", 6));
  CMemoryStream big;
  std::string huge(70000, 'q');
  // Output longer than kMaxPrintfLength is cut to that length, and the call still reports success.
  EXPECT_TRUE(big.Printf("%s", huge.c_str()));
  EXPECT_EQ(big.GetSize(), CStream::kMaxPrintfLength);
}

TEST(MemoryStream, NumbersAreLittleEndian) {
  CMemoryStream s;
  s.WriteInt32(-2);
  s.WriteDouble(1.0);
  s.WriteUInt16(0x1234);
  s.WriteByte(9);
  // -2 is FE FF FF FF, and 1.0 is six zero bytes followed by F0 3F. With the two smaller numbers
  // that makes 4 + 8 + 2 + 1 = 15 bytes.
  EXPECT_EQ(Bytes(s), std::string("\xFE\xFF\xFF\xFF\0\0\0\0\0\0\xF0\x3F\x34\x12\x09", 15));
  s.Seek(0, 0);
  int32_t i;
  double d;
  uint16_t u;
  uint8_t b;
  // The && chain reads strictly left to right, so the fields must be listed in the order they were
  // written.
  EXPECT_TRUE(s.ReadInt32(i) && s.ReadDouble(d) && s.ReadUInt16(u) && s.ReadByte(b));
  EXPECT_EQ(i, -2);
  EXPECT_EQ(d, 1.0);
  EXPECT_EQ(u, 0x1234);
  EXPECT_EQ(b, 9);
  EXPECT_FALSE(s.ReadByte(b));
}

TEST(FileStream, CyrillicPathRoundTrip) {
  std::u16string path = ScratchPath(u"схема Ёж.dalv");
  {
    CFileStream f;
    ASSERT_TRUE(f.Open(path.c_str(), "wb"));
    EXPECT_TRUE(f.WriteText("dalv2023"));
    EXPECT_TRUE(f.WriteWString(u"Привет"));
  }
  EXPECT_TRUE(FileExists(path.c_str()));
  // WriteText puts down its 8 characters with no count, while the wide record has a 4-byte count
  // and 6 letters of 2 bytes. That is why the reads below skip 8 bytes to reach the record.
  EXPECT_EQ(GetFileSize(path.c_str()), 8 + 4 + 12);
  EXPECT_GT(GetFileWriteTime(path.c_str()), 0);
  CMemoryStream m;
  ASSERT_TRUE(m.LoadFromFile(path.c_str()));
  EXPECT_EQ(m.GetPosition(), 0);
  m.Seek(8, 0);
  char16_t* text = nullptr;
  ASSERT_TRUE(m.ReadWString(text));
  EXPECT_EQ(std::u16string(text), u"Привет");
  std::free(text);

  CFileStream r;
  ASSERT_TRUE(r.Open(path.c_str(), "rb"));
  EXPECT_EQ(r.GetSize(), 24);
  EXPECT_EQ(r.Seek(8, 0), 8);
  EXPECT_EQ(r.GetPosition(), 8);
  CMemoryStream copy;
  // Copying starts at offset 8, where the seek left the file, so 16 of the 24 bytes arrive.
  EXPECT_TRUE(copy.CopyFrom(&r, -1));
  EXPECT_EQ(copy.GetSize(), 16);
  // The file is closed before it is deleted, since Windows normally refuses to delete one that is
  // still open.
  r.Close();
  EXPECT_TRUE(DeleteFileAt(path.c_str()));
  EXPECT_FALSE(m.LoadFromFile(path.c_str()));
  EXPECT_FALSE(m.LoadFromFile(u""));
  EXPECT_FALSE(m.LoadFromFile(nullptr));
}

// Without an open file the calls give -1, which a caller can tell from the 0 a memory stream
// returns at its end.
TEST(FileStream, ClosedStreamReturnsMinusOne) {
  CFileStream f;
  char buffer[4];
  EXPECT_EQ(f.Write("ab", 2), -1);
  EXPECT_EQ(f.Read(buffer, 2), -1);
  EXPECT_EQ(f.Seek(0, 0), -1);
  EXPECT_FALSE(f.Open(u"/no/such/folder/file", "rb"));
}
