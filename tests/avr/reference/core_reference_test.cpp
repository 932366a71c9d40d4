// The core against libsimavr: every operand triple of the ALU instructions, lockstep runs of
// avr-gcc firmware, and pin timing of port firmware. Native only (test-only reference).
#include <gtest/gtest.h>

#include <simavr/avr_ioport.h>
#include <simavr/sim_avr.h>
#include <simavr/sim_io.h>
#include <simavr/sim_irq.h>

#include <cstring>
#include <string>
#include <vector>

#include "avr/avr.h"
#include "avr/reference/simavr_machine.h"
#include "support/avr_machine.h"

using avr_reference::SimavrMachine;

namespace {

// Builds a two-register opcode: the low four bits of r stay in place, its bit 4 goes to bit 9, and
// d fills bits 4 to 8. ADD r16, r17 is 0x0C00 | 0x0200 | 0x0100 | 0x0001 = 0x0F01. Both register
// numbers have to be within 0 to 31.
uint16_t TwoReg(uint16_t base, int d, int r) { return static_cast<uint16_t>(base | ((r & 0x10) << 5) | (d << 4) | (r & 0xF)); }

// One instruction of the sweep: its encoded word, which inputs are worth varying, and where the
// result is found.
struct AluOp {
  const char* name;
  uint16_t op;
  bool twoOperands;   // Rd and Rr both swept (r16, r17), else Rd alone
  bool zMatters;      // SBC, CPC: the incoming Z takes part
  int resultLow;      // register holding the result (r0 for multiplies)
  bool wideResult;    // r1:r0
};

// MULS and the opcodes after it are written out because their register fields are narrower than
// the ones TwoReg fills; 0x0201 is MULS r16, r17. The one-operand opcodes have r16 encoded in
// them.
const AluOp kAluOps[] = {
    {"ADD", TwoReg(0x0C00, 16, 17), true, false, 16, false},
    {"ADC", TwoReg(0x1C00, 16, 17), true, false, 16, false},
    {"SUB", TwoReg(0x1800, 16, 17), true, false, 16, false},
    {"SBC", TwoReg(0x0800, 16, 17), true, true, 16, false},
    {"CP", TwoReg(0x1400, 16, 17), true, false, 16, false},
    {"CPC", TwoReg(0x0400, 16, 17), true, true, 16, false},
    {"AND", TwoReg(0x2000, 16, 17), true, false, 16, false},
    {"OR", TwoReg(0x2800, 16, 17), true, false, 16, false},
    {"EOR", TwoReg(0x2400, 16, 17), true, false, 16, false},
    {"MUL", TwoReg(0x9C00, 16, 17), true, false, 0, true},
    {"MULS", 0x0201, true, false, 0, true},
    {"MULSU", 0x0301, true, false, 0, true},
    {"FMUL", 0x0309, true, false, 0, true},
    {"FMULS", 0x0381, true, false, 0, true},
    {"FMULSU", 0x0389, true, false, 0, true},
    {"NEG", 0x9501, false, false, 16, false},
    {"COM", 0x9500, false, false, 16, false},
    {"INC", 0x9503, false, false, 16, false},
    {"DEC", 0x950A, false, false, 16, false},
    {"ASR", 0x9505, false, false, 16, false},
    {"LSR", 0x9506, false, false, 16, false},
    {"ROR", 0x9507, false, false, 16, false},
};

TEST(AvrCoreReference, AluTriplesMatchSimavr) {
  auto ours = avr_test::MakeAvr();
  SimavrMachine sim;
  for (const AluOp& op : kAluOps) {
    ours->flash[0] = op.op;
    sim.PutWord(0, op.op);
    const int rMax = op.twoOperands ? 256 : 1;
    // Bit 0 is carry and bit 1 is zero. The first two values vary only the carry; all four are
    // used where the old Z flows into the new one.
    const uint8_t sregs[] = {0x00, 0x01, 0x02, 0x03};
    const int sregCount = op.zMatters ? 4 : 2;
    int failures = 0;
    for (int d = 0; d < 256; ++d) {
      for (int r = 0; r < rMax; ++r) {
        for (int s = 0; s < sregCount; ++s) {
          // Everything is set again for each triple, in both machines alike: the step moves the
          // pc, most operations overwrite r16, and the flags change.
          ours->pc = 0;
          sim.SetPc(0);
          ours->r[16] = static_cast<uint8_t>(d);
          sim.SetReg(16, static_cast<uint8_t>(d));
          ours->r[17] = static_cast<uint8_t>(r);
          sim.SetReg(17, static_cast<uint8_t>(r));
          *ours->sreg = sregs[s];
          sim.SetSreg(sregs[s]);
          int clocks = avr_test::RunInstruction(*ours);
          int64_t cycles = sim.Step();
          uint16_t expected = op.wideResult ? static_cast<uint16_t>(sim.Reg(0) | (sim.Reg(1) << 8)) : sim.Reg(op.resultLow);
          uint16_t got = op.wideResult ? static_cast<uint16_t>(ours->r[0] | (ours->r[1] << 8)) : ours->r[op.resultLow];
          // The counter rises only on a mismatch, since && stops before it otherwise. At most five
          // failures are printed per instruction, so one wrong flag does not flood the log with
          // thousands of lines.
          if ((got != expected || *ours->sreg != sim.Sreg() || clocks != cycles) && ++failures <= 5)
            ADD_FAILURE() << op.name << " d=" << d << " r=" << r << " sreg=" << int(sregs[s]) << ": result " << got << " vs "
                          << expected << ", sreg " << int(*ours->sreg) << " vs " << int(sim.Sreg()) << ", clocks " << clocks
                          << " vs " << cycles;
        }
      }
    }
  }
}

TEST(AvrCoreReference, WordImmediatesMatchSimavr) {
  auto ours = avr_test::MakeAvr();
  SimavrMachine sim;
  int failures = 0;
  // ADIW and SBIW. The six-bit constant is split, with its low four bits in bits 0 to 3 and the
  // upper two in bits 6 and 7: ADIW with 63 is 0x9600 | 0xC0 | 0x0F | 0x10 = 0x96DF.
  for (uint16_t base : {0x9600, 0x9700}) {
    for (int k : {0, 1, 2, 31, 32, 63}) {
      uint16_t op = static_cast<uint16_t>(base | ((k & 0x30) << 2) | (k & 0xF) | 0x10);  // on r27:r26
      ours->flash[0] = op;
      sim.PutWord(0, op);
      for (int v = 0; v < 65536; ++v) {
        // The five flags C, Z, N, V and S start all clear or all set, so a flag the instruction
        // fails to write shows up in one of the two runs.
        for (uint8_t s : {0x00, 0x1F}) {
          ours->pc = 0;
          sim.SetPc(0);
          ours->r[26] = static_cast<uint8_t>(v);
          ours->r[27] = static_cast<uint8_t>(v >> 8);
          sim.SetReg(26, static_cast<uint8_t>(v));
          sim.SetReg(27, static_cast<uint8_t>(v >> 8));
          *ours->sreg = s;
          sim.SetSreg(s);
          avr_test::RunInstruction(*ours);
          sim.Step();
          if ((ours->r[26] != sim.Reg(26) || ours->r[27] != sim.Reg(27) || *ours->sreg != sim.Sreg()) && ++failures <= 5)
            ADD_FAILURE() << std::hex << "op " << op << " value " << v << ": sreg " << int(*ours->sreg) << " vs " << int(sim.Sreg());
        }
      }
    }
  }
}

// Lockstep of a whole firmware: pc, registers, SREG and SP after every instruction, and the
// cycle count, until the firmware's final loop. ICALL takes one clock more here (4 against 3).
void Lockstep(const char* firmware, int64_t* instructionsRun) {
  // The ASSERT macros return from the function, so it has to be void and hands its count back
  // through the pointer. After an early failure the count keeps the caller's value.
  auto ours = avr_test::MakeAvr();
  ASSERT_TRUE(avr_test::LoadFixtureHex(*ours, firmware));
  SimavrMachine sim(avr_reference::FixtureElf(firmware));
  ASSERT_EQ(sim.Pc(), 0u);
  int64_t ourClocks = 0, icalls = 0;
  for (int64_t n = 0; n < 2000000; ++n) {
    uint32_t pc = ours->pc;
    // Read before the step, because afterwards the pc already points at the next instruction.
    uint16_t word = ours->flash[pc];
    ourClocks += avr_test::RunInstruction(*ours);
    sim.Step();
    if (word == 0x9509) ++icalls;
    ASSERT_EQ(ours->pc, sim.Pc()) << firmware << " instruction " << n << " at " << pc;
    for (int i = 0; i < 32; ++i) ASSERT_EQ(ours->r[i], sim.Reg(i)) << firmware << " r" << i << " after instruction " << n << " at " << pc;
    ASSERT_EQ(*ours->sreg, sim.Sreg()) << firmware << " instruction " << n << " at " << pc;
    ASSERT_EQ(ours->GetSP(), sim.Sp()) << firmware << " instruction " << n << " at " << pc;
    // Each ICALL so far added one clock more here than in simavr, so their number is taken off
    // before the totals are compared.
    ASSERT_EQ(static_cast<uint64_t>(ourClocks - icalls), sim.Cycle()) << firmware << " instruction " << n << " at " << pc;
    // An instruction that leaves the pc where it was is a jump to itself, the firmware's final
    // loop. The check comes last, so that instruction has been compared too.
    if (ours->pc == pc) {
      *instructionsRun = n + 1;
      return;
    }
  }
  FAIL() << firmware << " did not reach its final loop";
}

TEST(AvrCoreReference, FirmwaresInLockstepWithSimavr) {
  for (const char* firmware : {"crc16", "sprintf", "muldiv", "progmem", "recursion"}) {
    int64_t run = 0;
    Lockstep(firmware, &run);
    // The count starts at 0, so a run that stopped early fails here as well, and so does a
    // firmware that ends almost at once.
    EXPECT_GT(run, 100) << firmware;
  }
}

// Level changes of one port pin in simavr, with the cycle they happened at. simavr also reports
// the pin when DDR makes it an output at its old level 0: that is no change and not kept.
struct PinLog {
  SimavrMachine* sim;
  std::vector<std::pair<uint64_t, uint32_t>> changes;
  uint32_t level = 0;
};

// Called by simavr with the log as its parameter. A repeated level is dropped, so the list holds
// only real changes, each with the opposite level of the one before.
void OnPin(avr_irq_t*, uint32_t value, void* param) {
  auto* log = static_cast<PinLog*>(param);
  if (value == log->level) return;
  log->level = value;
  log->changes.push_back({log->sim->Cycle(), value});
}

std::unique_ptr<avr::AVR> MakeAtmega328p(const char* firmware) {
  auto ours = std::make_unique<avr::AVR>();
  EXPECT_TRUE(ours->LoadPartDescriptionFile(avr_test::PartDescriptionPath("ATmega328P").c_str()));
  EXPECT_TRUE(avr_test::LoadFixtureHex(*ours, firmware));
  ours->Reset();
  // The last byte of SRAM: the data space has 2304 = 0x900 bytes, so the stack starts at 0x8FF.
  // Set after the reset so that the reset cannot replace it.
  ours->SetSP(0x08FF);
  return ours;
}

TEST(AvrCoreReference, ToggledPinMatchesSimavrTimestamps) {
  constexpr int kChanges = 12;
  SimavrMachine sim(avr_reference::FixtureElf("toggle"));
  // simavr keeps the address of this log and writes to it during every Step, so it has to stay in
  // place while the simulator runs.
  PinLog simLog{&sim, {}};
  avr_irq_register_notify(avr_io_getirq(sim.Raw(), AVR_IOCTL_IOPORT_GETIRQ('B'), IOPORT_IRQ_PIN1), OnPin, &simLog);
  while (simLog.changes.size() < kChanges && sim.Cycle() < 1000000) sim.Step();
  ASSERT_EQ(simLog.changes.size(), static_cast<size_t>(kChanges));

  auto ours = MakeAtmega328p("toggle");
  const int32_t pb1 = ours->FindPinByFunction("PB1");
  // PB1 is on pin 15 of the PDIP package, which the load picks because no package was chosen.
  ASSERT_EQ(pb1, 15);
  std::vector<std::pair<uint64_t, uint32_t>> ourChanges;
  double last = ours->PinVoltage(pb1);
  // The clock is counted from 0, so a change is logged with the number of clocks completed before
  // the one that made it. The limit ends the loop if the pin does not toggle often enough.
  for (uint64_t clock = 0; ourChanges.size() < kChanges && clock < 1000000; ++clock) {
    ours->RunClock();
    if (ours->PinVoltage(pb1) != last) {
      last = ours->PinVoltage(pb1);
      // simavr reports logic levels and the pin here holds a voltage, so half the supply and above
      // is taken as 1 before the two lists are compared.
      ourChanges.push_back({clock, last >= ours->vcc / 2 ? 1u : 0u});
    }
  }
  ASSERT_EQ(ourChanges.size(), static_cast<size_t>(kChanges));
  for (int i = 0; i < kChanges; ++i) {
    EXPECT_EQ(ourChanges[i].first, simLog.changes[i].first) << "change " << i;
    EXPECT_EQ(ourChanges[i].second, simLog.changes[i].second) << "change " << i;
  }
}

TEST(AvrCoreReference, EchoedPortFollowsSimavr) {
  // Port B inputs change every 50 cycles; port D copies them. Both outputs are compared at the
  // end of every 50-cycle window: the firmware's loop takes 4 cycles, so each copy has settled.
  const uint8_t inputs[] = {0x00, 0x01, 0x80, 0x55, 0xAA, 0x3C, 0xFF, 0x00};
  SimavrMachine sim(avr_reference::FixtureElf("echo"));
  auto ours = MakeAtmega328p("echo");
  // The group of signals for port B; adding the bit number to IOPORT_IRQ_PIN0 below selects one
  // pin of it.
  avr_irq_t* simB = avr_io_getirq(sim.Raw(), AVR_IOCTL_IOPORT_GETIRQ('B'), 0);
  uint64_t clock = 0;
  for (uint8_t in : inputs) {
    for (int bit = 0; bit < 8; ++bit) {
      avr_raise_irq(simB + IOPORT_IRQ_PIN0 + bit, (in >> bit) & 1);
      // Builds the pin's name, "PB0" to "PB7"; the closing 0 makes it a C string for the lookup.
      const char name[] = {'P', 'B', static_cast<char>('0' + bit), 0};
      ours->SetPinVoltage(ours->FindPinByFunction(name), (in >> bit) & 1 ? ours->vcc : 0.0);
    }
    uint64_t end = clock + 50;
    while (sim.Cycle() < end) sim.Step();
    // simavr moves by whole instructions and may pass the end of the window by a cycle or more,
    // while this side stops exactly on it. Each window is measured from `clock`, so such overruns
    // do not add up.
    for (; clock < end; ++clock) ours->RunClock();
    // 0x2B is the data address of PORTD on the ATmega328P, where the firmware writes its copy.
    EXPECT_EQ(sim.Raw()->data[0x2B], in) << int(in);
    EXPECT_EQ(ours->data[0x2B], in) << int(in);
    for (int bit = 0; bit < 8; ++bit) {
      const char name[] = {'P', 'D', static_cast<char>('0' + bit), 0};
      EXPECT_EQ(ours->PinVoltage(ours->FindPinByFunction(name)), (in >> bit) & 1 ? ours->vcc : 0.0) << int(in) << " bit " << bit;
    }
  }
}

}  // namespace
