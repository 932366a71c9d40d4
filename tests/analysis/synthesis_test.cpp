// Structure and controller synthesis: the chains, sections and cascades of the typical cases, the
// controllers against Octave's minreal, seeded systems whose built chain has Octave's W(jω), the
// closed loop of a synthesised controller, and the refusals.
#include "analysis/synthesis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "analysis/circuit.h"
#include "analysis/contour_transfer.h"
#include "analysis/transient_run.h"
#include "blocks/arithmetic.h"
#include "blocks/comment.h"
#include "blocks/generators.h"
#include "blocks/linear.h"
#include "blocks/linear_picture.h"
#include "model/expression.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/stream.h"
#include "model/text.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/frequency_checks.h"
#include "support/path_blocks.h"
#include "support/reference_data.h"

namespace {

// Scripted answers to the controller question, recorded.
class ScriptedQuestion : public ControllerQuestion {
 public:
  // The time reaches the caller only with kYes; tests that answer No or Cancel pass 0, which is
  // never handed on.
  ScriptedQuestion(ControllerAnswer answer, double time) : answer_(answer), time_(time) {}
  // The time is both input and output: it arrives holding the suggested value and leaves holding
  // the chosen one. It must be recorded in offered before a Yes overwrites it; with any other
  // answer the caller's value stays as it was.
  ControllerAnswer Ask(double& time) override {
    ++asked;
    offered = time;
    if (answer_ == ControllerAnswer::kYes) time = time_;
    return answer_;
  }
  // Counts the calls, so a test can tell that the question was put exactly once.
  int asked = 0;
  double offered = 0;

 private:
  ControllerAnswer answer_;
  double time_;
};

// Puts the global controller time back when a test ends. Tests set it directly, and a Yes answer
// changes it too. Being a destructor, the restore also runs when a failed ASSERT returns early, so
// no later test inherits the value.
struct ControllerTimeGuard {
  double saved = g_controllerTime;
  ~ControllerTimeGuard() { g_controllerTime = saved; }
};

// Builds a normalised W(s) from coefficients in ascending powers of s: Tf({2, 6}, {0, 1}) is (6s +
// 2)/s. The delay is in seconds, 0 for none.
TransferFunction Tf(std::initializer_list<double> num, std::initializer_list<double> den, double delay = 0) {
  TransferFunction w(Polynomial(num), Polynomial(den), delay);
  w.Normalize();
  return w;
}

// Finds a parameter by its exact caption and returns its number. A missing caption records a
// failure without stopping the test, and the NAN returned makes any comparison with it fail as
// well.
double Param(blk::Block* block, const char16_t* caption) {
  for (blk::Parameter* p = block->firstParameter; p; p = p->next)
    if (StringsEqual(p->caption, caption)) return *p->DoubleValue();
  ADD_FAILURE() << "no parameter " << Utf8(caption) << " in " << block->GetClassName();
  return NAN;
}
double Gain(blk::Block* block) { return Param(block, u"Коэффициент усиления"); }

// Copies the scheme's linked list into a vector, keeping its order. The tests index into it by
// position, so they first assert the class names or the number of blocks.
std::vector<blk::Block*> Blocks(Scheme& s) {
  std::vector<blk::Block*> out;
  for (blk::Block* b = s.firstBlock; b; b = b->next) out.push_back(b);
  return out;
}

// Lists the class names in list order, separated by single spaces, so one string comparison fixes
// which blocks were built, how many and in what order.
std::string Classes(Scheme& s) {
  std::string out;
  for (blk::Block* b : Blocks(s)) out += std::string(out.empty() ? "" : " ") + b->GetClassName();
  return out;
}

// Follows an input back to the block that feeds it, or gives null when the input is open. The
// input number isn't checked here, so it must exist on the block.
blk::Block* Source(blk::Block* block, int input) {
  blk::Output* o = block->inputs[input]->connected;
  return o ? o->block : nullptr;
}

// Factors W(s) and has the structure built in the harness's scheme. Tests of plain structures pass
// a time of -1 and no question; those that expect the question pass 0. The checks on the factors
// run whatever the result, so a cancelled synthesis must use them up too.
bool Build(BlockHarness& h, const TransferFunction& w, double time, ControllerQuestion* question = nullptr) {
  FactoredTransferFunction f;
  f.InitFromTransferFunction(w);
  const bool built = SynthesizeStructure(&h.scheme, f, time, question);
  EXPECT_EQ(f.numerator.factors, nullptr);  // the factors are used up
  EXPECT_EQ(f.denominator.factors, nullptr);
  return built;
}

}  // namespace

// The typical cases of plain structures.
TEST(StructureSynthesis, PlainCases) {
  {
    BlockHarness h;
    // 5/(2s + 1): the gain 5 and the time constant 2 can be read straight from the coefficients.
    ASSERT_TRUE(Build(h, Tf({5}, {1, 2}), -1));
    ASSERT_EQ(Classes(h.scheme), "Aperiodic");
    blk::Block* lag = h.scheme.firstBlock;
    EXPECT_DOUBLE_EQ(Gain(lag), 5);
    EXPECT_DOUBLE_EQ(Param(lag, u"Постоянная времени [сек]"), 2);
    EXPECT_EQ(lag->x, 40);
    // Blocks are centred on the line y = 120, so the top edge depends on the block's height.
    EXPECT_EQ(lag->y, 120 - lag->height / 2);
  }
  {
    BlockHarness h;
    // (6s + 2)/s divides into 6 + 2/s, so the two terms become parallel branches from one
    // LinkPoint, added up by the Summator.
    ASSERT_TRUE(Build(h, Tf({2, 6}, {0, 1}), -1));
    ASSERT_EQ(Classes(h.scheme), "LinkPoint Proportional Integral Summator");
    std::vector<blk::Block*> b = Blocks(h.scheme);
    EXPECT_DOUBLE_EQ(Gain(b[1]), 6);
    EXPECT_DOUBLE_EQ(Gain(b[2]), 2);
    EXPECT_LT(b[1]->y, b[2]->y);  // upper and lower row
    EXPECT_EQ(Source(b[1], 0), b[0]);
    EXPECT_EQ(Source(b[2], 0), b[0]);
    EXPECT_EQ(Source(b[3], 0), b[1]);
    EXPECT_EQ(Source(b[3], 1), b[2]);
    // The second wire bends at 25, half of the 50-pixel gap checked below.
    EXPECT_EQ(b[3]->inputs[1]->routeX1, 25);
    EXPECT_EQ(b[1]->x, b[2]->x);
    EXPECT_EQ(b[3]->x, b[1]->x + b[1]->width + 50);
    EXPECT_EQ(b[3]->y, 120 - b[3]->height / 2);  // centred again after its input count
  }
  {
    BlockHarness h;
    // 1/s² has a single term, so the two integrals stand in series and need neither LinkPoint nor
    // Summator.
    ASSERT_TRUE(Build(h, Tf({1}, {0, 0, 1}), -1));
    ASSERT_EQ(Classes(h.scheme), "Integral Integral");
    EXPECT_DOUBLE_EQ(Gain(h.scheme.firstBlock), 1);
    EXPECT_EQ(Source(h.scheme.lastBlock, 0), h.scheme.firstBlock);
  }
  {
    BlockHarness h;
    ASSERT_TRUE(Build(h, Tf({4}, {1}, 0.5), -1));
    ASSERT_EQ(Classes(h.scheme), "Delay");
    EXPECT_DOUBLE_EQ(Gain(h.scheme.firstBlock), 4);
    EXPECT_DOUBLE_EQ(Param(h.scheme.firstBlock, u"Время задержки [сек]"), 0.5);
    // A delay of 1e-11 s counts as none: the gain of 4 then goes into a Proportional instead of a
    // Delay.
    BlockHarness tiny;
    ASSERT_TRUE(Build(tiny, Tf({4}, {1}, 1e-11), -1));
    ASSERT_EQ(Classes(tiny.scheme), "Proportional");
    EXPECT_DOUBLE_EQ(Gain(tiny.scheme.firstBlock), 4);
  }
  {
    BlockHarness h;
    // (s² + s + 1)/s divides into 1/s + 1 + s. The numerator has complex roots, yet the parallel
    // form needs no factors of it. The constant term is 1, so no Proportional is built for it.
    ASSERT_TRUE(Build(h, Tf({1, 1, 1}, {0, 1}), -1));
    ASSERT_EQ(Classes(h.scheme), "LinkPoint Integral Differential Summator");
    std::vector<blk::Block*> b = Blocks(h.scheme);
    EXPECT_DOUBLE_EQ(Gain(b[1]), 1);
    EXPECT_DOUBLE_EQ(Gain(b[2]), 1);
    ASSERT_EQ(b[3]->InputCount(), 3);
    EXPECT_EQ(Source(b[3], 0), b[1]);
    EXPECT_EQ(Source(b[3], 1), b[0]);  // the LinkPoint itself, P = 1
    EXPECT_EQ(Source(b[3], 2), b[2]);
  }
  {
    BlockHarness h;
    // Divided by s, 6s² + 5s + 1 gives 5 + 1/s + 6s: the gains of the three branches in the order
    // proportional, integral, differential.
    ASSERT_TRUE(Build(h, Tf({1, 5, 6}, {0, 1}), -1));  // (2s + 1)(3s + 1)/s
    ASSERT_EQ(Classes(h.scheme), "LinkPoint Proportional Integral Differential Summator");
    std::vector<blk::Block*> b = Blocks(h.scheme);
    EXPECT_NEAR(Gain(b[1]), 5, 1e-9);
    EXPECT_NEAR(Gain(b[2]), 1, 1e-9);
    EXPECT_NEAR(Gain(b[3]), 6, 1e-9);
  }
  {
    BlockHarness h;  // W ≡ 1: nothing to build
    // An empty scheme is a success here, not a refusal: Build still returns true.
    ASSERT_TRUE(Build(h, Tf({1}, {1}), -1));
    EXPECT_EQ(h.scheme.firstBlock, nullptr);
  }
}

// A built scheme's texts hold the numbers of the W(s) typed: 2.5/(0.000123456s+1) gives a time
// constant of 0.000123456, where seven decimals made it 0.0001235.
TEST(StructureSynthesis, TextsKeepTheTypedNumbers) {
  BlockHarness h;
  ASSERT_TRUE(Build(h, Tf({2.5}, {1, 0.000123456}), -1));
  blk::Block* lag = h.scheme.firstBlock;
  ASSERT_NE(lag, nullptr);
  // The parameter's text is compared, not its value as Param would give it, because a shortened
  // text is what this test has to catch.
  for (blk::Parameter* p = lag->firstParameter; p; p = p->next) {
    if (StringsEqual(p->caption, u"Коэффициент усиления")) {
      EXPECT_EQ(Utf8(p->text), "2.5");
    } else if (StringsEqual(p->caption, u"Постоянная времени [сек]")) {
      EXPECT_EQ(Utf8(p->text), "0.000123456");
    }
  }
}

// Factors without a typical block, zero divisors and values that are not finite fail.
// Numbers no user chose: each link's box holds the widest line of its picture, and a row's boxes
// keep their gap however wide they grew.
TEST(StructureSynthesis, LinksHoldTheirNumbers) {
  struct Case {
    const char* name;
    TransferFunction w;
  } cases[] = {
      {"a slow lag of small gain", Tf({1.25e-4}, {1, 5e4})},
      {"a large gain and a small integral", Tf({2e-5, 6e4}, {0, 1})},
      {"an oscillatory link", Tf({3e-6}, {1, 2e-3, 4e4})},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    h.notifier.characterWidth = 9;  // a font a little wider than the boxes were drawn for
    ASSERT_TRUE(Build(h, c.w, -1)) << c.name;
    blk::Block* before = nullptr;
    for (blk::Block* b : Blocks(h.scheme)) {
      for (const std::u16string& line : blk::LinearPictureLines(*b)) {
        // At 9 pixels a character, a picture line of ten characters needs a box at least 90 pixels
        // wide.
        EXPECT_GE(b->width, h.notifier.characterWidth * static_cast<int32_t>(line.size())) << c.name << " " << Utf8(line);
      }
      // Only neighbours in the list with the same y are compared. Blocks on different rows may
      // share columns, as parallel branches do.
      if (before && b->y == before->y) {
        EXPECT_GE(b->x, before->x + before->width) << c.name << " " << b->GetClassName();
      }
      before = b;
    }
  }
}

// The factors are appended by hand, so kinds and values reach SynthesizeStructure directly,
// without a W(s) being factored first. A kind of -1 in the table means that side has no factor.
TEST(StructureSynthesis, Refusals) {
  struct Case {
    const char* name;
    TypicalFactor numerator;
    TypicalFactor denominator;
    double gain;
  } const cases[] = {
      {"unpaired complex pole", {-1, 0, 0}, {FACTOR_COMPLEX, 1, 2}, 1},
      {"polar pole", {-1, 0, 0}, {FACTOR_POLAR, 1, 2}, 1},
      {"complex zero", {FACTOR_COMPLEX, 1, 2}, {-1, 0, 0}, 1},
      {"imaginary zeros", {FACTOR_SECOND_ORDER, 0, 1}, {-1, 0, 0}, 1},
      {"infinite gain", {-1, 0, 0}, {FACTOR_FIRST_ORDER, 0, 2}, INFINITY},
      {"nan time constant", {-1, 0, 0}, {FACTOR_FIRST_ORDER, 0, NAN}, 1},
      {"damaged power of s", {-1, 0, 0}, {FACTOR_POWER_OF_S, NAN, 0}, 1},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    FactoredTransferFunction f;
    f.numerator.gain = c.gain;
    f.denominator.gain = 1;
    if (c.numerator.kind >= 0) f.numerator.AppendFactor(c.numerator.kind, c.numerator.a, c.numerator.b);
    if (c.denominator.kind >= 0) f.denominator.AppendFactor(c.denominator.kind, c.denominator.a, c.denominator.b);
    EXPECT_FALSE(SynthesizeStructure(&h.scheme, f, -1)) << c.name;
    // A refusal must empty both factor lists too, just as Build expects after a success.
    EXPECT_EQ(f.numerator.count + f.denominator.count, 0) << c.name;
  }
}

// W(s) = 1 after its factored form is the one text that would build nothing.
TEST(StructureSynthesis, OnlyUnityNeedsNoBlock) {
  struct Case {
    const char16_t* text;
    bool none;
  } cases[] = {{u"1", true}, {u"s/s", true}, {u"(s+1)/(s+1)", true}, {u"2", false},
               {u"1/s", false}, {u"e^(-0.5*s)", false}, {u"0", false}};
  for (const Case& c : cases) {
    TransferFunction w;
    // A text that fails to evaluate is reported through the global error text, so that is checked
    // before w is used.
    EvaluateCompleteExpression(w, c.text, nullptr);
    ASSERT_EQ(g_expressionErrorText, nullptr) << Utf8(c.text);
    FactoredTransferFunction f;
    PrepareFactoredForm(w, f);
    // The answer depends on the factored form, not on the text: s/s and (s+1)/(s+1) count as 1,
    // whereas a pure delay has gain 1 and still needs a block.
    EXPECT_EQ(NeedsNoBlock(f), c.none) << Utf8(c.text);
  }
}

// Seeded stable systems of degree <= 4 from Octave: the built chain's W(jω) equals Octave's
// freqresp within 1e-6 relative (the roots and the factor forms round at about 1e-12).
TEST(StructureSynthesis, SeededSystemsKeepTheirResponse) {
  for (int i = 1; i <= 8; ++i) {
    const std::string name = "syn." + std::to_string(i);
    ASSERT_TRUE(FrequencyOctave().Has(name + ".num")) << name;
    const std::vector<double>& num = FrequencyOctave().Get(name + ".num");
    const std::vector<double>& den = FrequencyOctave().Get(name + ".den");
    Polynomial n, d;
    // The degree is set before the coefficients are written. It is one less than their number,
    // since coefficient k belongs to s^k and the constant term takes index 0.
    n.SetDegree(static_cast<int>(num.size()) - 1);
    d.SetDegree(static_cast<int>(den.size()) - 1);
    for (size_t k = 0; k < num.size(); ++k) n.coefficients[k] = num[k];
    for (size_t k = 0; k < den.size(); ++k) d.coefficients[k] = den[k];
    TransferFunction w(n, d, FrequencyOctave().Get(name + ".delay").at(0));
    w.Normalize();
    BlockHarness h;
    ASSERT_TRUE(Build(h, w, -1)) << name;
    // W(s) is worked out again from the blocks that were built, so a wrong gain, time constant or
    // delay in any of them shows up in the response.
    TransferFunction built = ChainTransferFunction(h.scheme);
    const std::vector<double>& omega = FrequencyOctave().Get(name + ".w");
    const std::vector<double>& re = FrequencyOctave().Get(name + ".re");
    const std::vector<double>& im = FrequencyOctave().Get(name + ".im");
    for (size_t k = 0; k < omega.size(); ++k) {
      const std::complex<double> expected(re[k], im[k]);
      // The bound scales with the size of the expected value, so frequencies where the response is
      // tiny are held to the same relative accuracy as the rest.
      EXPECT_LE(std::abs(EvaluateAt(built, omega[k]) - expected), 1e-6 * std::abs(expected))
          << name << " ω " << omega[k] << " " << Classes(h.scheme);
    }
  }
}

// Controllers: 1/(s(2s+1)) with T = 0.5 gives Octave's 4s + 2 as a cascade; 3/(2s+1) with T = 1
// gives (0.6667s + 0.3333)/s as a plain PI section after the Substractor.
TEST(ControllerSynthesis, CasesAgainstOctaveMinreal) {
  ControllerTimeGuard guard;
  {
    g_controllerTime = 0.5;
    BlockHarness h;
    // The controller is 1/(Ts) divided by the object: s(2s + 1)/(0.5s) = 4s + 2.
    ASSERT_TRUE(SynthesizeController(&h.scheme, Tf({1}, {0, 1, 2})));
    ASSERT_EQ(Classes(h.scheme),
              "LinkPoint Substractor Differential Comment Proportional Differential Summator LimitBlock Comment "
              "Substractor Proportional Integral Summator");
    std::vector<blk::Block*> b = Blocks(h.scheme);
    const std::vector<double>& num = FrequencyOctave().Get("ctl.pd.num");  // 2 + 4s
    ASSERT_EQ(num.size(), 2u);
    EXPECT_NEAR(Gain(b[2]), 1, 1e-9);   // speed feedback
    EXPECT_NEAR(Gain(b[4]), 2, 1e-9);   // position gain 1/T
    EXPECT_NEAR(Gain(b[5]), 1, 1e-9);   // position-error derivative
    // 4s + 2 equals s(4 + 2/s), so behind the differentiated signals the speed loop needs a
    // proportional gain of 4, which is num[1], and an integral gain of 2, which is num[0].
    EXPECT_NEAR(Gain(b[10]), num[1], 1e-9);
    EXPECT_NEAR(Gain(b[11]), num[0], 1e-9);
    EXPECT_EQ(Param(b[7], u"Ограничение сверху"), 10000);
    EXPECT_EQ(Param(b[7], u"Ограничение снизу"), -10000);
    EXPECT_FALSE(b[1]->inputs[0]->IsConnected());  // the set point
    EXPECT_EQ(Source(b[1], 1), b[0]);
    EXPECT_EQ(Source(b[9], 1), b[2]);
    // The expected bend is the whole gap between the two blocks less 25, unlike the fixed 25 of a
    // plain structure.
    EXPECT_EQ(b[9]->inputs[1]->routeX1, b[9]->x - (b[2]->x + b[2]->width) - 25);
    EXPECT_EQ(std::u16string(static_cast<blk::Comment*>(b[3])->text), u"Положение в скорость");
    EXPECT_EQ(b[3]->y + b[3]->height, b[2]->y - 8);
    EXPECT_EQ(b[12]->x, b[11]->x + b[11]->width + 50);  // the speed loop's summator after the integral
  }
  {
    g_controllerTime = 1.0;
    BlockHarness h;
    // Here (2s + 1)/(3s) divides into 2/3 + 1/(3s). One section is enough, so there is no cascade,
    // no limit and no comment.
    ASSERT_TRUE(SynthesizeController(&h.scheme, Tf({3}, {1, 2})));
    ASSERT_EQ(Classes(h.scheme), "Substractor Proportional Integral Summator");
    std::vector<blk::Block*> b = Blocks(h.scheme);
    const std::vector<double>& num = FrequencyOctave().Get("ctl.pi.num");  // 1/3 + 2/3 s over s
    EXPECT_NEAR(Gain(b[1]), num[1], 1e-9);
    EXPECT_NEAR(Gain(b[2]), num[0], 1e-9);
    // Both inputs stay open for the user to wire: the set point goes to input 0 and the object's
    // output to input 1, as the closed-loop test below does.
    EXPECT_FALSE(b[0]->inputs[0]->IsConnected());
    EXPECT_FALSE(b[0]->inputs[1]->IsConnected());
  }
  {
    g_controllerTime = 1.0;  // a delayed object: the controller's delay is negative
    BlockHarness h;
    // Dividing by an object that contains e^(-0.25s) leaves e^(0.25s), which the last block holds
    // as a delay of -0.25.
    ASSERT_TRUE(SynthesizeController(&h.scheme, Tf({3}, {1, 2}, 0.25)));
    EXPECT_DOUBLE_EQ(Param(h.scheme.lastBlock, u"Время задержки [сек]"), -0.25);
  }
}

// Typed structures with a controller shape: No, Yes with T, Cancel.
TEST(ControllerSynthesis, QuestionAnswers) {
  ControllerTimeGuard guard;
  g_controllerTime = 0.1;
  {
    BlockHarness h;
    ScriptedQuestion no(ControllerAnswer::kNo, 0);
    // 50s + 5 is 5(10s + 1). After a No it is built as an ordinary structure, a Forcing with gain
    // 5 and time constant 10.
    ASSERT_TRUE(Build(h, Tf({5, 50}, {1}), 0, &no));
    EXPECT_EQ(no.asked, 1);
    ASSERT_EQ(Classes(h.scheme), "Forcing");
    EXPECT_NEAR(Gain(h.scheme.firstBlock), 5, 1e-9);
    EXPECT_NEAR(Param(h.scheme.firstBlock, u"Постоянная времени [сек]"), 10, 1e-9);
  }
  {
    BlockHarness h;
    // The question offers the global time, 0.1, and the 4 answered replaces it. The minus sign of
    // -2s² - 2s - 2 goes into the gains -1, -1/T = -0.25 and -1, so the speed loop keeps three
    // positive gains of 2.
    ScriptedQuestion yes(ControllerAnswer::kYes, 4);
    ASSERT_TRUE(Build(h, Tf({-2, -2, -2}, {1}), 0, &yes));
    EXPECT_DOUBLE_EQ(yes.offered, 0.1);
    EXPECT_EQ(g_controllerTime, 4);
    std::vector<blk::Block*> b = Blocks(h.scheme);
    ASSERT_EQ(b.size(), 14u) << Classes(h.scheme);
    EXPECT_NEAR(Gain(b[2]), -1, 1e-9);
    EXPECT_NEAR(Gain(b[4]), -0.25, 1e-9);
    EXPECT_NEAR(Gain(b[5]), -1, 1e-9);
    EXPECT_NEAR(Gain(b[10]), 2, 1e-9);
    EXPECT_NEAR(Gain(b[11]), 2, 1e-9);
    EXPECT_NEAR(Gain(b[12]), 2, 1e-9);
    EXPECT_EQ(b[13]->InputCount(), 3);
  }
  {
    BlockHarness h;
    ScriptedQuestion cancel(ControllerAnswer::kCancel, 0);
    // Cancel is reported as false and must leave the scheme without a single block.
    EXPECT_FALSE(Build(h, Tf({5, 50}, {1}), 0, &cancel));
    EXPECT_EQ(h.scheme.firstBlock, nullptr);
  }
}

// The controller for 3/(2s+1) with T = 1 wired round the plant: the loop follows 1 - e^(-t) within
// the error of the explicit steps.
TEST(ControllerSynthesis, ClosedLoopFollowsFirstOrderResponse) {
  ControllerTimeGuard guard;
  g_controllerTime = 1.0;
  BlockHarness h;
  ASSERT_TRUE(SynthesizeController(&h.scheme, Tf({3}, {1, 2})));
  // Both ends of the controller are taken before other blocks join the scheme, while the first
  // block is still its Substractor and the last its Summator.
  blk::Block* error = h.scheme.firstBlock;
  blk::Block* controller = h.scheme.lastBlock;
  auto* plant = h.Add<blk::Aperiodic>();
  BlockHarness::SetTexts(plant, {u"3", u"2"});
  auto* setPoint = h.Add<blk::IdentityGenerator>();
  auto* y = h.Add<blk::Point>();
  y->SetName(u"y");
  BlockHarness::Connect(controller, 0, plant, 0);
  BlockHarness::Connect(setPoint, 0, error, 0);
  BlockHarness::Connect(plant, 0, error, 1);
  BlockHarness::Connect(plant, 0, y, 0);
  // The texts set above must be evaluated into numbers before Reset prepares the run with them.
  for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) b->EvaluateParams();
  const double dt = 1e-3;
  // Reset returns null on success, and the run needs a scheme that has been reset with the same
  // step.
  ASSERT_EQ(h.scheme.Reset(dt), nullptr);
  TransientRun run;
  run.root = &h.scheme;
  run.step = dt;
  run.period = 5.0;
  ArrayOf<HtPlot*> plots;
  plots.Add(MakePlot(y));
  ASSERT_EQ(RunPeriod(run, plots, nullptr), RunResult::kCompleted);
  HtPlot* curve = plots.items[0];
  ASSERT_GT(curve->count, 4000u);
  // Samples are one step of 1 ms apart, so every 250th one checks the curve each 0.25 s.
  for (uint64_t i = 0; i < curve->count; i += 250) {
    const double t = i * dt;
    // Controller times plant is (2s + 1)/(3s) · 3/(2s + 1) = 1/s. Closing the loop gives 1/(s +
    // 1), whose step response is 1 - e^(-t).
    EXPECT_NEAR(curve->samples[i], 1 - std::exp(-t), 0.01) << "t " << t;
  }
  // The plots made for the run belong to the test, which has to free them.
  FreePlots(plots);
}

// What a synthesis builds saves and loads back into an equal scheme.
TEST(StructureSynthesis, BuiltSchemeSavesAndLoads) {
  BlockHarness h;
  // (s + 1)(2s + 1) over s²(0.1s + 1), so the saved scheme holds more than one kind of link.
  ASSERT_TRUE(Build(h, Tf({1, 3, 2}, {0, 0, 1, 0.1}), -1));
  CMemoryStream first;
  ASSERT_TRUE(h.scheme.Save(&first, false));
  BlockHarness copy;
  // Saving leaves the stream's position behind the last byte, so it goes back to the start before
  // loading.
  first.Seek(0, 0);
  ASSERT_TRUE(copy.scheme.Load(&first));
  EXPECT_EQ(Classes(copy.scheme), Classes(h.scheme));
}
