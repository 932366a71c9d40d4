// The checks of "Запуск!" over what the optimisation dialog read and the scheme: each setting is
// stored into its process-wide variable as it is read, so settings read before a failing check
// keep their new values.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "analysis/opt_ranges.h"
#include "analysis/optimisation.h"

class Scheme;

// What the dialog's controls hold; a combo box without a selection reads -1.
struct OptFormValues {
  std::u16string inputPoint;
  double inputMin = 0, inputMax = 0;
  int inputLevels = 1;
  std::u16string outputPoint;
  int outputKind = -1;
  bool useLoad = false;
  std::u16string loadPoint;
  double loadMin = 0, loadMax = 0;
  int loadLevels = 1;
  double step = 0, period = 0;
  int method = -1;
  int gridPoints = 0, iterations = 0;
  int qualityMode = -1;
  int weights[4] = {0, 0, 0, 0};  // error, settling time, overshoot, vibration
  double maxError = 0, timeFrom = 0, timeTo = 0, maxOvershoot = 0, maxVibration = 0;
};

// The control a failed check puts the focus on.
enum class OptField {
  kNone,
  kInputPoint,
  kInputMax,
  kOutputPoint,
  kOutputKind,
  kLoadPoint,
  kLoadMax,
  kStep,
  kPeriod,
  kVariableGrid,
  kMethod,
  kQuality,
  kTimeFrom,
};

struct OptRunCheck {
  bool ok = false;
  int tab = -1;                  // the tab a failure shows (-1: none)
  OptField field = OptField::kNone;
  int badEntry = -1;             // a ticked entry whose minimum is above its maximum
};

// The dialog's part between the checks: `showTab` before each failure's message (the step checks
// show their own message first), `afterStepChecks` once the step and period passed (the old
// results go).
struct OptRunHooks {
  std::function<void(int tab)> showTab;
  std::function<void()> afterStepChecks;
};

// Runs the checks in order, showing each failure's message (caption "Ошибка"). On success the
// search holds the step, the samples, the points and the ticked entries as its parameters, its
// candidates are cleared, the sort is reset and the remembered ranges are the parameters'.
OptRunCheck ValidateOptRun(const OptFormValues& values, Scheme* root, std::vector<OptEntry>& entries,
                           OptSearch& search, const OptRunHooks& hooks);
