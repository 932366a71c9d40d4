// The AVR debugger's stop rule: before each instruction the block offers, whether it runs or the
// run stops in front of it (a breakpoint, the end of a step, the return from a stepped-over call).
#pragma once
#include <cstdint>

enum class AvrRunMode : int32_t {
  RunToBreakpoint = 0,    // stops only at breakpoints
  RunToAddress = 1,       // also where the program counter reaches the step-over target
  SingleInstruction = 2,  // stops before the second instruction of the run
};

struct AvrDebugStop {
  AvrRunMode runMode = AvrRunMode::RunToBreakpoint;
  int32_t stepOverTarget = 0;  // word address
  // The next instruction offered runs even when it carries a breakpoint: a resumed run leaves
  // the instruction it stopped at.
  bool justResumed = false;

  // True: the instruction at `pc` runs; false: the run stops before it. Inline: a run asks
  // before every instruction.
  bool ShouldRun(uint32_t pc, bool hasBreakpoint) {
    if (hasBreakpoint && !justResumed) return false;
    if (runMode == AvrRunMode::RunToAddress && pc == static_cast<uint32_t>(stepOverTarget)) return false;
    if (runMode == AvrRunMode::SingleInstruction && !justResumed) return false;
    justResumed = false;
    return true;
  }
  // The commands that start or continue a run.
  void Run();
  void StepInto();
  // Step: over a call ("call", "icall", "eicall", "rcall" begin `instruction`, the disassembled
  // text) up to `nextAddress`, the instruction after it; any other instruction as a step into.
  void Step(const char* instruction, int32_t nextAddress);
};
