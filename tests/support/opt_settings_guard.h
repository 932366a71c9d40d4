// Saves every process-wide optimisation setting (and the calculation step and period) and puts
// them back, for tests that change them.
#pragma once
#include <cstdlib>

#include "analysis/optimisation.h"
#include "analysis/transient_run.h"
#include "blocks/sampling.h"
#include "model/text.h"

// Field initialisers take the snapshot when the guard is constructed, and the destructor writes it
// back, so a test declares one before its first change. Numbers and flags are plain copies, while
// the three point names are heap strings the guard owns until it hands them to the globals. A
// setting added here needs both a field and a line in the destructor.
struct OptSettingsGuard {
  double step = g_calcStep, period = g_calcPeriod;
  // A copy, not the pointer: the test may free or replace the global string meanwhile.
  char16_t* inputPoint = CopyString(g_optInputPoint);
  char16_t* outputPoint = CopyString(g_optOutputPoint);
  char16_t* loadPoint = CopyString(g_optLoadPoint);
  bool useLoad = g_optUseLoad;
  int kind = g_optOutputKind, inputLevels = g_optInputLevels, loadLevels = g_optLoadLevels;
  double inMin = g_optInputMin, inMax = g_optInputMax, loadMin = g_optLoadMin, loadMax = g_optLoadMax;
  int method = g_optMethod, n = g_optGridPoints, iterations = g_optIterations, mode = g_optQualityMode;
  int weights[4] = {g_optWeightError, g_optWeightTime, g_optWeightOvershoot, g_optWeightVibration};
  double maxError = g_optMaxError, from = g_optTimeFrom, to = g_optTimeTo;
  double maxOvershoot = g_optMaxOvershoot, maxVibration = g_optMaxVibration;
  int sortColumn = g_optSortColumn, sortDirection = g_optSortDirection;

  OptSettingsGuard() = default;
  // Two guards holding the same strings would have the second free the name the first had just put
  // back.
  OptSettingsGuard(const OptSettingsGuard&) = delete;
  OptSettingsGuard& operator=(const OptSettingsGuard&) = delete;
  ~OptSettingsGuard() {
    g_calcStep = step;
    g_calcPeriod = period;
    Put(g_optInputPoint, inputPoint);
    Put(g_optOutputPoint, outputPoint);
    Put(g_optLoadPoint, loadPoint);
    g_optUseLoad = useLoad;
    g_optOutputKind = kind;
    g_optInputLevels = inputLevels;
    g_optLoadLevels = loadLevels;
    g_optInputMin = inMin;
    g_optInputMax = inMax;
    g_optLoadMin = loadMin;
    g_optLoadMax = loadMax;
    g_optMethod = method;
    g_optGridPoints = n;
    g_optIterations = iterations;
    g_optQualityMode = mode;
    g_optWeightError = weights[0];
    g_optWeightTime = weights[1];
    g_optWeightOvershoot = weights[2];
    g_optWeightVibration = weights[3];
    g_optMaxError = maxError;
    g_optTimeFrom = from;
    g_optTimeTo = to;
    g_optMaxOvershoot = maxOvershoot;
    g_optMaxVibration = maxVibration;
    g_optSortColumn = sortColumn;
    g_optSortDirection = sortDirection;
  }

 private:
  // Frees whatever string the test left, then passes ownership of the saved one to the setting, so
  // the guard must not free it afterwards.
  static void Put(char16_t*& setting, char16_t* saved) {
    std::free(setting);
    setting = saved;
  }
};
