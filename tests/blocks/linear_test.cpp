// Linear links: step and ramp responses against scipy's lfilter of each explicit step and the
// continuous step responses, transfer functions against scipy.signal.freqs, the links' edge cases,
// the stable largest step of the oscillatory link and the generated code.
#include "blocks/linear.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "model/nonlinearity.h"
#include "model/parameter.h"
#include "model/transfer_function.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/recording_language.h"
#include "support/reference_data.h"

namespace {

// A function-local static, so the table is read at the first call and shared by the tests after
// it. Tests may run alone or in any order without a setup step.
const ReferenceData& LinearReference() {
  static const ReferenceData data("blocks/linear.txt");
  return data;
}

// The same table as tools/gen_linear_generator_function_reference.py: texts in record order.
struct LinearCase {
  // Prefix of the reference keys: "osc" finds "osc.step", "osc.ramp", "osc.num" and so on, so
  // renaming a case here loses its data.
  const char* name;
  const char* className;
  // The list does not own a copy of its elements. Brace initialisation ties the backing array to
  // the life of kLinearCases, so cases are passed by reference and not stored elsewhere.
  std::initializer_list<const char16_t*> texts;
  double dt;
  // Must equal the length of the stored step and ramp sequences, as ExpectSequence compares sizes
  // first. Together with dt it sets the simulated time: 800 steps of 0.01 cover 8 units for "osc".
  int steps;
} const kLinearCases[] = {
    {"prop", "Proportional", {u"2.5"}, 0.01, 50},
    {"int", "Integral", {u"2"}, 0.01, 200},
    {"int_neg", "Integral", {u"-0.5"}, 0.05, 100},
    {"diff", "Differential", {u"0.3"}, 0.01, 50},
    {"aper", "Aperiodic", {u"2", u"0.1"}, 0.01, 200},
    {"aper_slow", "Aperiodic", {u"1.5", u"1"}, 0.002, 1000},
    {"forc", "Forcing", {u"2", u"0.1"}, 0.01, 50},
    {"osc", "Oscillatory", {u"1", u"1", u"0.3"}, 0.01, 800},
    {"osc_light", "Oscillatory", {u"2", u"0.5", u"0.05"}, 0.004, 1000},
    {"delay", "Delay", {u"1.5", u"0.1"}, 0.01, 50},
    {"delay_round", "Delay", {u"1", u"0.034"}, 0.01, 30},
};

// Runs a fresh block of the case with input x_i = input(i) and returns its outputs.
template <typename Input>
std::vector<double> Respond(const LinearCase& c, Input input) {
  // A new harness for each response keeps the state of a step run out of the ramp run of the same
  // case.
  BlockHarness h;
  blk::Block* block = h.Create(c.className);
  BlockHarness::SetTexts(block, c.texts);
  // EXPECT and not ASSERT: the fatal form returns without a value, which does not compile in a
  // function returning a vector.
  EXPECT_TRUE(h.Prepare(c.dt)) << c.name;
  std::vector<double> in;
  for (int i = 0; i < c.steps; ++i) in.push_back(input(i));
  return h.Run(block, c.dt, in);
}

// Fails when the lengths differ or at the first step out of tolerance. The ASSERT macros leave
// this helper but not the calling test, so a bad sequence gives one report and the next case still
// runs.
void ExpectSequence(const std::vector<double>& actual, const std::vector<double>& expected, double relative,
                    double absolute, const std::string& what) {
  // Has to come before the loop, which indexes expected by the positions of actual.
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (size_t i = 0; i < actual.size(); ++i)
    ASSERT_TRUE(NearlyEqual(actual[i], expected[i], relative, absolute))
        << what << " step " << i << ": " << actual[i] << " vs " << expected[i];
}

TEST(LinearLinks, StepAndRampResponsesEqualTheRecurrence) {
  // An empty reference table ends the test here, before a lookup by case name.
  ASSERT_GT(LinearReference().Size(), 0u);
  for (const LinearCase& c : kLinearCases) {
    std::string name = c.name;
    double dt = c.dt;
    // Only the rounding of the products differs from lfilter's; it grows slowly over the run.
    ExpectSequence(Respond(c, [](int) { return 1.0; }), LinearReference().Get(name + ".step"), 1e-10, 1e-12,
                   name + " step");
    // Respond hands over the index and not the time, so the ramp captures dt: with dt = 0.01, step
    // 3 feeds 0.03.
    ExpectSequence(Respond(c, [dt](int i) { return i * dt; }), LinearReference().Get(name + ".ramp"), 1e-10, 1e-12,
                   name + " ramp");
  }
}

// The comparison is with the exact continuous curve, so the discretisation error of the step is
// part of the difference. It is allowed for by an absolute bound stored per case, with the
// relative tolerance set to 0.
TEST(LinearLinks, StepResponsesFollowTheContinuousLinkWithinTheStepError) {
  int checked = 0;
  for (const LinearCase& c : kLinearCases) {
    std::string name = c.name;
    // Cases without a continuous curve in the reference are passed over.
    if (!LinearReference().Has(name + ".continuous")) continue;
    ++checked;
    double bound = LinearReference().Get(name + ".bound").at(0);
    ExpectSequence(Respond(c, [](int) { return 1.0; }), LinearReference().Get(name + ".continuous"), 0.0, bound,
                   name + " continuous");
  }
  // Without this count, missing ".continuous" keys would skip cases silently and the test would
  // pass having compared less. Change it when a case gains or loses a continuous curve.
  EXPECT_EQ(checked, 7);
}

// Horner's scheme from the highest power down, with coefficients[i] belonging to s^i. For
// coefficients {1, 2, 3} at s = 2 the sum goes 3, then 3·2 + 2 = 8, then 8·2 + 1 = 17.
std::complex<double> Evaluate(const Polynomial& p, std::complex<double> s) {
  std::complex<double> sum = 0.0;
  for (int i = p.degree; i >= 0; --i) sum = sum * s + p.coefficients[i];
  return sum;
}

TEST(LinearLinks, TransferFunctionsAndFrequencyResponses) {
  for (const LinearCase& c : kLinearCases) {
    std::string name = c.name;
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    BlockHarness::SetTexts(block, c.texts);
    // No step size enters this test, so the texts are evaluated directly and not through Prepare,
    // which needs a dt.
    block->EvaluateParams();
    TransferFunction tf;
    block->GetTransferFunction(tf, 0, 0);
    const std::vector<double>& num = LinearReference().Get(name + ".num");
    const std::vector<double>& den = LinearReference().Get(name + ".den");
    // A polynomial of degree n has n + 1 coefficients. The match is fatal on failure because the
    // loops below index the block's coefficients by the reference's length.
    ASSERT_EQ(tf.numerator.degree + 1, static_cast<int>(num.size())) << name;
    ASSERT_EQ(tf.denominator.degree + 1, static_cast<int>(den.size())) << name;
    for (size_t i = 0; i < num.size(); ++i) EXPECT_EQ(tf.numerator.coefficients[i], num[i]) << name << " num " << i;
    for (size_t i = 0; i < den.size(); ++i) EXPECT_EQ(tf.denominator.coefficients[i], den[i]) << name << " den " << i;
    EXPECT_EQ(tf.delay, LinearReference().Get(name + ".delay").at(0)) << name;

    const std::vector<double>& w = LinearReference().Get(name + ".freqs");
    const std::vector<double>& response = LinearReference().Get(name + ".response");
    // The complex response is stored flat as real, imaginary, real, imaginary, so frequency i
    // occupies entries 2i and 2i + 1.
    ASSERT_EQ(response.size(), 2 * w.size()) << name;
    for (size_t i = 0; i < w.size(); ++i) {
      std::complex<double> s(0.0, w[i]);
      // The delay is kept apart from the polynomials and enters as exp(-s·τ). On the imaginary
      // axis this factor has modulus 1, so it turns the phase and leaves the amplitude alone.
      std::complex<double> value = Evaluate(tf.numerator, s) / Evaluate(tf.denominator, s) * std::exp(-s * tf.delay);
      std::complex<double> expected(response[2 * i], response[2 * i + 1]);
      // The tolerance scales with the response, and the 1e-15 term leaves room for rounding where
      // the expected value is close to zero.
      EXPECT_LE(std::abs(value - expected), 1e-12 * std::abs(expected) + 1e-15) << name << " at " << w[i];
    }
  }
}

TEST(LinearLinks, AperiodicShorterThanTheStepPassesTheGain) {
  BlockHarness h;
  blk::Block* lag = h.Create("Aperiodic");
  // Gain 3, time constant 0.01 and initial output 5. With the time constant equal to the step
  // nothing of the previous output remains: each result is 3·x, and the 5 shows after Prepare but
  // not in the run.
  BlockHarness::SetTexts(lag, {u"3", u"0.01", u"5"});
  ASSERT_TRUE(h.Prepare(0.01));
  EXPECT_EQ(h.Out(lag), 5.0);  // y0 after Reset
  EXPECT_EQ(h.Run(lag, 0.01, {1.0, -2.0, 0.5}), (std::vector<double>{3.0, -6.0, 1.5}));
  // A quarter of the time constant: 0.01 / 4.
  EXPECT_EQ(lag->GetMaxDT(), 0.0025);
}

// The limit acts on the accumulated sum and not merely on the output. Six steps of 0.5 would reach
// 3, but the sum stays at 2.
TEST(LinearLinks, IntegralLimitHoldsTheSum) {
  BlockHarness h;
  blk::Block* sum = h.Create("Integral");
  BlockHarness::SetTexts(sum, {u"1", u"0", u"2"});
  static_cast<blk::Integral*>(sum)->useLimit = true;  // not a text: Prepare keeps it
  ASSERT_TRUE(h.Prepare(0.5));
  EXPECT_EQ(h.Run(sum, 0.5, std::vector<double>(6, 1.0)), (std::vector<double>{0.5, 1, 1.5, 2, 2, 2}));
  // Continues from the state of the previous run, with no Prepare between. The first output is 2 -
  // 0.5 = 1.5; a sum that had gone on to 3 behind a clamped output would still show 2 here.
  EXPECT_EQ(h.Run(sum, 0.5, std::vector<double>(9, -1.0)),
            (std::vector<double>{1.5, 1, 0.5, 0, -0.5, -1, -1.5, -2, -2}));
}

TEST(LinearLinks, DifferentialKicksOnceAfterReset) {
  BlockHarness h;
  blk::Block* d = h.Create("Differential");
  BlockHarness::SetTexts(d, {u"2"});
  ASSERT_TRUE(h.Prepare(0.1));
  // The previous input starts at 0, so the first step sees a jump of 1 and gives 2·(1 - 0)/0.1 =
  // 20. The constant input then gives 0.
  EXPECT_EQ(h.Run(d, 0.1, {1.0, 1.0, 1.0}), (std::vector<double>{20.0, 0.0, 0.0}));
  ASSERT_TRUE(h.Prepare(0.1));  // a new run starts from x_prev = 0 again
  EXPECT_EQ(h.Run(d, 0.1, {1.0}), (std::vector<double>{20.0}));
}

TEST(LinearLinks, DelayLengthsAndInitialOutput) {
  // The length is τ/dt rounded to the nearest step: 0.005/0.01 + 0.5 = 1 gives one step. The
  // largest accepted length, 20000000 doubles of 8 bytes, takes the 160 MB named in the message,
  // and one step more is refused. The last case has a quotient of 1e304, far outside int32_t.
  struct Case {
    const char16_t* tau;
    double dt;
    bool accepted;
    int32_t length;
  } cases[] = {
      {u"0", 0.01, true, 0},
      {u"0.004", 0.01, true, 0},  // τ/dt + 0.5 < 1: no delay
      {u"0.005", 0.01, true, 1},
      {u"2", 1e-7, true, 20000000},
      {u"2.0000001", 1e-7, false, 0},
      {u"10000", 1e-300, false, 0},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* delay = static_cast<blk::Delay*>(h.Create("Delay"));
    BlockHarness::SetTexts(delay, {u"2", c.tau, u"7"});
    EXPECT_EQ(h.Prepare(c.dt), c.accepted) << Utf8(c.tau);
    // A refused delay reports length 0, not the length that was asked for.
    EXPECT_EQ(delay->length, c.length) << Utf8(c.tau);
    if (!c.accepted) {
      ASSERT_EQ(h.notifier.Messages().size(), 1u);
      EXPECT_EQ(h.notifier.Messages()[0],
                u"Звено задержки содержит слишком большой (>160 МБ) буфер хранения. Уменьшите задержку или шаг "
                u"расчета!");
    }
  }
  BlockHarness h;
  auto* delay = static_cast<blk::Delay*>(h.Create("Delay"));
  BlockHarness::SetTexts(delay, {u"2", u"0.03", u"7"});
  ASSERT_TRUE(h.Prepare(0.01));
  // Three steps of delay, gain 2 and initial output 7. The 7 comes out as it stands, without the
  // gain, for three steps; then inputs 1 and 2 appear as 2 and 4.
  EXPECT_EQ(h.Run(delay, 0.01, {1, 2, 3, 4, 5}), (std::vector<double>{7, 7, 7, 2, 4}));
  // Held just to compare addresses. The block owns the buffer, and this pointer must not be read
  // once the length has changed.
  const double* kept = delay->buffer.get();
  ASSERT_TRUE(h.Prepare(0.01));  // same length: the buffer is kept, refilled with y0
  EXPECT_EQ(delay->buffer.get(), kept);
  // Unless Prepare refilled the kept buffer, values from the previous run would come out here in
  // place of the three sevens.
  EXPECT_EQ(h.Run(delay, 0.01, {1, 2, 3, 4}), (std::vector<double>{7, 7, 7, 2}));
  BlockHarness::SetTexts(delay, {u"1", u"0"});
  ASSERT_TRUE(h.Prepare(0.01));
  // A zero delay needs no storage: the buffer is released and the input goes straight to the
  // output.
  EXPECT_EQ(delay->buffer, nullptr);
  EXPECT_EQ(h.Run(delay, 0.01, {4}), (std::vector<double>{4}));
}

TEST(LinearLinks, OscillatoryRefusesZeroDamping) {
  BlockHarness h;
  blk::Block* osc = h.Create("Oscillatory");
  BlockHarness::SetTexts(osc, {u"1", u"1", u"0"});
  osc->EvaluateParams();
  // Zero damping gets through CheckParams; it is Reset that refuses it, which is why the test
  // calls the two separately.
  EXPECT_TRUE(osc->CheckParams());
  EXPECT_FALSE(osc->Reset(0.01));
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(h.notifier.Messages()[0], u"Коэф.демпфирования колебательного звена не может быть меньше или равняться нулю!");
  EXPECT_EQ(h.notifier.calls[0].caption, u"Ошибка");
  auto* direct = static_cast<blk::Oscillatory*>(osc);
  // Set directly on the block, past the texts. The damping is still 0, so both values are now bad,
  // and the second message names the time constant: it is checked before the damping.
  direct->T = 0;
  EXPECT_FALSE(osc->Reset(0.01));
  EXPECT_EQ(h.notifier.Messages()[1], u"Постоянная времени колебательного звена не может быть меньше или равняться нулю!");
}

// At its own largest step a lightly damped link must not grow: before the step was bounded by T
// as well, z = 0.01 took steps of 5·T and the output grew without bound.
TEST(LinearLinks, OscillatoryLargestStepIsStable) {
  struct Case {
    const char16_t* z;
    // The smaller of T/(2z)/5 and T. With T = 0.001, z = 0.3 gives about 0.00033, at z = 0.1 both
    // bounds are 0.001, and at z = 0.05 the first would be 0.002, so T takes over.
    double expectedStep;
  } cases[] = {{u"0.3", 1e-3 / (2 * 0.3) / 5}, {u"0.1", 1e-3 / (2 * 0.1) / 5}, {u"0.05", 1e-3}, {u"0.01", 1e-3},
               {u"0.001", 1e-3}};
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* osc = h.Create("Oscillatory");
    BlockHarness::SetTexts(osc, {u"1", u"0.001", c.z});
    // Has to precede GetMaxDT, whose result depends on the values of T and z and not on their
    // texts.
    osc->EvaluateParams();
    double dt = osc->GetMaxDT();
    EXPECT_NEAR(dt, c.expectedStep, 1e-15) << Utf8(c.z);
    ASSERT_TRUE(h.Prepare(dt));
    double largest = 0;
    for (double y : h.Run(osc, dt, std::vector<double>(20000, 1.0))) largest = std::fmax(largest, std::fabs(y));
    // The unit step response of an undamped second-order link with gain 1 swings between 0 and 2,
    // so a damped one stays below 2. Over 20000 steps an unstable recurrence would go far beyond
    // that.
    EXPECT_LE(largest, 2.0) << Utf8(c.z);
  }
}

// The gain 4 is carried in one place at a time. By default it is in the transfer function and
// there is no nonlinearity; with BLOCK_AS_NONLINEAR set, the transfer function becomes 1 and the
// nonlinearity holds the 4, so their product stays the same.
TEST(LinearLinks, ProportionalAsNonlinearGain) {
  BlockHarness h;
  blk::Block* p = h.Create("Proportional");
  BlockHarness::SetTexts(p, {u"4"});
  p->EvaluateParams();
  EXPECT_TRUE(p->flags & blk::BLOCK_MAY_BE_NONLINEAR);
  EXPECT_EQ(p->GetNonlinearity(0, 0), nullptr);
  p->flags |= blk::BLOCK_AS_NONLINEAR;
  TransferFunction tf;
  p->GetTransferFunction(tf, 0, 0);
  EXPECT_EQ(tf.GetConstantValue(), 1.0);
  Nonlinearity* gain = p->GetNonlinearity(0, 0);
  ASSERT_NE(gain, nullptr);
  EXPECT_EQ(gain->kind, Nonlinearity::kGain);
  EXPECT_EQ(gain->Evaluate(2.0), 8.0);
  // The object returned by GetNonlinearity belongs to the caller, who releases it this way.
  Nonlinearity::Delete(gain);
  EXPECT_TRUE(p->CheckParams());
  // CheckParams clears the choice, so code that wants the gain as a nonlinearity has to set the
  // flag again afterwards.
  EXPECT_FALSE(p->flags & blk::BLOCK_AS_NONLINEAR);
  p->GetTransferFunction(tf, 0, 0);
  EXPECT_EQ(tf.GetConstantValue(), 4.0);
  EXPECT_EQ(p->GetNonlinearity(0, 0), nullptr);
}

struct CodeCase {
  const char* label;
  const char* className;
  std::initializer_list<const char16_t*> texts;
  // Separate from texts because the limit switch is a boolean parameter; the texts fill the
  // parameters around it.
  bool useLimit;
  std::vector<const char*> calls;  // UTF-8 lines of the recording language
};

TEST(LinearLinks, GeneratedCodeSequences) {
  // Initial sums are stored divided by the factor applied on output. For the integral with gain 2
  // and initial value 1 that is 1/(2·0.02) = 25, and its limit 8 becomes 8/(2·0.02) = 200. For the
  // lag it is 1·0.5/(2·0.02) = 12.5. The oscillatory link keeps the initial output over the gain,
  // 1/2 = 0.5, and its sum is 0.5/0.02 = 25. With a = 1 the first multiplication is left out,
  // while the final gain is written even when it is 1.
  const CodeCase cases[] = {
      {"proportional", "Proportional", {u"2.5"}, false,
       {"Comment Пропрорциональное звено", "MulConstant 2.5"}},
      {"integral", "Integral", {u"2", u"1"}, false,
       {"Comment Интегрирующее звено", "DeclareGlobal sum3 25 2 Интегральная сумма", "AddVariable sum3",
        "StoreTop sum3", "MulConstantDT 2"}},
      {"integral, negative gain and limit", "Integral", {u"-2", u"1", u"8"}, true,
       {"Comment Интегрирующее звено", "DeclareGlobal sum3 -25 2 Интегральная сумма",
        "AddVariable sum3", "Saturate 200 -200", "StoreTop sum3", "MulConstantDT -2"}},
      // With no gain the output holds its initial value, as the block's tick does.
      {"integral, zero gain", "Integral", {u"0", u"1"}, false,
       {"Comment Интегрирующее звено", "PushConstant 1", "DropSecond"}},
      {"differential", "Differential", {u"0.5"}, false,
       {"Comment Дифференцирующее звено", "DeclareGlobal oldDiff3 0 1 Предыдущее значение диф.звена",
        "StorePoint x4", "PushVariable oldDiff3", "AssignVariable oldDiff3 x4", "SubPop", "MulConstantPerDT 0.5"}},
      {"aperiodic", "Aperiodic", {u"2", u"0.5", u"1"}, false,
       {"Comment Апериодическое звено", "DeclareGlobal z3 12.5 2 Интегральная сумма апериод.звена", "AddVariable z3",
        "PushVariable z3", "MulConstantDT 2", "SubPop", "StoreTop z3", "MulConstantDT 4"}},
      {"forcing", "Forcing", {u"3", u"0.25"}, false,
       {"Comment Форсирующее звено", "DeclareGlobal oldForcing3 0 1 Предыдущее значение входа форс.звена",
        "StorePoint x4", "PushVariable x4", "SubVariable oldForcing3", "AssignVariable oldForcing3 x4",
        "MulConstantPerDT 0.25", "AddPop", "MulConstant 3"}},
      {"oscillatory", "Oscillatory", {u"2", u"0.5", u"0.25", u"1"}, false,
       {"Comment Колебательное звено", "DeclareGlobal apr3 0 1 Внутренняя переменная 1 колебательного звена",
        "DeclareGlobal sum3 25 2 Внутренняя переменная 2 колебательного звена",
        "DeclareGlobal osc3 0.5 1 Выход колебательного звена", "SubVariable osc3", "MulConstant 4",
        "SubVariable apr3", "MulConstantDT 1", "AddVariable apr3", "StoreTop apr3", "AddVariable sum3",
        "StoreTop sum3", "MulConstantDT 1", "StoreTop osc3", "MulConstant 2"}},
      {"oscillatory, a = 1", "Oscillatory", {u"1", u"1", u"0.5"}, false,
       {"Comment Колебательное звено", "DeclareGlobal apr3 0 1 Внутренняя переменная 1 колебательного звена",
        "DeclareGlobal sum3 0 2 Внутренняя переменная 2 колебательного звена",
        "DeclareGlobal osc3 0 1 Выход колебательного звена", "SubVariable osc3", "SubVariable apr3",
        "MulConstantDT 1", "AddVariable apr3", "StoreTop apr3", "AddVariable sum3", "StoreTop sum3",
        "MulConstantDT 1", "StoreTop osc3", "MulConstant 1"}},
  };
  for (const CodeCase& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    BlockHarness::SetTexts(block, c.texts);
    // The switch is the third of the integral's four parameters, between the initial value and the
    // limit, so the path through next is tied to their order.
    if (c.useLimit) *block->firstParameter->next->next->BoolValue() = true;
    block->EvaluateParams();
    RecordingLanguage language;
    // The step is folded into the constants of the declarations, so the expected texts hold for
    // 0.02 alone.
    language.dT = 0.02;
    // Gives the suffix of the variables, as in sum3; the temporary declared after oldDiff3 takes
    // the next number, x4.
    language.nameCounter = 3;
    ASSERT_TRUE(block->GenerateCode(&language)) << c.label;
    std::vector<std::string> lines;
    for (const std::u16string& call : language.calls) lines.push_back(Utf8(call));
    EXPECT_EQ(lines, std::vector<std::string>(c.calls.begin(), c.calls.end())) << c.label;
    // Every call's failure ends the generation with false.
    for (size_t fail = 0; fail < c.calls.size(); ++fail) {
      RecordingLanguage failing;
      // Step and name counter keep their defaults here, since the number of calls is compared and
      // not their text. The refused call is recorded too: failing at call 0 leaves one entry, and
      // nothing may follow it.
      failing.failAtCall = static_cast<int>(fail);
      EXPECT_FALSE(block->GenerateCode(&failing)) << c.label << " failing at " << fail;
      EXPECT_EQ(failing.calls.size(), fail + 1) << c.label << " failing at " << fail;
    }
  }
}

// The refusal has to come before anything is written: the language records no call, and the user
// gets a single message.
TEST(LinearLinks, DelayHasNoCode) {
  BlockHarness h;
  blk::Block* delay = h.Create("Delay");
  RecordingLanguage language;
  EXPECT_FALSE(delay->GenerateCode(&language));
  EXPECT_TRUE(language.calls.empty());
  ASSERT_EQ(h.notifier.Messages().size(), 1u);
  EXPECT_EQ(h.notifier.Messages()[0], u"Данный блок не имеет возможности генерации кода программы!");
}

TEST(LinearLinks, PortsSizesAndParameters) {
  struct Case {
    const char* className;
    // Counts switches as well as numbers: the integral has 4 although its tests set three texts.
    int32_t width, height, parameters;
  } cases[] = {{"Proportional", 100, 25, 1}, {"Integral", 100, 40, 4}, {"Differential", 100, 25, 1},
               {"Aperiodic", 120, 40, 3},    {"Forcing", 160, 40, 2},  {"Oscillatory", 200, 60, 4},
               {"Delay", 100, 60, 3}};
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    ASSERT_NE(block, nullptr) << c.className;
    EXPECT_EQ(block->width, c.width) << c.className;
    EXPECT_EQ(block->height, c.height) << c.className;
    ASSERT_EQ(block->InputCount(), 1) << c.className;
    ASSERT_EQ(block->OutputCount(), 1) << c.className;
    EXPECT_EQ(std::u16string(block->inputs[0]->description), u"Вход");
    EXPECT_EQ(std::u16string(block->outputs[0]->description), u"Выход");
    EXPECT_EQ(block->inputs[0]->name, nullptr);
    int n = 0;
    // Walks the linked list to its null end, counting on the way. The check on step applies to
    // numeric parameters and lets the other kinds through.
    for (blk::Parameter* p = block->firstParameter; p; p = p->next, ++n)
      EXPECT_TRUE(p->kind != blk::PARAM_DOUBLE || p->step == 2.0) << c.className;
    EXPECT_EQ(n, c.parameters) << c.className;
  }
}

}  // namespace
