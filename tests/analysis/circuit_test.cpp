// The contour dialog's computations (OK and "Авто"), the step they prepare, and the curve record.
#include "analysis/circuit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "blocks/arithmetic.h"
#include "blocks/discrete.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/nonlinear.h"
#include "blocks/sampling.h"
#include "model/nonlinearity.h"
#include "model/points.h"
#include "model/random.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/path_blocks.h"
#include "support/reference_data.h"

namespace {

// Copies both globals when constructed and writes them back in the destructor, so they are
// restored even when a failing ASSERT returns early. Declare it before anything that changes the
// step or the steady value, otherwise the changed value is saved and leaks into later tests.
struct SettingsGuard {
  double step = g_calcStep, steady = g_steadyInputValue;
  ~SettingsGuard() {
    g_calcStep = step;
    g_steadyInputValue = steady;
  }
};

// generator -> a; generator -> [middle] -> lag 2/(0.5s + 1) -> b.
// Values go in as texts: the scheme's check evaluates them again.
struct Contour {
  // With a null middle block the generator feeds the lag directly; otherwise the block's input 0
  // and output 0 sit between them. The block pointers below stay null until this has run, so call
  // it before Request().
  void Wire(blk::Block* middleBlock) {
    generator = h.Add<blk::IdentityGenerator>();
    lag = h.Add<blk::Aperiodic>();
    BlockHarness::SetTexts(lag, {u"2", u"0.5"});
    a = h.Add<blk::Point>();
    a->SetName(u"a");
    b = h.Add<blk::Point>();
    b->SetName(u"b");
    BlockHarness::Connect(generator, 0, a, 0);
    if (middleBlock) {
      BlockHarness::Connect(generator, 0, middleBlock, 0);
      BlockHarness::Connect(middleBlock, 0, lag, 0);
    } else {
      BlockHarness::Connect(generator, 0, lag, 0);
    }
    BlockHarness::Connect(lag, 0, b, 0);
  }
  // Sets just the scheme and the two points; Popov and the steady edit keep their defaults, and a
  // test sets them on the returned copy. Before Wire() both points would be null, which
  // AcceptContour answers as a missing start.
  ContourRequest Request() {
    ContourRequest r;
    r.scheme = &h.scheme;
    r.from = a;
    r.to = b;
    return r;
  }
  BlockHarness h;
  blk::Block* generator = nullptr;
  blk::Aperiodic* lag = nullptr;
  blk::Point* a = nullptr;
  blk::Point* b = nullptr;
};

// Stands in for the dialog during a steady run. Returning true asks the run to stop, which happens
// on the stopAt-th call: with 2, the first pump gives 1 >= 2, false, and the second gives true.
class CountingHost : public SteadyRunHost {
 public:
  explicit CountingHost(int stopAt) : stopAt_(stopAt) {}
  bool Pump() override { return ++pumps >= stopAt_; }
  int pumps = 0;

 private:
  int stopAt_;
};

}  // namespace

TEST(CircuitPlot, DarkColoursAndNames) {
  // A fixed seed makes the 200 random colours the same in every run, so a failure can be
  // reproduced by its index.
  SeedRand(1);
  for (int i = 0; i < 200; ++i) {
    CircuitPlot plot;
    const uint32_t c = plot.colour;
    // Red is the low byte, then green, then blue; a shift binds tighter than &, so each term
    // isolates one byte. The limit 384 is 3 * 128, an average channel below half brightness.
    EXPECT_LT((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF), 384u) << i;
    EXPECT_EQ(c >> 24, 0u) << i;
  }
  // Seeding again restarts the sequence the loop has used up; without it the exact colour below
  // would depend on how many plots were built before.
  SeedRand(1);
  CircuitPlot first;  // Rand: 41, 18467, 6334 -> green 0, blue 143, red 49
  EXPECT_EQ(first.colour, 49u | 0u << 8 | 143u << 16);

  CircuitPlot plot;
  plot.SetName(u"A", u"B");
  EXPECT_EQ(std::u16string(plot.name), u"A - B");
  // 300 characters plus " - B" exceed the limit, so the joined name must be cut to 255 characters,
  // the terminator not counted.
  std::u16string longName(300, u'x');
  plot.SetName(longName.c_str(), u"B");
  EXPECT_EQ(StringLength(plot.name), 255u);
  plot.SetNameText(u"");
  // An empty text leaves a null pointer, not an empty string, so code that reads the name has to
  // allow for null.
  EXPECT_EQ(plot.name, nullptr);
}

// OK's refusals in order, each with its message and the list to focus.
TEST(AcceptContour, Refusals) {
  Nonlinearity hysteresis;
  const double values[] = {-1, 1, -0.3, 0.3};
  hysteresis.Set(Nonlinearity::kHysteresisRelay, values, 4);
  struct Case {
    const char* name;
    int fromKind;  // 0 none, 1 a, 2 b
    int toKind;
    bool popov;
    int middle;  // 0 none, 1 the hysteresis relay, 2 a saturation
    bool unconnected;
    ContourAnswer answer;
    const char16_t* message;
  } const cases[] = {
      {"no start", 0, 2, false, 0, false, ContourAnswer::kFocusFromList, u"Выберите точку начала контура!"},
      {"no end", 1, 0, false, 0, false, ContourAnswer::kFocusToList, u"Выберите точку конца контура!"},
      {"same", 1, 1, false, 0, false, ContourAnswer::kFocusToList,
       u"Точки начала и конца должны быть разными точками!"},
      {"popov linear", 1, 2, true, 0, false, ContourAnswer::kRefused,
       u"Не найдена нелинейная система для исследования критерием Попова!"},
      {"popov hysteresis", 1, 2, true, 1, false, ContourAnswer::kRefused,
       u"Нелинейный элемент данного контура не вписывается в сектор Попова, поэтому такую систему невозможно "
       u"оценить данным методом!"},
      {"unconnected start", 1, 2, false, 0, true, ContourAnswer::kRefused, u"Точка \"a\" никуда не подключена!"},
  };
  for (const Case& c : cases) {
    // A new contour for each case keeps the connection cut in one from reaching the next.
    Contour k;
    blk::Block* middle = nullptr;
    // The block is built on this contour's own scheme, and before Wire(), which needs it to make
    // the connections.
    if (c.middle == 1) middle = new NonlinearBlock(&k.h.scheme, hysteresis);
    k.Wire(middle);
    // Has to follow Wire(), which makes the connection that is cut here. The point itself is still
    // passed as the start, so the refusal comes from its empty input, not from a missing choice.
    if (c.unconnected) k.a->inputs[0]->connected = nullptr;
    ContourRequest request = k.Request();
    request.from = c.fromKind == 0 ? nullptr : c.fromKind == 1 ? k.a : k.b;
    request.to = c.toKind == 0 ? nullptr : c.toKind == 1 ? k.a : k.b;
    request.popov = c.popov;
    ContourResult result;
    k.h.notifier.Clear();
    EXPECT_EQ(AcceptContour(request, result), c.answer) << c.name;
    // Exactly one message: a refusal must stop the later checks from adding theirs. It is an
    // ASSERT because the next lines index element 0.
    ASSERT_EQ(k.h.notifier.Messages().size(), 1u) << c.name;
    EXPECT_EQ(k.h.notifier.Messages()[0], c.message) << c.name << ": " << Utf8(k.h.notifier.Messages()[0]);
    EXPECT_EQ(k.h.notifier.calls[0].caption, u"Ошибка") << c.name;
  }
}

// An accepted contour: the names, W(s), the nonlinear part and bound, the stored steady value.
TEST(AcceptContour, Results) {
  // Acceptance stores the steady value in a global, as checked below, so it has to be put back
  // afterwards.
  SettingsGuard guard;
  Nonlinearity saturation;
  const double values[] = {2, -1, 1};
  saturation.Set(Nonlinearity::kSaturation, values, 3);
  Contour k;
  k.Wire(new NonlinearBlock(&k.h.scheme, saturation));
  ContourRequest request = k.Request();
  request.popov = true;
  request.hasSteadyEdit = true;
  request.steadyEditValue = 0.25;
  ContourResult result;
  // The text after << is evaluated just on failure, so at(0) does not throw on the empty message
  // list of an accepted contour.
  ASSERT_EQ(AcceptContour(request, result), ContourAnswer::kAccepted) << Utf8(k.h.notifier.Messages().at(0));
  EXPECT_EQ(result.lastFrom, u"a");
  EXPECT_EQ(result.lastTo, u"b");
  ASSERT_NE(result.nonlinearPart, nullptr);
  // The bound comes from the saturation's first value, 2.
  EXPECT_EQ(result.popovBound, 2.0);
  EXPECT_EQ(result.steadyValue, 0.25);
  EXPECT_EQ(g_steadyInputValue, 0.25);
  EXPECT_NEAR(result.transferFunction.GetConstantValue(), 2.0, 1e-12);  // the nonlinear block stands as 1

  // Without harmonic balance or Popov no nonlinear part is looked for.
  Contour linear;
  linear.Wire(nullptr);
  ContourResult plain;
  ASSERT_EQ(AcceptContour(linear.Request(), plain), ContourAnswer::kAccepted);
  EXPECT_EQ(plain.nonlinearPart, nullptr);
  // -1 marks that there is no bound; a real one, as above, is positive.
  EXPECT_EQ(plain.popovBound, -1.0);
}

// A digital lag describes itself at the step the root would run with, not at the start value.
TEST(AcceptContour, DigitalLagUsesTheDefaultStep) {
  SettingsGuard guard;
  // Far above what this scheme allows, so a transfer function computed before the step is
  // corrected would show up as a huge coefficient.
  g_calcStep = 10000.0;
  Contour k;
  auto* digital = k.h.Add<blk::DigitalAperiodic>();
  // Without a step of its own the block follows g_calcStep, which is what ties its W(s) to the
  // corrected step.
  digital->useOwnStep = false;
  k.Wire(digital);
  BlockHarness::SetTexts(k.lag, {u"2", u"0.001"});  // the root's largest step now comes from the lag
  // SetTexts changes the texts; the parameters must be evaluated before GetMaxDT() is asked, since
  // AcceptContour, which would evaluate them, runs later.
  k.lag->EvaluateParams();
  const double largest = k.h.scheme.GetMaxDT();
  ContourResult result;
  ASSERT_EQ(AcceptContour(k.Request(), result), ContourAnswer::kAccepted);
  EXPECT_DOUBLE_EQ(g_calcStep, largest / 50);
  TransferFunction digitalOnly;
  digital->GetTransferFunction(digitalOnly, 0, 0);
  // The coefficient of s is the lag's time constant, stepsN steps long. Had the start value been
  // used, it would be stepsN * 10000.
  EXPECT_DOUBLE_EQ(digitalOnly.denominator.Coefficient(1), digital->stepsN * largest / 50);
  // A step already in line stays.
  g_calcStep = largest / 10;
  ASSERT_EQ(AcceptContour(k.Request(), result), ContourAnswer::kAccepted);
  // largest / 10 is five times the default of largest / 50 and is still kept: the default replaces
  // a step that is out of line and is no upper limit.
  EXPECT_DOUBLE_EQ(g_calcStep, largest / 10);
}

// "Авто" on the loop 1 -> (-) -> limit -> 2/(0.5s + 1) -> back: the limit's input settles at the
// steady error, Octave's dcgain of 1/(1 + W), within 1e-3.
TEST(SteadyInput, LoopSettlesAtOctaveDcGain) {
  SettingsGuard guard;
  const ReferenceData octave("frequency/octave.txt");
  Contour k;
  auto* error = k.h.Add<blk::Substractor>();
  auto* limit = k.h.Add<blk::LimitBlock>();
  // Limits this wide leave the signal unchanged, so the loop behaves linearly and can be compared
  // with a DC gain, while the block still counts as the nonlinear part.
  BlockHarness::SetTexts(limit, {u"1e6", u"-1e6"});
  k.Wire(error);
  BlockHarness::Connect(error, 0, limit, 0);
  // Wire() joined the subtractor straight to the lag; this puts the limit on the lag's input
  // instead. With the feedback on input 1 the error settles at e = 1 - 2e, so e = 1/3.
  BlockHarness::Connect(limit, 0, k.lag, 0);
  BlockHarness::Connect(k.lag, 0, error, 1);
  for (blk::Block* b = k.h.scheme.firstBlock; b; b = b->next) b->EvaluateParams();

  ContourResult result;
  double value = 0;
  // More pumps than the run makes, so this host does not cancel it.
  CountingHost host(1000);
  ASSERT_EQ(ComputeSteadyInput(k.Request(), result, &host, &value), ContourAnswer::kAccepted);
  EXPECT_NEAR(value, octave.Get("auto.dc").at(0), 1e-3);
  // The nonlinear part is looked for here although Popov was not requested, unlike in a plain
  // AcceptContour call.
  EXPECT_NE(result.nonlinearPart, nullptr);
  // 8000 steps, a pump after every 501: 15 pumps.
  EXPECT_EQ(host.pumps, 15);
  // The run must give up its busy mark when it ends, or the next call on this scheme would be
  // refused.
  EXPECT_EQ(k.h.scheme.busyCount, 0);

  // A marker value: a cancelled run must leave the caller's variable alone, so a half-settled
  // value cannot be taken for a result.
  double cancelled = 42;
  CountingHost stop(2);
  EXPECT_EQ(ComputeSteadyInput(k.Request(), result, &stop, &cancelled), ContourAnswer::kCancelled);
  EXPECT_EQ(cancelled, 42);
  EXPECT_EQ(stop.pumps, 2);

  {
    // While the mark is held the call is refused before the first pump, even with a host that
    // would stop at once. The inner scope releases the mark.
    SchemeBusyMark busy(&k.h.scheme);
    CountingHost untouched(1);
    EXPECT_EQ(ComputeSteadyInput(k.Request(), result, &untouched, &cancelled), ContourAnswer::kRefused);
    EXPECT_EQ(untouched.pumps, 0);
  }

  Contour linear;
  linear.Wire(nullptr);
  linear.h.notifier.Clear();
  // The null host is not reached, because a contour without a nonlinear part is refused before the
  // run starts.
  EXPECT_EQ(ComputeSteadyInput(linear.Request(), result, nullptr, &cancelled), ContourAnswer::kRefused);
  EXPECT_EQ(linear.h.notifier.Messages().at(0), u"Нелинейная часть контура не обнаружена!");
}
