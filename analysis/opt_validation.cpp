// The checks of an optimisation start, in the order the user meets them.
#include "analysis/opt_validation.h"

#include <cstdlib>

#include "model/notifier.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"

namespace {

// Stores a point name as the owned setting (null when empty).
void StoreName(char16_t*& setting, const std::u16string& name) {
  // The setting owns its string, so the old one is released before the pointer is replaced.
  std::free(setting);
  setting = name.empty() ? nullptr : CopyString(name.c_str());
}

// The output feeding a point's input, or null.
const blk::Output* Feed(const blk::Point* point) { return point->inputs[0]->connected; }

// The three failures of a named point: no name, no such point, fed by nothing.
struct PointMessages {
  const char16_t* unnamed;
  const char16_t* missing;
  const char16_t* unfed;
};

const PointMessages kInputMessages = {u"Задайте точку входа!", u"Точка входа не найдена!",
                                      u"Точка входа должна быть хоть к чему-то подключена!"};
const PointMessages kOutputMessages = {u"Задайте точку выхода или точку сигнала ошибки!", u"Выходная точка не найдена!",
                                       u"Выходная точка должна быть хоть куда-нибудь подключена!"};
const PointMessages kLoadMessages = {u"Задайте точку входа сигнала нагрузки!",
                                     u"Точка входа сигнала нагрузки не найдена!",
                                     u"Точка входа сигнала нагрузки должна быть хоть к чему-нибудь подключена!"};

// Stores the name into its setting, finds the point (root and inner schemes) and checks that it
// is fed: the point, or null with the failure's message.
blk::Point* ResolvePoint(Scheme* root, char16_t*& setting, const std::u16string& name, const PointMessages& m,
                         const char16_t** message) {
  // The name is stored before it is looked up, so the setting keeps what was entered even when the
  // point is not found. The message is set ahead of each test and names the failure only when null
  // is returned; after success it still holds the last text.
  StoreName(setting, name);
  *message = m.unnamed;
  if (!setting) return nullptr;
  blk::Point* point = root->FindPoint(setting, nullptr);
  *message = m.missing;
  if (!point) return nullptr;
  *message = m.unfed;
  return Feed(point) ? point : nullptr;
}

// Reports a failed check: the tab with the faulty field is shown first, then the error, and the
// result carries the same place back to the caller. badEntry stays -1 unless one row of the
// variable list is to blame.
class Checker {
 public:
  Checker(const OptRunHooks& hooks) : hooks_(hooks) {}
  OptRunCheck Fail(const char16_t* message, int tab, OptField field, int badEntry = -1) {
    if (hooks_.showTab) hooks_.showTab(tab);
    ShowError(message, u"Ошибка");
    return {false, tab, field, badEntry};
  }

 private:
  const OptRunHooks& hooks_;
};

}  // namespace

// Checks and stores in one pass: form values go into the g_opt settings as their turn comes, and
// the first failure returns at once. A start refused at the output point has therefore already
// replaced the input settings, while later ones keep their previous values. The order of the
// checks decides which message the user sees.
OptRunCheck ValidateOptRun(const OptFormValues& v, Scheme* root, std::vector<OptEntry>& entries, OptSearch& search,
                           const OptRunHooks& hooks) {
  Checker c(hooks);
  const char16_t* message = nullptr;
  blk::Point* input = ResolvePoint(root, g_optInputPoint, v.inputPoint, kInputMessages, &message);
  if (!input) return c.Fail(message, 0, OptField::kInputPoint);
  // Stored before the comparison, so refused limits stay in the settings. Equal limits pass: 5 to
  // 5 is accepted, 5 to 4 is not.
  g_optInputMin = v.inputMin;
  g_optInputMax = v.inputMax;
  g_optInputLevels = v.inputLevels;
  if (g_optInputMax < g_optInputMin)
    return c.Fail(u"Максимальное значение входного сигнала должно быть больше минимального!", 0, OptField::kInputMax);

  blk::Point* output = ResolvePoint(root, g_optOutputPoint, v.outputPoint, kOutputMessages, &message);
  if (!output) return c.Fail(message, 0, OptField::kOutputPoint);
  // Two points on one block output watch the same signal.
  if (Feed(output) == Feed(input))
    return c.Fail(u"Входная и выходная точки не должны совпадать!", 0, OptField::kOutputPoint);
  g_optOutputKind = v.outputKind;
  // A negative kind means that no criterion is chosen; the method and the quality mode below
  // follow the same rule.
  if (g_optOutputKind < 0) return c.Fail(u"Необходимо выбрать критерий!", 0, OptField::kOutputKind);

  g_optUseLoad = v.useLoad;
  blk::Point* load = nullptr;
  // Without a load its point stays null and the stored load name, limits and levels are left as
  // they were.
  if (g_optUseLoad) {
    load = ResolvePoint(root, g_optLoadPoint, v.loadPoint, kLoadMessages, &message);
    if (!load) return c.Fail(message, 0, OptField::kLoadPoint);
    // Compared by feeding output, as with the input and output points: two differently named
    // points on one block output count as the same signal.
    if (Feed(load) == Feed(input))
      return c.Fail(u"Точка входа сигнала нагрузки не должна совпадать с точкой входа сигнала управления!", 0,
                    OptField::kLoadPoint);
    if (Feed(load) == Feed(output))
      return c.Fail(u"Точка входа сигнала нагрузки не должна совпадать с точкой выхода!", 0, OptField::kLoadPoint);
    g_optLoadMin = v.loadMin;
    g_optLoadMax = v.loadMax;
    if (g_optLoadMax < g_optLoadMin)
      return c.Fail(u"Максимальное значение сигнала нагрузки должно быть больше минимального!", 0,
                    OptField::kLoadMax);
    g_optLoadLevels = v.loadLevels;
  }

  // Prepare reports its own failures, so these cases return directly instead of going through
  // Fail, which would show a second message. Running out of memory belongs to no field, hence tab
  // -1 and kNone.
  switch (search.Prepare(v.step, v.period)) {  // shows its own message
    case OptPrepareResult::kReady: break;
    case OptPrepareResult::kBadStep:
      if (hooks.showTab) hooks.showTab(0);
      return {false, 0, OptField::kStep, -1};
    case OptPrepareResult::kTooManySteps:
      if (hooks.showTab) hooks.showTab(0);
      return {false, 0, OptField::kPeriod, -1};
    case OptPrepareResult::kOutOfMemory:
      return {false, -1, OptField::kNone, -1};
  }

  // Reached only once Prepare is ready, and ahead of the loop, so the ticks and ranges are read
  // after the hook has run.
  if (hooks.afterStepChecks) hooks.afterStepChecks();
  search.ClearCandidates();
  g_optSortColumn = -1;
  g_optSortDirection = 1;
  // The parameter list is rebuilt from the ticks on each start; without the reset, parameters of
  // an earlier start would remain in it.
  search.parameters.count = 0;
  for (size_t i = 0; i < entries.size(); ++i) {
    OptVarRange& r = entries[i].range;
    if (!r.ticked) continue;
    // The index goes back as badEntry to point at the offending row. Unticked rows are skipped
    // before this test, so their limits may be in any order.
    if (r.minimum > r.maximum)
      return c.Fail(u"Минимальное значение диапазона параметра должно быть меньше максимального!", 1,
                    OptField::kVariableGrid, static_cast<int>(i));
    // The search keeps the address of the range inside the vector, so entries must not grow,
    // shrink or be reordered while the list is in use; FindEntriesAgain rebuilds it after
    // removals.
    search.AddParameter(&r);
  }
  if (search.parameters.count == 0)
    return c.Fail(u"Необходимо выбрать один или несколько оптимизируемых параметров!", 1, OptField::kVariableGrid);
  // Done before the method and quality checks, so a start refused there still leaves its ranges
  // remembered.
  RememberSearchRanges(search.parameters, g_rememberedRanges);

  g_optMethod = v.method;
  if (g_optMethod < 0) return c.Fail(u"Необходимо выбрать метод поиска!", 2, OptField::kMethod);
  g_optGridPoints = v.gridPoints;
  g_optIterations = v.iterations;
  g_optQualityMode = v.qualityMode;
  if (g_optQualityMode < 0) return c.Fail(u"Необходимо способ оценки качества!", 2, OptField::kQuality);
  // Mode 1 takes limits, any other non-negative mode takes the four weights. Only the chosen group
  // is written; the other keeps its earlier values.
  if (g_optQualityMode == 1) {
    g_optMaxError = v.maxError;
    g_optTimeFrom = v.timeFrom;
    g_optTimeTo = v.timeTo;
    if (g_optTimeTo < g_optTimeFrom)
      return c.Fail(u"Минимальное время переходного процесса должно быть меньше максимального!", 2,
                    OptField::kTimeFrom);
    g_optMaxOvershoot = v.maxOvershoot;
    g_optMaxVibration = v.maxVibration;
  } else {
    g_optWeightError = v.weights[0];
    g_optWeightTime = v.weights[1];
    g_optWeightOvershoot = v.weights[2];
    g_optWeightVibration = v.weights[3];
  }
  // The search receives its points only after the last check has passed; load is null when no load
  // is used.
  search.SetPoints(input, output, load);
  return {true, -1, OptField::kNone, -1};
}
