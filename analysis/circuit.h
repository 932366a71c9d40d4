// The contour of a frequency analysis: the curve record of the frequency windows (CircuitPlot with
// its CustomData), the settings the contour dialog remembers, and the dialog's computations (OK and
// the steady value "Авто") as functions of the chosen points.
#pragma once
#include <cstdint>
#include <string>

#include "model/root_forms.h"
#include "model/transfer_function.h"

class Nonlinearity;
class Scheme;
namespace blk {
class Block;
class Point;
}

// The contour dialog's remembered choices and the desired controller time constant (seconds).
extern bool g_harmonicBalance;     // false at start
extern double g_steadyInputValue;  // 0.0 at start
extern double g_controllerTime;    // 0.1 at start

// The data of one curve: deleted through this base.
class CustomData {
 public:
  CustomData() = default;
  virtual ~CustomData() = default;
  CustomData(const CustomData&) = delete;
  CustomData& operator=(const CustomData&) = delete;
};

// A log-frequency curve: W(s) in zero/pole form.
class WSCustomData : public CustomData {
 public:
  // Takes the source's roots over (the source is left without roots) and copies its delay.
  explicit WSCustomData(ZeroPoleForm& source);

  ZeroPoleForm form;
};

// One curve of a frequency window; the window's list owns it.
struct CircuitPlot {
  // Zero fields and a random dark colour (three Rand draws: green, blue, red, each scaled to
  // 0..255, drawn again while their sum is 384 or more).
  CircuitPlot();
  ~CircuitPlot();
  CircuitPlot(const CircuitPlot&) = delete;
  CircuitPlot& operator=(const CircuitPlot&) = delete;

  // name := "%s - %s" of the two point names, cut to 255 characters; an empty result stores null.
  void SetName(const char16_t* from, const char16_t* to);
  // Replaces the name with a copy of text (null or "" store null).
  void SetNameText(const char16_t* text);
  void SetData(CustomData* newData);

  CircuitPlot* next = nullptr;
  uint32_t colour = 0;
  double cursorAmplitude = 0.0;
  double cursorPhase = 0.0;
  char16_t* name = nullptr;   // owned
  CustomData* data = nullptr;  // owned
};

// Deletes a curve list from its head.
void DeleteCircuitPlots(CircuitPlot* first);

// The g_calcStep of a contour computation: the step half of the transient default rule for the
// root of `scheme`, so that discrete blocks describe themselves at a step in line with the root.
void AlignCalcStepWithRoot(Scheme* scheme);

// What the contour dialog answers after a computation: done, refused with the message shown, or
// refused with the focus to give one of its lists.
enum class ContourAnswer {
  kAccepted,
  kRefused,
  kFocusFromList,
  kFocusToList,
  kCancelled,  // "Авто" stopped by its host: no value
};

// The dialog's options and chosen points.
struct ContourRequest {
  Scheme* scheme = nullptr;  // the root scheme the dialog was opened on
  blk::Point* from = nullptr;
  blk::Point* to = nullptr;
  bool harmonicBalance = false;  // the harmonic-balance box exists and is checked
  bool popov = false;
  bool hasSteadyEdit = false;    // the steady-value edit exists ...
  double steadyEditValue = 0.0;  // ... and holds this
};

// The dialog's results. The nonlinear part is owned here (Nonlinearity::Delete).
struct ContourResult {
  ContourResult() = default;
  ~ContourResult();
  ContourResult(const ContourResult&) = delete;
  ContourResult& operator=(const ContourResult&) = delete;
  void SetNonlinearPart(Nonlinearity* part);

  TransferFunction transferFunction;
  Nonlinearity* nonlinearPart = nullptr;
  double steadyValue = 0.0;
  double popovBound = -1.0;
  std::u16string lastFrom;  // the names to remember as the last chosen points
  std::u16string lastTo;
};

// OK of the contour dialog: checks the points, remembers their names, checks the scheme, aligns the
// step, finds the nonlinear part (harmonic balance or Popov), takes the steady value, the Popov
// bound and W(s). Every refusal is shown through the notifier first.
ContourAnswer AcceptContour(const ContourRequest& request, ContourResult& result);

// The host of the steady-value run: Pump is called every 501 steps and answers true to stop.
class SteadyRunHost {
 public:
  virtual ~SteadyRunHost() = default;
  virtual bool Pump() = 0;
};

// "Авто": the mean of what the first nonlinear block of the contour sees at its input 0, over
// steps 1000 to 8000 of a run at a twentieth of the root's largest step. On kAccepted *value holds
// it; a busy root is refused silently; a nonlinear part found stays in result.
ContourAnswer ComputeSteadyInput(const ContourRequest& request, ContourResult& result, SteadyRunHost* host,
                                 double* value);
