// The UART blocks: the line waveform of a byte, transmitter to receiver with every parity and
// inverted levels, a multi-field packet with a CRC, noise and framing errors, reset checks and
// messages, and the record with its line levels and clamped settings.
#include "comm/uart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

constexpr double kBaud = 9600;
constexpr double kStepTenthBit = 1.0 / 96000;  // ten steps a bit

// A transmitter sending its first data input as UINT8 at every chance, linked to a receiver
// whose first data output takes the byte.
struct Line {
  explicit Line(uint8_t parity = blk::UART_PARITY_NONE, double level0 = 0.0, double level1 = 5.0) {
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    tx->AddDefaultPortsAndPacket();
    rx->AddDefaultPortsAndPacket();
    tx->sendPackets.items[0]->interval = 0.0;
    for (blk::UartLine* line : {&tx->line, &rx->line}) {
      line->parity = parity;
      line->level0 = level0;
      line->level1 = level1;
    }
    BlockHarness::Connect(tx, 0, rx, 0);
  }
  BlockHarness h;
  blk::UARTTransmitter* tx;
  blk::UARTReceiver* rx;
};

}  // namespace

TEST(Uart, ByteWaveformAtTenStepsABit) {
  Line line;
  line.h.Feed(line.tx, 0, 0x55);
  ASSERT_TRUE(line.h.Prepare(kStepTenthBit));
  EXPECT_EQ(line.tx->outputs[0]->value, 5.0) << "idle line";
  std::vector<double> tx;
  for (int i = 0; i < 130; ++i) {
    line.h.Tick(kStepTenthBit);
    tx.push_back(line.tx->outputs[0]->value);
  }
  // Runs of equal levels: idle, start 0, data 1,0,1,0,1,0,1,0 (0x55 from bit 0), stop 1.
  std::vector<std::pair<double, int>> runs;
  for (double v : tx) {
    if (runs.empty() || runs.back().first != v) runs.push_back({v, 0});
    ++runs.back().second;
  }
  ASSERT_GE(runs.size(), 10u);
  for (size_t i = 1; i < 10; ++i) {
    EXPECT_EQ(runs[i].first, i % 2 ? 0.0 : 5.0) << "bit " << i - 1;
    EXPECT_NEAR(runs[i].second, 10, 1) << "bit " << i - 1;
  }
  EXPECT_EQ(line.rx->outputs[0]->value, 0x55) << "the receiver on the same line";
}

TEST(Uart, ParityCodesOnTheLine) {
  Line odd(blk::UART_PARITY_ODD);
  // Start bit 0, data from bit 1, parity at bit 9, 1s above.
  EXPECT_EQ(odd.tx->MakeFrame(0x03), 0xFE06) << "code 1: parity bit 1 for two 1 bits";
  Line even(blk::UART_PARITY_EVEN);
  EXPECT_EQ(even.tx->MakeFrame(0x03), 0xFC06) << "code 2: parity bit 0";
  EXPECT_EQ(even.tx->MakeFrame(0x07), 0xFE0E);
  for (uint8_t parity : {blk::UART_PARITY_NONE, blk::UART_PARITY_ODD, blk::UART_PARITY_EVEN}) {
    Line line(parity);
    line.h.Feed(line.tx, 0, 0xA7);
    ASSERT_TRUE(line.h.Prepare(kStepTenthBit));
    line.h.Tick(kStepTenthBit, 300);
    EXPECT_EQ(line.rx->outputs[0]->value, 0xA7) << "parity " << int(parity);
  }
  Line mismatch(blk::UART_PARITY_EVEN);
  mismatch.rx->line.parity = blk::UART_PARITY_ODD;
  mismatch.h.Feed(mismatch.tx, 0, 0xA7);
  ASSERT_TRUE(mismatch.h.Prepare(kStepTenthBit));
  mismatch.h.Tick(kStepTenthBit, 300);
  EXPECT_EQ(mismatch.rx->outputs[0]->value, 0.0) << "frames of the other parity are dropped";
}

TEST(Uart, InvertedLevelsDeliverBytes) {
  Line line(blk::UART_PARITY_NONE, 5.0, 0.0);
  line.h.Feed(line.tx, 0, 0x3C);
  ASSERT_TRUE(line.h.Prepare(kStepTenthBit));
  EXPECT_EQ(line.tx->outputs[0]->value, 0.0) << "idle is logical 1";
  line.h.Tick(kStepTenthBit, 300);
  EXPECT_EQ(line.rx->outputs[0]->value, 0x3C);
}

TEST(Uart, PacketWithCrcTravelsTxToRx) {
  Line line;
  DataPacket* send = line.tx->sendPackets.items[0];
  DataPacket* receive = line.rx->receivePackets.items[0];
  send->DeleteItems();
  receive->DeleteItems();
  line.tx->AddDataInput(nullptr, nullptr);
  line.rx->AddDataOutput(nullptr, nullptr);
  ChecksumParams crc;
  crc.kind = CHECKSUM_CRC16_MODBUS;
  crc.startOffset = 1;
  for (DataPacket* p : {send, receive}) {
    DataPacket::Item* start = p->AddItem();
    start->SetType(PACKET_CHAR, 0);
    start->SetConstantInt(0x7E);
    DataPacket::Item* a = p->AddItem();
    a->SetType(PACKET_INT, 16);
    a->SetPort(0);
    DataPacket::Item* b = p->AddItem();
    b->SetType(PACKET_FLOAT_BE, 32);
    b->SetPort(1);
    DataPacket::Item* check = p->AddItem();
    check->SetType(PACKET_HEX, 4);
    check->SetChecksum(crc);
  }
  send->interval = 0.01;
  line.h.Feed(line.tx, 0, -1234);
  line.h.Feed(line.tx, 1, 2.5);
  ASSERT_TRUE(line.h.Prepare(kStepTenthBit));
  line.h.Tick(kStepTenthBit, 960 + 11 * 100 + 20);
  EXPECT_EQ(line.rx->outputs[0]->value, -1234);
  EXPECT_EQ(line.rx->outputs[1]->value, 2.5);
  EXPECT_EQ(line.rx->receive.GetSize(), 0);
}

TEST(Uart, NoiseAndFramingErrorsAppendNothing) {
  BlockHarness h;
  auto* rx = h.Add<blk::UARTReceiver>();
  rx->AddDefaultPortsAndPacket();
  ASSERT_TRUE(h.Prepare(kStepTenthBit));
  auto drive = [&](int steps, double level) {
    h.Feed(rx, 0, level);
    h.Tick(kStepTenthBit, steps);
  };
  drive(20, 5);
  drive(4, 0);  // shorter than half a bit
  drive(40, 5);
  EXPECT_EQ(rx->bitCount, 0);
  // A frame whose stop bit is 0: start, eight 1 bits, then low through the stop bit.
  drive(10, 0);
  drive(80, 5);
  drive(10, 0);
  drive(100, 5);
  EXPECT_EQ(rx->outputs[0]->value, 0.0);
  // The same frame with its stop bit arrives.
  drive(10, 0);
  drive(80, 5);
  drive(20, 5);
  EXPECT_EQ(rx->outputs[0]->value, 255.0);
}

TEST(Uart, ResetChecksBaudAndStep) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  EXPECT_FALSE(h.Prepare(0.001));
  EXPECT_EQ(h.notifier.Messages().back(), u"Такт расчета UART-передатчика должен быть не более 0.000104 сек");
  EXPECT_DOUBLE_EQ(tx->GetMaxDT(), 1.0 / kBaud);
  tx->line.baud = -5;
  EXPECT_FALSE(h.Prepare(1e-6));
  EXPECT_EQ(h.notifier.Messages().back(), u"В UART-передатчике необходимо указать частоту передачи данных");
  EXPECT_EQ(tx->GetMaxDT(), 1e10);
  h.scheme.Clear();
  auto* rx = h.Add<blk::UARTReceiver>();
  rx->line.baud = 0;
  EXPECT_FALSE(h.Prepare(1e-6));
  EXPECT_EQ(h.notifier.Messages().back(), u"В UART-приемнике необходимо указать частоту передачи данных");
  rx->line.baud = 19200;
  EXPECT_FALSE(h.Prepare(1e-4));
  EXPECT_EQ(h.notifier.Messages().back(), u"Такт расчета UART-приемника должен быть не более 0.000052 сек");
  // Ticks before any reset are harmless.
  rx->line.baud = 0;
  h.Tick(1e9, 3);
}

TEST(Uart, RecordKeepsLevelsAndClampsSettings) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  tx->AddDefaultPortsAndPacket();
  tx->line = blk::UartLine{};
  tx->line.baud = 115200;
  tx->line.dataBits = 7;
  tx->line.stopBits = 2;
  tx->line.parity = blk::UART_PARITY_EVEN;
  tx->line.level0 = -12;
  tx->line.level1 = 12;
  std::string bytes = BlockHarness::SaveRecord(tx);
  auto* back = h.Add<blk::UARTTransmitter>();
  ASSERT_TRUE(BlockHarness::LoadRecord(back, bytes));
  EXPECT_EQ(BlockHarness::SaveRecord(back), bytes);
  EXPECT_EQ(back->line.level0, -12);
  EXPECT_EQ(back->line.level1, 12);
  EXPECT_EQ(back->InputCount(), 1);
  EXPECT_EQ(std::u16string(back->inputs[0]->name), u"Вх");
  EXPECT_EQ(back->sendPackets.items[0]->name, u"Отправка байта");

  // An older record ends after the parity byte; settings out of range read as the usual ones.
  std::string older = bytes.substr(0, bytes.size() - 19) + StreamBuilder().U8(9).U8(3).U8(7).Bytes();
  auto* old = h.Add<blk::UARTReceiver>();
  auto* plain = h.Add<blk::UARTTransmitter>();
  ASSERT_TRUE(BlockHarness::LoadRecord(plain, older));
  EXPECT_EQ(plain->line.baud, 115200);
  EXPECT_EQ(plain->line.dataBits, 8);
  EXPECT_EQ(plain->line.stopBits, 1);
  EXPECT_EQ(plain->line.parity, 0);
  EXPECT_EQ(plain->line.level0, 0.0);
  EXPECT_EQ(plain->line.level1, 5.0);
  EXPECT_FALSE(BlockHarness::LoadRecord(old, bytes.substr(0, bytes.size() - 17))) << "short settings";

  // A level no field shows or takes is damage, as a fuzzy record's number no double holds.
  const std::string settings = bytes.substr(0, bytes.size() - 16);
  for (double level : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
    auto* damaged = h.Add<blk::UARTTransmitter>();
    EXPECT_FALSE(BlockHarness::LoadRecord(damaged, settings + StreamBuilder().F64(level).F64(5).Bytes())) << level;
    EXPECT_FALSE(BlockHarness::LoadRecord(damaged, settings + StreamBuilder().F64(0).F64(level).Bytes())) << level;
  }
  auto* large = h.Add<blk::UARTTransmitter>();
  EXPECT_TRUE(BlockHarness::LoadRecord(large, settings + StreamBuilder().F64(-1e300).F64(1e300).Bytes()));
}

TEST(Uart, EveryRecordPrefixFails) {
  EXPECT_EQ(CheckRecordRoundTrip("UARTTransmitter"), "");
  EXPECT_EQ(CheckRecordRoundTrip("UARTReceiver"), "");
}

// A typed baud is one whole number or it is refused, a negative one and one beyond a double too;
// above the rates a line can run it takes the limit; 0 and an empty text mean the default rate.
TEST(UartLine, ReadTypedBaud) {
  using Kind = blk::UartLine::TypedBaudKind;
  struct Case {
    const char16_t* text;
    Kind kind;
    int32_t baud;  // taken or limited only
  } cases[] = {
      {u"9600", Kind::kTaken, 9600},          {u" 19200", Kind::kTaken, 19200},
      {u"115200 ", Kind::kTaken, 115200},     {u"1", Kind::kTaken, 1},
      {u"+300", Kind::kTaken, 300},           {u"1e3", Kind::kTaken, 1000},
      {u"2147483647", Kind::kTaken, INT32_MAX}, {u"0", Kind::kTaken, 9600},
      {u"", Kind::kTaken, 9600},              {u"  ", Kind::kTaken, 9600},
      {nullptr, Kind::kTaken, 9600},          {u"2147483648", Kind::kLimited, INT32_MAX},
      {u"1e400", Kind::kNotFinite, 0},        {u"-9600", Kind::kNotPositive, 0},
      {u"1e309", Kind::kNotFinite, 0},        {u"1e300", Kind::kLimited, INT32_MAX},
      {u"-1e400", Kind::kNotPositive, 0},     {u"abc", Kind::kNotANumber, 0},
      {u"115200x", Kind::kNotANumber, 0},     {u"19200abc", Kind::kNotANumber, 0},
      {u"96 00", Kind::kNotANumber, 0},       {u"12.5", Kind::kNotWhole, 0},
      {u"-1", Kind::kNotPositive, 0},         {u"-0", Kind::kTaken, 9600},
      {u"1e-400", Kind::kTooSmall, 0},        {u"-1e-400", Kind::kTooSmall, 0},
  };
  for (const Case& c : cases) {
    const std::u16string shown = c.text ? c.text : u"<null>";
    const blk::UartLine::TypedBaud read = blk::UartLine::ReadTypedBaud(c.text);
    EXPECT_EQ(read.kind, c.kind) << std::string(shown.begin(), shown.end());
    if (c.kind == Kind::kTaken || c.kind == Kind::kLimited) {
      EXPECT_EQ(read.baud, c.baud) << std::string(shown.begin(), shown.end());
    }
  }
}

// A refused rate offers the number meant only where the rate is taken as that number: a negative
// rate is refused, 0 gives the default and a rate beyond the largest its limit.
TEST(UartLine, ARateHintIsOnlyARateTakenAsTyped) {
  const struct {
    const char16_t* text;
    const char16_t* hint;  // null: none
  } cases[] = {
      {u"\u22129600", nullptr},
      {u"\uFF19\uFF16\uFF10\uFF10", u"9600"},
      {u"\uFF10", nullptr},
      {u"\uFF13\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10", nullptr},  // 3e9
      {u"9600\u00BD", nullptr},
  };
  for (const auto& c : cases) {
    char16_t message[128];
    FormatTypedNumberRefusal(message, 128, c.text, false, NumberFieldTakes(blk::UartLine::kBaudField));
    const std::u16string said = message;
    const size_t at = said.find(u"; введите: ");
    const std::u16string hint = at == std::u16string::npos ? u"" : said.substr(at + 11);
    EXPECT_EQ(hint, c.hint ? c.hint : u"") << std::string(said.begin(), said.end());
  }
}

TEST(UartLine, ListIndexesAndBack) {
  struct Case {
    uint8_t dataBits, parity, stopBits;
    blk::UartLineIndexes indexes;
  } cases[] = {
      {5, blk::UART_PARITY_NONE, 1, {0, 0, 0}},
      {8, blk::UART_PARITY_ODD, 2, {3, 1, 1}},
      {7, blk::UART_PARITY_EVEN, 1, {2, 2, 0}},
  };
  for (const Case& c : cases) {
    blk::UartLine line;
    line.SetFromIndexes(c.indexes);
    EXPECT_EQ(line.dataBits, c.dataBits) << int(c.dataBits);
    EXPECT_EQ(line.parity, c.parity) << int(c.dataBits);
    EXPECT_EQ(line.stopBits, c.stopBits) << int(c.dataBits);
    const blk::UartLineIndexes back = line.ToIndexes();
    EXPECT_EQ(back.dataBits, c.indexes.dataBits) << int(c.dataBits);
    EXPECT_EQ(back.parity, c.indexes.parity) << int(c.dataBits);
    EXPECT_EQ(back.stopBits, c.indexes.stopBits) << int(c.dataBits);
  }
  // A list without a choice (-1) or an index past its list leaves the setting.
  blk::UartLine line;
  line.SetFromIndexes({1, 2, 1});
  for (blk::UartLineIndexes outside : {blk::UartLineIndexes{-1, -1, -1}, blk::UartLineIndexes{4, 3, 2}}) {
    line.SetFromIndexes(outside);
    EXPECT_EQ(line.dataBits, 6);
    EXPECT_EQ(line.parity, 2);
    EXPECT_EQ(line.stopBits, 2);
  }
}
