// The typical nonlinear elements of a control loop: saturation, dead zone, two- and three-position
// relays (with and without hysteresis), backlash, quantizer and dry friction. Each maps its input
// to its output once per Tick; the hysteresis relays, the backlash and the friction remember.
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

// y = U above U, else max(L, x).
class LimitBlock : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit LimitBlock(Scheme* scheme);
  const char* GetClassName() const override { return "LimitBlock"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double upper = 1.0;   // U
  double lower = -1.0;  // L
};

// y = x − b above b, x − a below a, else 0.
class DeadZoneBlock : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit DeadZoneBlock(Scheme* scheme);
  const char* GetClassName() const override { return "DeadZoneBlock"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double upper = 1.0;   // b
  double lower = -1.0;  // a
};

// y = L below the threshold h, else R.
class Relay2 : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Relay2(Scheme* scheme);
  const char* GetClassName() const override { return "Relay2"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double left = -1.0;      // L
  double right = 1.0;      // R
  double threshold = 0.0;  // h
};

// y = L up to a, R from b, else 0 (both thresholds inclusive).
class Relay3 : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Relay3(Scheme* scheme);
  const char* GetClassName() const override { return "Relay3"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool GenerateCode(codegen::Language* language) override;
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double left = -1.0;            // L
  double right = 1.0;            // R
  double leftThreshold = -0.5;   // a
  double rightThreshold = 0.5;   // b
};

// Switches on above b and off below a (both strict); y = R while on, L while off.
class HistRelay2 : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit HistRelay2(Scheme* scheme);
  const char* GetClassName() const override { return "HistRelay2"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  bool on = false;
  double left = -1.0;              // L
  double right = 1.0;              // R
  double releaseThreshold = -0.5;  // a
  double switchOnThreshold = 0.5;  // b
};

// Three positions (−1 left, 0 middle, 1 right) with a hysteresis loop on either side:
// a < b < c < d, switching on at a and d, releasing past b and c.
class HistRelay3 : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit HistRelay3(Scheme* scheme);
  const char* GetClassName() const override { return "HistRelay3"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool CheckParams() override;
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  int32_t position = 0;
  double left = -1.0;                   // L
  double right = 1.0;                   // R
  double leftSwitchOn = -0.75;          // a
  double leftRelease = -0.5;            // b
  double rightRelease = 0.5;            // c
  double rightSwitchOn = 0.75;          // d
};

// Backlash: the output follows the input at the distance w once the input pushes it; output 1
// tells whether the input is driving the output.
class Luft : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Luft(Scheme* scheme);
  const char* GetClassName() const override { return "Luft"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double play = 0.2;  // w, on either side
};

// Quantizer with step q by one of four rounding modes; q = 0 passes the input through.
class Quant : public Block {
 public:
  enum Rounding : int32_t { kNearest = 0, kDown = 1, kUp = 2, kTowardZero = 3 };

  static Block* Create(Scheme* scheme);
  explicit Quant(Scheme* scheme);
  const char* GetClassName() const override { return "Quant"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool Reset(double dt) override;
  void Tick(double dt) override;
  Nonlinearity* GetNonlinearity(int input, int output) override;

  double step = 1.0;  // q
  int rounding = kNearest;
};

// Dry friction between the acting force F (input 0) and the mechanism's speed v (input 1): the
// output is the force passed on, reduced by static friction at rest and by sliding friction in
// motion, never by more than would stop the estimated motion within one step.
class Friction : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit Friction(Scheme* scheme);
  const char* GetClassName() const override { return "Friction"; }
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
  bool Reset(double dt) override;
  void Tick(double dt) override;

  double mobility = 1.0;       // k, re-estimated while moving
  double previousSpeed = 0.0;  // v′
  double staticForce = 1.0;    // Fs
  double slidingForce = 1.0;   // Fk
  double minimumSpeed = 0.01;  // vmin
  double noise = 0.0;          // A

 private:
  // The friction force at speed magnitude |v| with the smoothing factor c, noise included.
  double FrictionForce(double c);
};

}  // namespace blk

// Registers the creators of the nine classes with the block palette.
void RegisterNonlinearBlocks();
