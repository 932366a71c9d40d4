// Firmware that must run as on the chip, against libsimavr on the same ELF: OC1A toggling in
// fast PWM with OCR1A as top, an RXD pin left alone, and the USART set up in either order.
// (SBI on a flag register and TXC between frames are tested without it: simavr 1.6 models
// neither.) Native only (test-only reference).
#include <gtest/gtest.h>

#include <simavr/avr_ioport.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <cstdint>
#include <string>
#include <vector>

#include "avr/avr.h"
#include "avr/reference/simavr_machine.h"
#include "support/avr_machine.h"

using avr_reference::SimavrMachine;

namespace {

constexpr uint32_t kFrequency = 1000000;
constexpr int kBitClocks = 208;  // UBRR 12 at normal speed

uint8_t SimByte(SimavrMachine& sim, const char* fixture, const char* symbol) {
  return sim.Raw()->data[avr_test::FixtureDataSymbol(fixture, symbol)];
}
uint8_t OurByte(const avr::AVR& a, const char* fixture, const char* symbol) {
  return a.data[avr_test::FixtureDataSymbol(fixture, symbol)];
}


// Cycles at which simavr reported something, each cycle once.
struct SimCycles {
  SimavrMachine* sim;
  std::vector<uint64_t> cycles;
  std::vector<uint8_t> values;
};
void OnSimEvent(avr_irq_t*, uint32_t value, void* param) {
  auto* at = static_cast<SimCycles*>(param);
  at->values.push_back(static_cast<uint8_t>(value));
  if (at->cycles.empty() || at->cycles.back() != at->sim->Cycle()) at->cycles.push_back(at->sim->Cycle());
}

TEST(AvrFidelityReference, Oc1aTogglesAtOcr1aInFastPwmMode15) {
  constexpr uint64_t kHalfPeriod = 100;  // OCR1A + 1
  constexpr uint64_t kClocks = 3000;
  SimavrMachine sim(avr_reference::FixtureElf("oc1a_toggle"), "atmega328p", kFrequency);
  SimCycles simChanges = {&sim, {}, {}};
  avr_irq_register_notify(avr_io_getirq(sim.Raw(), AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN0 + 1), OnSimEvent,
                          &simChanges);
  sim.Run(kClocks);
  auto ours = avr_test::MakeDevice("ATmega328P", "oc1a_toggle");
  ASSERT_NE(ours, nullptr);
  std::vector<uint64_t> ourChanges;
  int32_t pin = ours->FindPinByFunction("OC1A");
  double last = ours->PinVoltage(pin);
  for (uint64_t clock = 1; clock <= kClocks; ++clock) {
    ours->RunClock();
    if (ours->PinVoltage(pin) != last) ourChanges.push_back(clock);
    last = ours->PinVoltage(pin);
  }
  // From the second change on (the first is the pin's set-up), every half period alike.
  ASSERT_GE(ourChanges.size(), 20u);
  ASSERT_GE(simChanges.cycles.size(), 20u);
  for (size_t i = 2; i < 20; ++i) {
    EXPECT_EQ(ourChanges[i] - ourChanges[i - 1], kHalfPeriod) << "change " << i;
    EXPECT_EQ(simChanges.cycles[i] - simChanges.cycles[i - 1], kHalfPeriod) << "simavr change " << i;
  }
}

TEST(AvrFidelityReference, RxdLeftAloneReceivesNothing) {
  constexpr uint64_t k100ms = kFrequency / 10;
  SimavrMachine sim(avr_reference::FixtureElf("rx_count"), "atmega328p", kFrequency);
  auto ours = avr_test::MakeDevice("ATmega328P", "rx_count");
  ASSERT_NE(ours, nullptr);
  sim.Run(k100ms);
  ours->RunClocks(k100ms);
  EXPECT_EQ(SimByte(sim, "rx_count", "received"), 0) << "simavr";
  EXPECT_EQ(OurByte(*ours, "rx_count", "received"), 0);
}

// The bytes and the cycle each one's start bit begins at, decoded from TXD (the n-th clock run,
// counted from 1, is the one that begins at cycle n - 1: simavr's count of cycles run).
struct Frames {
  std::vector<uint64_t> starts;
  std::string bytes;
};
Frames OurFrames(avr::AVR& a, uint64_t clocks) {
  Frames frames;
  int32_t txd = a.FindPinByFunction("TXD");
  bool wasHigh = false;
  int64_t start = -1;
  int value = 0;
  for (uint64_t clock = 1; clock <= clocks; ++clock) {
    a.RunClock();
    bool high = a.PinVoltage(txd) >= a.vcc / 2;
    if (start < 0) {
      if (!high && wasHigh) start = static_cast<int64_t>(clock);
      wasHigh = high;
      continue;
    }
    int64_t at = static_cast<int64_t>(clock) - start;
    if (at % kBitClocks != kBitClocks / 2) continue;
    int bit = static_cast<int>(at / kBitClocks);
    if (bit >= 1 && bit <= 8 && high) value |= 1 << (bit - 1);
    if (bit == 9) {
      frames.starts.push_back(static_cast<uint64_t>(start) - 1);
      frames.bytes.push_back(static_cast<char>(value));
      start = -1;
      value = 0;
      wasHigh = high;
    }
  }
  return frames;
}

// TXEN, then UDR at once, with and without `UCSR0A = 0` first: the exact bytes, the first start
// bit at the cycle simavr sends the byte (right after the store to UDR), the next ones a frame
// apart (simavr spaces its bytes by a byte time of its own, not the frame's: only the first is
// compared).
TEST(AvrFidelityReference, UsartSetUpInEitherOrderSendsAtSimavrTimes) {
  const std::string expected = "\x55\x0F\xF0";
  for (const char* firmware : {"uart_setup", "uart_setup_ucsra"}) {
    SimavrMachine sim(avr_reference::FixtureElf(firmware), "atmega328p", kFrequency);
    uint32_t flags = 0;
    avr_ioctl(sim.Raw(), AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
    flags &= ~AVR_UART_FLAG_STDIO;
    avr_ioctl(sim.Raw(), AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
    SimCycles simBytes = {&sim, {}, {}};
    avr_irq_register_notify(avr_io_getirq(sim.Raw(), AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnSimEvent, &simBytes);
    sim.Run(12000);
    auto ours = avr_test::MakeDevice("ATmega328P", firmware);
    ASSERT_NE(ours, nullptr);
    Frames frames = OurFrames(*ours, 12000);
    EXPECT_EQ(std::string(simBytes.values.begin(), simBytes.values.end()), expected) << "simavr " << firmware;
    EXPECT_EQ(frames.bytes, expected) << firmware;
    ASSERT_EQ(frames.starts.size(), 3u) << firmware;
    ASSERT_FALSE(simBytes.cycles.empty()) << firmware;
    EXPECT_EQ(frames.starts[0], simBytes.cycles[0]) << firmware;
    EXPECT_EQ(frames.starts[1] - frames.starts[0], 10u * kBitClocks) << firmware;
    EXPECT_EQ(frames.starts[2] - frames.starts[1], 10u * kBitClocks) << firmware;
  }
}

}  // namespace
