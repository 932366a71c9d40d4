// The USART: the bit time, the transmitted waveform, reception with its error flags, the writes
// firmware may make to UCSRA, the ATmega8's shared UBRRH/UCSRC, and avr-gcc firmware sending
// and echoing characters.
#include <gtest/gtest.h>

#include <string>

#include "avr/part_description.h"
#include "avr/usart.h"
#include "support/avr_machine.h"

namespace {

// Data-space addresses of the ATmega328P. The ATmega8 test uses its own address instead.
constexpr uint16_t kUcsra = 0xC0, kUcsrb = 0xC1, kUcsrc = 0xC2, kUbrrl = 0xC4, kUbrrh = 0xC5, kUdr = 0xC6;
// Bits of UCSRA; the next group belongs to UCSRB.
constexpr uint8_t kRxc = 0x80, kTxc = 0x40, kUdre = 0x20, kFe = 0x10, kDor = 0x08, kUpe = 0x04, kU2x = 0x02, kMpcm = 0x01;
constexpr uint8_t kRxen = 0x10, kTxen = 0x08, kUcsz2 = 0x04, kRxb8 = 0x02, kTxb8 = 0x01;
// 16 x (UBRR + 1) = 16 x 13 = 208 CPU clocks for a bit. U2X halves it to 104.
constexpr int kBitClocks = 208;  // UBRR 12, normal speed

// Builds a device with no firmware, at 208 clocks a bit and by default 8N1 (UCSRC 0x06). UCSRB is
// written last, so the transmitter or receiver is enabled with rate and format already set. The
// writes go through WriteData so that they act as firmware writes would.
std::unique_ptr<avr::AVR> MakeUsart(uint8_t ucsrb, uint8_t ucsrc = 0x06) {
  auto a = avr_test::MakeDevice("ATmega328P");
  a->WriteData(kUbrrl, 12);
  a->WriteData(kUcsrc, ucsrc);
  a->WriteData(kUcsrb, ucsrb);
  return a;
}

bool TxdHigh(avr::AVR& a) { return a.PinVoltage(a.FindPinByFunction("TXD")) >= a.vcc / 2; }

// The TXD level of every clock for `clocks` clocks.
std::string TxdLevels(avr::AVR& a, int clocks) {
  std::string levels;
  for (int i = 0; i < clocks; ++i) {
    // The level is taken after the tick, so the first character of the string is the line after
    // the first clock.
    avr_test::TickModules(a);
    levels += TxdHigh(a) ? '1' : '0';
  }
  return levels;
}

// Runs a sender and a receiver, the sender's TXD copied onto the receiver's RXD every clock.
void Link(avr::AVR& from, avr::AVR& to, int clocks) {
  int32_t txd = from.FindPinByFunction("TXD"), rxd = to.FindPinByFunction("RXD");
  // Without this mark the receiver would ignore the voltage and see an idle line.
  to.SetPinDrivenFromOutside(rxd, true);
  for (int i = 0; i < clocks; ++i) {
    // The sender ticks first, then its level is copied, then the receiver ticks: the receiver sees
    // each level in the clock in which it appears.
    avr_test::TickModules(from);
    to.SetPinVoltage(rxd, from.PinVoltage(txd));
    avr_test::TickModules(to);
  }
}

TEST(AvrUsart, ResetLeavesUdreSetAndEightBitFrames) {
  auto a = avr_test::MakeDevice("ATmega328P");
  EXPECT_EQ(a->data[kUcsra], kUdre);
  EXPECT_EQ(a->data[kUcsrc], 0x06);
}

// 0x55 goes out as a low start bit, the data bits 1 0 1 0 1 0 1 0 with the lowest first, and a
// high stop bit, which makes the string 0101010101. The comparison covers each clock, so the start
// bit must also begin in the first clock after the write.
TEST(AvrUsart, CharacterWaveform) {
  for (bool doubleSpeed : {false, true}) {
    auto a = MakeUsart(kTxen);
    if (doubleSpeed) a->WriteData(kUcsra, kU2x);
    int bit = doubleSpeed ? kBitClocks / 2 : kBitClocks;
    a->WriteData(kUdr, 0x55);
    EXPECT_FALSE(a->data[kUcsra] & kUdre);
    // Ten bits of frame and one of idle line: 11 x 208 = 2288 clocks, or 1144 at double speed.
    std::string levels = TxdLevels(*a, 11 * bit);
    std::string expected;
    for (char b : std::string("0101010101")) expected += std::string(bit, b);
    expected += std::string(bit, '1');
    EXPECT_EQ(levels, expected) << "U2X " << doubleSpeed;
    EXPECT_TRUE(a->data[kUcsra] & kUdre) << "set again in the clock of the write";
    EXPECT_TRUE(a->data[kUcsra] & kTxc);
  }
}

// TXC rises when the shift register empties with nothing waiting in UDR: not between frames
// sent back to back, at the end of the last stop bit.
TEST(AvrUsart, TxcSetsWhenTheLastFrameEndsAndSecondCharacterFollows) {
  auto a = MakeUsart(kTxen);
  a->WriteData(kUdr, 'A');
  // One tick moves 'A' from UDR to the shift register and frees UDR for 'B'. That tick is also the
  // first clock of the first frame.
  avr_test::TickModules(*a);
  a->WriteData(kUdr, 'B');
  EXPECT_FALSE(a->data[kUcsra] & kUdre) << "waits while the first is sent";
  // A frame lasts 10 x 208 = 2080 clocks. With the tick above this ends on clock 2080, the last of
  // the first stop bit.
  avr_test::TickModules(*a, 10 * kBitClocks - 1);
  EXPECT_FALSE(a->data[kUcsra] & kTxc) << "the first frame ended with the second waiting";
  EXPECT_FALSE(a->data[kUcsra] & kUdre);
  avr_test::TickModules(*a);
  EXPECT_TRUE(a->data[kUcsra] & kUdre) << "the second frame starts in the next clock";
  EXPECT_FALSE(TxdHigh(*a));
  // The tick before was clock 1 of the second frame, so this reaches its clock 2079. TXC must
  // still be clear there and rise one clock later.
  avr_test::TickModules(*a, 10 * kBitClocks - 2);
  EXPECT_FALSE(a->data[kUcsra] & kTxc);
  avr_test::TickModules(*a);
  EXPECT_TRUE(a->data[kUcsra] & kTxc) << "the end of the last stop bit";
  // The same two characters again on a fresh device, this time decoded from the line.
  avr_test::UartDecoder decoder(kBitClocks);
  auto b = MakeUsart(kTxen);
  for (int i = 0; i < 10; ++i) {  // the idle line first
    avr_test::TickModules(*b);
    decoder.Sample(TxdHigh(*b));
  }
  for (const char c : std::string("AB")) {
    // Every tick spent waiting for UDRE is sampled as well; a skipped clock would shift the
    // decoder against the line.
    while (!(b->data[kUcsra] & kUdre)) {
      avr_test::TickModules(*b);
      decoder.Sample(TxdHigh(*b));
    }
    b->WriteData(kUdr, static_cast<uint8_t>(c));
  }
  // Two frames take 20 bit times at most, so 25 leave room for the last stop bit.
  for (int i = 0; i < 25 * kBitClocks; ++i) {
    avr_test::TickModules(*b);
    decoder.Sample(TxdHigh(*b));
  }
  EXPECT_EQ(decoder.bytes, "AB");
}

TEST(AvrUsart, FirmwareWritesToUcsraChangeOnlyU2xMpcmAndClearTxc) {
  auto a = MakeUsart(kTxen);
  // Stored directly, because a write through WriteData could not set these status bits.
  a->data[kUcsra] = kRxc | kTxc | kUdre | kFe | kDor | kUpe;
  a->WriteData(kUcsra, 0);
  EXPECT_EQ(a->data[kUcsra], kRxc | kTxc | kUdre | kFe | kDor | kUpe) << "a written 0 changes no status bit";
  // One write shows both behaviours: the 1 in TXC clears that flag, while U2X and MPCM take the
  // written value. The other status bits stay although their written value is 0.
  a->WriteData(kUcsra, kTxc | kU2x | kMpcm);
  EXPECT_EQ(a->data[kUcsra], kRxc | kUdre | kFe | kDor | kUpe | kU2x | kMpcm);
  avr_test::TickModules(*a, 5 * kBitClocks);
  EXPECT_TRUE(TxdHigh(*a)) << "no frame of stale data after UCSRA = 0";
}

// In UCSRC, bits 5 and 4 choose the parity, bit 3 the second stop bit and bits 2 and 1 the
// character size. So 0x2E is even parity, two stop bits and eight data bits, and 0x36 is odd
// parity with one stop bit. Five-bit frames carry the low bits: 0xFF arrives as 0x1F.
TEST(AvrUsart, ReceivesWhatAnotherSends) {
  struct Case {
    const char* name;
    uint8_t ucsrb, ucsrc;
    uint16_t sent;
    uint16_t received;
  } cases[] = {
      {"8N1", 0, 0x06, 0x55, 0x55},
      {"8E2", 0, 0x2E, 0xA7, 0xA7},
      {"8O1", 0, 0x36, 0x01, 0x01},
      {"5N1 keeps five bits", 0, 0x00, 0xFF, 0x1F},
      {"9-bit with TXB8", kUcsz2 | kTxb8, 0x06, 0x1C3, 0x1C3},
  };
  for (const Case& c : cases) {
    auto from = MakeUsart(kTxen | c.ucsrb, c.ucsrc);
    // The receiver needs UCSZ2 to expect nine bits, but TXB8 is data for the sender and is masked
    // out.
    auto to = MakeUsart(kRxen | (c.ucsrb & kUcsz2), c.ucsrc);
    // UDR takes the low eight bits, 0xC3 of 0x1C3. The ninth is already in TXB8, set by MakeUsart
    // before this write starts the frame.
    from->WriteData(kUdr, static_cast<uint8_t>(c.sent));
    // The longest frame here, 8E2, has 1 + 8 + 1 + 2 = 12 bits, so 14 bit times are enough for
    // each case.
    Link(*from, *to, 14 * kBitClocks);
    EXPECT_EQ(to->data[kUcsra] & (kRxc | kFe | kDor | kUpe), kRxc) << c.name;
    EXPECT_EQ(to->ReadData(kUdr) | ((to->data[kUcsrb] & kRxb8) ? 0x100 : 0), c.received) << c.name;
    EXPECT_FALSE(to->data[kUcsra] & kRxc) << c.name << ": reading UDR clears RXC";
  }
}

TEST(AvrUsart, ErrorFlags) {
  // Parity error: sent with even parity, received expecting odd.
  auto from = MakeUsart(kTxen, 0x26);
  // 0x03 has two ones, so the even parity bit is 0, while odd parity expects 1. The stop bit is
  // still right, which is why FE must stay clear.
  auto to = MakeUsart(kRxen, 0x36);
  from->WriteData(kUdr, 0x03);
  Link(*from, *to, 12 * kBitClocks);
  EXPECT_EQ(to->data[kUcsra] & (kRxc | kFe | kUpe), kRxc | kUpe);
  // Framing error: the line still low where the stop bit belongs.
  auto receiver = MakeUsart(kRxen);
  int32_t rxd = receiver->FindPinByFunction("RXD");
  receiver->SetPinDrivenFromOutside(rxd, true);
  for (int i = 0; i < 13 * kBitClocks; ++i) {
    // One bit time high gives the receiver a falling edge to start on. The line is then low for
    // bit times 1 to 10, which covers the start bit, eight zero data bits and the place of the
    // stop bit.
    receiver->SetPinVoltage(rxd, i < kBitClocks || i >= 11 * kBitClocks ? 5.0 : 0.0);
    avr_test::TickModules(*receiver);
  }
  EXPECT_EQ(receiver->data[kUcsra] & (kRxc | kFe), kRxc | kFe);
  // Overrun: a second character while RXC is set.
  auto a = MakeUsart(kTxen), b = MakeUsart(kRxen);
  a->WriteData(kUdr, 'x');
  // Leaves 'x' unread in UDR, with RXC set, when 'y' arrives.
  Link(*a, *b, 11 * kBitClocks);
  a->WriteData(kUdr, 'y');
  Link(*a, *b, 11 * kBitClocks);
  EXPECT_TRUE(b->data[kUcsra] & kDor);
  // The newer character has taken the place of the unread one.
  EXPECT_EQ(b->ReadData(kUdr), 'y');
}

// A receiver whose RXD nothing drives sees an idle line, whatever voltage the pin was left at;
// driven low, the same pin gives break characters.
TEST(AvrUsart, UndrivenRxdIdlesHigh) {
  for (bool driven : {false, true}) {
    auto a = MakeUsart(kRxen);
    int32_t rxd = a->FindPinByFunction("RXD");
    // Both runs leave the pin at 0 V; only the driven mark differs, so it alone decides whether
    // the receiver sees an idle line or breaks.
    a->SetPinVoltage(rxd, 0.0);
    a->SetPinDrivenFromOutside(rxd, driven);
    avr_test::TickModules(*a, 30 * kBitClocks);
    EXPECT_EQ((a->data[kUcsra] & (kRxc | kFe)) != 0, driven) << "driven " << driven;
  }
}

TEST(AvrUsart, UbrrZeroStopsTheModule) {
  auto a = MakeUsart(kTxen | 0x40 /* TXCIE */);
  a->WriteData(kUbrrl, 0);
  a->WriteData(kUdr, 0x55);
  *a->sreg = 0x80;
  a->data[kUcsra] |= kTxc;
  // TickModules does not execute instructions, so pc can leave 0 here only through an interrupt.
  avr_test::TickModules(*a, 1000);
  EXPECT_FALSE(a->data[kUcsra] & kUdre) << "nothing sent";
  EXPECT_EQ(a->pc, 0u) << "no interrupt";
}

TEST(AvrUsart, TwoPortsFindTheirOwnPinsAndVectors) {
  avr::AVR a;
  const char text[] =
      "<PACKAGE><PACKAGES>[P]</PACKAGES><P><NMB_PIN>4</NMB_PIN><PIN1><NAME>[PD0:RXD0]</NAME></PIN1>"
      "<PIN2><NAME>[PD1:TXD0]</NAME></PIN2><PIN3><NAME>[PD2:RXD1]</NAME></PIN3><PIN4><NAME>[PD3:TXD1]</NAME></PIN4></P></PACKAGE>"
      "<INTERRUPT_VECTOR><NMB_VECTORS>3</NMB_VECTORS><VECTOR1><PROGRAM_ADDRESS>0x24</PROGRAM_ADDRESS><SOURCE>USART0, RX</SOURCE></VECTOR1>"
      "<VECTOR2><PROGRAM_ADDRESS>0x48</PROGRAM_ADDRESS><SOURCE>USART1, RX</SOURCE></VECTOR2>"
      "<VECTOR3><PROGRAM_ADDRESS>0x4C</PROGRAM_ADDRESS><SOURCE>USART, TX</SOURCE></VECTOR3></INTERRUPT_VECTOR>"
      "<IO_MODULE><USART0><UDR0><MEM_ADDR>0xC6</MEM_ADDR></UDR0></USART0><USART1><UDR1><MEM_ADDR>0xCE</MEM_ADDR></UDR1></USART1></IO_MODULE>";
  // The size leaves out the terminating zero of the array.
  avr::LoadPartDescriptionText(a, text, sizeof text - 1);
  // The module list starts with the one read last, so USART1 comes before USART0.
  auto* second = dynamic_cast<avr::USART*>(a.modules);
  ASSERT_NE(second, nullptr);
  auto* first = dynamic_cast<avr::USART*>(second->next);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->rxPin, 1);
  EXPECT_EQ(first->txPin, 2);
  EXPECT_EQ(second->rxPin, 3);
  EXPECT_EQ(second->txPin, 4);
  EXPECT_EQ(first->rxVector, 0x24);
  EXPECT_EQ(second->rxVector, 0x48);
  // The description has no transmit vector named for USART1, so the lookup falls back to the name
  // without a number.
  EXPECT_EQ(second->txVector, 0x4C) << "the unnumbered name after the numbered one";
}

// UBRRH and UCSRC share data address 0x40, and bit 7 (URSEL) of the written byte picks the target:
// 0x86 goes to UCSRC, 0x01 to UBRRH. Each keeps its own stored byte, so a write to one leaves the
// other as it was.
TEST(AvrUsart, Atmega8SharedAddressTakesUrsel) {
  auto a = avr_test::MakeDevice("ATmega8");
  ASSERT_NE(a, nullptr);
  auto* usart = dynamic_cast<avr::USART*>(a->modules);
  // Repeats the cast down the list until a USART turns up; the loop ends at once if the head
  // already was one.
  for (avr::IO_Module* m = a->modules; m && !usart; m = m->next) usart = dynamic_cast<avr::USART*>(m);
  ASSERT_NE(usart, nullptr);
  a->WriteData(0x40, 0x86);
  EXPECT_EQ(*usart->ucsrc, 0x86);
  EXPECT_EQ(*usart->ubrrh, 0) << "a byte with URSEL set leaves UBRRH";
  a->WriteData(0x40, 0x01);
  EXPECT_EQ(*usart->ubrrh, 0x01);
  EXPECT_EQ(*usart->ucsrc, 0x86);
}

// Runs firmware and decodes its TXD.
std::string FirmwareOutput(const char* device, const char* firmware, int clocks) {
  auto a = avr_test::MakeDevice(device, firmware);
  // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
  // and the empty string returned before a null device is used.
  EXPECT_NE(a, nullptr) << firmware;
  if (!a) return std::string();
  // Firmware run through this helper has to send at 208 clocks a bit, or the decoder misreads it.
  avr_test::UartDecoder decoder(kBitClocks);
  int32_t txd = a->FindPinByFunction("TXD");
  for (int i = 0; i < clocks; ++i) {
    a->RunClock();
    decoder.Sample(a->PinVoltage(txd) >= a->vcc / 2);
  }
  EXPECT_EQ(decoder.framingErrors, 0) << firmware;
  return decoder.bytes;
}

// The whole output is compared, so a stray character before or after the text fails as well as a
// missing one.
TEST(AvrUsart, FirmwareSendsExactlyItsBytes) {
  EXPECT_EQ(FirmwareOutput("ATmega328P", "hello", 80000), "Hello\n") << "UCSR0A = 0 before enabling the transmitter";
  EXPECT_EQ(FirmwareOutput("ATmega8", "hello_m8", 50000), "Hi\n") << "frame format set through URSEL";
}

// avr-gcc firmware sends "ABC" back to back and reads TXC whenever a frame ends with the next
// one waiting: never set then, set once the last frame is out. (simavr 1.6 sets TXC after every
// byte: no reference here.)
TEST(AvrUsart, FirmwareReadsTxcOnlyAfterTheLastFrame) {
  auto a = avr_test::MakeDevice("ATmega328P", "txc_frames");
  ASSERT_NE(a, nullptr);
  avr_test::UartDecoder decoder(kBitClocks);
  int32_t txd = a->FindPinByFunction("TXD");
  // Three frames take 3 x 2080 = 6240 clocks; the rest is for start-up and for the firmware to
  // store its last reading.
  for (int i = 0; i < 8000; ++i) {
    a->RunClock();
    decoder.Sample(a->PinVoltage(txd) >= a->vcc / 2);
  }
  EXPECT_EQ(decoder.bytes, "ABC");
  // The firmware keeps its TXC readings in variables, found in data memory through their symbol
  // names.
  EXPECT_EQ(a->data[avr_test::FixtureDataSymbol("txc_frames", "txcBetween")], 0);
  EXPECT_EQ(a->data[avr_test::FixtureDataSymbol("txc_frames", "txcAtEnd")], kTxc);
}

TEST(AvrUsart, FirmwareEchoesWhatArrivesOnRxd) {
  auto a = avr_test::MakeDevice("ATmega328P", "uart_echo");
  // The sender is a second device without firmware; the test writes its UDR directly and ticks its
  // modules alone.
  auto sender = MakeUsart(kTxen);
  ASSERT_NE(a, nullptr);
  int32_t txd = sender->FindPinByFunction("TXD"), rxd = a->FindPinByFunction("RXD"), echo = a->FindPinByFunction("TXD");
  a->SetPinDrivenFromOutside(rxd, true);
  avr_test::UartDecoder decoder(kBitClocks);
  // The last two characters are nearly all zeros and all ones, so that echoing is not checked with
  // printable text alone.
  const std::string text = "ok?\x01\xFF";
  size_t next = 0;
  for (int i = 0; i < 80000; ++i) {
    // The firmware enables its receiver first.
    if (i > 1000 && next < text.size() && (sender->data[kUcsra] & kUdre)) sender->WriteData(kUdr, static_cast<uint8_t>(text[next++]));
    // Sender, wire, then the device under test, once per clock, as in Link; here the receiving
    // side also runs its CPU.
    avr_test::TickModules(*sender);
    a->SetPinVoltage(rxd, sender->PinVoltage(txd));
    a->RunClock();
    decoder.Sample(a->PinVoltage(echo) >= a->vcc / 2);
  }
  EXPECT_EQ(decoder.bytes, text);
}

}  // namespace
