// The multiplexer and the demultiplexer: switches that route signals by a control input compared
// with a level.
#pragma once
#include "model/block.h"

namespace blk {

// Passes input "1" while the control is at or above the level, else input "0" (also for NaN).
class Multiplexer : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Multiplexer(Scheme* scheme);
  const char* GetClassName() const override { return "Multiplexer"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double level = 0.5;
};

// Sends its input to output "1" while the control is at or above the level, else to output "0";
// the other output is 0.
class Demultiplexer : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Demultiplexer(Scheme* scheme);
  const char* GetClassName() const override { return "Demultiplexer"; }
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double level = 0.5;
};

}  // namespace blk

// Registers the creators of the multiplexer and the demultiplexer with the block palette.
void RegisterSwitchBlocks();
