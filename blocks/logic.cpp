// The logic gates (see logic.h).
#include "blocks/logic.h"

#include <new>

#include "model/registry.h"

namespace blk {

namespace {

// Output levels. The gates read their inputs against 0.5, so either level feeds another gate
// unambiguously.
constexpr double kHigh = 5.0;
constexpr double kLow = 0.0;

}  // namespace

// ---- Multi-input gates -------------------------------------------------------------------------

MultiInputGate::MultiInputGate(Scheme* scheme, bool andGate, bool decidedHigh)
    : MultiInputBlock(scheme), andGate_(andGate), decidedHigh_(decidedHigh) {}

void MultiInputGate::Tick(double) {
  // AND decides on a 0 and outputs 0.0; NAND decides on a 0 and outputs 5.0; OR decides on a 1
  // and outputs 5.0; NOR decides on a 1 and outputs 0.0.
  double decided = decidedHigh_ ? kHigh : kLow;
  // This value stands when no connected input decides, which includes a gate with nothing
  // connected: AND and NOR then give 5.0, OR and NAND 0.0.
  double otherwise = decidedHigh_ ? kLow : kHigh;
  for (const Input* input : inputs) {
    if (!input->connected) continue;  // not even a direct value on it counts
    double v = input->GetValue();
    // One deciding input settles the result, so the scan stops there: an AND reading 5, 0.2, 5
    // ends at the second. Both comparisons are strict, so exactly 0.5 never decides; it passes as
    // a 1 for AND and NAND and as a 0 for OR and NOR.
    if (andGate_ ? v < 0.5 : v > 0.5) {
      OutputValue(0) = decided;
      return;
    }
  }
  OutputValue(0) = otherwise;
}

Block* AndBlock::Create(Scheme* scheme) { return new (std::nothrow) AndBlock(scheme); }

Block* AndNotBlock::Create(Scheme* scheme) { return new (std::nothrow) AndNotBlock(scheme); }

// The flags read: an AND-type scan for a low input, which then drives the output high. Naming
// outputs[0] relies on the base constructors having already made that output.
AndNotBlock::AndNotBlock(Scheme* scheme) : MultiInputGate(scheme, true, true) { outputs[0]->SetName(u"НЕ"); }

Block* OrBlock::Create(Scheme* scheme) { return new (std::nothrow) OrBlock(scheme); }

Block* OrNotBlock::Create(Scheme* scheme) { return new (std::nothrow) OrNotBlock(scheme); }

// Here a high input decides, and the decided level is low.
OrNotBlock::OrNotBlock(Scheme* scheme) : MultiInputGate(scheme, false, false) { outputs[0]->SetName(u"НЕ"); }

// ---- NOT and XOR -------------------------------------------------------------------------------

Block* NotBlock::Create(Scheme* scheme) { return new (std::nothrow) NotBlock(scheme); }

NotBlock::NotBlock(Scheme* scheme) : Block(scheme) {
  width = 40;
  height = 20;
  flags |= BLOCK_NO_DIALOG;
  // The pointers are not kept here; Tick reaches the ports by index. LayoutPorts comes after the
  // size and the ports are set.
  new Input(this, nullptr, nullptr);
  new Output(this, nullptr, nullptr);
  LayoutPorts();
}

// Exactly 0.5 counts as low, so it gives 5.0.
void NotBlock::Tick(double) { OutputValue(0) = InputValue(0) > 0.5 ? kLow : kHigh; }

Block* XorBlock::Create(Scheme* scheme) { return new (std::nothrow) XorBlock(scheme); }

XorBlock::XorBlock(Scheme* scheme) : Block(scheme) {
  width = 60;
  height = 40;
  flags |= BLOCK_NO_DIALOG;
  new Input(this, nullptr, nullptr);
  new Input(this, nullptr, nullptr);
  new Output(this, nullptr, nullptr);
  LayoutPorts();
}

void XorBlock::Tick(double) {
  bool a = InputValue(0) > 0.5;
  bool b = InputValue(1) > 0.5;
  // The inputs are reduced to booleans before comparing, so different voltages on the same side of
  // 0.5, such as 3 and 5, count as equal and give 0.0.
  OutputValue(0) = a != b ? kHigh : kLow;
}

}  // namespace blk

void RegisterLogicBlocks() {
  // Only the creator's address is handed over; no gate is built here.
  RegisterBlockCreator("AndBlock", &blk::AndBlock::Create);
  RegisterBlockCreator("AndNotBlock", &blk::AndNotBlock::Create);
  RegisterBlockCreator("OrBlock", &blk::OrBlock::Create);
  RegisterBlockCreator("OrNotBlock", &blk::OrNotBlock::Create);
  RegisterBlockCreator("NotBlock", &blk::NotBlock::Create);
  RegisterBlockCreator("XorBlock", &blk::XorBlock::Create);
}
