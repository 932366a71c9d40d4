// The UART blocks on a line with an AVR block: the transmitter's 8E1 frames reach firmware that
// sets even parity in its USART, and the firmware's answers decode in the receiver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "avr/avr_block.h"
#include "comm/uart.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

constexpr double kStep = 1.0 / 96000;  // ten steps a bit at 9600 baud
constexpr uint8_t kSent[] = {0x00, 0x01, 0x55, 0xA7, 0xFF, 0x80};

// Transmitter → RXD, TXD → receiver. The transmitter sends kSent once, as UINT8 constants, at the
// rise of its data input; the receiver takes six UINT8 to its six outputs. The AVR runs the 8E1
// firmware at 1 MHz (9615 baud) and shows its error flag on PB2.
struct AvrLine {
  AvrLine(uint8_t txParity, uint8_t rxParity) {
    tx = h.Add<blk::UARTTransmitter>();
    tx->AddDefaultPortsAndPacket();
    DataPacket* send = tx->sendPackets.items[0];
    send->DeleteItems();
    for (uint8_t byte : kSent) {
      DataPacket::Item* item = send->AddItem();
      item->SetType(PACKET_UINT, 8);
      item->SetConstantInt(byte);
    }
    send->mode = PACKET_ON_SYNC;
    send->syncIndex = 0;
    send->interval = 0.0;
    tx->line.parity = txParity;

    avr = static_cast<blk::AVR*>(h.Create(&blk::AVR::Create));
    avr->modelName = CopyString(u"ATmega328P");
    EXPECT_TRUE(avr->LoadPartDescription());
    avr->avr->frequency = 1e6;
    std::free(avr->hexPath);
    avr->hexPath = CopyString(FixturePath("avr/uart_even.hex").c_str());
    EXPECT_TRUE(avr->LoadHex(false));
    avr->SetInputCount(1);
    avr->inputs[0]->SetDescription(u"PD0,RXD,PCINT16");
    avr->SetOutputCount(2);
    avr->outputs[0]->SetDescription(u"PD1,TXD,PCINT17");
    avr->outputs[1]->SetDescription(u"PB2,SS,OC1B,PCINT2");

    rx = h.Add<blk::UARTReceiver>();
    rx->AddDefaultPortsAndPacket();
    DataPacket* receive = rx->receivePackets.items[0];
    receive->DeleteItems();
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof kSent); ++i) {
      if (i > 0) rx->AddDataOutput(nullptr, nullptr);
      DataPacket::Item* item = receive->AddItem();
      item->SetType(PACKET_UINT, 8);
      item->SetPort(i);
    }
    rx->line.parity = rxParity;

    BlockHarness::Connect(tx, 0, avr, 0);
    BlockHarness::Connect(avr, 0, rx, 0);
  }
  BlockHarness h;
  blk::UARTTransmitter* tx;
  blk::AVR* avr;
  blk::UARTReceiver* rx;
};

}  // namespace

TEST(UartAvr, EvenParityFirmwareBetweenTheUartBlocks) {
  struct Case {
    const char* name;
    uint8_t txParity, rxParity;
    bool answered;       // the receiver decodes the six answers
    bool avrSeesErrors;  // the firmware's error flag
  } cases[] = {
      {"8E1 both ways", blk::UART_PARITY_EVEN, blk::UART_PARITY_EVEN, true, false},
      {"odd frames into the AVR: parity errors, no answers", blk::UART_PARITY_ODD, blk::UART_PARITY_EVEN, false, true},
      {"even answers into an odd receiver: dropped", blk::UART_PARITY_EVEN, blk::UART_PARITY_ODD, false, false},
  };
  for (const Case& c : cases) {
    AvrLine line(c.txParity, c.rxParity);
    line.h.Feed(line.tx, 0, 0.0);
    ASSERT_TRUE(line.h.Prepare(kStep)) << c.name;
    line.h.Tick(kStep, 96);  // 1 ms: the firmware is listening before the first start bit
    EXPECT_EQ(line.avr->outputs[0]->value, 5.0) << c.name << ": TXD idles high";
    line.h.Feed(line.tx, 0, 1.0);
    // Six frames out, the last answer a frame later, and some idle line.
    line.h.Tick(kStep, 8 * 110 + 200);
    for (int i = 0; i < static_cast<int>(sizeof kSent); ++i)
      EXPECT_EQ(line.h.Out(line.rx, i), c.answered ? kSent[i] ^ 0x01 : 0) << c.name << " byte " << i;
    EXPECT_EQ(line.h.Out(line.avr, 1), c.avrSeesErrors ? 5.0 : 0.0) << c.name << ": the AVR's error flag";
    EXPECT_EQ(line.rx->receive.GetSize(), 0) << c.name << ": no stray bytes";
    EXPECT_EQ(line.tx->transmit.GetSize(), 0) << c.name << ": everything was sent";
  }
}
