// The phase portrait without windows: trajectories (one view point against another or against its
// own rate of change), sweeps over a scheme variable and their computation from the reset state.
#pragma once
#include <cstdint>

#include "model/array.h"

class Scheme;

// The last choices of the sweep page (process-wide, never saved).
extern bool g_ppSweepMode;
extern char16_t* g_ppSweepVariable;  // owned; null when unset
extern double g_ppSweepFrom;
extern double g_ppSweepTo;
extern double g_ppSweepStep;

// One trajectory of a phase-portrait window.
struct PPPlot {
  struct Item {
    double x, y, t;
  };

  // Empty, with a random colour: three rand() draws of int(rand·5/32767)·51 (middle, high, low
  // byte), drawn again while the bytes add up to more than 384.
  PPPlot();
  ~PPPlot();
  PPPlot(const PPPlot&) = delete;
  PPPlot& operator=(const PPPlot&) = delete;

  // "X : Y" ("dX/dt" without a Y name), with a variable "X : Y. При v=%g"; one process-wide buffer,
  // valid until the next call.
  const char16_t* GetLabel() const;

  PPPlot* next = nullptr;
  char16_t* xName = nullptr;         // owned
  char16_t* yName = nullptr;         // owned; null for dX/dt
  char16_t* variableName = nullptr;  // owned; null without a sweep
  double variableValue = 0;
  double step = 0;
  uint32_t colour = 0;  // COLORREF
  ArrayOf<Item> points;
};

// The window side of a computation.
class PhasePortraitHost {
 public:
  virtual ~PhasePortraitHost() = default;
  // Dispatches a bounded number of pending messages ("Отмена" clears `computing` there).
  virtual void Pump() = 0;
  // The progress bar, 0..1000.
  virtual void SetProgress(int position) = 0;
};

class PhasePortrait {
 public:
  // Trajectories of `root` computed from 0 to `period` (further periods add to endTime).
  PhasePortrait(Scheme* root, double period, PhasePortraitHost* host);
  ~PhasePortrait();
  PhasePortrait(const PhasePortrait&) = delete;
  PhasePortrait& operator=(const PhasePortrait&) = delete;

  // Marks the trajectories with the same names "-" (kept, never recomputed), adds one new
  // trajectory, or one per sweep value of g_ppSweepFrom.. g_ppSweepTo by g_ppSweepStep (newest
  // first), and computes all. A sweep whose step no longer moves the value, or with more than
  // the limit of trajectories, shows "Слишком большое число траекторий!" and adds nothing (false).
  bool AddTrajectories(const char16_t* xName, const char16_t* yName, double step, const char16_t* variableName);
  // Computes every trajectory, newest first, until one fails or computing is cleared. Holds the
  // root's busy mark; on a busy root nothing happens.
  void CalculateAll();
  // Computes trajectory `index` of `count` from the reset state; false when the scheme failed its
  // check or reset (the block is shown). A trajectory whose X point is gone stays as it is.
  bool CalculateItem(PPPlot& plot, int index, int count);
  bool IsIdle() const { return !computing; }
  int Count() const;

  PPPlot* plots = nullptr;  // owned, newest first
  double endTime;
  double period;
  bool computing = false;

 private:
  void SetProgress(int position);

  Scheme* root_;
  PhasePortraitHost* host_;
};

// What the OK button of the setup dialog finds: X entry `xIndex` and Y entry `yIndex` (the Y list
// starts with "dX/dt", so the same point is yIndex = xIndex + 1), the sweep bounds when `sweep`.
// Shows the message and returns false when the dialog must stay open.
bool CheckPhasePortraitSetup(int xIndex, int yIndex, bool sweep, double from, double to);
// A sweep from `from` to `to` by `step` within the limit of trajectories, its step moving the value
// all the way; else shows "Слишком большое число траекторий!" and returns false. A step of 1e-9 or
// less, which the sweep would replace by 0.1, shows "Шаг изменения переменной должен быть больше
// 1e-9!" and returns false.
bool CheckSweepTrajectories(double from, double to, double step);
// Before the setup dialog: the root's blocks must pass their checks (the first failing one is
// shown, false), then the default step and period for the root.
bool PreparePhasePortrait(Scheme* root);
// After the setup dialog: its step and period become the shared ones.
void AcceptPhasePortraitSetup(double step, double period);
