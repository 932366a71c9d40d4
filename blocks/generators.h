// The signal generators: constant, sine, square wave, triangle/saw-tooth and noise. No inputs,
// one output, drawn as a circle, each keeping its own time since Reset.
#pragma once
#include "model/block.h"

namespace blk {

// The shared shape: one output "Выход генератора", a circular hit area.
class Generator : public Block {
 public:
  explicit Generator(Scheme* scheme, int32_t size);
  // Inside or on the circle of radius width/2 around the centre, when the best distance so far is
  // 4 or more.
  void HitTest(HitInfo& hit) override;
};

// y = c for the whole run.
class IdentityGenerator : public Generator {
 public:
  static Block* Create(Scheme* scheme);
  explicit IdentityGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "IdentityGenerator"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double c = 1.0;
};

// y = sin(φ·π/180 + 2π·f·t)·A + m.
class SinGenerator final : public Generator {
 public:
  static Block* Create(Scheme* scheme);
  explicit SinGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "SinGenerator"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double TickPassing(double dt, double previous) override;
  double GetMaxDT() override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif

  double t = 0.0;
  double frequency = 1.0;
  double phase = 0.0;  // degrees
  double amplitude = 1.0;
  double offset = 0.0;

 private:
  // Tick: sets the output and returns it.
  inline double Step(double dt);
  // What Tick needs of the frequency and the phase, derived once for the values they were derived
  // from (the same operations Tick would do, so the same bits).
  void Derive();
  double derivedFrequency = 0.0, derivedPhase = 0.0;
  double phaseRadians = 0.0, angularFrequency = 0.0, period = 0.0;
};

// The layout shared by the square-wave and triangle sources: two levels, two half-periods, repeat.
class TwoLevelGenerator : public Generator {
 public:
  using Generator::Generator;
  // The parameters, then T1 + T2 > 0.
  bool CheckParams() override;
  bool Reset(double dt) override;

  double t = 0.0;
  bool running = false;
  double y1 = 0.0;
  double t1 = 0.5;
  double y2 = 1.0;
  double t2 = 0.5;
  bool repeat = true;
};

class MeanderGenerator : public TwoLevelGenerator {
 public:
  static Block* Create(Scheme* scheme);
  explicit MeanderGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "MeanderGenerator"; }
  void Tick(double dt) override;
  double GetMaxDT() override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// Rises from Y1 to Y2 over T1 and falls back over T2; with T2 = 0 and repeat a saw-tooth.
class TriangleGenerator : public TwoLevelGenerator {
 public:
  static Block* Create(Scheme* scheme);
  explicit TriangleGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "TriangleGenerator"; }
  void Tick(double dt) override;
  double GetMaxDT() override;
#ifdef DALV_UI
  void Draw(CQelPainter* painter) override;
#endif
};

// Uniform noise from rand() or normal noise from the process-wide MT19937, a new value every
// period P (every step when P = 0).
class NoiseGenerator : public Generator {
 public:
  enum Distribution : int { kUniform = 0, kNormal = 1 };

  static Block* Create(Scheme* scheme);
  explicit NoiseGenerator(Scheme* scheme);
  const char* GetClassName() const override { return "NoiseGenerator"; }
  bool Reset(double dt) override;
  void Tick(double dt) override;
  double GetMaxDT() override;
#ifdef DALV_UI
  // Draws its sketch with a generator of its own: the simulation's rand() is never reseeded.
  void Draw(CQelPainter* painter) override;
#endif

  double t = 0.0;
  double mean = 0.0;       // μ, working
  double deviation = 0.0;  // σ, working
  bool hasSpare = false;
  double spare = 0.0;
  double m = 0.0;
  double amplitude = 1.0;
  double period = 0.0;
  int distribution = kUniform;
};

}  // namespace blk

// Registers the creators of the signal generators with the block palette.
void RegisterGeneratorBlocks();
