// Scheme-stream bytes for tests (see stream_builder.h).
#include "support/stream_builder.h"

#include <cstring>

#include "model/block.h"
#include "model/dalv_file.h"
#include "model/scheme.h"
#include "model/stream.h"

// Writes the lowest byte first whatever the host's byte order: 258 becomes 02 01 00 00. The cast
// to unsigned gives the shifts plain bits, so -1 becomes four FF bytes. Str, WStr and Record write
// their counts through this.
StreamBuilder& StreamBuilder::I32(int32_t v) {
  for (int i = 0; i < 4; ++i) bytes_ += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
  return *this;
}

StreamBuilder& StreamBuilder::U8(uint8_t v) {
  bytes_ += static_cast<char>(v);
  return *this;
}

StreamBuilder& StreamBuilder::F64(double v) {
  uint64_t bits;
  // Copies the bit pattern, not the numeric value: 1.0 ends up as six zero bytes, then F0 3F.
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) bytes_ += static_cast<char>((bits >> (8 * i)) & 0xFF);
  return *this;
}

StreamBuilder& StreamBuilder::Str(const char* text) {
  // Null and empty text give the same bytes, a count of 0 and nothing after it; no terminator is
  // written.
  size_t n = text ? std::strlen(text) : 0;
  I32(static_cast<int32_t>(n));
  if (n) bytes_.append(text, n);
  return *this;
}

StreamBuilder& StreamBuilder::WStr(const char16_t* text) {
  size_t n = 0;
  if (text)
    while (text[n]) ++n;
  // The count is in UTF-16 units, not bytes: "AB" is a count of 2 followed by 41 00 42 00.
  I32(static_cast<int32_t>(n));
  for (size_t i = 0; i < n; ++i) {
    bytes_ += static_cast<char>(text[i] & 0xFF);
    bytes_ += static_cast<char>(text[i] >> 8);
  }
  return *this;
}

StreamBuilder& StreamBuilder::Raw(const std::string& bytes) {
  bytes_ += bytes;
  return *this;
}

StreamBuilder& StreamBuilder::Record(const char* className, const std::string& record) {
  Str(className);
  // The length always matches the record, so a test that wants a wrong one has to compose it from
  // Str, I32 and Raw.
  I32(static_cast<int32_t>(record.size()));
  bytes_ += record;
  return *this;
}

std::string SaveSchemeBytes(Scheme& scheme, bool selectedOnly) {
  CMemoryStream stream;
  // A failed save gives an empty string, which leaves SchemeFileBytes with the signature alone.
  if (!scheme.Save(&stream, selectedOnly)) return std::string();
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

std::string SchemeFileBytes(Scheme& scheme) {
  int32_t id = 0;
  // Numbering starts at 1 and overwrites the ids in the caller's scheme; it must precede the save,
  // which writes links by these numbers.
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) b->id = ++id;
  return std::string(kDalvFileSignature, kDalvFileSignatureSize) + SaveSchemeBytes(scheme);
}

bool LoadSchemeBytes(Scheme& scheme, const std::string& bytes, bool paste) {
  CMemoryStream stream;
  stream.AttachReadOnly(bytes.data(), static_cast<int64_t>(bytes.size()));
  return scheme.Load(&stream, paste);
}

bool LoadSchemeFileBytes(Scheme& scheme, const std::string& bytes) {
  // Without the signature this returns before the scheme is touched.
  if (bytes.compare(0, kDalvFileSignatureSize, kDalvFileSignature) != 0) return false;
  return LoadSchemeBytes(scheme, bytes.substr(kDalvFileSignatureSize));
}
