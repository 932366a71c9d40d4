// Packet checksums: the check values of every kind over "123456789", catalogue CRCs through the
// polynomial kinds, kinds 19-21 against crcmod (fixture from tools/gen_comm_reference.py), the
// unique start byte of kind 1 and the empty or inverted ranges.
#include "comm/checksum.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/stream.h"
#include "support/number_lines.h"

namespace {

// An array rather than a string literal, whose closing zero would make sizeof give 10 and change
// every check value.
const uint8_t kDigits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};

// The digits are copied because a checksum may rewrite the bytes it covers, as the unique start
// byte test shows on a stream.
uint32_t OverDigits(ChecksumParams p) {
  uint8_t bytes[sizeof kDigits];
  std::memcpy(bytes, kDigits, sizeof bytes);
  return ComputeChecksum(p, bytes, sizeof bytes);
}

// The start offset is not a parameter here; tests that need another one set it on the result.
ChecksumParams Params(int32_t kind, uint32_t poly = 0, uint32_t init = 0, uint8_t flags = 0) {
  ChecksumParams p;
  p.kind = kind;
  p.polynomial = poly;
  p.initial = init;
  p.flags = flags;
  return p;
}

}  // namespace

TEST(Checksum, CheckValuesOfEveryKind) {
  // The position in the list is the kind. The nine bytes add up to 0x1DD, which 8 bits cut to
  // 0xDD, and their XOR is 0x31.
  const uint32_t expected[] = {0x31,   0xCE,   0xDD,   0x22,   0x23,   0xDC,   0xAEE7, 0x29B1, 0xE5CC, 0xFEE8, 0x4C06,
                               0x9ECF, 0x007F, 0xC2B7, 0x4B37, 0xD0DB, 0x0FB3, 0x31C3, 0x31C3};
  // The kind indexes the array directly, so a new kind within this range needs its entry above or
  // the loop reads past the end.
  for (int32_t kind = 0; kind <= CHECKSUM_CRC16_VESC; ++kind)
    EXPECT_EQ(OverDigits(Params(kind)), expected[kind]) << "kind " << kind;
  // The polynomial kinds have no fixed check value: the result depends on the parameters, so they
  // are tested with known sets, here the common CRC-32 for kind 21.
  EXPECT_EQ(OverDigits(Params(19, 0x31, 0, 1)), 0xA1u);
  EXPECT_EQ(OverDigits(Params(21, 0x04C11DB7, 0xFFFFFFFF, 3)), 0xCBF43926u);
}

TEST(Checksum, CatalogueCrcsThroughThePolynomialKinds) {
  struct Case {
    int32_t kind;
    uint32_t poly, init;
    // Bit 0 selects the reflected form and bit 1 inverts the result. The kind 21 rows with
    // 0x04C11DB7 and a start of 0xFFFFFFFF show it: 0 gives MPEG-2, 1 gives JAMCRC, 2 gives BZIP2,
    // and 3 in the test above gives 0xCBF43926.
    uint8_t flags;
    uint32_t check;
    const char* name;
  };
  const Case cases[] = {
      {19, 0x07, 0x00, 0, 0xF4, "CRC-8/SMBUS"},          {19, 0x1D, 0xFF, 2, 0x4B, "CRC-8/SAE-J1850"},
      {19, 0x9B, 0x00, 1, 0x25, "CRC-8/WCDMA"},          {19, 0x1D, 0xC7, 0, 0x99, "CRC-8/MIFARE-MAD"},
      {20, 0x1021, 0xFFFF, 0, 0x29B1, "IBM-3740"},       {20, 0x8005, 0xFFFF, 1, 0x4B37, "MODBUS"},
      {20, 0x1021, 0xFFFF, 3, 0x906E, "IBM-SDLC"},       {20, 0x8005, 0x0000, 3, 0x44C2, "MAXIM-DOW"},
      {20, 0x1021, 0xFFFF, 2, 0xD64E, "GENIBUS"},        {20, 0x1021, 0xB2AA, 1, 0x63D0, "RIELLO"},
      {21, 0x04C11DB7, 0xFFFFFFFF, 2, 0xFC891918, "BZIP2"}, {21, 0x04C11DB7, 0xFFFFFFFF, 0, 0x0376E6E7, "MPEG-2"},
      {21, 0x04C11DB7, 0xFFFFFFFF, 1, 0x340BC6D9, "JAMCRC"}, {21, 0x04C11DB7, 0, 2, 0x765E7680, "CKSUM"},
      {21, 0x1EDC6F41, 0xFFFFFFFF, 3, 0xE3069283, "ISCSI"},
  };
  for (const Case& c : cases) EXPECT_EQ(OverDigits(Params(c.kind, c.poly, c.init, c.flags)), c.check) << c.name;
}

// Lines "crc<n> kind poly init flags expected bytes..." from crcmod over random parameters.
TEST(Checksum, PolynomialKindsAgreeWithCrcmod) {
  std::vector<NumberLine> lines = ReadNumberLines("comm/crc_poly.txt");
  // A fixture that is empty or cut short would otherwise pass, since the loop would have little or
  // nothing to check.
  ASSERT_GT(lines.size(), 100u);
  for (const NumberLine& line : lines) {
    const std::vector<double>& v = line.second;
    // Five numbers come before the data, and v[0] to v[4] are read without further checks. A line
    // of exactly five is valid and stands for an empty packet.
    ASSERT_GE(v.size(), 5u) << line.first;
    std::vector<uint8_t> bytes;
    for (size_t i = 5; i < v.size(); ++i) bytes.push_back(static_cast<uint8_t>(v[i]));
    // The numbers arrive as doubles, which hold every 32-bit integer exactly, so the casts lose
    // nothing.
    ChecksumParams p = Params(static_cast<int32_t>(v[0]), static_cast<uint32_t>(v[1]), static_cast<uint32_t>(v[2]),
                              static_cast<uint8_t>(v[3]));
    EXPECT_EQ(ComputeChecksum(p, bytes.data(), bytes.size()), static_cast<uint32_t>(v[4])) << line.first;
  }
}

TEST(Checksum, SixteenBitCores) {
  EXPECT_EQ(Crc16Forward(kDigits, sizeof kDigits, 0x1021, 0xFFFF, false), 0x29B1);
  EXPECT_EQ(Crc16Forward(kDigits, sizeof kDigits, 0x3D65, 0, true), 0xC2B7);
  // The polynomial is given in its normal form, 0x8005 and not the mirrored 0xA001, for the
  // reflected core too. The last argument inverts the result.
  EXPECT_EQ(Crc16Reflected(kDigits, sizeof kDigits, 0x8005, 0xFFFF, false), 0x4B37);
  EXPECT_EQ(Crc16Reflected(kDigits, sizeof kDigits, 0x1021, 0xFFFF, true), 0x906E);
}

TEST(Checksum, UniqueStartByteChangesTheStreamInPlace) {
  CMemoryStream s;
  const uint8_t bytes[] = {0x7E, 0x01, 0x7E, 0x02};
  s.Write(bytes, sizeof bytes);
  ChecksumParams p = Params(CHECKSUM_XOR_UNIQUE_START);
  // The second 0x7E, at index 2, is raised to 0x7F before it is summed, so the start value stays
  // unique in the packet. The result is 0x7E ^ 0x01 ^ 0x7F ^ 0x02 = 0x02.
  uint32_t sum = ComputeChecksum(p, &s, 4);
  const uint8_t* data = s.GetData();
  EXPECT_EQ(data[2], 0x7F);
  EXPECT_EQ(data[0], 0x7E);
  EXPECT_EQ(sum, uint32_t{0x7E ^ 0x01 ^ 0x7F ^ 0x02});
  // The position stays at 4, where Write left it.
  EXPECT_EQ(s.GetPosition(), 4);
}

TEST(Checksum, RangesOutsideTheBytesGiveZero) {
  CMemoryStream s;
  s.Write(kDigits, sizeof kDigits);
  // The initial value 0x10 tells the two outcomes apart: a rejected range gives 0, an empty one
  // gives 0x10.
  ChecksumParams p = Params(CHECKSUM_SUM, 0, 0x10);
  p.startOffset = 5;
  EXPECT_EQ(ComputeChecksum(p, &s, 3), 0u) << "start past the end";
  p.startOffset = -1;
  EXPECT_EQ(ComputeChecksum(p, &s, 3), 0u) << "negative start";
  // The last argument is the end offset, not a length, so start 3 with end 3 covers no bytes.
  p.startOffset = 3;
  EXPECT_EQ(ComputeChecksum(p, &s, 3), 0x10u) << "empty range keeps the initial value";
  p.startOffset = 0;
  p.kind = 22;
  EXPECT_EQ(ComputeChecksum(p, &s, 9), 0u) << "unknown kind";
  p.kind = CHECKSUM_SUM;
  // The end 1000 is cut to 9, so all the digits count: 0x10 + 0x1DD = 0x1ED, which leaves 0xED.
  EXPECT_EQ(ComputeChecksum(p, &s, 1000), (0x10u + 0xDD) & 0xFF) << "end cut to the bytes held";
}

TEST(Checksum, AreaLayoutAndNames) {
  uint8_t area[ChecksumParams::kAreaBytes];
  // The fill shows which bytes ToArea leaves alone: 13 to 15 and 20 to 23 must still be 0xEE.
  std::memset(area, 0xEE, sizeof area);
  ChecksumParams p = Params(21, 0x04C11DB7, 0xFFFFFFFF, 3);
  p.startOffset = 2;
  p.ToArea(area);
  // Numbers are stored with the low byte first, so 0x04C11DB7 becomes B7 1D C1 04. The kind is at
  // 0, the polynomial at 4, the initial value at 8, the flags at 12 and the start offset at 16.
  const uint8_t expected[] = {21, 0, 0, 0, 0xB7, 0x1D, 0xC1, 0x04, 0xFF, 0xFF, 0xFF, 0xFF,
                              3,  0xEE, 0xEE, 0xEE, 2, 0, 0, 0, 0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(std::memcmp(area, expected, sizeof area), 0);
  ChecksumParams back = ChecksumParams::FromArea(area);
  EXPECT_EQ(back.polynomial, p.polynomial);
  EXPECT_EQ(back.startOffset, 2);
  EXPECT_EQ(ChecksumWidth(5), 8);
  EXPECT_EQ(ChecksumWidth(18), 16);
  EXPECT_EQ(ChecksumWidth(21), 32);
  EXPECT_EQ(std::u16string(GetChecksumKindName(17)), u"CRC16 XMODEL");
  // 21 is the last kind, so 22 has no name and gives null, which a caller must test.
  EXPECT_EQ(GetChecksumKindName(22), nullptr);
}
