// Packet checksums: the 22 kinds a checksum field may carry (XOR and sum bytes, catalogue CRC-16s,
// CRCs of width 8, 16 and 32 by the item's own polynomial), their parameters and their ranges.
#pragma once
#include <cstddef>
#include <cstdint>

class CMemoryStream;

enum ChecksumKind : int32_t {
  CHECKSUM_XOR = 0,
  CHECKSUM_XOR_UNIQUE_START = 1,
  CHECKSUM_SUM = 2,
  CHECKSUM_SUM_INVERTED = 3,
  CHECKSUM_DIFFERENCE = 4,
  CHECKSUM_DIFFERENCE_INVERTED = 5,
  CHECKSUM_CRC16_CMS = 6,
  CHECKSUM_CRC16_CCITT = 7,
  CHECKSUM_CRC16_AUG_CCITT = 8,
  CHECKSUM_CRC16_BYPASS = 9,
  CHECKSUM_CRC16_CDMA2000 = 10,
  CHECKSUM_CRC16_DDS110 = 11,
  CHECKSUM_CRC16_DECT_X = 12,
  CHECKSUM_CRC16_EN13757 = 13,
  CHECKSUM_CRC16_MODBUS = 14,
  CHECKSUM_CRC16_T10_DIF = 15,
  CHECKSUM_CRC16_TELEDISK = 16,
  CHECKSUM_CRC16_XMODEM = 17,
  CHECKSUM_CRC16_VESC = 18,
  CHECKSUM_CRC8_POLY = 19,
  CHECKSUM_CRC16_POLY = 20,
  CHECKSUM_CRC32_POLY = 21,
  CHECKSUM_KIND_COUNT = 22,
};

// Flags of the CRC kinds 19-21.
enum : uint8_t {
  CHECKSUM_REFLECTED = 0x1,  // bytes enter least significant bit first, the result is reflected
  CHECKSUM_INVERTED = 0x2,   // all result bits inverted at the end
};

// The 24-byte value area of a checksum item, little-endian: kind at 0, polynomial at 4, initial
// value at 8, flags at 12, start offset at 16; bytes 13-15 and 20-23 mean nothing.
struct ChecksumParams {
  static constexpr size_t kAreaBytes = 24;

  int32_t kind = CHECKSUM_XOR;
  uint32_t polynomial = 0;
  uint32_t initial = 0;
  uint8_t flags = 0;
  int32_t startOffset = 0;

  static ChecksumParams FromArea(const uint8_t* area);
  // Writes the fields into the area, leaving the bytes without meaning as they are.
  void ToArea(uint8_t* area) const;
};

// 8, 16 or 32: the bits a kind's result has (8 for an unknown kind).
int ChecksumWidth(int32_t kind);
// The name the item dialog lists for the kind, or null for an unknown kind.
const char16_t* GetChecksumKindName(int32_t kind);

// The checksum of the stream's bytes [startOffset, end). A negative start offset, a start past
// `end` or an unknown kind gives 0. Kind 1 first raises, in the stream itself, every later byte of
// the range that equals its first byte (the stream's position is kept).
uint32_t ComputeChecksum(const ChecksumParams& params, CMemoryStream* stream, int64_t end);
// The same over plain bytes that kind 1 may change in place.
uint32_t ComputeChecksum(const ChecksumParams& params, uint8_t* bytes, size_t size);

// 16-bit CRCs of the catalogue model: forward (most significant bit first) and reflected (least
// significant bit first, result reflected); `invert` XORs the result with 0xFFFF.
uint16_t Crc16Forward(const uint8_t* bytes, size_t size, uint16_t polynomial, uint16_t initial, bool invert);
uint16_t Crc16Reflected(const uint8_t* bytes, size_t size, uint16_t polynomial, uint16_t initial, bool invert);
