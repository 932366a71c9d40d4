// Parametric optimisation without windows: the process-wide settings, one run of the root scheme
// with forced levels, the quality figures and criterion, the candidates and the five searches.
#pragma once
#include <cstdint>
#include <functional>

#include "model/array.h"

class Scheme;
struct SchemeVariable;
namespace blk {
class Point;
class Output;
}  // namespace blk

// Settings shared by every optimisation of the process (never saved; the dialog loads and stores them).
extern char16_t* g_optInputPoint;  // owned; null when unset
extern char16_t* g_optOutputPoint;
extern char16_t* g_optLoadPoint;
extern bool g_optUseLoad;
extern int g_optOutputKind;  // 0: output against the input; 1: the output is an error signal
extern double g_optInputMin, g_optInputMax;
extern int g_optInputLevels;
extern double g_optLoadMin, g_optLoadMax;
extern int g_optLoadLevels;
extern int g_optMethod;  // OptMethod
extern int g_optGridPoints;
extern int g_optIterations;
extern int g_optQualityMode;  // 0: weighted criterion; 1: multi-criteria search
extern int g_optWeightError, g_optWeightTime, g_optWeightOvershoot, g_optWeightVibration;
extern double g_optMaxError;
extern double g_optTimeFrom, g_optTimeTo;
extern double g_optMaxOvershoot;
extern double g_optMaxVibration;
extern int g_optSortColumn, g_optSortDirection;

enum OptMethod { kOptCombined = 0, kOptCoordinate = 1, kOptGradient = 2, kOptRandom = 3, kOptFull = 4 };
// The method combo box's texts, by OptMethod.
extern const char16_t* const kOptMethodNames[5];

// A calculation step of 0 or below, refused by the search and by the dialog's field as typed.
constexpr const char16_t* kOptStepNotPositive = u"Такт расчета должен больше нуля!";

// The criterion of a set of variables that cannot be run (failing check, failing run, a figure
// that is not a number): worse than any finite criterion.
constexpr double kOptFailedCriterion = 1e20;

// The outcome of one run.
struct OptRunResult {
  double error = 0;
  double settlingTime = 0;  // seconds
  double overshoot = 0;     // percent
  double vibration = 0;     // percent
};

// The four figures of `steps` samples of a run at input level `input` with step `step`. Kind 0
// compares the steady value m (mean of the last 15 %) with the input, kind 1 takes the output as
// an error signal. The settling band is max(|m|/100, v) and the vibration 100·v/|r|, so a negative
// steady value keeps its band; with no sample outside the band the settling time is 0.
OptRunResult ComputeRunFigures(const double* samples, uint64_t steps, int outputKind, double input, double step);

// One parameter of a search: a ticked scheme variable and its range (min <= max).
struct OptVarRange {
  bool ticked = true;
  SchemeVariable* variable = nullptr;
  double minimum = 0;
  double maximum = 0;
};

// One candidate of the multi-criteria search: the parameter values in list order, then the four
// maxima of its evaluation (error, settling time, overshoot, vibration).
struct MulticriteryItem {
  double* values = nullptr;  // owned, count + 4 doubles
  int count = 0;
  double Figure(int i) const { return values[count + i]; }
};

// What an evaluation shows in the result labels.
struct OptFigures {
  double maxError = 0;
  double maxSettlingTime = 0;
  double lastOvershoot = 0;   // of the last run (last input level at the last load level)
  double lastVibration = 0;
  double criterion = 0;
};

// The window side of a search.
class OptSearchHost {
 public:
  virtual ~OptSearchHost() = default;
  // Dispatches a bounded number of pending messages (the stop button lives there).
  virtual void Pump() = 0;
  // The progress bar, 0..1000; called only when the position changes.
  virtual void SetProgress(int position) = 0;
  virtual void ShowFigures(const OptFigures& figures) = 0;
};

// What run preparation found; the dialog shows the first tab and focuses the field named.
enum class OptPrepareResult { kReady, kBadStep, kTooManySteps, kOutOfMemory };

class OptSearch {
 public:
  OptSearch(Scheme* root, OptSearchHost* host);
  ~OptSearch();
  OptSearch(const OptSearch&) = delete;
  OptSearch& operator=(const OptSearch&) = delete;

  // Stores the step and period into g_calcStep and g_calcPeriod, checks them (messages shown
  // here), computes the steps of one run and allocates the sample buffer. The run later uses this
  // step even when a block's check rewrites g_calcStep.
  OptPrepareResult Prepare(double step, double period);
  // Frees the sample buffer once a search has ended (runs then fail until the next Prepare).
  void ReleaseSamples();
  // The view points of the search; `load` null (or g_optUseLoad false) runs without a load.
  void SetPoints(blk::Point* input, blk::Point* output, blk::Point* load);
  // Appends a parameter (not owned; must outlive the search); false when memory runs out.
  bool AddParameter(OptVarRange* range) { return parameters.Add(range) >= 0; }

  // One run at the given levels; false (out unchanged) when a block refuses the reset or the run
  // throws.
  bool Simulate(double input, double load, OptRunResult& out);
  // The criterion of the current variable values over every level (1e20 when the scheme fails its
  // check, any run fails, or it is not finite); with `display` the figures are shown and a
  // multi-criteria candidate may be recorded. Pumps the host at the end.
  double EvaluateCriterion(bool display);
  void ClearCandidates();

  // The whole search with `method` (OptMethod): start values saved and restored after a stop,
  // candidates cleared, forced levels taken back at the end. Holds the root's busy mark; on a busy
  // root nothing happens.
  void Run(int method);
  void CoordinateDescent();
  void GradientDescent(int progressStart);
  void RandomSearch(int progressSpan);
  void FullSearch();
  // Moves the bar (clamped to 0..1000), telling the host only when it changed.
  void SetProgress(int position);

  // The criterion the methods call: EvaluateCriterion unless a test binds another.
  std::function<double(bool display)> objective;

  ArrayOf<OptVarRange*> parameters;
  ArrayOf<MulticriteryItem*> candidates;
  bool stopRequested = false;
  uint64_t steps = 0;
  double step = 0;
  int progress = 0;

 private:
  double Evaluate(bool display);
  double Value(int64_t i) const;
  void SetValue(int64_t i, double v);
  void RecordCandidate(const OptRunResult& maxima);
  void ReleaseForcing();

  Scheme* root_;
  OptSearchHost* host_;
  blk::Point* inputPoint_ = nullptr;
  blk::Point* outputPoint_ = nullptr;
  blk::Point* loadPoint_ = nullptr;
  blk::Output* forcedInput_ = nullptr;
  blk::Output* forcedLoad_ = nullptr;
  double* samples_ = nullptr;  // owned, `steps` doubles
};
