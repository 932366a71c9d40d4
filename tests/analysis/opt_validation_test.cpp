// The checks of an optimisation start: the 23 failures in order with their tab, focus and what is
// already stored, and what a passing start leaves in the search.
#include "analysis/opt_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/linear.h"
#include "blocks/generators.h"
#include "model/points.h"
#include "model/text.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/opt_settings_guard.h"

namespace {

// Two sources: "in" and "in2" on the first, "load" on the second; "out" and "out2" on a gain's
// output; "free" fed by nothing. The gain reads the variable K.
struct PointScheme {
  // Both input points hang on the first generator's output 0 and both output points on the gain's
  // output 0. The twins "in2" and "out2" give tests 8, 13 and 14 a point with a different name on
  // the same output, so those checks have to compare connections and not names.
  PointScheme() {
    source = h.Add<blk::IdentityGenerator>();
    auto* second = h.Add<blk::IdentityGenerator>();
    auto* gain = h.Add<blk::Proportional>();
    BlockHarness::SetTexts(gain, {u"K"});
    h.scheme.variables->Append(u"K", 1.0);
    BlockHarness::Connect(source, 0, gain, 0);
    Named(u"in", source);
    Named(u"in2", source);
    Named(u"load", second);
    Named(u"out", gain);
    Named(u"out2", gain);
    Named(u"free", nullptr);
  }
  // Attaches the point's input 0 to output 0 of the given block. With a null block the point
  // exists and can be found by name but has no source, which is the state tests 3, 7 and 12 need.
  void Named(const char16_t* name, blk::Block* from) {
    auto* p = h.Add<blk::Point>();
    p->SetName(name);
    if (from) BlockHarness::Connect(from, 0, p, 0);
  }
  BlockHarness h;
  blk::Block* source;
};

// The change is a plain function pointer, so a lambda in the table can't capture anything and
// works only on the form values and entries handed to it. Those two are carried from step to step,
// so moving or dropping a row changes the state in which the later rows start.
struct Step {
  const char* what;
  void (*change)(OptFormValues& v, std::vector<OptEntry>& entries);
  const char16_t* message;  // null: the start passes
  // Expected both in the returned check and, for a failure, as the argument of the tab hook. The
  // passing row has -1 here together with kNone.
  int tab;
  OptField field;
};

// Each step mends the previous failure and makes (or leaves) the next one.
const Step kSteps[] = {
    {"1 no input", [](OptFormValues& v, std::vector<OptEntry>&) { v.inputPoint = u""; }, u"Задайте точку входа!", 0,
     OptField::kInputPoint},
    {"2 unknown input", [](OptFormValues& v, std::vector<OptEntry>&) { v.inputPoint = u"nope"; },
     u"Точка входа не найдена!", 0, OptField::kInputPoint},
    {"3 input fed by nothing", [](OptFormValues& v, std::vector<OptEntry>&) { v.inputPoint = u"free"; },
     u"Точка входа должна быть хоть к чему-то подключена!", 0, OptField::kInputPoint},
    {"4 input levels reversed",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       // Mends the unconnected point of step 3 and turns the levels round: 1.0 as minimum against
       // 0.5 as maximum. The focus is expected on the maximum, so step 5 mends it by raising that
       // field to 1.0.
       v.inputPoint = u"in";
       v.inputMin = 1.0;
       v.inputMax = 0.5;
     },
     u"Максимальное значение входного сигнала должно быть больше минимального!", 0, OptField::kInputMax},
    {"5 no output", [](OptFormValues& v, std::vector<OptEntry>&) { v.inputMax = 1.0; },
     u"Задайте точку выхода или точку сигнала ошибки!", 0, OptField::kOutputPoint},
    {"6 unknown output", [](OptFormValues& v, std::vector<OptEntry>&) { v.outputPoint = u"nope"; },
     u"Выходная точка не найдена!", 0, OptField::kOutputPoint},
    {"7 output fed by nothing", [](OptFormValues& v, std::vector<OptEntry>&) { v.outputPoint = u"free"; },
     u"Выходная точка должна быть хоть куда-нибудь подключена!", 0, OptField::kOutputPoint},
    {"8 output on the input's block output", [](OptFormValues& v, std::vector<OptEntry>&) { v.outputPoint = u"in2"; },
     u"Входная и выходная точки не должны совпадать!", 0, OptField::kOutputPoint},
    {"9 no output kind", [](OptFormValues& v, std::vector<OptEntry>&) { v.outputPoint = u"out"; },
     u"Необходимо выбрать критерий!", 0, OptField::kOutputKind},
    {"10 load without point",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       // Kind 0 mends step 9. Switching the load on is what brings the load checks into play, and
       // no earlier row has named a load point.
       v.outputKind = 0;
       v.useLoad = true;
     },
     u"Задайте точку входа сигнала нагрузки!", 0, OptField::kLoadPoint},
    {"11 unknown load", [](OptFormValues& v, std::vector<OptEntry>&) { v.loadPoint = u"nope"; },
     u"Точка входа сигнала нагрузки не найдена!", 0, OptField::kLoadPoint},
    {"12 load fed by nothing", [](OptFormValues& v, std::vector<OptEntry>&) { v.loadPoint = u"free"; },
     u"Точка входа сигнала нагрузки должна быть хоть к чему-нибудь подключена!", 0, OptField::kLoadPoint},
    {"13 load on the input's block output", [](OptFormValues& v, std::vector<OptEntry>&) { v.loadPoint = u"in2"; },
     u"Точка входа сигнала нагрузки не должна совпадать с точкой входа сигнала управления!", 0, OptField::kLoadPoint},
    {"14 load on the output's block output", [](OptFormValues& v, std::vector<OptEntry>&) { v.loadPoint = u"out2"; },
     u"Точка входа сигнала нагрузки не должна совпадать с точкой выхода!", 0, OptField::kLoadPoint},
    {"15 load levels reversed",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       // The second generator's output is shared with neither the input nor the output point, so
       // tests 13 and 14 pass and the reversed levels 1.0 and 0.0 are reached.
       v.loadPoint = u"load";
       v.loadMin = 1.0;
       v.loadMax = 0.0;
     },
     u"Максимальное значение сигнала нагрузки должно быть больше минимального!", 0, OptField::kLoadMax},
    {"16 negative step",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       v.loadMax = 2.0;
       // Needed by no check in the table; the 3 is read back after the loop to show that the load
       // fields were stored.
       v.loadLevels = 3;
       v.step = -1.0;
       // The period stays 20 for the remaining rows. Step 17's 0.25 then gives 80 steps, fewer
       // than the hundred required, and step 18's 1e-7 gives 200 million, which is too many.
       v.period = 20.0;
     },
     u"Такт расчета должен больше нуля!", 0, OptField::kStep},
    {"17 step above a hundredth of the period", [](OptFormValues& v, std::vector<OptEntry>&) { v.step = 0.25; },
     u"Такт расчета должен быть на два порядка меньше, чем период расчета!", 0, OptField::kStep},
    {"18 too many steps", [](OptFormValues& v, std::vector<OptEntry>&) { v.step = 1e-7; },
     u"Слишком большой период расчета для такого мелкого шага расчета. Переходный процесс займет много времени на "
     u"построение и займет много памяти компьютера!",
     0, OptField::kPeriod},
    {"19 reversed range",
     [](OptFormValues& v, std::vector<OptEntry>& e) {
       v.step = 0.01;
       // The range is looked at only while the entry is ticked: step 20 leaves 5..1 in place,
       // merely unticks it, and gets the message about nothing being ticked instead of the one
       // about the range.
       e[0].range.ticked = true;
       e[0].range.minimum = 5.0;
       e[0].range.maximum = 1.0;
     },
     u"Минимальное значение диапазона параметра должно быть меньше максимального!", 1, OptField::kVariableGrid},
    {"20 nothing ticked", [](OptFormValues&, std::vector<OptEntry>& e) { e[0].range.ticked = false; },
     u"Необходимо выбрать один или несколько оптимизируемых параметров!", 1, OptField::kVariableGrid},
    {"21 no method",
     [](OptFormValues&, std::vector<OptEntry>& e) {
       e[0].range.ticked = true;
       // With the maximum still 1.0 from step 19 the range becomes 0.5..1.0, which is in order.
       // The 0.5 is also the minimum expected among the remembered ranges at the end.
       e[0].range.minimum = 0.5;
     },
     u"Необходимо выбрать метод поиска!", 2, OptField::kMethod},
    {"22 no quality measure",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       v.method = kOptFull;
       // A distinctive count that is read back from the global setting after the loop.
       v.gridPoints = 7;
       v.iterations = 30;
     },
     u"Необходимо способ оценки качества!", 2, OptField::kQuality},
    {"23 settling window reversed",
     [](OptFormValues& v, std::vector<OptEntry>&) {
       // Mode 1 brings the target fields into the check. The window 3..1 fails, and the last row
       // mends it with an upper end of 4; the error and overshoot limits are there to be read back
       // later.
       v.qualityMode = 1;
       v.maxError = 0.5;
       v.timeFrom = 3.0;
       v.timeTo = 1.0;
       v.maxOvershoot = 9.0;
     },
     u"Минимальное время переходного процесса должно быть меньше максимального!", 2, OptField::kTimeFrom},
    {"passes", [](OptFormValues& v, std::vector<OptEntry>&) { v.timeTo = 4.0; }, nullptr, -1, OptField::kNone},
};

// One form, one entry list and one search go through all the rows, so the assertions after the
// loop see what 23 failed starts and one good one left behind together.
TEST(OptValidation, TheChecksInOrderWithTabFocusAndStoredSettings) {
  OptSettingsGuard guard;
  // Any value other than -1 would do; it makes the -1 expected at the end proof that a start reset
  // the sort column.
  g_optSortColumn = 2;
  PointScheme s;
  std::vector<OptEntry> entries = BuildOptEntries(s.h.scheme.variables, RememberedRangeList());
  ASSERT_EQ(entries.size(), 1u);
  OptSearch search(&s.h.scheme, nullptr);
  std::vector<std::string> events;
  int cleared = 0;
  OptRunHooks hooks{[&](int tab) { events.push_back("tab " + std::to_string(tab)); }, [&] { ++cleared; }};
  OptFormValues v;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.what);
    step.change(v, entries);
    // Messages and tab events are counted per step, so whatever the previous start left has to go
    // first.
    s.h.notifier.Clear();
    events.clear();
    OptRunCheck check = ValidateOptRun(v, &s.h.scheme, entries, search, hooks);
    EXPECT_EQ(check.ok, step.message == nullptr);
    EXPECT_EQ(check.tab, step.tab);
    EXPECT_EQ(check.field, step.field);
    std::vector<std::u16string> messages = s.h.notifier.Messages();
    if (step.message) {
      // Exactly one message means that the checks end at the first failure. The assertion also
      // protects the index 0 used below.
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_TRUE(messages[0] == step.message);
      EXPECT_EQ(s.h.notifier.calls[0].caption, u"Ошибка");
      ASSERT_EQ(events.size(), 1u);
      EXPECT_EQ(events[0], "tab " + std::to_string(step.tab));
    } else {
      EXPECT_TRUE(messages.empty());
    }
  }
  // What the failures stored on the way, each at the moment it was read.
  EXPECT_TRUE(StringsEqual(g_optInputPoint, u"in"));
  // The rows before stored or tried "nope", "free", "in2" and "out2" as well; the value of the
  // last start is the one that counts.
  EXPECT_TRUE(StringsEqual(g_optLoadPoint, u"load"));
  EXPECT_EQ(g_optLoadLevels, 3);
  EXPECT_EQ(g_calcStep, 0.01);
  EXPECT_EQ(g_optGridPoints, 7);
  EXPECT_EQ(g_optMaxError, 0.5);
  EXPECT_EQ(g_optMaxOvershoot, 9.0);
  EXPECT_EQ(g_optSortColumn, -1);
  // Rows 19 to 23 and the passing one make 5 + 1 = 6. Row 19 fails on its range and is counted all
  // the same, so the old results are cleared before the ranges are checked.
  EXPECT_EQ(cleared, 6);  // every start from test 19 on
  // Rows 21, 22, 23 and the last all get past the range check with K ticked, yet one parameter is
  // left: each start rebuilds the list instead of adding to it.
  ASSERT_EQ(search.parameters.count, 1);
  // The search holds a pointer into the entries vector, so the vector must not grow or be replaced
  // while the search still uses its parameters.
  EXPECT_EQ(search.parameters.items[0], &entries[0].range);
  // 20 / 0.01 = 2000.
  EXPECT_EQ(search.steps, 2000u);
  ASSERT_EQ(g_rememberedRanges.count, 1);
  EXPECT_TRUE(StringsEqual(g_rememberedRanges.entries[0].name, u"K"));
  EXPECT_EQ(g_rememberedRanges.entries[0].minimum, 0.5);
  // Remembered ranges are global; emptied here so that K's range doesn't turn up in tests that run
  // later in the same process.
  g_rememberedRanges.Resize(0);
}

TEST(OptValidation, StoredBeforeTheFailingCheck) {
  OptSettingsGuard guard;
  PointScheme s;
  // Left empty although the scheme has the variable K, so nothing can be ticked and the second
  // start gets no further than test 20.
  std::vector<OptEntry> entries;
  OptSearch search(&s.h.scheme, nullptr);
  // Both globals start with values that differ from the form's 3.0 and 0, so it shows which of the
  // two was overwritten before the levels 3..2 stopped the start.
  g_optInputMin = 0.0;
  g_optOutputKind = 1;
  OptFormValues v;
  v.inputPoint = u"in";
  v.inputMin = 3.0;
  v.inputMax = 2.0;
  v.outputKind = 0;
  EXPECT_FALSE(ValidateOptRun(v, &s.h.scheme, entries, search, {}).ok);
  EXPECT_EQ(g_optInputMin, 3.0);   // read before test 4
  EXPECT_EQ(g_optOutputKind, 1);   // read after it
  // Without a load the load's point and fields are neither checked nor stored.
  g_optLoadMin = 0.25;
  v.inputMax = 4.0;
  v.outputPoint = u"out";
  // The load is not switched on. If it were looked at anyway, "nope" would fail test 11 and 9.0
  // would replace the 0.25 above.
  v.loadPoint = u"nope";
  v.loadMin = 9.0;
  v.step = 0.01;
  v.period = 20.0;
  OptRunCheck check = ValidateOptRun(v, &s.h.scheme, entries, search, {});
  EXPECT_EQ(check.field, OptField::kVariableGrid);  // a scheme without variables ends at test 20
  EXPECT_FALSE(g_optUseLoad);
  EXPECT_EQ(g_optLoadMin, 0.25);
  // The notifier isn't cleared between the two starts, so the message of the first is still in the
  // list and the last one has to be taken.
  EXPECT_EQ(s.h.notifier.Messages().back(), u"Необходимо выбрать один или несколько оптимизируемых параметров!");
}

TEST(OptValidation, ReversedRangeNamesTheFirstBadEntryAndStopsTheRebuild) {
  OptSettingsGuard guard;
  PointScheme s;
  s.h.scheme.variables->Append(u"T", 1.0);
  s.h.scheme.variables->Append(u"U", 1.0);
  std::vector<OptEntry> entries = BuildOptEntries(s.h.scheme.variables, RememberedRangeList());
  for (OptEntry& e : entries) e.range.ticked = true;
  // The default maximum is 20, so 30 and 40 reverse the ranges of T and U while K keeps a good
  // 0..20.
  entries[1].range.minimum = 30.0;
  entries[2].range.minimum = 40.0;
  OptSearch search(&s.h.scheme, nullptr);
  OptFormValues v;
  v.inputPoint = u"in";
  v.outputPoint = u"out";
  v.outputKind = 0;
  v.step = 0.01;
  v.period = 20.0;
  OptRunCheck check = ValidateOptRun(v, &s.h.scheme, entries, search, {});
  // An index into the entries: 1 is T. U at index 2 is reversed as well but is not the one
  // reported.
  EXPECT_EQ(check.badEntry, 1);
  // Checking and collecting happen in one pass, so K is already in the search when T stops it.
  // After a range failure the search holds a partial list, not its previous one.
  ASSERT_EQ(search.parameters.count, 1);
  EXPECT_EQ(search.parameters.items[0], &entries[0].range);
}

}  // namespace
