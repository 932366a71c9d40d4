// Fuzz target: a membership function's clipboard block from any program, read into a function
// over a system of two inputs (Sugeno weights follow them), then written back and evaluated.
#include <cstddef>
#include <cstdint>

#include "fuzzy/mf_clipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fuzzy::FuzzySystem* system = [] {
    auto* s = new fuzzy::FuzzySystem();
    s->ReadFis("[System]\nType='sugeno'\nNumInputs=2\n[Input1]\n[Input2]\n");
    return s;
  }();
  fuzzy::MembershipFunction* f = fuzzy::ReadMFClipboardBlock(data, size, *system);
  if (!f) return 0;
  fuzzy::WriteMFClipboardBlock(*f);
  f->GetValue(0.5);
  double xy[2 * fuzzy::kMaxHandles];
  f->GetPoints(xy);
  delete f;
  return 0;
}
