// The converter, USART and external interrupts against libsimavr on the same avr-gcc firmware:
// INT0 edge counts, conversions by polling and in the interrupt, the bytes sent at UBRR 12 on the
// ATmega328P and (through URSEL) on the ATmega8. Native only (test-only reference).
#include <gtest/gtest.h>

#include <simavr/avr_adc.h>
#include <simavr/avr_ioport.h>
#include <simavr/avr_uart.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <string>

#include "avr/avr.h"
#include "avr/reference/simavr_machine.h"
#include "support/avr_machine.h"

using avr_reference::SimavrMachine;

namespace {

// Each test runs one firmware on simavr and on our core for the same number of clocks, with the
// same pin stimulus where there is one, then compares counters in data memory or the bytes sent.
// Simavr is also held to a fixed expected value, so a failure shows which side is off.
constexpr uint32_t kFrequency = 1000000;
// 16 x (12 + 1) = 208 clocks per bit.
constexpr int kBitClocks = 208;  // UBRR 12 at normal speed

TEST(AvrPeripheralsReference, Int0FallingEdgesCountedAlike) {
  SimavrMachine sim(avr_reference::FixtureElf("int0"), "atmega328p", kFrequency);
  auto ours = avr_test::MakeDevice("ATmega328P", "int0");
  ASSERT_NE(ours, nullptr);
  avr_irq_t* pd2 = avr_io_getirq(sim.Raw(), AVR_IOCTL_IOPORT_GETIRQ('D'), IOPORT_IRQ_PIN0 + 2);
  int32_t pin = ours->FindPinByFunction("INT0"), edges = avr_test::FixtureDataSymbol("int0", "edges");
  // Sets the pin on both sides before either runs, so both firmwares see the edge at nearly the
  // same cycle; simavr may overrun by part of an instruction.
  auto level = [&](bool high, uint64_t cycles) {
    avr_raise_irq(pd2, high ? 1 : 0);
    ours->SetPinVoltage(pin, high ? 5.0 : 0.0);
    sim.Run(cycles);
    ours->RunClocks(cycles);
  };
  // The line must start high for the first low to be a falling edge, and the 500 cycles give the
  // firmware time to set up the interrupt.
  level(true, 500);
  // One fall per pass makes 9 edges; the rises must not be counted.
  for (int i = 0; i < 9; ++i) {
    level(false, 120);
    level(true, 80);
  }
  EXPECT_EQ(sim.Raw()->data[edges], 9);
  EXPECT_EQ(ours->data[edges], sim.Raw()->data[edges]);
}

TEST(AvrPeripheralsReference, ConversionsFinishByPollingAndInterruptAlike) {
  SimavrMachine sim(avr_reference::FixtureElf("adc"), "atmega328p", kFrequency);
  auto ours = avr_test::MakeDevice("ATmega328P", "adc");
  ASSERT_NE(ours, nullptr);
  // Simavr takes millivolts and our pin takes volts, so 1000 here equals the 1.0 below.
  avr_raise_irq(avr_io_getirq(sim.Raw(), AVR_IOCTL_ADC_GETIRQ, ADC_IRQ_ADC0), 1000);  // millivolts
  ours->SetPinVoltage(ours->FindPinByFunction("ADC0"), 1.0);
  sim.Run(40000);
  ours->RunClocks(40000);
  for (const char* counter : {"polled", "interrupted"}) {
    int32_t address = avr_test::FixtureDataSymbol("adc", counter);
    EXPECT_EQ(sim.Raw()->data[address], 4) << counter;
    EXPECT_EQ(ours->data[address], sim.Raw()->data[address]) << counter;
  }
}

// param must point to a std::string that is still alive while simavr runs.
void OnByte(avr_irq_t*, uint32_t value, void* param) { static_cast<std::string*>(param)->push_back(static_cast<char>(value)); }

// The bytes simavr's UART sends, and ours decoded from TXD, over the same number of clocks.
void CompareUartOutput(const char* firmware, const char* simMcu, const char* device, uint64_t clocks,
                       const std::string& expected) {
  SimavrMachine sim(avr_reference::FixtureElf(firmware), simMcu, kFrequency);
  std::string simBytes;
  uint32_t flags = 0;
  avr_ioctl(sim.Raw(), AVR_IOCTL_UART_GET_FLAGS('0'), &flags);
  // Only the console echo is switched off; the other flags are written back as read.
  flags &= ~AVR_UART_FLAG_STDIO;
  avr_ioctl(sim.Raw(), AVR_IOCTL_UART_SET_FLAGS('0'), &flags);
  // Registered before the run, since bytes sent earlier would not be reported.
  avr_irq_register_notify(avr_io_getirq(sim.Raw(), AVR_IOCTL_UART_GETIRQ('0'), UART_IRQ_OUTPUT), OnByte, &simBytes);
  sim.Run(clocks);

  auto ours = avr_test::MakeDevice(device, firmware);
  ASSERT_NE(ours, nullptr) << firmware;
  avr_test::UartDecoder decoder(kBitClocks);
  int32_t txd = ours->FindPinByFunction("TXD");
  for (uint64_t i = 0; i < clocks; ++i) {
    ours->RunClock();
    // One sample per clock, as the decoder measures bit times of kBitClocks in samples.
    decoder.Sample(ours->PinVoltage(txd) >= ours->vcc / 2);
  }
  EXPECT_EQ(simBytes, expected) << firmware;
  EXPECT_EQ(decoder.bytes, simBytes) << firmware;
  // A framing error fails the test even when the bytes happen to match.
  EXPECT_EQ(decoder.framingErrors, 0) << firmware;
}

TEST(AvrPeripheralsReference, HelloAtUbrr12MatchesSimavrBytes) {
  CompareUartOutput("hello", "atmega328p", "ATmega328P", 100000, "Hello\n");
}

// On the ATmega8, UBRRH and UCSRC share an address and URSEL selects between them. A write sent to
// the wrong one could upset the baud rate or frame format, and the decoder expects 208 clocks per
// bit.
TEST(AvrPeripheralsReference, Atmega8UsartSetThroughUrselRunsAtTheRightBaud) {
  CompareUartOutput("hello_m8", "atmega8", "ATmega8", 60000, "Hi\n");
}

}  // namespace
