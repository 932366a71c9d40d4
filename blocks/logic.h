// The combinational logic gates on the logic levels 0.0 / 5.0 (an input is 1 above 0.5): AND, NAND,
// OR and NOR with a user-set number of inputs, NOT and XOR.
#pragma once
#include "blocks/arithmetic.h"

namespace blk {

// A gate of n inputs that looks only at its connected inputs: the first one whose value decides
// (the deciding level below, or for the AND gates below 0.5) sets the output, else the other level.
class MultiInputGate : public MultiInputBlock {
 public:
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

 protected:
  // `andGate`: an input below 0.5 decides (0.5 itself counts as 1); else an input above 0.5 does.
  // `decidedHigh`: a deciding input gives 5.0 (NAND, OR), else 0.0 (AND, NOR).
  MultiInputGate(Scheme* scheme, bool andGate, bool decidedHigh);

 private:
  bool andGate_;
  bool decidedHigh_;
};

class AndBlock : public MultiInputGate {
 public:
  static Block* Create(Scheme* scheme);
  explicit AndBlock(Scheme* scheme) : MultiInputGate(scheme, true, false) {}
  const char* GetClassName() const override { return "AndBlock"; }
};

// Its output is named "НЕ".
class AndNotBlock : public MultiInputGate {
 public:
  static Block* Create(Scheme* scheme);
  explicit AndNotBlock(Scheme* scheme);
  const char* GetClassName() const override { return "AndNotBlock"; }
};

class OrBlock : public MultiInputGate {
 public:
  static Block* Create(Scheme* scheme);
  explicit OrBlock(Scheme* scheme) : MultiInputGate(scheme, false, true) {}
  const char* GetClassName() const override { return "OrBlock"; }
};

// Its output is named "НЕ".
class OrNotBlock : public MultiInputGate {
 public:
  static Block* Create(Scheme* scheme);
  explicit OrNotBlock(Scheme* scheme);
  const char* GetClassName() const override { return "OrNotBlock"; }
};

// One input (unconnected reads 0), no dialog.
class NotBlock : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit NotBlock(Scheme* scheme);
  const char* GetClassName() const override { return "NotBlock"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// Two inputs (unconnected read 0), no dialog.
class XorBlock : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit XorBlock(Scheme* scheme);
  const char* GetClassName() const override { return "XorBlock"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

}  // namespace blk

// Registers the six gates' creators with the palette.
void RegisterLogicBlocks();
