// Timer firmware (tests/fixtures/avr/timers) on our core and on libsimavr from the same ELF:
// steady-state periods and high times of the compare outputs equal the datasheet formulas on
// ours and simavr's within one timer clock; TCNT1 reads never tear; flags clear by writing 1.
// Native only (test-only reference).
#include <gtest/gtest.h>
#include <simavr/avr_ioport.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_elf.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "avr/avr.h"
#include "avr/hex.h"
#include "support/avr_timers.h"
#include "support/fixtures.h"

namespace {

using avr_test::LastPeriod;
using avr_test::PinEdge;
using avr_test::Waveform;

std::string Fixture(const char* name, const char* extension) {
  return std::string(DALV_FIXTURES_DIR) + "/avr/timers/" + name + extension;
}

// A port pin by port letter and bit, with its name on our package.
struct PortPin {
  char port;
  int bit;
  const char* name;
};

// simavr running an ELF, with the level changes of chosen port pins.
class SimavrRun {
 public:
  SimavrRun(const char* mcu, const char* firmware, const std::vector<PortPin>& pins) : logs_(pins.size()) {
    avr_ = avr_make_mcu_by_name(mcu);
    if (!avr_) return;
    avr_init(avr_);
    avr_->log = LOG_NONE;
    elf_firmware_t elf;
    std::memset(&elf, 0, sizeof elf);
    if (elf_read_firmware(Fixture(firmware, ".elf").c_str(), &elf) != 0) {
      avr_terminate(avr_);
      avr_ = nullptr;
      return;
    }
    avr_load_firmware(avr_, &elf);
    avr_->frequency = 16000000;  // an ELF without an .mmcu section leaves it at 0
    for (size_t i = 0; i < pins.size(); ++i) {
      logs_[i].run = this;
      avr_irq_register_notify(avr_io_getirq(avr_, AVR_IOCTL_IOPORT_GETIRQ(pins[i].port), pins[i].bit), OnPin,
                              &logs_[i]);
    }
  }
  ~SimavrRun() {
    if (avr_) avr_terminate(avr_);
  }
  SimavrRun(const SimavrRun&) = delete;
  SimavrRun& operator=(const SimavrRun&) = delete;

  bool Ok() const { return avr_ != nullptr; }
  void RunTo(uint64_t cycle) {
    while (avr_->cycle < cycle && avr_->state != cpu_Crashed && avr_->state != cpu_Done) avr_run(avr_);
  }
  const std::vector<PinEdge>& Edges(size_t pin) const { return logs_[pin].edges; }
  uint8_t Data(uint16_t address) const { return avr_->data[address]; }

 private:
  struct Log {
    SimavrRun* run = nullptr;
    uint32_t level = 0;
    std::vector<PinEdge> edges;
  };
  // simavr also reports a pin when DDR makes it an output at its old level: no change, not kept.
  static void OnPin(avr_irq_t*, uint32_t value, void* param) {
    auto* log = static_cast<Log*>(param);
    if ((value & 1) == log->level) return;
    log->level = value & 1;
    log->edges.push_back({log->run->avr_->cycle, log->level != 0});
  }
  avr_t* avr_ = nullptr;
  std::vector<Log> logs_;
};

// Our core with the device's part description, its timers and the firmware's HEX.
std::unique_ptr<avr::AVR> MakeOurs(const char* device, const char* firmware) {
  auto a = avr_test::MakeTimerAvrFromDevice(device);
  std::string hex = ReadFileBytes(U16(Fixture(firmware, ".hex").c_str()));
  EXPECT_TRUE(!hex.empty() && avr::LoadHexText(*a, hex.data(), hex.size())) << firmware;
  a->Reset();
  return a;
}

// Runs ours for `clocks` clocks, logging the level changes of each pin.
std::vector<std::vector<PinEdge>> RunOurs(avr::AVR& a, const std::vector<PortPin>& pins, uint64_t clocks) {
  std::vector<int32_t> numbers;
  std::vector<bool> levels;
  for (const PortPin& p : pins) {
    numbers.push_back(a.FindPinByFunction(p.name));
    EXPECT_GT(numbers.back(), 0) << p.name;
    levels.push_back(false);
  }
  std::vector<std::vector<PinEdge>> edges(pins.size());
  for (uint64_t clock = 1; clock <= clocks; ++clock) {
    a.RunClock();
    for (size_t i = 0; i < pins.size(); ++i) {
      bool high = a.PinVoltage(numbers[i]) >= a.vcc * 0.5;
      if (high == levels[i]) continue;
      levels[i] = high;
      edges[i].push_back({clock, high});
    }
  }
  return edges;
}

// One compare output's expected steady waveform in CPU clocks and its timer clock.
struct Expected {
  PortPin pin;
  int64_t period;
  int64_t high;
  int64_t timerClock;
};

void CompareWaveforms(const char* mcu, const char* device, const char* firmware, const std::vector<Expected>& outputs,
                      uint64_t clocks) {
  std::vector<PortPin> pins;
  for (const Expected& e : outputs) pins.push_back(e.pin);
  SimavrRun sim(mcu, firmware, pins);
  ASSERT_TRUE(sim.Ok()) << firmware;
  sim.RunTo(clocks);
  auto ours = MakeOurs(device, firmware);
  auto ourEdges = RunOurs(*ours, pins, clocks);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const Expected& e = outputs[i];
    SCOPED_TRACE(std::string(firmware) + " " + e.pin.name);
    Waveform w = LastPeriod(ourEdges[i]), s = LastPeriod(sim.Edges(i));
    EXPECT_EQ(w.period, e.period);
    EXPECT_EQ(w.high, e.high);
    EXPECT_LE(std::llabs(w.period - s.period), e.timerClock) << "simavr period " << s.period;
    EXPECT_LE(std::llabs(w.high - s.high), e.timerClock) << "simavr high " << s.high;
  }
}

TEST(AvrTimerReference, FastPwmOnOc0aOc1aOc2a) {
  CompareWaveforms("atmega328p", "ATmega328P", "pwm",
                   {// fast PWM 8-bit: f = f_clk / (N x 256), high (OCR0A + 1) x N
                    {{'D', 6, "OC0A"}, 256 * 8, (0x40 + 1) * 8, 8},
                    // mode 14: f = f_clk / (N x (1 + ICR1)), high (OCR1A + 1) x N
                    {{'B', 1, "OC1A"}, 1000, 251, 1},
                    {{'B', 3, "OC2A"}, 256 * 32, (0x80 + 1) * 32, 32}},
                   60000);
}

TEST(AvrTimerReference, ClearOnMatchTogglesOnOc0aOc1aOc2a) {
  CompareWaveforms("atmega328p", "ATmega328P", "ctc",
                   {// toggle: half-period N x (1 + OCR)
                    {{'D', 6, "OC0A"}, 2 * 8 * (99 + 1), 8 * (99 + 1), 8},
                    {{'B', 1, "OC1A"}, 2 * (1999 + 1), 1999 + 1, 1},
                    {{'B', 3, "OC2A"}, 2 * (49 + 1), 49 + 1, 1}},
                   30000);
}

TEST(AvrTimerReference, Atmega8Timer1Mode14) {
  CompareWaveforms("atmega8", "ATmega8", "m8_timer1", {{{'B', 1, "OC1A"}, 1000, 251, 1}}, 20000);
}

// The main loops read TCNT1 back to back and count reads that jump: none on either part.
TEST(AvrTimerReference, Tcnt1ReadsNeverTear) {
  struct Run {
    const char* mcu;
    const char* device;
    const char* firmware;
    uint16_t portC;
  };
  for (const Run& r : {Run{"atmega328p", "ATmega328P", "pwm", 0x28}, Run{"atmega8", "ATmega8", "m8_timer1", 0x35}}) {
    SCOPED_TRACE(r.firmware);
    auto ours = MakeOurs(r.device, r.firmware);
    ours->RunClocks(200000);
    EXPECT_EQ(ours->data[r.portC], 0);
    SimavrRun sim(r.mcu, r.firmware, {});
    ASSERT_TRUE(sim.Ok());
    sim.RunTo(200000);
    EXPECT_EQ(sim.Data(r.portC), 0);
  }
}

// `TIFR0 = _BV(TOV0);` acknowledges the overflow: PB0 toggles once per 256 clocks, not at every
// pass of the polling loop; the compare interrupt acknowledged the same way runs every 3200 clocks.
TEST(AvrTimerReference, FlagsClearByWritingOne) {
  constexpr uint64_t kClocks = 256 * 400;
  const std::vector<PortPin> pins = {{'B', 0, "PB0"}};
  SimavrRun sim("atmega328p", "tov_poll", pins);
  ASSERT_TRUE(sim.Ok());
  sim.RunTo(kClocks);
  auto ours = MakeOurs("ATmega328P", "tov_poll");
  auto edges = RunOurs(*ours, pins, kClocks);
  EXPECT_NEAR(static_cast<double>(edges[0].size()), 400.0, 2.0);
  EXPECT_NEAR(static_cast<double>(edges[0].size()), static_cast<double>(sim.Edges(0).size()), 1.0);
  uint8_t ticks = ours->data[0x28], simTicks = sim.Data(0x28);
  EXPECT_GE(ticks, kClocks / 3200 - 1);
  EXPECT_LE(ticks, kClocks / 3200);
  EXPECT_EQ(ticks, simTicks);
}

}  // namespace
