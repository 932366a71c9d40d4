// The debugger's stop rule on an AVR block against libsimavr running the same ELF: the program
// counters of repeated steps into, the registers at a breakpoint's first arrival, and the variable
// values at the firmware's end loop.
#include <gtest/gtest.h>

#include <simavr/sim_avr.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "avr/avr_block.h"
#include "avr/code_listing.h"
#include "avr/debug_stop.h"
#include "avr/reference/simavr_machine.h"
#include "avr/variable_text.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

using avr_reference::FixtureElf;
using avr_reference::SimavrMachine;

constexpr double kFrequency = 1e6;
constexpr double kStep = 1e-4;  // 100 clocks per scheme step
constexpr int kMaxSteps = 100000;
constexpr const char* kFirmware = "recursion";  // calls, recursion and ICALL; no interrupts

// An AVR block running a fixture, with the debugger's stop rule as its hook.
class DebuggedBlock {
 public:
  DebuggedBlock() {
    block = static_cast<blk::AVR*>(harness.Create(&blk::AVR::Create));
    block->modelName = CopyString(u"ATmega328P");
    EXPECT_TRUE(block->LoadPartDescription());
    block->avr->frequency = kFrequency;
    block->hexPath = CopyString(FixturePath((std::string("avr/") + kFirmware + ".hex").c_str()).c_str());
    EXPECT_TRUE(block->LoadHex(false));
    EXPECT_TRUE(harness.Prepare(kStep));
    lines = avr::MarkInstructions(block->avr->flash, block->avr->flashWords, block->avr->symbols);
    block->debugHook = &Hook;
    block->debugHookData = this;
  }

  // Scheme steps until the hook stops the run; false when it never does.
  bool RunToStop() {
    stopped = false;
    for (int i = 0; i < kMaxSteps && !stopped; ++i) harness.Tick(kStep);
    return stopped;
  }
  int32_t Label(const char* name) const {
    const avr::MapSymbolTable& symbols = block->avr->symbols;
    for (int32_t i = 0; i < symbols.count; ++i)
      if (symbols.entries[i].kind == avr::kSymbolCode && std::strcmp(symbols.entries[i].name, name) == 0)
        return symbols.entries[i].value;
    ADD_FAILURE() << "no label " << name;
    return 0;
  }
  uint16_t Sp() const { return static_cast<uint16_t>(block->avr->data[0x5D] | (block->avr->data[0x5E] << 8)); }

  BlockHarness harness;
  blk::AVR* block = nullptr;
  AvrDebugStop stop;
  avr::LineFlags lines;
  bool stopped = false;

 private:
  static bool Hook(void* data, double) {
    auto* self = static_cast<DebuggedBlock*>(data);
    const uint32_t pc = self->block->avr->pc;
    if (self->stop.ShouldRun(pc, self->lines.Has(pc, avr::kLineBreakpoint))) return true;
    self->stopped = true;
    return false;
  }
};

TEST(AvrDebuggerReference, StepIntoFollowsSimavrsProgramCounters) {
  DebuggedBlock ours;
  SimavrMachine sim(FixtureElf(kFirmware));
  // A breakpoint on the first instruction changes nothing for steps into: each leaves where it is.
  ours.lines.Toggle(0, avr::kLineBreakpoint);
  constexpr int kSteps = 600;  // through the start-up, into main and deep into fib
  for (int i = 0; i < kSteps; ++i) {
    ours.stop.StepInto();
    ASSERT_TRUE(ours.RunToStop()) << "step " << i;
    sim.Step();
    ASSERT_EQ(ours.block->avr->pc, sim.Pc()) << "step " << i;
  }
}

TEST(AvrDebuggerReference, BreakpointStopsWithSimavrsRegistersAtEachArrival) {
  // The first arrival, then Run from the breakpoint: it leaves the instruction and stops only at
  // the next arrival (fib's is a recursive call, deeper on the stack).
  constexpr int kArrivals = 2;
  for (const char* label : {"fib", "ackermann", "square", "negate", "__udivmodqi4"}) {
    DebuggedBlock ours;
    SimavrMachine sim(FixtureElf(kFirmware));
    const uint32_t address = static_cast<uint32_t>(ours.Label(label));
    ours.lines.Toggle(address, avr::kLineBreakpoint);
    const avr::AVR& core = *ours.block->avr;
    for (int arrival = 0; arrival < kArrivals; ++arrival) {
      ours.stop.Run();
      if (!ours.RunToStop()) break;  // a function called once
      sim.Step();
      for (int i = 0; i < 10000000 && sim.Pc() != address; ++i) sim.Step();
      ASSERT_EQ(sim.Pc(), address) << label << " arrival " << arrival << ": simavr never arrives";
      EXPECT_EQ(core.pc, address) << label << " arrival " << arrival;
      for (int r = 0; r < 32; ++r) EXPECT_EQ(core.r[r], sim.Reg(r)) << label << " arrival " << arrival << " r" << r;
      EXPECT_EQ(*core.sreg, sim.Sreg()) << label << " arrival " << arrival;
      EXPECT_EQ(ours.Sp(), sim.Sp()) << label << " arrival " << arrival;
    }
  }
}

TEST(AvrDebuggerReference, VariableValuesEqualSimavrsDataAtTheEndLoop) {
  DebuggedBlock ours;
  SimavrMachine sim(FixtureElf(kFirmware));
  avr::AVR& core = *ours.block->avr;
  // The firmware ends in a jump to itself after main's last store.
  uint32_t endLoop = static_cast<uint32_t>(ours.Label("main"));
  while (endLoop < core.flashWords && core.flash[endLoop] != 0xCFFF) ++endLoop;
  ASSERT_LT(endLoop, core.flashWords);
  ours.lines.Toggle(endLoop, avr::kLineBreakpoint);
  ours.stop.Run();
  ASSERT_TRUE(ours.RunToStop());
  for (int i = 0; i < 10000000 && sim.Pc() != endLoop; ++i) sim.Step();
  ASSERT_EQ(sim.Pc(), endLoop);
  // The map gives one byte per variable; a block record may keep larger sizes.
  int checked = 0;
  for (int32_t i = 0; i < core.symbols.count; ++i) {
    avr::MapSymbol& symbol = core.symbols.entries[i];
    if (symbol.kind != avr::kSymbolData) continue;
    if (std::strcmp(symbol.name, "results") == 0) symbol.size = 12;
    if (std::strcmp(symbol.name, "operations") == 0) symbol.size = 6;
    const std::u16string expected = FormatVariableValue(sim.Raw()->data, core.sramSize, symbol.value, symbol.size);
    EXPECT_EQ(FormatVariableValue(core.data, core.sramSize, symbol.value, symbol.size), expected) << symbol.name;
    ++checked;
  }
  EXPECT_GE(checked, 2);
  // fib(12) = 144 and ackermann(2, 3) = 9, little-endian.
  EXPECT_EQ(core.data[0x106], 144);
  EXPECT_EQ(core.data[0x108], 9);
}

}  // namespace
