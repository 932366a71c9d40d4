// The debugger's stop rule over sequences of offered instructions: run past the breakpoint it
// stopped at, one instruction per step, a call stepped over up to the instruction after it (or a
// breakpoint inside first), a step into at a run's start onto a breakpoint.
#include "avr/debug_stop.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// Offers the program counters in turn; the index of the first that stops, or -1.
int FirstStop(AvrDebugStop& rule, const std::vector<uint32_t>& pcs, const std::set<uint32_t>& breakpoints) {
  for (size_t i = 0; i < pcs.size(); ++i)
    if (!rule.ShouldRun(pcs[i], breakpoints.count(pcs[i]) != 0)) return static_cast<int>(i);
  return -1;
}

}  // namespace

TEST(AvrDebugStop, CommandsOverOfferedInstructions) {
  const std::set<uint32_t> breakpoints = {0x10, 0x40};
  AvrDebugStop rule;
  rule.Run();
  EXPECT_EQ(FirstStop(rule, {0x00, 0x01, 0x10}, breakpoints), 2) << "a breakpoint stops the run";
  rule.Run();
  EXPECT_EQ(FirstStop(rule, {0x10, 0x11, 0x12, 0x40}, breakpoints), 3) << "Run leaves the breakpoint it stopped at";

  rule.StepInto();
  EXPECT_EQ(FirstStop(rule, {0x40, 0x41}, breakpoints), 1) << "one instruction, even on a breakpoint";
  rule.Step("ldi r16, 0x01", 0x42);
  EXPECT_EQ(FirstStop(rule, {0x41, 0x42}, breakpoints), 1);

  rule.Step("rcall .+8", 0x43);
  EXPECT_EQ(FirstStop(rule, {0x42, 0x47, 0x48, 0x49, 0x43}, breakpoints), 4) << "the whole subroutine runs";
  EXPECT_EQ(rule.runMode, AvrRunMode::RunToAddress);
  rule.Step("call 0x0040", 0x45);
  EXPECT_EQ(FirstStop(rule, {0x43, 0x40, 0x41, 0x45}, breakpoints), 1) << "a breakpoint inside stops first";
  rule.Step("icall", 0x46);
  EXPECT_EQ(rule.stepOverTarget, 0x46);
  rule.Step("eicall", 0x47);
  EXPECT_EQ(rule.stepOverTarget, 0x47);
  rule.Step("calls", 0x48);
  EXPECT_EQ(rule.runMode, AvrRunMode::RunToAddress) << "compared over the mnemonic's length";
  rule.Step(nullptr, 0x49);
  EXPECT_EQ(rule.runMode, AvrRunMode::SingleInstruction);

  AvrDebugStop fresh;  // a new run after Reset, stepped into onto a breakpoint at its start
  fresh.StepInto();
  EXPECT_EQ(FirstStop(fresh, {0x10, 0x11}, breakpoints), 1);
}
