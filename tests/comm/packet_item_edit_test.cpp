// The packet item dialog's model: opening and OK leave every kind of item as it was, the values
// each width keeps (an INT16's signed byte, the hexadecimal view's digits, a FLOAT32's single),
// the width and kind rules, the hexadecimal reading and the 64-bit lock.
#include "comm/packet_item_edit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "comm/uart.h"
#include "model/stream.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

struct Snapshot {
  int32_t type, width, kind;
  std::string value, text;
  std::u16string wideText, comment;
  bool operator==(const Snapshot& o) const {
    return type == o.type && width == o.width && kind == o.kind && value == o.value && text == o.text &&
           wideText == o.wideText && comment == o.comment;
  }
};

Snapshot Take(const DataPacket::Item& item) {
  return {item.type, item.width, item.kind,
          std::string(reinterpret_cast<const char*>(item.value), sizeof item.value),
          item.text, item.wideText, item.comment};
}

// A transmitter with three data inputs and a send packet; a receiver with one receive packet.
struct ItemEditRig {
  ItemEditRig() {
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    for (int i = 0; i < 3; ++i) tx->AddDataInput(u"d", nullptr);
    send = tx->AddPacket(true, u"send");
    receive = rx->AddPacket(false, u"receive");
  }
  DataPacket::Item* Reopened(DataPacket::Item* item) {
    ApplyPacketItem(OpenPacketItem(*item), *item);
    return item;
  }
  BlockHarness h;
  blk::UARTTransmitter* tx;
  blk::UARTReceiver* rx;
  DataPacket* send;
  DataPacket* receive;
};

}  // namespace

TEST(PacketItemEdit, OpenThenOkChangesNothing) {
  struct Case {
    const char* name;
    std::function<void(DataPacket::Item&)> make;
  };
  const Case cases[] = {
      {"INT24 -5", [](DataPacket::Item& i) { i.SetType(PACKET_INT, 24); i.SetConstantInt(-5); }},
      {"UINT16 65535", [](DataPacket::Item& i) { i.SetType(PACKET_UINT, 16); i.SetConstantInt(65535); }},
      {"UINT32 max", [](DataPacket::Item& i) { i.SetType(PACKET_UINT_BE, 32); i.SetConstantInt(0xFFFFFFFF); }},
      {"INT64 -2", [](DataPacket::Item& i) { i.SetType(PACKET_INT, 64); i.SetConstantInt(-2); }},
      {"HEX16", [](DataPacket::Item& i) { i.SetType(PACKET_HEX, 16); i.SetConstantInt(0x123456789ABCDEF0LL); }},
      {"HEX6", [](DataPacket::Item& i) { i.SetType(PACKET_HEX, 6); i.SetConstantInt(0xABCDEF); }},
      {"DEC5", [](DataPacket::Item& i) { i.SetType(PACKET_DEC, 5); i.SetConstantDouble(1.23456); }},
      {"DEC3 1.23456", [](DataPacket::Item& i) { i.SetType(PACKET_DEC, 3); i.SetConstantDouble(1.23456); }},
      {"DEC (float)", [](DataPacket::Item& i) { i.SetType(PACKET_DEC, -1); i.SetConstantDouble(1.0 / 3.0); }},
      {"FLOAT32", [](DataPacket::Item& i) { i.SetType(PACKET_FLOAT, 32); i.SetConstantDouble(0.1); }},
      {"FLOAT64_BE", [](DataPacket::Item& i) { i.SetType(PACKET_FLOAT_BE, 64); i.SetConstantDouble(-2.5e-300); }},
      {"length n", [](DataPacket::Item& i) { i.SetType(PACKET_UINT, 8); i.SetLength(3); }},
      {"port 2", [](DataPacket::Item& i) { i.SetType(PACKET_UINT, 16); i.SetPort(2); }},
      {"any", [](DataPacket::Item& i) { i.SetType(PACKET_INT_BE, 32); i.SetAny(); }},
      {"checksum", [](DataPacket::Item& i) {
         ChecksumParams p;
         p.kind = CHECKSUM_CRC16_POLY;
         p.polynomial = 0x1021;
         p.initial = 0xFFFF;
         p.flags = CHECKSUM_REFLECTED | CHECKSUM_INVERTED;
         p.startOffset = 1;
         i.SetType(PACKET_UINT, 16);
         i.SetChecksum(p);
       }},
      {"WIDE_STRING", [](DataPacket::Item& i) { i.SetType(PACKET_WIDE_STRING, 0); i.SetConstantWideText(u"Привет «»"); }},
      {"ANSI_STRING", [](DataPacket::Item& i) { i.SetType(PACKET_ANSI_STRING, 0); i.SetConstantText("\xCF\xF0\xE8\xE2\xE5\xF2"); }},
      {"UTF8_STRING", [](DataPacket::Item& i) { i.SetType(PACKET_UTF8_STRING, 0); i.SetConstantText("\xD0\x96 ok"); }},
      {"CHAR Ж", [](DataPacket::Item& i) { i.SetType(PACKET_CHAR, 8); i.SetConstantChar(u'Ж'); }},
      {"BOOL", [](DataPacket::Item& i) { i.SetType(PACKET_BOOL, 8); i.SetConstantInt(1); }},
  };
  for (const Case& c : cases) {
    ItemEditRig rig;
    rig.send->AddItem()->SetType(PACKET_UINT, 16);  // the checksum case needs an offset of 2
    DataPacket::Item* item = rig.send->AddItem();
    c.make(*item);
    item->comment = u"комментарий";
    Snapshot before = Take(*item);
    EXPECT_TRUE(Take(*rig.Reopened(item)) == before) << c.name;
  }
}

// The record keeps an INT16 constant as one signed byte, so its field takes what that byte holds:
// a typed value beyond it is limited (the dialog shows the limit) and opens again as stored.
TEST(PacketItemEdit, Int16KeepsWhatItsSignedByteHolds) {
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_INT, 16);
  item->SetConstantInt(0);
  const struct {
    const char16_t* typed;
    uint8_t stored;
    const char16_t* reopened;
  } cases[] = {{u"-300", 0x80, u"-128"}, {u"1000", 0x7F, u"127"}, {u"40000", 0x7F, u"127"}, {u"-5", 0xFB, u"-5"}};
  for (const auto& c : cases) {
    PacketItemEdit edit = OpenPacketItem(*item);
    edit.decimalText = c.typed;
    ApplyPacketItem(edit, *item);
    EXPECT_EQ(item->value[0], c.stored) << Utf8(c.typed);
    EXPECT_EQ(item->value[1], 0) << Utf8(c.typed) << ": the record's one byte";
    EXPECT_EQ(OpenPacketItem(*item).decimalText, c.reopened) << Utf8(c.typed);
  }
  CMemoryStream bytes;
  ASSERT_TRUE(item->Encode(&bytes));
  EXPECT_EQ(bytes.GetSize(), 2);
  EXPECT_EQ(static_cast<const uint8_t*>(bytes.GetData())[1], 0xFF) << "-5 goes out as FB FF";
}

// The hexadecimal view reads the digits as the width's bits; a number the item cannot keep takes
// the nearest value it keeps, and the view shows that value in its digits.
TEST(PacketItemEdit, HexadecimalViewKeepsWhatTheItemStores) {
  struct Case {
    int32_t type, width;
    const char16_t* typed;
    bool number, limited;
    int64_t value;
    const char16_t* shown;  // the view's text of the value
  } const cases[] = {
      {PACKET_UINT, 8, u"2AB", true, true, 255, u"FF"},
      {PACKET_UINT, 8, u"ab", true, false, 171, u"AB"},
      // An unsigned item has no negative value: a sign takes 0, as the decimal view does.
      {PACKET_UINT, 8, u"-1", true, true, 0, u"00"},
      {PACKET_HEX, 2, u"-5", true, true, 0, u"00"},
      {PACKET_HEX, 4, u"-1", true, true, 0, u"0000"},
      {PACKET_UINT_BE, 32, u"-1", true, true, 0, u"00000000"},
      {PACKET_UINT, 64, u"-1", true, true, 0, u"0000000000000000"},
      {PACKET_HEX, 2, u"-0", true, false, 0, u"00"},
      {PACKET_INT, 8, u"-5", true, false, -5, u"FB"},
      {PACKET_UINT, 8, u"-1FF", true, true, 0, u"00"},
      {PACKET_INT, 8, u"FF", true, false, -1, u"FF"},
      {PACKET_INT, 8, u"2AB", true, true, 127, u"7F"},
      {PACKET_INT_BE, 16, u"FFFE", true, false, -2, u"FFFE"},
      {PACKET_INT, 16, u"3E8", true, true, 127, u"007F"},
      {PACKET_INT, 16, u"FF00", true, true, -128, u"FF80"},
      {PACKET_UINT, 16, u"3E8", true, false, 1000, u"03E8"},
      {PACKET_HEX, 2, u"123", true, true, 255, u"FF"},
      {PACKET_HEX, 4, u"12345", true, true, 0xFFFF, u"FFFF"},
      {PACKET_INT, 24, u"FFFFFB", true, false, -5, u"FFFFFB"},
      {PACKET_UINT, 32, u"FFFFFFFF", true, false, 0xFFFFFFFF, u"FFFFFFFF"},
      {PACKET_INT, 64, u"8000000000000000", true, false, INT64_MIN, u"8000000000000000"},
      {PACKET_INT, 64, u"10000000000000000", true, true, INT64_MAX, u"7FFFFFFFFFFFFFFF"},
      {PACKET_HEX, 16, u"", true, false, 0, u"0000000000000000"},
      {PACKET_UINT, 8, u"12G", false, false, 0, u"00"},
      {PACKET_UINT, 8, u"ZZ", false, false, 0, u"00"},
  };
  for (const Case& c : cases) {
    const PacketHexReading read = ReadPacketHexView(c.type, c.width, c.typed);
    const std::string name = std::to_string(c.type) + "/" + std::to_string(c.width) + " " + Utf8(c.typed);
    EXPECT_EQ(read.number, c.number) << name;
    EXPECT_EQ(read.limited, c.limited) << name;
    EXPECT_EQ(read.value, c.value) << name;
    EXPECT_EQ(PacketHexViewText(c.type, c.width, read.value), c.shown) << name;
  }

  // OK stores what the view read; leaving the view takes the same reading or refuses the text.
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_UINT, 8);
  item->SetConstantInt(0);
  PacketItemEdit edit = OpenPacketItem(*item);
  ASSERT_EQ(edit.SetHexView(true), PacketHexSwitch::kDone);
  edit.hexText = u"2AB";
  ApplyPacketItem(edit, *item);
  EXPECT_EQ(item->value[0], 0xFF) << "not the low byte AB";
  edit.hexText = u"12G";
  EXPECT_EQ(edit.SetHexView(false), PacketHexSwitch::kNotANumber);
  EXPECT_TRUE(edit.asHex);
  EXPECT_EQ(edit.decimalText, u"0") << "the decimal field keeps its value";
  edit.hexText = u"1FF";
  EXPECT_EQ(edit.SetHexView(false), PacketHexSwitch::kDone);
  EXPECT_EQ(edit.decimalText, u"255");
}

// An unsigned 32-bit item's hexadecimal view reaches what its decimal view (0 … 2147483647) does
// not: such a value opens there and stays there, so that no switch of views changes it; a value
// the decimal view holds goes over whole. The 32 signed bits of the decimal field bound a HEX8 too.
// A checksum's initial value and polynomial keep no sign and no more bits than their method
// computes with: a sign takes 0, wider digits their low digits (what the method has always used).
TEST(PacketItemEdit, ChecksumFieldsKeepTheMethodsWidth) {
  struct Case {
    int32_t method;
    const char16_t* typed;
    bool number, limited;
    int64_t value;
  } const cases[] = {
      {CHECKSUM_CRC8_POLY, u"-5", true, true, 0},
      {CHECKSUM_CRC32_POLY, u"-5", true, true, 0},
      {CHECKSUM_CRC8_POLY, u"-0", true, false, 0},
      {CHECKSUM_CRC8_POLY, u"31", true, false, 0x31},
      {CHECKSUM_CRC8_POLY, u"107", true, true, 0x07},  // CRC-8 written with its x^8 term
      {CHECKSUM_XOR, u"1FF", true, true, 0xFF},
      {CHECKSUM_DIFFERENCE_INVERTED, u"100", true, true, 0},
      {CHECKSUM_CRC16_POLY, u"11021", true, true, 0x1021},
      {CHECKSUM_CRC16_POLY, u"FFFF", true, false, 0xFFFF},
      {CHECKSUM_CRC32_POLY, u"04C11DB7", true, false, 0x04C11DB7},
      {CHECKSUM_CRC32_POLY, u"104C11DB7", true, true, 0x04C11DB7},
      {CHECKSUM_CRC32_POLY, u"10000000000000000", true, true, 0xFFFFFFFF},
      {CHECKSUM_CRC8_POLY, u"", true, false, 0},
      {CHECKSUM_CRC8_POLY, u"0x31", false, false, 0},
  };
  for (const Case& c : cases) {
    const PacketHexReading read = ReadPacketChecksumField(c.method, c.typed);
    const std::string name = std::to_string(c.method) + " " + Utf8(c.typed);
    EXPECT_EQ(read.number, c.number) << name;
    EXPECT_EQ(read.limited, c.limited) << name;
    EXPECT_EQ(read.value, c.value) << name;
  }
  EXPECT_EQ(PacketChecksumFieldText(0x07), u"7");
}

TEST(PacketItemEdit, LeavingTheHexViewNeverChangesTheValue) {
  struct Case {
    int32_t type, width;
    uint64_t stored;
    PacketHexSwitch result;
    const char16_t* decimal;  // the decimal view's text after a switch that took place
  } cases[] = {
      {PACKET_UINT, 32, 0xFFFFFFFF, PacketHexSwitch::kBeyondDecimal, nullptr},
      {PACKET_UINT_BE, 32, 0xFFFFFFFB, PacketHexSwitch::kBeyondDecimal, nullptr},
      {PACKET_UINT, 32, 0x7FFFFFFF, PacketHexSwitch::kDone, u"2147483647"},
      {PACKET_HEX, 8, 0x80000000, PacketHexSwitch::kBeyondDecimal, nullptr},
      {PACKET_HEX, 8, 0x7FFFFFFF, PacketHexSwitch::kDone, u"2147483647"},
      {PACKET_INT, 32, 0xFFFFFFFF, PacketHexSwitch::kDone, u"-1"},
      {PACKET_UINT, 24, 0xFFFFFF, PacketHexSwitch::kDone, u"16777215"},
  };
  for (const Case& c : cases) {
    const std::string name = std::to_string(c.type) + "/" + std::to_string(c.width) + " " + std::to_string(c.stored);
    ItemEditRig rig;
    DataPacket::Item* item = rig.send->AddItem();
    item->SetType(c.type, c.width);
    item->SetConstantInt(static_cast<int64_t>(c.stored));
    const std::vector<uint8_t> before(item->value, item->value + 8);
    PacketItemEdit edit = OpenPacketItem(*item);
    if (!edit.asHex) edit.SetHexView(true);
    EXPECT_EQ(edit.SetHexView(false), c.result) << name;
    EXPECT_EQ(edit.asHex, c.decimal == nullptr) << name;
    if (c.decimal) {
      EXPECT_EQ(edit.decimalText, c.decimal) << name;
    }
    ApplyPacketItem(edit, *item);
    const size_t bytes = static_cast<size_t>((c.type == PACKET_HEX ? c.width * 4 : c.width) / 8);
    EXPECT_TRUE(std::equal(before.begin(), before.begin() + bytes, item->value)) << name << ": OK keeps the value";
  }
}

// A FLOAT32 constant keeps a single: a typed value beyond its range is limited to the largest
// single, never stored as an infinity; a double keeps every finite value.
TEST(PacketItemEdit, Float32KeepsASingle) {
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_FLOAT, 32);
  item->SetConstantDouble(1.0);
  PacketItemEdit edit = OpenPacketItem(*item);
  edit.realText = u"1e39";
  EXPECT_EQ(edit.RealValue(), static_cast<double>(FLT_MAX));
  edit.realText = u"-1e39";
  ApplyPacketItem(edit, *item);
  EXPECT_EQ(item->GetValueAsDouble(nullptr), -static_cast<double>(FLT_MAX));

  item->SetType(PACKET_FLOAT, 64);
  item->SetConstantDouble(1e300);
  edit = OpenPacketItem(*item);
  edit.ChooseWidth(0);  // "FLOAT32": the field shows what it keeps
  edit.ShowKeptValues();
  EXPECT_EQ(static_cast<float>(ParseDouble(edit.realText.c_str(), 0)), FLT_MAX) << Utf8(edit.realText);
  ApplyPacketItem(edit, *item);
  EXPECT_TRUE(std::isfinite(item->GetValueAsDouble(nullptr)));

  item->SetConstantDouble(INFINITY);  // a file's infinity opens and closes unchanged
  edit = OpenPacketItem(*item);
  ApplyPacketItem(edit, *item);
  EXPECT_TRUE(std::isinf(item->GetValueAsDouble(nullptr)));

  // The field names the value it holds: never "0" for a tiny one, a single by its own digits.
  struct Shown {
    int32_t width;
    double value;
    const char16_t* text;
  } shown[] = {{64, 1e-16, u"1e-16"}, {64, 1e-300, u"1e-300"}, {32, 0.1f, u"0.1"}, {32, 1e-20f, u"1e-20"}};
  for (const Shown& c : shown) {
    item->SetType(PACKET_FLOAT, c.width);
    item->SetConstantDouble(c.value);
    edit = OpenPacketItem(*item);
    EXPECT_EQ(Utf8(edit.realText), Utf8(c.text)) << c.value;
    edit.realShownText.clear();  // the shown text typed again: read as a typed one
    ApplyPacketItem(edit, *item);
    EXPECT_EQ(item->GetValueAsDouble(nullptr), c.value) << c.value;
  }
}

TEST(PacketItemEdit, WidthsKindsAndPanels) {
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  PacketItemEdit edit = OpenPacketItem(*item);  // UINT8 from port 0
  EXPECT_EQ(edit.Panel(), PacketValuePanel::Port);
  edit.kind = PACKET_ARG_CONSTANT;
  edit.ChooseType(PACKET_CHAR);
  EXPECT_TRUE(PacketKindLocked(edit.type));
  EXPECT_EQ(edit.Panel(), PacketValuePanel::Character);
  edit.ChooseType(PACKET_BOOL);
  EXPECT_FALSE(PacketKindLocked(edit.type));
  EXPECT_EQ(edit.Panel(), PacketValuePanel::Truth);
  edit.ChooseType(PACKET_WIDE_STRING);
  EXPECT_EQ(edit.kind, PACKET_ARG_CONSTANT);
  EXPECT_EQ(edit.Panel(), PacketValuePanel::Text);

  edit.ChooseType(PACKET_HEX);
  edit.decimalText = u"1000";
  edit.asHex = false;
  edit.ChooseWidth(1);  // "HEX4"
  EXPECT_EQ(PacketWidthEntries(PACKET_HEX)[1].text, u"HEX4");
  EXPECT_TRUE(edit.asHex);
  EXPECT_EQ(edit.hexText, u"03E8");
  edit.ChooseType(PACKET_DEC);
  EXPECT_EQ(PacketWidthEntries(PACKET_DEC)[static_cast<size_t>(edit.widthIndex)].text, u"DEC5");
  EXPECT_EQ(edit.Panel(), PacketValuePanel::Real) << "every DEC width is edited as a double";

  struct Limits {
    int32_t type, width;
    int64_t minimum, maximum;
  };
  const Limits limits[] = {{PACKET_INT, 8, -128, 127},         {PACKET_INT_BE, 16, -128, 127},
                           {PACKET_INT, 24, -8388608, 8388607}, {PACKET_INT, 32, 0, 0},
                           {PACKET_UINT_BE, 24, 0, 16777215},   {PACKET_UINT, 64, 0, 0},
                           {PACKET_DEC, 3, 0, 0},
                           {PACKET_UINT, 32, 0, 2147483647},    {PACKET_UINT_BE, 32, 0, 2147483647},
                           // A HEX field writes its digits unsigned: -5 is no value of it.
                           {PACKET_HEX, 2, 0, 255},             {PACKET_HEX, 4, 0, 65535},
                           {PACKET_HEX, 6, 0, 16777215},        {PACKET_HEX, 8, 0, 2147483647}};
  for (const Limits& l : limits) {
    PacketIntLimits got = PacketDecimalLimits(l.type, l.width);
    EXPECT_EQ(got.minimum, l.minimum) << l.type << " " << l.width;
    EXPECT_EQ(got.maximum, l.maximum) << l.type << " " << l.width;
  }
  EXPECT_EQ(PacketIntLimits{}.Clamp(-5000000000LL), -5000000000LL);

  EXPECT_FALSE(PacketChecksumFieldsOf(CHECKSUM_XOR_UNIQUE_START).initial);
  EXPECT_TRUE(PacketChecksumFieldsOf(CHECKSUM_SUM_INVERTED).initial);
  EXPECT_FALSE(PacketChecksumFieldsOf(CHECKSUM_CRC16_MODBUS).initial);
  EXPECT_TRUE(PacketChecksumFieldsOf(CHECKSUM_CRC32_POLY).flags);
}

TEST(PacketItemEdit, HexadecimalTexts) {
  EXPECT_EQ(GetHexValue(u"1G"), 1u);
  EXPECT_EQ(GetHexValue(u""), 0u);
  EXPECT_EQ(GetHexValue(u"  ff"), 0xFFu);
  EXPECT_EQ(GetHexValue(u"-1"), ~uint64_t{0});
  EXPECT_EQ(GetHexValue(u"12345678901234567"), ~uint64_t{0}) << "17 digits overflow";
  EXPECT_EQ(ReadPacketInteger(u" -12x"), -12);
  EXPECT_EQ(ReadPacketInteger(u"99999999999999999999"), INT64_MAX);
  EXPECT_EQ(PacketHexText(PACKET_INT, 16, -2), u"FFFE");
  EXPECT_EQ(PacketHexText(PACKET_INT, 64, -2), u"FFFFFFFE");
  EXPECT_EQ(PacketHexText(PACKET_FLOAT, 32, 5), u"");
  EXPECT_EQ(PacketDecimalFromHex(PACKET_INT, 24, 0xFFFFFB), -5);
  EXPECT_EQ(PacketDecimalFromHex(PACKET_INT_BE, 8, 0x80), -128);
  EXPECT_EQ(PacketDecimalFromHex(PACKET_HEX, 4, 0x12345), 0x2345);
}

TEST(PacketItemEdit, SixtyFourBitValuesStayHexadecimal) {
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_UINT, 64);
  item->SetConstantInt(static_cast<int64_t>(0xFEDCBA9876543210ULL));
  PacketItemEdit edit = OpenPacketItem(*item);
  EXPECT_TRUE(edit.asHex);
  EXPECT_EQ(edit.hexText, u"FEDCBA9876543210");
  edit.SetHexView(false);
  EXPECT_TRUE(edit.asHex) << "the decimal field would keep only the low half";
  ApplyPacketItem(edit, *item);
  EXPECT_EQ(item->GetValueAsUInt(nullptr), 0xFEDCBA9876543210ULL);

  edit.ChooseWidth(3);  // UINT32: the view shows what the width keeps
  edit.ShowKeptValues();
  EXPECT_EQ(edit.hexText, u"FFFFFFFF") << "the largest it keeps, not the low half";
  EXPECT_EQ(edit.SetHexView(false), PacketHexSwitch::kBeyondDecimal);
  EXPECT_TRUE(edit.asHex) << "beyond the decimal view: the hexadecimal one stays";
}

TEST(PacketItemEdit, TextsPortsAndDirections) {
  ItemEditRig rig;
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_ANSI_STRING, 0);
  item->SetConstantText("abc");
  PacketItemEdit edit = OpenPacketItem(*item);
  edit.ChooseType(PACKET_WIDE_STRING);
  ApplyPacketItem(edit, *item);
  EXPECT_EQ(item->text, "");
  EXPECT_EQ(item->wideText, u"abc");

  edit.ChooseType(PACKET_UINT);
  edit.kind = PACKET_ARG_PORT;
  edit.port = 1;
  ApplyPacketItem(edit, *item);
  EXPECT_EQ(item->wideText, u"") << "a port item owns no text";
  EXPECT_EQ(item->GetPortIndex(), 1);
  EXPECT_EQ(PacketPortChoices(*rig.send).size(), 3u);
  item->SetPort(-1);
  EXPECT_EQ(OpenPacketItem(*item).port, -1);

  DataPacket::Item* received = rig.receive->AddItem();
  EXPECT_FALSE(OpenPacketItem(*received).send);
  EXPECT_TRUE(PacketPortChoices(*rig.receive).empty()) << "the receiver has no data outputs yet";
}

TEST(PacketItemEdit, ConstantCharactersWindows1251LacksAreRefusedNotStoredAsAnother) {
  struct Case {
    int32_t type;
    const char16_t* character;
    const char16_t* text;
    const char16_t* refusal;  // empty: taken
  };
  const Case cases[] = {
      {PACKET_CHAR, u"Ж", u"", u""},
      {PACKET_CHAR, u"\u20AC", u"", u""},  // € is 0x88
      {PACKET_CHAR, u"\u2212", u"", u"Значение не сохранено: символа \"\u2212\" (U+2212) нет в кодировке Windows-1251"},
      {PACKET_ANSI_STRING, u"A", u"Привет, мир", u""},
      {PACKET_ANSI_STRING, u"A", u"K\u4E2D1",
       u"Значение не сохранено: символа \"\u4E2D\" (U+4E2D) нет в кодировке Windows-1251"},
      {PACKET_UTF8_STRING, u"A", u"K\u4E2D1", u""},  // UTF-8 holds every character
      {PACKET_WIDE_STRING, u"A", u"K\u4E2D1", u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    PacketItemEdit edit;
    edit.ChooseType(cases[i].type);
    edit.character = cases[i].character;
    edit.text = cases[i].text;
    EXPECT_EQ(PacketTextRefusal(edit), cases[i].refusal) << "case " << i;
  }
}
