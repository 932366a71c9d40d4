/*
 * Starts a run by choosing its mode and setting justResumed, which lets ShouldRun pass the
 * instruction the last run stopped at.
 */
#include "avr/debug_stop.h"

#include <cstring>
#include <initializer_list>

namespace {

bool IsCall(const char* instruction) {
  if (!instruction) return false;
  // Compares only the start of the text, because operands follow the mnemonic.
  for (const char* mnemonic : {"call", "icall", "eicall", "rcall"})
    if (std::strncmp(instruction, mnemonic, std::strlen(mnemonic)) == 0) return true;
  return false;
}

}  // namespace

void AvrDebugStop::Run() {
  runMode = AvrRunMode::RunToBreakpoint;
  justResumed = true;
}

void AvrDebugStop::StepInto() {
  runMode = AvrRunMode::SingleInstruction;
  justResumed = true;
}

void AvrDebugStop::Step(const char* instruction, int32_t nextAddress) {
  if (IsCall(instruction)) {
    stepOverTarget = nextAddress;
    runMode = AvrRunMode::RunToAddress;
  } else {
    runMode = AvrRunMode::SingleInstruction;
  }
  justResumed = true;
}
