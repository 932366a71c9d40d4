// The flip-flops (RS, D and JK, keeping their state in their direct output) and the standby
// multivibrator, which answers a launch condition with a pulse of set duration.
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

// The two outputs "Q" (direct) and "Q" (inverse, drawn with an overbar) and the dialog-less flag.
class Trigger : public Block {
 public:
  explicit Trigger(Scheme* scheme);
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

 protected:
  // Appends the outputs after the class's inputs, sizes the block and spreads the connectors.
  void FinishPorts(int32_t blockHeight);
};

class RSTrigger : public Trigger {
 public:
  static Block* Create(Scheme* scheme);
  explicit RSTrigger(Scheme* scheme);
  const char* GetClassName() const override { return "RSTrigger"; }
  void Tick(double dt) override;
};

// A flip-flop that acts on the rising edge of its clock input.
class ClockedTrigger : public Trigger {
 public:
  using Trigger::Trigger;
  // Clock memory and both outputs to 0.
  bool Reset(double dt) override;

  bool previousClock = false;
};

// Latches D on the rising edge of C.
class DTrigger : public ClockedTrigger {
 public:
  static Block* Create(Scheme* scheme);
  explicit DTrigger(Scheme* scheme);
  const char* GetClassName() const override { return "DTrigger"; }
  void Tick(double dt) override;
};

// Sets (J), clears (K) or toggles (J and K) on the rising edge of C.
class JKTrigger : public ClockedTrigger {
 public:
  static Block* Create(Scheme* scheme);
  explicit JKTrigger(Scheme* scheme);
  const char* GetClassName() const override { return "JKTrigger"; }
  void Tick(double dt) override;
};

class StandbyMultivibrator : public Block {
 public:
  enum LaunchCondition : int {
    kRisingEdge = 0,
    kFallingEdge = 1,
    kRisingEdgeTimedFromFalling = 2,
    kFallingEdgeTimedFromRising = 3,
    kWhileOne = 4,
    kWhileZero = 5,
  };

  static Block* Create(Scheme* scheme);
  explicit StandbyMultivibrator(Scheme* scheme);
  const char* GetClassName() const override { return "StandbyMultivibrator"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double remaining = 0.0;  // seconds of the running pulse
  bool previousInput = false;
  double duration = 1.0;
  double level1 = 5.0;
  double level0 = 0.0;
  int condition = kRisingEdge;
  bool restart = false;

 private:
  void Start();
};

}  // namespace blk

// Registers the four classes' creators with the palette.
void RegisterTriggerBlocks();
