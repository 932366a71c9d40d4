// Native, test-only comparison with fuzzylite: fuzzylite reads our ".fis" text (its names for the
// pi and ramp kinds) and, through the half-sample shift of our sampling, gives our outputs within
// 1e-9 of the output range. Where the two semantics differ, one case each shows the difference is
// the known one. With --write-reference it writes the numbers the engine tests compare with in
// every build (tests/fixtures/fuzzy/fuzzylite_reference.txt).
#include <fl/Headers.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzzy/system.h"
#include "support/fixtures.h"
#include "support/fuzzy_reference.h"
#include "support/fuzzy_systems.h"
#include "support/large_numbers.h"
#include "reference/fuzzylite_bridge.h"

using namespace fuzzy;

namespace {

bool g_writeReference = false;

class FuzzyliteComparison : public testing::Test {
 protected:
  static void TearDownTestSuite() {
    if (!g_writeReference) return;
    std::string text =
        "# fuzzylite 6 outputs mapped to ours (tests/reference/fuzzylite_compare.cpp --write-reference):\n"
        "# <case>_<point> inputs... outputs...\n";
    for (const std::string& line : lines_) text += line + "\n";
    std::u16string path = FixturePath("fuzzy/fuzzylite_reference.txt");
    FILE* f = std::fopen(Utf8(path).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }

  // Compares every point of the case; points where no rule fires (fuzzylite: NaN) or whose answer
  // lies beyond a double are skipped. A case near the largest double is computed by fuzzylite
  // scaled down (see ReferenceCase::scale).
  void Compare(const ReferenceCase& c, FuzzySystem& s) {
    FuzzySystem scaledDown;
    FuzzySystem& reference = c.scale == 1 ? s : scaledDown;
    if (c.scale != 1) {
      ASSERT_TRUE(c.makeScaledDown(scaledDown)) << c.name;
    }
    std::unique_ptr<fl::Engine> engine = ToFuzzylite(reference);
    ASSERT_NE(engine, nullptr) << c.name;
    int compared = 0;
    for (size_t p = 0; p < c.points.size(); ++p) {
      std::vector<double> x = c.points[p];
      for (double& v : x) v /= c.scale;
      std::vector<double> theirs = FuzzyliteOutputs(*engine, reference, x);
      std::vector<double> ours = EvaluateSystem(s, c.points[p]);
      bool answered = true;
      for (double& v : theirs) {
        v *= c.scale;
        answered = answered && std::isfinite(v);
      }
      if (!answered) continue;
      ++compared;
      for (size_t j = 0; j < ours.size(); ++j)
        EXPECT_NEAR(ours[j], theirs[j], ReferenceTolerance(*s.outputs[j])) << c.name << " point " << p << " output " << j;
      std::string line = c.name + "_" + std::to_string(p);
      char number[40];
      for (double v : c.points[p]) std::snprintf(number, sizeof number, " %.17g", v), line += number;
      for (double v : theirs) std::snprintf(number, sizeof number, " %.17g", v), line += number;
      lines_.push_back(line);
    }
    EXPECT_GT(compared, 0) << c.name;
  }

  static std::vector<std::string> lines_;
};

std::vector<std::string> FuzzyliteComparison::lines_;

TEST_F(FuzzyliteComparison, CommittedAndRandomSystemsAgree) {
  for (const ReferenceCase& c : ReferenceCases()) {
    FuzzySystem s;
    ASSERT_TRUE(c.make(s)) << c.name;
    Compare(c, s);
  }
}

// fuzzylite reads a large number as our text writes it (1e70 in its shortest text, no longer in the
// 78 characters of its fixed form): a Sugeno output's range and constant.
TEST(FuzzyliteReads, LargeNumbersAsWritten) {
  for (const double v : kLargeNumbers) {
    FuzzySystem s;
    ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n"
                           "[Input1]\nName='x'\nRange=[0 1]\nNumMFs=1\nMF1='a':'trimf',[0 0.5 1]\n"
                           "[Output1]\nName='y'\nRange=[0 1]\nNumMFs=1\nMF1='c':'constant',[0]\n[Rules]\n"
                           "1, 1 (1) : 1\n"));
    s.outputs[0]->min = -v;
    s.outputs[0]->max = v;
    *s.outputs[0]->functions[0]->parameters[0].value = v;
    std::unique_ptr<fl::Engine> engine = ToFuzzylite(s);
    ASSERT_NE(engine, nullptr) << v;
    const fl::OutputVariable* out = engine->getOutputVariable(0);
    EXPECT_EQ(out->getMinimum(), -v);
    EXPECT_EQ(out->getMaximum(), v);
    const auto* constant = dynamic_cast<const fl::Constant*>(out->getTerm(0));
    ASSERT_NE(constant, nullptr) << v;
    EXPECT_EQ(constant->getValue(), v);
  }
}

// Output ranges that no double spans, as a file may hold them (-1.7e308..1.5e308), and Sugeno
// outputs whose sums leave a double on the way: ours gives fuzzylite's outputs of the same system
// with its outputs 2^1022 (Sugeno 2^1020) times smaller, times that, within 1e-9 of the range.
TEST(FuzzyliteScaled, OutputsBeyondWhatADoubleSpans) {
  struct Case {
    bool sugeno;
    int32_t method;
    int exponent;
  };
  const Case cases[] = {{false, DEFUZZ_CENTROID, 1022}, {true, DEFUZZ_WTAVER, 1020}, {true, DEFUZZ_WTSUM, 1020}};
  for (const Case& c : cases) {
    const double factor = std::ldexp(1.0, c.exponent);
    int compared = 0;
    for (uint32_t seed = 1; seed <= 16; ++seed) {
      FuzzySystem small, wide;
      if (!MakeRandomSystemAndScaled(small, wide, seed, {c.sugeno, c.method}, factor)) continue;
      std::unique_ptr<fl::Engine> engine = ToFuzzylite(small);
      ASSERT_NE(engine, nullptr);
      for (const auto& x : RandomInputs(small, seed, 6)) {
        const std::vector<double> theirs = FuzzyliteOutputs(*engine, small, x), ours = EvaluateSystem(wide, x);
        for (size_t j = 0; j < ours.size(); ++j) {
          if (std::isnan(theirs[j])) continue;  // no rule fired: fuzzylite has no value
          const double range = c.sugeno ? factor : wide.outputs[j]->max / 2 - wide.outputs[j]->min / 2;
          EXPECT_NEAR(ours[j], theirs[j] * factor, 2e-9 * range) << c.method << " seed " << seed << " output " << j;
          ++compared;
        }
      }
    }
    EXPECT_GT(compared, 50) << c.method;
  }
}

// ---- Where the two differ: each case shows the known difference.

std::unique_ptr<FuzzySystem> Load(const std::string& text) {
  auto s = std::make_unique<FuzzySystem>();
  EXPECT_TRUE(LoadFis(*s, text));
  return s;
}

const char kOneInput[] =
    "[System]\nType='mamdani'\nNumInputs=1\nNumOutputs=1\nNumRules=%d\n%s\n"
    "[Input1]\nName='x'\nRange=[0 1]\nNumMFs=2\nMF1='lo':'linzmf',[0 1]\nMF2='hi':'linsmf',[0 1]\n"
    "[Output1]\nName='y'\nRange=[0 10]\nNumMFs=3\nMF1='a':'trimf',[0 2 4]\nMF2='b':'trapmf',[1 2 8 9]\n"
    "MF3='c':'trapmf',[6 7 8 9]\n[Rules]\n%s";

std::string OneInput(int rules, const char* methods, const char* ruleLines) {
  char text[2048];
  std::snprintf(text, sizeof text, kOneInput, rules, methods, ruleLines);
  return text;
}

TEST(FuzzyliteDifferences, OneFunctionFiredByTwoRulesUnderProbor) {
  // Ours combines the two strengths on the function by the OR method (probor): 0.4 + 0.6 - 0.24.
  // fuzzylite aggregates the two activated terms separately (max).
  auto s = Load(OneInput(2, "OrMethod='probor'\nAggMethod='max'", "1, 2 (1): 1\n2, 2 (1): 1\n"));
  auto engine = ToFuzzylite(*s);
  std::vector<double> ours = EvaluateSystem(*s, {0.6});
  EXPECT_DOUBLE_EQ(s->outputs[0]->functions[1]->activation, 0.76);
  auto probor = Load(OneInput(1, "", "0, 2 (0.76): 1\n"));  // the same function at 0.76 alone
  EXPECT_NEAR(ours[0], EvaluateSystem(*probor, {0.6})[0], 1e-12);
  auto single = Load(OneInput(1, "", "0, 2 (0.6): 1\n"));  // what fuzzylite's max keeps
  std::vector<double> theirs = FuzzyliteOutputs(*engine, *s, {0.6});
  EXPECT_NEAR(theirs[0], EvaluateSystem(*single, {0.6})[0], 1e-9 * 10);
}

TEST(FuzzyliteDifferences, NoRuleFiringIsTheMiddleNotNaN) {
  auto s = Load(OneInput(1, "", "1, 1 (1): 1\n"));
  auto engine = ToFuzzylite(*s);
  EXPECT_TRUE(std::isnan(FuzzyliteOutputs(*engine, *s, {1.0})[0]));
  EXPECT_EQ(EvaluateSystem(*s, {1.0})[0], 5.0);
}

TEST(FuzzyliteDifferences, BisectorIsTheCentroid) {
  auto s = Load(OneInput(2, "DefuzzMethod='bisector'", "1, 1 (1): 1\n2, 3 (1): 1\n"));
  auto centroid = Load(OneInput(2, "", "1, 1 (1): 1\n2, 3 (1): 1\n"));
  auto engine = ToFuzzylite(*s);
  std::vector<double> theirs = FuzzyliteOutputs(*engine, *s, {0.25});
  std::vector<double> ours = EvaluateSystem(*s, {0.25});
  EXPECT_EQ(ours, EvaluateSystem(*centroid, {0.25}));
  EXPECT_GT(std::fabs(ours[0] - theirs[0]), 0.05);
}

TEST(FuzzyliteDifferences, MeanOfMaximumOverTwoPlateaus) {
  // Both rules fire at 0.5: the maximum lies on two plateaus (b's top and c's top overlap only in
  // part); ours averages from the first to the last maximum, fuzzylite only the first plateau.
  auto s = Load(OneInput(2, "DefuzzMethod='mom'", "1, 1 (1): 1\n2, 3 (1): 1\n"));
  auto engine = ToFuzzylite(*s);
  std::vector<double> ours = EvaluateSystem(*s, {0.5});
  std::vector<double> theirs = FuzzyliteOutputs(*engine, *s, {0.5});
  // a clipped at 0.5 spans 1..3 at its top, c clipped at 0.5 spans 6.5..8.5.
  EXPECT_NEAR(ours[0], (1 + 8.5) / 2, 0.05);
  EXPECT_NEAR(theirs[0], (1 + 3) / 2.0, 0.05);
}

TEST(FuzzyliteDifferences, MembershipWhereTheKindsDisagree) {
  // dsigmf: fuzzylite gives |sig1 - sig2|, ours sig1 - sig2 (negative where sig2 > sig1).
  auto dsig = std::unique_ptr<MembershipFunction>(CreateMembershipFunction("dsigmf"));
  double p[] = {5, 0, 20, 1};
  for (int i = 0; i < 4; ++i) *dsig->parameters[i].value = p[i];
  fl::SigmoidDifference theirs("d", 0, 5, 20, 1);
  EXPECT_LT(dsig->GetValue(3), 0);
  EXPECT_NEAR(theirs.membership(3), -dsig->GetValue(3), 1e-12);
  EXPECT_NEAR(theirs.membership(0.5), dsig->GetValue(0.5), 1e-12);
  // gauss2mf with c1 > c2: ours is 1 between neither shoulder, fuzzylite multiplies the two.
  auto g2 = std::unique_ptr<MembershipFunction>(CreateMembershipFunction("gauss2mf"));
  double q[] = {1, 2, 1, -2};
  for (int i = 0; i < 4; ++i) *g2->parameters[i].value = q[i];
  fl::GaussianProduct product("g", 2, 1, -2, 1);
  EXPECT_NEAR(g2->GetValue(0), std::exp(-2.0), 1e-12);  // x < c1: the left shoulder alone
  EXPECT_NEAR(product.membership(0), std::exp(-2.0) * std::exp(-2.0), 1e-12);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // fuzzylite treats degrees within its tolerance (1e-6 by default) as zero: a rule firing at 1e-7
  // would not count. Compare exact arithmetic instead.
  fl::fuzzylite::setMachEps(1e-15);
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--write-reference") == 0) g_writeReference = true;
  return RUN_ALL_TESTS();
}
