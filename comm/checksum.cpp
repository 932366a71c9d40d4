// Packet checksums (see checksum.h).
#include "comm/checksum.h"

#include <array>

#include "model/stream.h"

namespace {

// Turns a checksum kind and its parameters into a value by one of three engines: a running byte, a
// bit-by-bit CRC or a CRC by table. Both ComputeChecksum overloads first make the start byte
// unique for kind 1, then hand the range to ChecksumOfPrepared, which picks the engine by the
// kind's number. The order of the kinds therefore matters: it decides the engine, the catalogue
// entry, the width and the name. ChecksumParams reads and writes its area by explicit byte shifts,
// so the host's byte order plays no part.
uint32_t ReadLE32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void WriteLE32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A shift by 32 is undefined for a 32-bit value, so width 32 gets its full mask apart; width 16
// gives 0x10000 - 1 = 0xFFFF.
uint32_t WidthMask(int width) { return width >= 32 ? 0xFFFFFFFFu : (uint32_t{1} << width) - 1; }

// Mirrors the low `width` bits: bit 0 trades places with bit width - 1, so 0x1021 at width 16
// becomes 0x8408. Higher bits are dropped.
uint32_t Reflect(uint32_t v, int width) {
  uint32_t r = 0;
  for (int i = 0; i < width; ++i)
    if (v & (uint32_t{1} << i)) r |= uint32_t{1} << (width - 1 - i);
  return r;
}

// The catalogue model, one bit at a time: a reflected CRC starts from the reflected initial value
// and shifts right with the reflected polynomial, which leaves its result already reflected.
uint32_t Crc(const uint8_t* bytes, size_t size, int width, uint32_t polynomial, uint32_t initial, bool reflected,
             uint32_t xorOut) {
  // The width must be 8 to 32, as the forward branch shifts by width - 8.
  const uint32_t mask = WidthMask(width);
  polynomial &= mask;
  if (reflected) {
    uint32_t poly = Reflect(polynomial, width);
    uint32_t reg = Reflect(initial & mask, width);
    for (size_t i = 0; i < size; ++i) {
      reg ^= bytes[i];
      for (int bit = 0; bit < 8; ++bit) reg = (reg & 1) ? (reg >> 1) ^ poly : reg >> 1;
    }
    // `xorOut` is applied as given, not mirrored; the values in use, zero and all ones, read the
    // same both ways.
    return (reg ^ xorOut) & mask;
  }
  const uint32_t top = uint32_t{1} << (width - 1);
  uint32_t reg = initial & mask;
  for (size_t i = 0; i < size; ++i) {
    reg ^= uint32_t{bytes[i]} << (width - 8);
    // One byte 0x01 at width 16, polynomial 0x1021, initial 0: the register starts at 0x0100,
    // seven shifts make it 0x8000, and the eighth drops the top bit and leaves 0x1021. Without the
    // mask that bit would stay above the width.
    for (int bit = 0; bit < 8; ++bit) reg = ((reg & top) ? (reg << 1) ^ polynomial : reg << 1) & mask;
  }
  return (reg ^ xorOut) & mask;
}

struct CatalogueCrc16 {
  uint16_t polynomial;
  uint16_t initial;
  bool reflected;
  uint16_t xorOut;
};

// Kinds 6 to 17, in kind order.
constexpr CatalogueCrc16 kCatalogue[] = {
    {0x8005, 0xFFFF, false, 0},       // CMS
    {0x1021, 0xFFFF, false, 0},       // IBM-3740 (CCITT-FALSE)
    {0x1021, 0x1D0F, false, 0},       // SPI-FUJITSU (AUG-CCITT)
    {0x8005, 0x0000, false, 0},       // UMTS (BUYPASS)
    {0xC867, 0xFFFF, false, 0},       // CDMA2000
    {0x8005, 0x800D, false, 0},       // DDS-110
    {0x0589, 0x0000, false, 0},       // DECT-X
    {0x3D65, 0x0000, false, 0xFFFF},  // EN-13757
    {0x8005, 0xFFFF, true, 0},        // MODBUS
    {0x8BB7, 0x0000, false, 0},       // T10-DIF
    {0xA097, 0x0000, false, 0},       // TELEDISK
    {0x1021, 0x0000, false, 0},       // XMODEM
};

// The forward table of polynomial 0x1021 (entry 1 is 0x1021, entry 2 is 0x2042).
std::array<uint16_t, 256> MakeXmodemTable() {
  std::array<uint16_t, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t reg = i << 8;
    for (int bit = 0; bit < 8; ++bit) reg = (reg & 0x8000) ? (reg << 1) ^ 0x1021 : reg << 1;
    table[i] = static_cast<uint16_t>(reg);
  }
  return table;
}

uint16_t CrcByTable(const uint8_t* bytes, size_t size) {
  static const std::array<uint16_t, 256> table = MakeXmodemTable();
  uint16_t reg = 0;
  // The table entry stands for eight shifts of the register's high byte, with the data byte
  // already XORed in. Start value and polynomial are those of the XMODEM entry, so kinds 17 and 18
  // give the same result.
  for (size_t i = 0; i < size; ++i) reg = static_cast<uint16_t>((reg << 8) ^ table[((reg >> 8) ^ bytes[i]) & 0xFF]);
  return reg;
}

constexpr const char16_t* kKindNames[CHECKSUM_KIND_COUNT] = {
    u"CRC8: XOR всех байт",
    u"CRC8: XOR, избегая стартового",
    u"CRC8: сложить все байты",
    u"CRC8: сложить все байты и инвертировать",
    u"CRC8: вычесть все байты",
    u"CRC8: вычесть все байты и инвертировать",
    u"CRC16 CMS",
    u"CRC16 CCITT",
    u"CRC16 AUG-CCITT",
    u"CRC16 BYPASS",
    u"CRC16 CDMA2000",
    u"CRC16 DDS-110",
    u"CRC16 DESC-X",
    u"CRC16 EN-13757",
    u"CRC16 MODBUS",
    u"CRC16 T10-DIF",
    u"CRC16 TELEDISK",
    u"CRC16 XMODEL",
    u"CRC16 VESC",
    u"CRC8: по полиному",
    u"CRC16: по полиному",
    u"CRC32: по полиному",
};

// Kinds 0-5 over bytes that kind 1 has already made unique.
uint32_t ByteChecksum(int32_t kind, uint8_t initial, const uint8_t* bytes, size_t size) {
  uint8_t acc = initial;
  switch (kind) {
    case CHECKSUM_XOR:
    case CHECKSUM_XOR_UNIQUE_START:
      for (size_t i = 0; i < size; ++i) acc ^= bytes[i];
      // The result must differ from the start byte: 0x10 0x01 0x01 from initial 0 XORs to 0x10, so
      // 0xEF is returned instead.
      if (kind == CHECKSUM_XOR_UNIQUE_START && size > 0 && acc == bytes[0]) acc = static_cast<uint8_t>(~acc);
      return acc;
    case CHECKSUM_SUM:
    case CHECKSUM_SUM_INVERTED:
      for (size_t i = 0; i < size; ++i) acc = static_cast<uint8_t>(acc + bytes[i]);
      return kind == CHECKSUM_SUM ? acc : static_cast<uint8_t>(~acc);
    default:
      for (size_t i = 0; i < size; ++i) acc = static_cast<uint8_t>(acc - bytes[i]);
      return kind == CHECKSUM_DIFFERENCE ? acc : static_cast<uint8_t>(~acc);
  }
}

// The checksum of bytes already prepared (kind 1's start byte made unique).
uint32_t ChecksumOfPrepared(const ChecksumParams& p, const uint8_t* bytes, size_t size) {
  // FromArea takes the kind unchecked, and this test keeps an unknown one from indexing past the
  // catalogue below.
  if (p.kind < 0 || p.kind >= CHECKSUM_KIND_COUNT) return 0;
  if (p.kind <= CHECKSUM_DIFFERENCE_INVERTED) return ByteChecksum(p.kind, static_cast<uint8_t>(p.initial), bytes, size);
  if (p.kind <= CHECKSUM_CRC16_XMODEM) {
    // Kind 14 takes entry 8, MODBUS. The item's own polynomial, initial value and flags have no
    // part in kinds 6 to 18.
    const CatalogueCrc16& c = kCatalogue[p.kind - CHECKSUM_CRC16_CMS];
    return Crc(bytes, size, 16, c.polynomial, c.initial, c.reflected, c.xorOut);
  }
  if (p.kind == CHECKSUM_CRC16_VESC) return CrcByTable(bytes, size);
  int width = ChecksumWidth(p.kind);
  bool reflected = (p.flags & CHECKSUM_REFLECTED) != 0;
  uint32_t xorOut = (p.flags & CHECKSUM_INVERTED) ? WidthMask(width) : 0;
  return Crc(bytes, size, width, p.polynomial, p.initial, reflected, xorOut);
}

}  // namespace

ChecksumParams ChecksumParams::FromArea(const uint8_t* area) {
  ChecksumParams p;
  p.kind = static_cast<int32_t>(ReadLE32(area));
  p.polynomial = ReadLE32(area + 4);
  p.initial = ReadLE32(area + 8);
  p.flags = area[12];
  p.startOffset = static_cast<int32_t>(ReadLE32(area + 16));
  return p;
}

void ChecksumParams::ToArea(uint8_t* area) const {
  WriteLE32(area, static_cast<uint32_t>(kind));
  WriteLE32(area + 4, polynomial);
  WriteLE32(area + 8, initial);
  area[12] = flags;
  WriteLE32(area + 16, static_cast<uint32_t>(startOffset));
}

int ChecksumWidth(int32_t kind) {
  if (kind >= CHECKSUM_CRC16_CMS && kind <= CHECKSUM_CRC16_VESC) return 16;
  if (kind == CHECKSUM_CRC16_POLY) return 16;
  if (kind == CHECKSUM_CRC32_POLY) return 32;
  return 8;
}

const char16_t* GetChecksumKindName(int32_t kind) {
  return kind >= 0 && kind < CHECKSUM_KIND_COUNT ? kKindNames[kind] : nullptr;
}

uint32_t ComputeChecksum(const ChecksumParams& params, uint8_t* bytes, size_t size) {
  // The caller's buffer keeps the raised bytes, and the checksum covers them as they then stand:
  // 0x55 0x55 becomes 0x55 0x56. A start byte of 0xFF wraps to 0x00, which still differs.
  if (params.kind == CHECKSUM_XOR_UNIQUE_START)
    for (size_t i = 1; i < size; ++i)
      if (bytes[i] == bytes[0]) bytes[i] = static_cast<uint8_t>(bytes[i] + 1);
  return ChecksumOfPrepared(params, bytes, size);
}

uint32_t ComputeChecksum(const ChecksumParams& params, CMemoryStream* stream, int64_t end) {
  if (!stream || params.startOffset < 0 || params.kind < 0 || params.kind >= CHECKSUM_KIND_COUNT) return 0;
  if (end > stream->GetSize()) end = stream->GetSize();
  const int64_t start = params.startOffset;
  if (start > end) return 0;
  if (params.kind == CHECKSUM_XOR_UNIQUE_START && end > start) {
    // The stream's bytes are changed through its own writes, so read-only data stays untouched.
    const uint8_t* data = stream->GetData();
    const uint8_t first = data[start];
    const int64_t position = stream->GetPosition();
    for (int64_t i = start + 1; i < end; ++i) {
      // GetData is asked again on each pass, so the loop relies on no pointer kept across a Write.
      if (stream->GetData()[i] != first) continue;
      uint8_t raised = static_cast<uint8_t>(first + 1);
      stream->Seek(i, 0);
      stream->Write(&raised, 1);
    }
    stream->Seek(position, 0);
  }
  // An empty range reads no byte, and the result is the initial value after the final XOR or
  // inversion: CMS gives 0xFFFF.
  if (end == start) return ChecksumOfPrepared(params, nullptr, 0);
  return ChecksumOfPrepared(params, stream->GetData() + start, static_cast<size_t>(end - start));
}

uint16_t Crc16Forward(const uint8_t* bytes, size_t size, uint16_t polynomial, uint16_t initial, bool invert) {
  return static_cast<uint16_t>(Crc(bytes, size, 16, polynomial, initial, false, invert ? 0xFFFF : 0));
}

uint16_t Crc16Reflected(const uint8_t* bytes, size_t size, uint16_t polynomial, uint16_t initial, bool invert) {
  // The polynomial is given unmirrored, since Crc mirrors it: 0x8005 with initial 0xFFFF and no
  // inversion equals kind 14.
  return static_cast<uint16_t>(Crc(bytes, size, 16, polynomial, initial, true, invert ? 0xFFFF : 0));
}
