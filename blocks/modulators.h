// The pulse modulators: amplitude (a sample held during the first part of each period), width
// (pulses of fixed height whose width follows the input) and frequency (pulses of fixed width and
// height whose rate follows the input).
#pragma once
#include <cstdint>

#include "model/block.h"

namespace blk {

// The polarity choices of the width and frequency modulators.
enum PulsePolarity : int {
  kUnipolar = 0,
  kBipolar = 1,             // pulses take the sign of the input
  kBipolarInverted = 2,     // a negative input fills the rest of the period
  kUnipolarHalfOffset = 3,  // zero input gives half the period
};

// The relative pulse value d in 0..1 of sample s for input amplitude ain (0 for an unknown polarity).
double PulseDuty(double s, double ain, int polarity);

class PAM : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit PAM(Scheme* scheme);
  const char* GetClassName() const override { return "PAM"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  // The pulse length D·T; the period itself when there is no pulse.
  double GetMaxDT() override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double phase = 0.0;
  double sample = 0.0;
  double period = 0.1;
  double duty = 1.0;
  double k = 1.0;
};

class PWM : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit PWM(Scheme* scheme);
  const char* GetClassName() const override { return "PWM"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double phase = 0.0;
  double sample = 0.0;
  bool countingDown = false;
  double inputAmplitude = 1.0;
  double period = 0.1;
  double outputAmplitude = 1.0;
  int polarity = kUnipolar;
  bool inverse = false;
  bool phaseCorrect = false;

 private:
  void AdvancePhase(double dt);
};

class PFM : public Block {
 public:
  static Block* Create(Scheme* scheme);
  explicit PFM(Scheme* scheme);
  const char* GetClassName() const override { return "PFM"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
  void GetTransferFunction(TransferFunction& result, int input, int output) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double pulsePhase = 0.0;
  double clockPhase = 0.0;
  double sample = 0.0;
  double inputAmplitude = 1.0;
  double clockPeriod = 0.0;  // 0: the input is taken at every tick
  double pulseWidth = 0.01;
  double outputAmplitude = 1.0;
  int polarity = kUnipolar;
};

}  // namespace blk

// Registers the three classes' creators with the palette.
void RegisterModulatorBlocks();
