// Data packets: number fields against Python's struct.pack (fixture from
// tools/gen_comm_reference.py), a table of encode and decode edge cases, value texts, the packet
// record byte for byte, and hostile records.
#include "comm/data_packet.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "allocation_watch.h"
#include "comm/limits.h"
#include "comm/uart.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/number_lines.h"
#include "support/stream_builder.h"

namespace {

std::string Bytes(CMemoryStream& s) {
  return std::string(reinterpret_cast<const char*>(s.GetData()), static_cast<size_t>(s.GetSize()));
}

// A transmitter with data inputs 1..3 and a receiver with data outputs 0..2, each with one packet.
struct Rig {
  Rig() {
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    for (int i = 0; i < 3; ++i) {
      tx->AddDataInput(nullptr, nullptr);
      rx->AddDataOutput(nullptr, nullptr);
    }
    send = tx->AddPacket(true, u"send");
    receive = rx->AddPacket(false, u"receive");
  }
  // Encodes the send packet from fresh.
  std::string Encode(bool* ok = nullptr) {
    CMemoryStream s;
    bool result = send->Encode(&s);
    if (ok) *ok = result;
    return Bytes(s);
  }
  // Decodes the receive packet's items over `bytes`: the first result other than 1, or 1.
  int Decode(const std::string& bytes) {
    CMemoryStream s;
    if (!bytes.empty()) s.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
    s.Seek(0, 0);
    for (DataPacket::Item* item = receive->firstItem; item; item = item->next) {
      int r = item->Decode(&s);
      if (r != 1) return r;
    }
    return 1;
  }
  BlockHarness h;
  blk::UARTTransmitter* tx;
  blk::UARTReceiver* rx;
  DataPacket* send;
  DataPacket* receive;
};

DataPacket::Item* AddItem(DataPacket* packet, int32_t type, int32_t width) {
  DataPacket::Item* item = packet->AddItem();
  item->SetType(type, width);
  return item;
}

}  // namespace

// Lines "name type width value bytes...": the value fed from a port encodes to the bytes, and the
// bytes decode back to the value on an output (numbers of the binary types).
TEST(DataPacket, NumberFieldsMatchStructPack) {
  std::vector<NumberLine> lines = ReadNumberLines("comm/packet_numbers.txt");
  ASSERT_GT(lines.size(), 20u);
  for (const NumberLine& line : lines) {
    Rig rig;
    const std::vector<double>& v = line.second;
    int32_t type = static_cast<int32_t>(v[0]), width = static_cast<int32_t>(v[1]);
    AddItem(rig.send, type, width)->SetPort(1);
    rig.h.Feed(rig.tx, 1, v[2]);
    std::string expected;
    for (size_t i = 3; i < v.size(); ++i) expected += static_cast<char>(static_cast<uint8_t>(v[i]));
    EXPECT_EQ(HexBytes(rig.Encode()), HexBytes(expected)) << line.first;
    if (type >= PACKET_INT && type <= PACKET_FLOAT_BE) {
      AddItem(rig.receive, type, width)->SetPort(0);
      EXPECT_EQ(rig.Decode(expected), 1) << line.first;
      EXPECT_EQ(rig.rx->outputs[0]->value, v[2]) << line.first;
    }
  }
}

TEST(DataPacket, ConstantsEncode) {
  struct Case {
    const char* name;
    int32_t type, width;
    int64_t constant;
    const char* hex;
  };
  const Case cases[] = {
      {"UINT16 0x1234", PACKET_UINT, 16, 0x1234, "34 12"},
      {"UINT16_BE 0x1234", PACKET_UINT_BE, 16, 0x1234, "12 34"},
      {"INT16 -2 is one signed byte", PACKET_INT, 16, -2, "fe ff"},
      {"INT16 -300 keeps its low byte", PACKET_INT, 16, -300, "d4 ff"},
      {"INT24 -1", PACKET_INT, 24, -1, "ff ff ff"},
      {"HEX4 0xAB", PACKET_HEX, 4, 0xAB, "30 30 41 42"},
      {"BOOL_CHAR true", PACKET_BOOL_CHAR, 0, 1, "31"},
      {"BOOL 5", PACKET_BOOL, 0, 5, "01"},
      {"CHAR 0x55", PACKET_CHAR, 0, 0x55, "55"},
      {"UINT64", PACKET_UINT, 64, -1, "ff ff ff ff ff ff ff ff"},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.send, c.type, c.width)->SetConstantInt(c.constant);
    EXPECT_EQ(HexBytes(rig.Encode()), c.hex) << c.name;
  }
}

TEST(DataPacket, PortValuesTruncateAndSaturate) {
  struct Case {
    const char* name;
    int32_t type, width;
    double input;
    const char* hex;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"BOOL_CHAR 0.3 is false", PACKET_BOOL_CHAR, 0, 0.3, "30"},
      {"BOOL_CHAR 1.0", PACKET_BOOL_CHAR, 0, 1.0, "31"},
      {"BOOL -1 is true", PACKET_BOOL, 0, -1.0, "01"},
      {"INT16 -2.9 truncates", PACKET_INT, 16, -2.9, "fe ff"},
      {"INT64 1e30 saturates", PACKET_INT, 64, 1e30, "ff ff ff ff ff ff ff 7f"},
      {"INT64 -inf saturates", PACKET_INT, 64, -INFINITY, "00 00 00 00 00 00 00 80"},
      {"UINT64_BE 1e30 saturates", PACKET_UINT_BE, 64, 1e30, "ff ff ff ff ff ff ff ff"},
      {"UINT16_BE -1 wraps", PACKET_UINT_BE, 16, -1.0, "ff ff"},
      {"INT32 NaN is 0", PACKET_INT, 32, nan, "00 00 00 00"},
      {"CHAR NaN is 0", PACKET_CHAR, 0, nan, "00"},
      {"FLOAT32 1e300 is infinite", PACKET_FLOAT, 32, 1e300, "00 00 80 7f"},
      {"HEX2 -1", PACKET_HEX, 2, -1.0, "46 46"},
      // Unsigned fields of either byte order take the unsigned value: from 2^63 on as it is,
      // below it and negative with the bytes of the signed value.
      {"UINT64 1e19", PACKET_UINT, 64, 1e19, "00 00 e8 89 04 23 c7 8a"},
      {"UINT64_BE 1e19", PACKET_UINT_BE, 64, 1e19, "8a c7 23 04 89 e8 00 00"},
      {"UINT64 2^63", PACKET_UINT, 64, 9223372036854775808.0, "00 00 00 00 00 00 00 80"},
      {"UINT64 1e30 saturates", PACKET_UINT, 64, 1e30, "ff ff ff ff ff ff ff ff"},
      {"UINT64 -1 wraps", PACKET_UINT, 64, -1.0, "ff ff ff ff ff ff ff ff"},
      {"UINT16 -2 wraps", PACKET_UINT, 16, -2.0, "fe ff"},
      {"UINT32 4e9", PACKET_UINT, 32, 4e9, "00 28 6b ee"},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.send, c.type, c.width)->SetPort(2);
    rig.h.Feed(rig.tx, 2, c.input);
    EXPECT_EQ(HexBytes(rig.Encode()), c.hex) << c.name;
  }
}

TEST(DataPacket, EncodingStopsAtAnUnsupportedField) {
  Rig rig;
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt('A');
  AddItem(rig.send, PACKET_FLOAT, 16)->SetConstantInt(1);
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt('B');
  bool ok = true;
  EXPECT_EQ(rig.Encode(&ok), "A");
  EXPECT_FALSE(ok);
  Rig other;
  AddItem(other.send, 99, 8)->SetConstantInt(1);
  EXPECT_EQ(other.Encode(&ok), "");
  EXPECT_FALSE(ok);
  EXPECT_EQ(other.send->firstItem->GetTypeName(), u"???");
}

TEST(DataPacket, MessageLengthCountsEveryField) {
  Rig rig;
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt(0x7E);
  AddItem(rig.send, PACKET_UINT, 16)->SetLength(2);
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt(0x0D);
  EXPECT_EQ(HexBytes(rig.Encode()), "7e 02 00 0d");
  EXPECT_EQ(rig.send->ItemAt(2)->GetOffset(), 3);

  // A decimal length counts its own text: "9" + 9 bytes is 10, which takes two digits, so 11.
  Rig dec;
  AddItem(dec.send, PACKET_ANSI_STRING, 0)->SetConstantText("abcdefghi");
  AddItem(dec.send, PACKET_DEC, 0)->SetLength(0);
  EXPECT_EQ(dec.Encode(), "abcdefghi11");
  EXPECT_EQ(dec.send->GetMessageLength(), 11);
}

TEST(DataPacket, ReceiveChecks) {
  struct Case {
    const char* name;
    int32_t type, width;
    int64_t constant;
    std::string bytes;
    int result;
  };
  const Case cases[] = {
      {"CHAR 0x55 on 0x54", PACKET_CHAR, 0, 0x55, "\x54", -1},
      {"CHAR 0x55 on nothing", PACKET_CHAR, 0, 0x55, "", 0},
      {"CHAR 0x55", PACKET_CHAR, 0, 0x55, "\x55", 1},
      {"INT16 -2", PACKET_INT, 16, -2, "\xFE\xFF", 1},
      {"INT16 -2 on FE 00", PACKET_INT, 16, -2, std::string("\xFE\x00", 2), -1},
      {"INT24 0x7FFFFF", PACKET_INT, 24, 0x7FFFFF, "\xFF\xFF\x7F", 1},
      {"UINT16 waits for its second byte", PACKET_UINT, 16, 0x1234, "\x34", 0},
      {"UINT8 with a 2-byte constant", PACKET_UINT, 8, 0x12, "\x12", 1},
      {"HEX4 lower case", PACKET_HEX, 4, 0xAB, "00ab", 1},
      {"HEX4 not a digit", PACKET_HEX, 4, 0xAB, "00aG", -1},
      {"HEX2 0xFF sign-extended", PACKET_HEX, 2, 0xFF, "FF", 1},
      {"BOOL_CHAR anything but '0' is true", PACKET_BOOL_CHAR, 0, 1, "x", 1},
      {"BOOL_CHAR '0' is false", PACKET_BOOL_CHAR, 0, 1, "0", -1},
      {"BOOL 2 is true", PACKET_BOOL, 0, 1, "\x02", 1},
      {"FLOAT16 is never a field", PACKET_FLOAT, 16, 0, "\x00\x00", -1},
      {"INT12 constant", PACKET_INT, 12, 0, "\x00\x00", -1},
      {"unknown type", 20, 8, 0, "\x00", -1},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.receive, c.type, c.width)->SetConstantInt(c.constant);
    EXPECT_EQ(rig.Decode(c.bytes), c.result) << c.name;
  }
}

TEST(DataPacket, ReceivedValuesReachOutputs) {
  Rig rig;
  AddItem(rig.receive, PACKET_INT, 24)->SetPort(0);
  AddItem(rig.receive, PACKET_FLOAT_BE, 32)->SetPort(1);
  AddItem(rig.receive, PACKET_UINT, 64)->SetPort(2);
  AddItem(rig.receive, PACKET_CHAR, 0)->SetConstantInt('!');
  // The float is 1.5 big-endian; the last field mismatches, but the earlier ones were stored.
  std::string bytes("\xFF\xFF\xFF\x3F\xC0\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF?", 16);
  EXPECT_EQ(rig.Decode(bytes), -1);
  EXPECT_EQ(rig.rx->outputs[0]->value, -1.0);
  EXPECT_EQ(rig.rx->outputs[1]->value, 1.5);
  EXPECT_EQ(rig.rx->outputs[2]->value, 18446744073709551615.0);
}

TEST(DataPacket, StringFields) {
  Rig rig;
  AddItem(rig.receive, PACKET_ANSI_STRING, 0)->SetConstantText("ab");
  AddItem(rig.receive, PACKET_WIDE_STRING, 0)->SetConstantWideText(u"Ж");
  EXPECT_EQ(rig.Decode("xyzw"), 1) << "content is not compared";
  EXPECT_EQ(rig.Decode("xyz"), 0);

  Rig send;
  AddItem(send.send, PACKET_UTF8_STRING, 0)->SetConstantText("\xD0\x96");
  AddItem(send.send, PACKET_WIDE_STRING, 0)->SetConstantWideText(u"Ж");
  AddItem(send.send, PACKET_ANSI_STRING, 5)->SetPort(1);  // not a constant: no text, nothing sent
  EXPECT_EQ(HexBytes(send.Encode()), "d0 96 16 04");
  EXPECT_EQ(send.send->ItemAt(2)->GetEncodedSize(), 0);

  // Without a text the width gives the length; one no buffer can hold is no match.
  Rig wide;
  AddItem(wide.receive, PACKET_ANSI_STRING, 3)->SetAny();
  EXPECT_EQ(wide.Decode("ab"), 0);
  EXPECT_EQ(wide.Decode("abc"), 1);
  wide.receive->firstItem->width = static_cast<int32_t>(limits::kMaxReceiveBytes + 1);
  EXPECT_EQ(wide.Decode("abc"), -1);
}

TEST(DataPacket, DecimalFields) {
  struct Case {
    const char* name;
    const char* bytes;
    int result;
    double value;
  };
  const Case cases[] = {
      {"ended by a separator", "12.5;", 1, 12.5},
      {"comma as the point", "-3,25;", 1, -3.25},
      {"exponent with a sign", "1e-3x", 1, 0.001},
      {"a sign ends the field", "7-2", 1, 7},
      {"may go on", "12.5", 0, 0},
      {"no digits", ";", -1, 0},
      {"64 number characters", "1111111111111111111111111111111111111111111111111111111111111111;", -1, 0},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.receive, PACKET_DEC, 2)->SetPort(0);
    EXPECT_EQ(rig.Decode(c.bytes), c.result) << c.name;
    if (c.result == 1) {
      EXPECT_EQ(rig.rx->outputs[0]->value, c.value) << c.name;
    }
  }
  Rig constant;
  AddItem(constant.receive, PACKET_DEC, 1)->SetConstantDouble(2.5);
  EXPECT_EQ(constant.Decode("2.5;"), 1);
  EXPECT_EQ(constant.Decode("2.6;"), -1);
}

TEST(DataPacket, HexFieldWiderThanTheReceiveBufferIsNoMatch) {
  struct Case {
    const char* name;
    int32_t width;
    const char* bytes;
    int result;
  };
  const int32_t cap = static_cast<int32_t>(limits::kMaxReceiveBytes);
  const Case cases[] = {
      {"as wide as the buffer waits", cap, "0F", 0},
      {"one digit wider", cap + 1, "0F", -1},
      {"widest stored width", INT32_MAX, "", -1},
      {"an ordinary field", 4, "00aB", 1},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.receive, PACKET_HEX, c.width)->SetAny();
    EXPECT_EQ(rig.Decode(c.bytes), c.result) << c.name;
  }
}

// A DEC field's text keeps its decimals while it writes at most 17 digits; past them (a large value,
// many decimals) it goes out in the shortest text that reads back, never cut into another number
// nor sent in hundreds of digits. The value text shows the same text.
TEST(DataPacket, DecimalTextsPast17DigitsTakeTheShortestForm) {
  struct Case {
    const char* name;
    int32_t width;
    double value;
    const char* text;
    bool exact;  // the text reads back to the value
  };
  const Case cases[] = {
      {"1e100 with 2 decimals", 2, 1e100, "1e+100", true},
      {"-1e100 with 2 decimals", 2, -1e100, "-1e+100", true},
      {"1e300 without decimals", 0, 1e300, "1e+300", true},
      {"2^60 without decimals", 0, 1152921504606846976.0, "1.152921504606847e+18", true},
      {"1e18 with 2 decimals", 2, 1e18, "1e+18", true},
      {"17 digits kept", 2, 123456789012345.67, "123456789012345.67", true},
      {"half with 61 decimals", 61, 0.5, "0.5", true},
      {"widest stored width", INT32_MAX, 0.25, "0.25", true},
      {"ordinary value rounded", 2, 123.456, "123.46", false},
      {"1e100 automatic", -1, 1e100, "1.000000e+100", true},
  };
  for (const Case& c : cases) {
    Rig rig;
    AddItem(rig.send, PACKET_DEC, c.width)->SetPort(1);
    rig.h.Feed(rig.tx, 1, c.value);
    const std::string text = rig.Encode();
    EXPECT_EQ(text, c.text) << c.name;
    EXPECT_EQ(static_cast<int64_t>(text.size()), rig.send->firstItem->GetEncodedSize()) << c.name;
    AddItem(rig.receive, PACKET_DEC, c.width)->SetPort(0);
    EXPECT_EQ(rig.Decode(text + ";"), 1) << c.name;
    if (c.exact) {
      EXPECT_EQ(rig.rx->outputs[0]->value, c.value) << c.name << ": " << text;
    }

    DataPacket::Item* constant = AddItem(rig.send, PACKET_DEC, c.width);
    constant->SetConstantDouble(c.value);
    std::u16string shown = constant->GetValueText();
    EXPECT_EQ(std::string(shown.begin(), shown.end()), text) << c.name;
  }
}

// A packet of a DEC 1e100 and a UINT64 1e19 between markers arrives as it was sent.
TEST(DataPacket, LargeValuesRoundTrip) {
  Rig rig;
  const int32_t types[] = {PACKET_DEC, PACKET_UINT, PACKET_UINT_BE};
  const int32_t widths[] = {2, 64, 64};
  const double values[] = {1e100, 1e19, 18446744073709549568.0};
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt('<');
  AddItem(rig.receive, PACKET_CHAR, 0)->SetConstantInt('<');
  for (int i = 0; i < 3; ++i) {
    AddItem(rig.send, types[i], widths[i])->SetPort(i);
    rig.h.Feed(rig.tx, i, values[i]);
    AddItem(rig.receive, types[i], widths[i])->SetPort(i);
  }
  AddItem(rig.send, PACKET_CHAR, 0)->SetConstantInt('>');
  AddItem(rig.receive, PACKET_CHAR, 0)->SetConstantInt('>');
  bool ok = false;
  std::string bytes = rig.Encode(&ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(rig.Decode(bytes), 1) << bytes;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(rig.rx->outputs[i]->value, values[i]) << i;
}

TEST(DataPacket, LengthAndChecksumOnReceive) {
  Rig rig;
  AddItem(rig.receive, PACKET_CHAR, 0)->SetConstantInt(0x7E);
  AddItem(rig.receive, PACKET_UINT, 8)->SetLength(2);  // the value counts the bytes after it
  AddItem(rig.receive, PACKET_ANSI_STRING, 2)->SetAny();
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_CCITT;
  AddItem(rig.receive, PACKET_UINT_BE, 16)->SetChecksum(crc);
  std::string body("\x7E\x04" "ab", 4);
  uint16_t sum = Crc16Forward(reinterpret_cast<const uint8_t*>(body.data()), body.size(), 0x1021, 0xFFFF, false);
  std::string packet = body + static_cast<char>(sum >> 8) + static_cast<char>(sum & 0xFF);
  EXPECT_EQ(rig.Decode(packet), 1);
  EXPECT_EQ(rig.Decode(body + "x"), 0) << "the length asks for two more bytes";
  packet[5] ^= 1;
  EXPECT_EQ(rig.Decode(packet), -1);
  // A length beyond what the receiver ever keeps fails at once instead of waiting.
  Rig huge;
  AddItem(huge.receive, PACKET_UINT, 32)->SetLength(0);
  EXPECT_EQ(huge.Decode(std::string("\x00\x00\x00\x10", 4)), -1);
  EXPECT_EQ(huge.Decode(std::string("\x40\x42\x0F\x00", 4)), 0) << "1,000,000 bytes may still come";
  Rig signedLength;
  AddItem(signedLength.receive, PACKET_INT, 32)->SetLength(10);
  EXPECT_EQ(signedLength.Decode(std::string("\xFF\xFF\xFF\x7F", 4)), -1);
  // A signed length that makes the message shorter than nothing is no match (and must not wrap).
  struct Negative {
    int32_t offset;
    std::string bytes;
    int result;
  };
  const Negative negatives[] = {
      {0, std::string("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), -1},
      {-1, std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8), -1},  // INT64_MIN
      {0x7FFFFFFF, std::string("\x00\x00\x00\x00\x00\x00\x00\x80", 8), -1},
      {8, std::string("\xF8\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), 1},  // -8 + 8: exactly the field
      {9, std::string("\xF6\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 8), -1},
  };
  for (const Negative& c : negatives) {
    Rig rig64;
    AddItem(rig64.receive, PACKET_INT, 64)->SetLength(c.offset);
    EXPECT_EQ(rig64.Decode(c.bytes), c.result) << c.offset;
  }
}

// A receive packet's port items encode what their outputs hold (a test value, or what the last
// message left there), with the checksum of those bytes: the packet's test shows the frame it
// would receive, which decodes back to the same values. A port the block has not reads 0.
TEST(DataPacket, AReceivePacketEncodesWhatItsOutputsHold) {
  Rig rig;
  AddItem(rig.receive, PACKET_UINT, 8)->SetConstantInt(0xA5);
  AddItem(rig.receive, PACKET_INT, 16)->SetPort(1);
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_MODBUS;
  AddItem(rig.receive, PACKET_UINT, 16)->SetChecksum(crc);
  struct Case {
    double value;
    const char* hex;  // CRC-16/MODBUS of the first three bytes, low byte first
  } cases[] = {{0, "a5 00 00 61 e3"}, {1234, "a5 d2 04 3c 80"}, {1000, "a5 e8 03 6f e2"}, {-2, "a5 fe ff 61 c3"}};
  for (const Case& c : cases) {
    rig.rx->outputs[1]->value = c.value;
    CMemoryStream frame;
    EXPECT_TRUE(rig.receive->Encode(&frame)) << c.value;
    EXPECT_EQ(HexBytes(Bytes(frame)), c.hex) << c.value;
    rig.rx->outputs[1]->value = 99;
    EXPECT_EQ(rig.Decode(Bytes(frame)), 1) << c.value;
    EXPECT_EQ(rig.rx->outputs[1]->value, c.value) << c.value << ": the frame is one the packet takes";
  }
  // A decimal field's size follows its output's value, as a sent one's follows its input.
  Rig dec;
  DataPacket::Item* decimal = AddItem(dec.receive, PACKET_DEC, 2);
  decimal->SetPort(0);
  dec.rx->outputs[0]->value = 123.5;
  EXPECT_EQ(decimal->GetEncodedSize(), 6) << "\"123.50\"";
  decimal->SetPort(7);
  EXPECT_EQ(decimal->GetValueAsDouble(nullptr), 0.0) << "no such output";
}

TEST(DataPacket, UnsignedChecksumComparesWholeNumbers) {
  // A UINT8 field carrying a 16-bit CRC matches only when the CRC's high byte is 0.
  Rig rig;
  AddItem(rig.receive, PACKET_ANSI_STRING, 9)->SetAny();
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_CCITT;
  AddItem(rig.receive, PACKET_UINT, 8)->SetChecksum(crc);
  EXPECT_EQ(rig.Decode("123456789\xB1"), -1);
  rig.receive->ItemAt(1)->SetType(PACKET_INT, 16);
  rig.receive->ItemAt(1)->SetChecksum(crc);
  EXPECT_EQ(rig.Decode("123456789\xB1\x29"), 1) << "the signed check compares 16 bits";
}

TEST(DataPacket, ValueTexts) {
  Rig rig;
  struct Case {
    const char* name;
    int32_t type, width;
    int64_t constant;
    std::u16string text;
  };
  const Case cases[] = {
      {"UINT8", PACKET_UINT, 8, 10, u"0x0A"},
      {"UINT16", PACKET_UINT, 16, 1000, u"1000"},
      {"INT16", PACKET_INT, 16, -2, u"-2"},
      {"HEX4", PACKET_HEX, 4, 0xAB, u"171"},
      {"CHAR in Windows-1251", PACKET_CHAR, 0, 0xC6, u"Ж"},
      {"BOOL", PACKET_BOOL, 0, 3, u"1"},
      {"INT7", PACKET_INT, 7, 1, u"???"},
  };
  for (const Case& c : cases) {
    DataPacket::Item* item = AddItem(rig.send, c.type, c.width);
    item->SetConstantInt(c.constant);
    EXPECT_EQ(item->GetValueText(), c.text) << c.name;
  }
  // A FLOAT constant with six decimals where they hold it in at most 17 digits, else as its field
  // shows it (a 32-bit one as its float): 1e-7 was listed as 0.000000, 1e70 in 78 characters.
  struct Real {
    int32_t width;
    double constant;
    std::u16string text;
  };
  for (const Real& r : {Real{64, 1.5, u"1.500000"}, Real{64, 1e-7, u"1.000000e-07"}, Real{64, 0.12345678, u"0.12345678"},
                        Real{32, 0.1, u"0.100000"}, Real{32, 2.5e-8, u"2.500000e-08"}, Real{32, 1.0 / 3, u"0.33333334"},
                        Real{64, 1e70, u"1.000000e+70"}, Real{64, 1e300, u"1.000000e+300"},
                        Real{64, 1152921504606846976.0, u"1.152921504606847e+18"},
                        Real{64, DBL_MAX, u"1.7976931348623157e+308"}, Real{32, 1152921504606846976.0, u"1.1529215e+18"},
                        Real{64, 99999999999.5, u"99999999999.500000"}, Real{64, 123456789012.5, u"123456789012.5"}}) {
    DataPacket::Item* item = AddItem(rig.send, PACKET_FLOAT, r.width);
    item->SetConstantDouble(r.constant);
    EXPECT_EQ(item->GetValueText(), r.text) << r.width << " " << r.constant;
  }
  DataPacket::Item* character = AddItem(rig.send, PACKET_CHAR, 0);
  character->SetConstantChar(u'Ж');
  EXPECT_EQ(character->value[0], 0xC6) << "Windows-1251, not the low byte of the code";
  EXPECT_EQ(character->GetValueText(), u"Ж");
  character->SetConstantChar(u'\u20AD');
  EXPECT_EQ(character->value[0], '?');
  DataPacket::Item* text = AddItem(rig.send, PACKET_ANSI_STRING, 0);
  text->SetConstantText("a\\b");
  EXPECT_EQ(text->GetValueText(), u"\"a\\\\b\"");
  DataPacket::Item* length = AddItem(rig.send, PACKET_UINT, 8);
  length->SetLength(-3);
  EXPECT_EQ(length->GetValueText(), u"ДлинаСообщения + 3");
  length->SetLength(2);
  EXPECT_EQ(length->GetValueText(), u"ДлинаСообщения - 2");
  DataPacket::Item* port = AddItem(rig.send, PACKET_UINT, 8);
  port->SetPort(7);
  EXPECT_EQ(port->GetValueText(), u"Вх7");
  rig.tx->inputs[1]->SetName(u"скорость");
  port->SetPort(1);
  EXPECT_EQ(port->GetValueText(), u"скорость");
  DataPacket::Item* any = AddItem(rig.receive, PACKET_FLOAT, 64);
  any->SetPort(5);
  EXPECT_EQ(any->GetValueText(), u"Вых5");
  any->SetAny();
  EXPECT_EQ(any->GetValueText(), u"любой");
  DataPacket loose(true, nullptr);
  DataPacket::Item* orphan = AddItem(&loose, PACKET_UINT, 8);
  EXPECT_EQ(orphan->GetValueText(), u"ВходВыход0");
  EXPECT_EQ(AddItem(&loose, PACKET_DEC, -1)->GetTypeName(), u"DEC");
  EXPECT_EQ(AddItem(&loose, PACKET_WIDE_STRING, 0)->GetTypeName(), u" WIDTH_STRING");
  EXPECT_EQ(AddItem(&loose, PACKET_UINT_BE, 24)->GetTypeName(), u"UINT24_BE");
}

// The record of a packet with a string constant, a port item and a checksum item, built by hand.
TEST(DataPacket, RecordIsByteExact) {
  DataPacket packet(true, nullptr);
  packet.name = u"Пк";
  packet.mode = PACKET_ON_SYNC;
  packet.interval = 0.25;
  packet.syncIndex = 2;
  AddItem(&packet, PACKET_ANSI_STRING, 0)->SetConstantText("AT");
  DataPacket::Item* port = AddItem(&packet, PACKET_INT_BE, 16);
  port->SetPort(3);
  port->comment = u"c";
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC32_POLY;
  crc.polynomial = 0x04C11DB7;
  crc.initial = 0xFFFFFFFF;
  crc.flags = 3;
  crc.startOffset = 1;
  AddItem(&packet, PACKET_UINT, 32)->SetChecksum(crc);
  CMemoryStream s;
  ASSERT_TRUE(packet.Save(&s));
  std::string zeros20(20, '\0');
  StreamBuilder expected;
  expected.WStr(u"Пк").I32(2).F64(0.25).I32(2).I32(3);
  expected.I32(11).I32(0).I32(1).Str("AT").I32(0);
  expected.I32(5).I32(16).I32(2).I32(3).Raw(zeros20).WStr(u"c");
  expected.I32(4).I32(32).I32(4).I32(21).I32(0x04C11DB7).I32(-1).U8(3).U8(0).U8(0).U8(0).I32(1).I32(0).I32(0);
  EXPECT_EQ(HexBytes(Bytes(s)), HexBytes(expected.Bytes()));

  DataPacket back(true, nullptr);
  s.Seek(0, 0);
  ASSERT_TRUE(back.Load(&s));
  CMemoryStream again;
  ASSERT_TRUE(back.Save(&again));
  EXPECT_EQ(Bytes(again), Bytes(s));
  EXPECT_EQ(back.ItemAt(0)->text, "AT");
  EXPECT_EQ(back.ItemAt(2)->GetChecksum().startOffset, 1);
}

// Counts are checked against the bytes left before anything is allocated for them.
TEST(DataPacket, HostileRecordsFailCleanly) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  StreamBuilder header;
  header.WStr(nullptr).I32(0).F64(0.1).I32(-1);
  const Case cases[] = {
      {"item count beyond the bytes", StreamBuilder(header).I32(1000000).Bytes()},
      {"item count 2^31-1", StreamBuilder(header).I32(INT32_MAX).Bytes()},
      {"negative item count", StreamBuilder(header).I32(-1).Bytes()},
      {"string count beyond the bytes",
       StreamBuilder(header).I32(1).I32(11).I32(0).I32(1).I32(0x7FFFFFFF).I32(0).I32(0).Bytes()},
      {"negative string count", StreamBuilder(header).I32(1).I32(11).I32(0).I32(1).I32(-5).I32(0).I32(0).Bytes()},
      {"short value area", StreamBuilder(header).I32(1).I32(4).I32(8).I32(2).I32(0).I32(0).Bytes()},
  };
  for (const Case& c : cases) {
    DataPacket packet(false, nullptr);
    CMemoryStream s;
    s.Write(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    s.Seek(0, 0);
    EXPECT_TRUE(FailsWithinHeap(kHostileRecordHeapBudget, [&] { return packet.Load(&s); })) << c.name;
    EXPECT_EQ(packet.ItemCount(), 0) << c.name;
  }
  // A string type that is not a constant owns no text: its 24 bytes stay a plain value area.
  std::string area(24, '\x41');
  std::string record = StreamBuilder(header).I32(1).I32(11).I32(3).I32(2).Raw(area).I32(0).Bytes();
  DataPacket packet(false, nullptr);
  CMemoryStream s;
  s.Write(record.data(), static_cast<int64_t>(record.size()));
  s.Seek(0, 0);
  ASSERT_TRUE(packet.Load(&s));
  EXPECT_FALSE(packet.firstItem->OwnsText());
  EXPECT_TRUE(packet.firstItem->text.empty());
  EXPECT_EQ(packet.firstItem->GetEncodedSize(), 0);
}

// An interval no field shows or takes is damage, as a fuzzy record's number no double holds; a
// finite one beyond the field's limits reads as stored.
TEST(DataPacket, AnIntervalNoFieldTakesFailsTheLoad) {
  for (double interval : {HUGE_VAL, -HUGE_VAL, std::nan(""), 1e300, 0.0}) {
    const std::string record = StreamBuilder().WStr(nullptr).I32(0).F64(interval).I32(-1).I32(0).Bytes();
    DataPacket packet(true, nullptr);
    CMemoryStream s;
    s.Write(record.data(), static_cast<int64_t>(record.size()));
    s.Seek(0, 0);
    EXPECT_EQ(packet.Load(&s), std::isfinite(interval)) << interval;
  }
}

TEST(DataPacket, EditingItems) {
  DataPacket packet(true, nullptr);
  for (int i = 0; i < 3; ++i) packet.AddItem()->SetConstantInt(i);
  packet.InsertItem(0)->SetConstantInt(10);
  packet.InsertItem(2)->SetConstantInt(11);
  packet.InsertItem(99)->SetConstantInt(12);
  auto order = [&] {
    std::vector<int64_t> v;
    for (DataPacket::Item* i = packet.firstItem; i; i = i->next) v.push_back(i->GetValueAsInt(nullptr));
    return v;
  };
  EXPECT_EQ(order(), (std::vector<int64_t>{10, 0, 11, 1, 2, 12}));
  packet.ItemAt(1)->SetType(PACKET_ANSI_STRING, 0);
  packet.ItemAt(1)->SetConstantText("moved");
  EXPECT_TRUE(packet.SwapItems(1, 4));
  EXPECT_EQ(packet.ItemAt(4)->text, "moved");
  EXPECT_EQ(packet.ItemAt(1)->GetValueAsInt(nullptr), 2);
  EXPECT_TRUE(packet.DeleteItem(0));
  EXPECT_FALSE(packet.DeleteItem(5));
  EXPECT_FALSE(packet.SwapItems(0, 9));
  EXPECT_EQ(packet.ItemCount(), 5);
}
