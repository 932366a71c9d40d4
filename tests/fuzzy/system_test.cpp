// The inference system: list operations that keep rules and Sugeno rows in step, rule firing with
// its combinations, and every defuzzification with the values the sampling gives.
#include "fuzzy/system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "model/span.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"

using namespace fuzzy;
using namespace spans;

namespace {

double kSamples[kOutputSamples];

// One output over [min, max] with trimf functions given as (a, b, c) triples.
FuzzyVariable* Output(double min, double max, std::vector<std::vector<double>> triangles) {
  auto* v = new FuzzyVariable();
  v->min = min;
  v->max = max;
  for (auto& t : triangles) {
    MembershipFunction* f = CreateMembershipFunction("trimf");
    for (int i = 0; i < 3; ++i) *f->parameters[i].value = t[i];
    v->AddMF(f);
  }
  return v;
}

double Defuzzify(FuzzySystem& s, std::vector<double> activations) {
  FuzzyVariable& out = *s.outputs[0];
  for (size_t i = 0; i < activations.size(); ++i) out.functions[i]->activation = activations[i];
  s.EvaluateOutput(out, kSamples);
  return out.value;
}

TEST(FuzzyInference, CentroidCarriesTheHalfSampleShift) {
  FuzzySystem s;
  s.AddOutput(Output(-11, 11, {{-11, -10, -9}, {9, 10, 11}}));
  EXPECT_NEAR(Defuzzify(s, {0, 1}), 10.0422127016, 1e-9);
  EXPECT_EQ(Defuzzify(s, {1, 1}), 0.04296875);  // c = 128.5, not 0
  s.defuzzMethod = DEFUZZ_BISECTOR;
  EXPECT_EQ(Defuzzify(s, {1, 1}), 0.04296875);
  EXPECT_NEAR(Defuzzify(s, {0, 1}), 10.0422127016, 1e-9);
}

TEST(FuzzyInference, NoFiringDefaults) {
  struct Case {
    int32_t type, method;
    double expected;
  };
  const Case cases[] = {
      {TYPE_MAMDANI, DEFUZZ_CENTROID, 0.0},
      {TYPE_MAMDANI, DEFUZZ_BISECTOR, 0.0},
      {TYPE_MAMDANI, DEFUZZ_MOM, -10 + 20 * 383.0 / 512},
      {TYPE_MAMDANI, DEFUZZ_SOM, -10 + 20 * 127.0 / 256},
      {TYPE_MAMDANI, DEFUZZ_LOM, 10},
      {TYPE_SUGENO, DEFUZZ_WTAVER, 0.0},
      {TYPE_SUGENO, DEFUZZ_WTSUM, 0.0},
      {TYPE_MAMDANI, DEFUZZ_WTAVER, 5.0},  // unsupported: left unchanged
      {TYPE_SUGENO, DEFUZZ_CENTROID, 5.0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    FuzzySystem s;
    s.type = cases[i].type;
    s.defuzzMethod = cases[i].method;
    s.AddOutput(Output(-10, 10, {{-1, 0, 1}}));
    EXPECT_DOUBLE_EQ(Defuzzify(s, {0}), cases[i].expected) << "case " << i;
  }
}

TEST(FuzzyInference, MaximumMethodsOnOnePlateau) {
  FuzzySystem s;
  s.AddOutput(Output(0, 256, {{10, 20, 30}}));
  auto* trap = CreateMembershipFunction("trapmf");
  for (int i = 0; i < 4; ++i) *trap->parameters[i].value = std::vector<double>{100, 110, 150, 160}[i];
  s.outputs[0]->AddMF(trap);
  // Samples at integers; the trapezoid's top covers 110..149.
  s.defuzzMethod = DEFUZZ_SOM;
  EXPECT_EQ(Defuzzify(s, {0.25, 1}), 110);
  s.defuzzMethod = DEFUZZ_LOM;
  EXPECT_EQ(Defuzzify(s, {0.25, 1}), 151);  // index + 1
  s.defuzzMethod = DEFUZZ_MOM;
  EXPECT_EQ(Defuzzify(s, {0.25, 1}), (110 + 151) / 2.0);
}

TEST(FuzzyInference, RuleStrengthCombinations) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='mamdani'\nNumInputs=2\nNumOutputs=1\nNumRules=0\n"
                         "[Input1]\nRange=[0 1]\nNumMFs=1\nMF1='x':'linsmf',[0 1]\n"
                         "[Input2]\nRange=[0 1]\nNumMFs=1\nMF1='y':'linsmf',[0 1]\n"
                         "[Output1]\nRange=[0 1]\nNumMFs=2\nMF1='a':'trimf',[0 0.5 1]\nMF2='b':'trimf',[0 0.5 1]\n"));
  s.inputs[0]->value = 0.25;
  s.inputs[1]->value = 0.5;
  struct Case {
    int32_t andMethod, orMethod, connection;
    std::vector<int32_t> antecedent;
    double weight, expected;
  };
  const Case cases[] = {
      {AND_MIN, OR_MAX, CONNECT_AND, {1, 1}, 1, 0.25},
      {AND_PROD, OR_MAX, CONNECT_AND, {1, 1}, 1, 0.125},
      {AND_MIN, OR_MAX, CONNECT_OR, {1, 1}, 1, 0.5},
      {AND_MIN, OR_PROBOR, CONNECT_OR, {1, 1}, 1, 0.625},
      {AND_MIN, OR_MAX, CONNECT_AND, {-1, 1}, 0.5, 0.25},  // not x = 0.75, min 0.5, weight 0.5
      {AND_MIN, OR_MAX, CONNECT_AND, {0, 0}, 0.5, 0.5},     // nothing: 1 under AND
      {AND_MIN, OR_MAX, CONNECT_OR, {0, 0}, 1, 0},          // nothing: 0 under OR
      {AND_MIN, OR_MAX, CONNECT_AND, {5, 1}, 1, 0.5},       // function 5 of 1: skipped
      {AND_MIN, OR_MAX, CONNECT_AND, {1, -7}, 1, 0.25},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    s.andMethod = c.andMethod;
    s.orMethod = c.orMethod;
    FuzzyRule rule(&s);
    rule.antecedent = c.antecedent;
    rule.consequent = {1};
    rule.connection = c.connection;
    rule.weight = c.weight;
    s.outputs[0]->functions[0]->activation = 0;
    EXPECT_DOUBLE_EQ(rule.Evaluate(), c.expected) << "case " << i;
    EXPECT_DOUBLE_EQ(s.outputs[0]->functions[0]->activation, c.expected) << "case " << i;
  }
}

TEST(FuzzyInference, OneFunctionFiredTwiceCombinesByTheOrMethod) {
  FuzzySystem s;
  s.AddOutput(Output(0, 1, {{0, 0.5, 1}}));
  for (int32_t method : {OR_MAX, OR_PROBOR}) {
    s.orMethod = method;
    s.outputs[0]->functions[0]->activation = 0;
    for (double w : {0.3, 0.5}) {
      FuzzyRule rule(&s);
      rule.consequent = {1};
      rule.weight = w;
      rule.Evaluate();
    }
    EXPECT_DOUBLE_EQ(s.outputs[0]->functions[0]->activation, method == OR_MAX ? 0.5 : 0.65);
  }
  FuzzyRule negated(&s);
  negated.consequent = {-1};
  negated.weight = 0.25;
  s.orMethod = OR_MAX;
  s.outputs[0]->functions[0]->activation = 0;
  negated.Evaluate();
  EXPECT_EQ(s.outputs[0]->functions[0]->activation, 0.75);
}

TEST(FuzzyInference, SugenoWeightedAverageAndSum) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=0\n"
                         "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n"
                         "[Output1]\nRange=[-4 0]\nNumMFs=2\nMF1='c':'constant',[3]\n"
                         "MF2='l':'linear',[2 -1 0.5]\n"));
  s.inputs[0]->value = 1;
  s.inputs[1]->value = 4;
  EXPECT_EQ(Defuzzify(s, {0.5, 0.25}), (0.5 * 3 + 0.25 * (2 - 4 + 0.5)) / 0.75);
  s.defuzzMethod = DEFUZZ_WTSUM;
  EXPECT_EQ(Defuzzify(s, {0.5, 0.25}), 0.5 * 3 + 0.25 * (2 - 4 + 0.5));
  s.defuzzMethod = DEFUZZ_WTAVER;
  EXPECT_EQ(Defuzzify(s, {0, 0}), -2);  // middle of the range, not clamped
}

TEST(FuzzyLists, CountsResizeRulesAndSugenoRows) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
                         "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n"
                         "[Output1]\nNumMFs=1\nMF1='l':'linear',[2 -1 0.5]\n[Rules]\n0 0, 1 (1) : 1\n"));
  ASSERT_TRUE(s.SetInputCount(3));
  s.inputs[2] = new FuzzyVariable();
  EXPECT_EQ(s.rules[0]->antecedent, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(s.outputs[0]->functions[0]->parameterCount, 4);
  ASSERT_TRUE(s.SetOutputCount(0));
  EXPECT_TRUE(s.rules[0]->consequent.empty());
  FuzzyVariable v;
  v.AddMF(CreateMembershipFunction("trimf"));
  MembershipFunction* second = CreateMembershipFunction("gaussmf");
  v.AddMF(second);
  EXPECT_EQ(v.IndexOfMF(second), 1);
  v.RemoveMF(0);
  v.RemoveMF(5);
  EXPECT_EQ(v.IndexOfMF(second), 0);
  ASSERT_TRUE(v.SetMFCount(-3));
  EXPECT_EQ(v.MFCount(), 0);
  s.Clear();
  EXPECT_EQ(s.InputCount() + s.OutputCount() + s.RuleCount(), 0);
}

// The aggregation written out plainly: every function at every sample.
void PlainAggregate(const FuzzySystem& s, const FuzzyVariable& out, double* p) {
  for (int j = 0; j < kOutputSamples; ++j) p[j] = 0;
  for (const MembershipFunction* f : out.functions)
    for (int j = 0; j < kOutputSamples; ++j) {
      double x = (out.max - out.min) * j * (1.0 / kOutputSamples) + out.min;
      double mu = f->GetValue(x);
      double v = s.implicationMethod == IMP_MIN ? std::min(mu, f->activation) : mu * f->activation;
      if (s.aggregationMethod == AGG_MAX) p[j] = std::max(p[j], v);
      if (s.aggregationMethod == AGG_SUM) p[j] = p[j] + v;
      if (s.aggregationMethod == AGG_PROBOR) p[j] = p[j] + v - p[j] * v;
    }
}

TEST(FuzzyInference, SamplingShortcutsChangeNoBit) {
  TestRandom r(7);
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    FuzzySystem s;
    MakeRandomSystem(s, seed, {false, DEFUZZ_CENTROID});
    s.implicationMethod = static_cast<int32_t>(seed % 2);
    s.aggregationMethod = static_cast<int32_t>(seed % 3);
    for (FuzzyVariable* out : s.outputs) {
      // Some functions inactive, some with odd activations; then parameters out of order.
      for (MembershipFunction* f : out->functions) {
        const double activations[] = {0, 0.25, 1, -0.5, 0.75, -0.0};
        f->activation = activations[r.Below(6)];
      }
      // Twice: the second time with the values kept from the first step out of date.
      for (int pass = 0; pass < 2; ++pass) {
        double fast[kOutputSamples], plain[kOutputSamples];
        s.EvaluateOutput(*out, fast);
        PlainAggregate(s, *out, plain);
        for (int j = 0; j < kOutputSamples; ++j)
          ASSERT_EQ(std::memcmp(&fast[j], &plain[j], sizeof(double)), 0) << seed << " pass " << pass << " sample " << j;
        if (out->functions[0]->parameterCount >= 2)
          std::swap(*out->functions[0]->parameters[0].value, *out->functions[0]->parameters[1].value);
        out->max += 0.5 * pass;
      }
    }
  }
}

// A trapezoid that counts the points it is asked for.
class CountingTrapezoid : public TrapMF {
 public:
  void GetValues(const double* x, double* mu, int n) const override {
    asked += n;
    TrapMF::GetValues(x, mu, n);
  }
  mutable int asked = 0;
};

// A function whose samples are not kept (the fifth of an output, in a system of the most outputs a
// file may hold) is asked only for the samples within its support, on a range a double spans and
// on one it does not (-1.5e308..1.5e308), and the samples are its values there.
TEST(FuzzyInference, SamplesOutsideASupportAreNotAskedForOnAnyRange) {
  for (const double end : {10.0, 1.5e308}) {
    FuzzySystem s;
    for (int64_t j = 0; j < kMaxOutputs; ++j) {
      auto* v = new FuzzyVariable();
      v->min = -end;
      v->max = end;
      s.AddOutput(v);
    }
    FuzzyVariable& out = *s.outputs[0];
    for (int k = 0; k < 5; ++k) out.AddMF(new CountingTrapezoid());
    auto& fifth = *static_cast<CountingTrapezoid*>(out.functions[4]);
    fifth.a = -end / 10, fifth.b = -end / 20, fifth.c = end / 20, fifth.d = end / 10;
    fifth.activation = 0.5;
    s.EvaluateOutput(out, kSamples);
    EXPECT_GT(fifth.asked, 0) << end;
    EXPECT_LE(fifth.asked, kOutputSamples / 8) << end;
    for (int j = 0; j < kOutputSamples; ++j)
      ASSERT_EQ(kSamples[j], std::min(fifth.GetValue(PointAcross(-end, end, j * (1.0 / kOutputSamples))), 0.5))
          << end << " sample " << j;
  }
}

// The centroid of aggregated samples, written out plainly.
double PlainCentroid(const FuzzyVariable& out, const double* p) {
  double moment = 0, area = 0;
  for (int j = 0; j < kOutputSamples; ++j) {
    moment += (j + 0.5) * p[j];
    area += p[j];
  }
  double c = area > 0 ? moment / area : kOutputSamples / 2;
  return out.min + (out.max - out.min) * c * (1.0 / kOutputSamples);
}

// Sum and probor over more functions and outputs than a step samples in full: rules fire a few
// functions, the rest stay at 0 and are passed over where that changes nothing. Among them
// dsigmf with a negative region (its zero activation still counts under sum) and, in the
// second system, activations so large that probor samples overflow, after which a zero
// activation turns them into NaN as the full computation does.
TEST(FuzzyInference, ManyFunctionsAndOutputsGiveThePlainResults) {
  for (int32_t aggregation : {AGG_SUM, AGG_PROBOR}) {
    for (uint32_t seed = 1; seed <= 4; ++seed) {
      FuzzySystem s;
      MakeWideSystem(s, seed, 40 + 10 * seed, 9 + seed, aggregation);
      s.implicationMethod = static_cast<int32_t>(seed % 2);
      for (FuzzyVariable* out : s.outputs)
        for (MembershipFunction* f : out->functions)
          if (auto* d = dynamic_cast<DSigMF*>(f)) d->a2 = d->a1 / 4;
      if (seed == 2) {
        s.orMethod = OR_PROBOR;  // a negative strength reaches the activation
        for (FuzzyRule* rule : s.rules) rule->weight = -1e300;
      }
      for (const auto& x : RandomInputs(s, seed, 6)) {
        std::vector<double> outputs = EvaluateSystem(s, x);
        for (size_t j = 0; j < outputs.size(); ++j) {
          const FuzzyVariable& out = *s.outputs[j];
          double fast[kOutputSamples], plain[kOutputSamples];
          s.EvaluateOutput(*s.outputs[j], fast);
          PlainAggregate(s, out, plain);
          ASSERT_EQ(std::memcmp(fast, plain, sizeof fast), 0) << aggregation << " " << seed << " output " << j;
          double expected = PlainCentroid(out, plain);
          ASSERT_EQ(std::memcmp(&outputs[j], &expected, sizeof expected), 0) << aggregation << " " << seed;
        }
      }
    }
  }
}

// Whether every output function is of a kind that takes no exp or pow: scaled by a power of two,
// such a system's outputs scale exactly.
bool OutputsLinearInTheirPlaces(const FuzzySystem& s) {
  for (const FuzzyVariable* out : s.outputs)
    for (const MembershipFunction* f : out->functions) {
      const std::string type = f->GetTypeName();
      if (type == "gaussmf" || type == "gauss2mf") return false;
    }
  return true;
}

// Output ranges wider than a double spans, as a file may hold them (-1.7e308..1.5e308): every
// method computes the outputs of the same system with its outputs 2^1022 times smaller, times
// 2^1022: exactly where the output functions take no exp, else to the last bits; Sugeno outputs
// (2^1020, whose sums overflow) to the last bits. Every one finite.
TEST(FuzzyInference, OutputRangesNoDoubleSpansComputeTheScaledSystemsOutputs) {
  struct Case {
    bool sugeno;
    int32_t method;
    int exponent;
  };
  const Case cases[] = {{false, DEFUZZ_CENTROID, 1022}, {false, DEFUZZ_MOM, 1022}, {false, DEFUZZ_SOM, 1022},
                        {false, DEFUZZ_LOM, 1022},      {true, DEFUZZ_WTAVER, 1020}, {true, DEFUZZ_WTSUM, 1020}};
  int spansBeyond = 0, exactSystems = 0;
  for (const Case& c : cases) {
    const double factor = std::ldexp(1.0, c.exponent);
    for (uint32_t seed = 1; seed <= 16; ++seed) {
      FuzzySystem plain, wide;
      if (!MakeRandomSystemAndScaled(plain, wide, seed, {c.sugeno, c.method}, factor)) continue;
      for (const FuzzyVariable* out : wide.outputs) spansBeyond += !std::isfinite(out->max - out->min);
      const bool exact = !c.sugeno && OutputsLinearInTheirPlaces(wide);
      exactSystems += exact;
      for (const auto& x : RandomInputs(plain, seed, 6)) {
        const std::vector<double> small = EvaluateSystem(plain, x), large = EvaluateSystem(wide, x);
        for (size_t j = 0; j < large.size(); ++j) {
          const double expected = small[j] * factor, span = wide.outputs[j]->max / 2 - wide.outputs[j]->min / 2;
          ASSERT_TRUE(std::isfinite(large[j])) << c.method << " seed " << seed << " output " << j;
          if (exact)
            EXPECT_EQ(large[j], expected) << c.method << " seed " << seed << " output " << j;
          else
            EXPECT_NEAR(large[j], expected, 1e-12 * span) << c.method << " seed " << seed << " output " << j;
        }
      }
    }
  }
  EXPECT_GT(spansBeyond, 40);
  EXPECT_GT(exactSystems, 10);
}

// Activations far above 1 (rules weighted 7e305) under product implication and sum: the centroid's
// moment leaves a double, yet the centroid is that of the same rules weighted 1 (it was NaN).
TEST(FuzzyInference, CentroidOfActivationsBeyondADoubleOnTheWay) {
  FuzzySystem s;
  s.implicationMethod = IMP_PROD;
  s.aggregationMethod = AGG_SUM;
  s.AddOutput(Output(-11, 11, {{-11, -10, -9}, {-5, 0, 9}}));
  const double plain = Defuzzify(s, {1, 0.5});
  const double large = Defuzzify(s, {7e305, 3.5e305});
  ASSERT_TRUE(std::isfinite(large));
  EXPECT_NEAR(large, plain, 1e-12);
}

// Sugeno sums that leave a double on the way to a finite answer: the middle of a range near the
// largest double, a weighted average and a weighted sum of outputs near it, a linear function
// whose terms cancel.
TEST(FuzzyInference, SugenoSumsBeyondADoubleOnTheWay) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=0\n"
                         "[Input1]\nNumMFs=0\n[Input2]\nNumMFs=0\n"
                         "[Output1]\nRange=[1e308 1.5e308]\nNumMFs=4\nMF1='a':'constant',[1.5e308]\n"
                         "MF2='b':'constant',[1.5e308]\nMF3='l':'linear',[1 -1 1e308]\n"
                         "MF4='n':'constant',[-1.5e308]\n"));
  EXPECT_EQ(Defuzzify(s, {0, 0, 0, 0}), 1.25e308);
  EXPECT_EQ(Defuzzify(s, {1, 1, 0, 0}), 1.5e308);
  s.defuzzMethod = DEFUZZ_WTSUM;
  EXPECT_EQ(Defuzzify(s, {1, 1, 0, 1}), 1.5e308);
  s.inputs[0]->value = 1e308;
  s.inputs[1]->value = 1e308;
  EXPECT_EQ(s.outputs[0]->functions[2]->GetSugenoOutput(s), 1e308);  // 1e308 + 1e308 - 1e308
}

// Functions that fire with outputs beyond a double (a line of slope 2 at 2^1023, of slope ±1e306 at
// 1e308): the output is the finite answer wherever there is one (the sums were inf or inf - inf),
// and beyond a double where the answer is.
TEST(FuzzyInference, SugenoOutputsBeyondADoubleAverageToTheirAnswer) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=0\n[Input1]\nNumMFs=0\n"
                         "[Output1]\nRange=[-1 1]\nNumMFs=4\nMF1='twice':'linear',[2 0]\n"
                         "MF2='back':'linear',[-1 0]\nMF3='up':'linear',[1e306 0]\nMF4='down':'linear',[-1e306 0]\n"));
  const double top = std::ldexp(1.0, 1023);
  s.inputs[0]->value = top;
  EXPECT_EQ(Defuzzify(s, {0.5, 0.5, 0, 0}), top / 2);  // (2^1024 - 2^1023) / 2
  EXPECT_EQ(Defuzzify(s, {0.75, 0.25, 0, 0}), 1.25 * top);
  EXPECT_EQ(Defuzzify(s, {1, 0, 0, 0}), HUGE_VAL);
  s.inputs[0]->value = 1e308;
  EXPECT_EQ(Defuzzify(s, {0, 0, 0.5, 0.5}), 0);
  EXPECT_EQ(Defuzzify(s, {0, 0, 0.75, 0.25}), HUGE_VAL);
  s.defuzzMethod = DEFUZZ_WTSUM;
  s.inputs[0]->value = top;
  EXPECT_EQ(Defuzzify(s, {1, 1, 0, 0}), top);
  EXPECT_EQ(Defuzzify(s, {-1, 1, 0, 0}), -HUGE_VAL);
  s.inputs[0]->value = 1e308;
  EXPECT_EQ(Defuzzify(s, {0, 0, 1, 1}), 0);
}

// Ordinary systems keep their outputs bit for bit: the weighted average and sum over every function
// as the plain formulas give them, activations of 0, negative ones and above 1 among them.
TEST(FuzzyInference, OrdinarySugenoOutputsAreThePlainFormulasBitForBit) {
  TestRandom r(11);
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    for (const int32_t method : {DEFUZZ_WTAVER, DEFUZZ_WTSUM}) {
      FuzzySystem s;
      MakeRandomSystem(s, seed, {true, method});
      for (const auto& x : RandomInputs(s, seed, 3)) {
        EvaluateSystem(s, x);
        for (FuzzyVariable* out : s.outputs) {
          const double activations[] = {0, -0.0, 0.25, 1, -0.5, 3, 1e-300};
          double weighted = 0, total = 0;
          for (MembershipFunction* f : out->functions) {
            f->activation = activations[r.Below(7)];
            weighted += f->activation * f->GetSugenoOutput(s);
            total += f->activation;
          }
          const double plain =
              method == DEFUZZ_WTSUM ? weighted : total > 0 ? weighted / total : (out->min + out->max) / 2;
          s.EvaluateOutput(*out, kSamples);
          ASSERT_EQ(std::memcmp(&out->value, &plain, sizeof plain), 0) << seed << " " << method;
        }
      }
    }
  }
}

// The system of fixtures/fuzzy/sugeno_wide.fis (inputs over -1e308..1e308) minus its last rule, the
// one firing its steep line [1e306 0 0] near 0.
void LoadWithoutSteepRule(FuzzySystem& s) {
  ASSERT_TRUE(LoadFis(s, ReadFileBytes(FixturePath("fuzzy/sugeno_wide.fis"))));
  ASSERT_TRUE(s.SetRuleCount(s.RuleCount() - 1));
}

// The scheme of a user's report over 1999 rows across its inputs' range: wherever the steep line's
// rule does not fire, the line is beyond a double and the output is that of the system without the
// rule (it was NaN: 0·inf); weighted 0, the rule adds nothing at any row, 0 included, nor where
// its function's value is no number at all.
TEST(FuzzyInference, ARuleThatDoesNotFireAddsNothingToASugenoOutput) {
  FuzzySystem s, without;
  ASSERT_TRUE(LoadFis(s, ReadFileBytes(FixturePath("fuzzy/sugeno_wide.fis"))));
  LoadWithoutSteepRule(without);
  for (const double weight : {1.0, 0.0}) {
    s.rules.back()->weight = weight;
    int notFiring = 0, beyond = 0;
    for (int row = 0; row < 1999; ++row) {
      const std::vector<double> x = {PointAcross(-1e308, 1e308, row / 1998.0),
                                     PointAcross(-1e308, 1e308, (row * 7 % 1999) / 1998.0)};
      const double u = EvaluateSystem(s, x)[0];
      ASSERT_TRUE(std::isfinite(u)) << "row " << row << " weight " << weight;
      const MembershipFunction& steep = *s.outputs[0]->functions[0];
      if (steep.activation != 0) continue;
      ++notFiring;
      beyond += !std::isfinite(steep.GetSugenoOutput(s));
      EXPECT_EQ(u, EvaluateSystem(without, x)[0]) << "row " << row << " weight " << weight;
    }
    EXPECT_EQ(notFiring, weight == 0 ? 1999 : 1998);  // the middle row lies at 0
    EXPECT_EQ(beyond, 1998);
  }
  // An input that is no number (a signal gone to inf or NaN before the block) read only by a
  // function whose rule is weighted 0: the output is the constant the other rule fires.
  FuzzySystem far;
  ASSERT_TRUE(LoadFis(far, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=2\n"
                           "[Input1]\nRange=[0 1]\nNumMFs=1\nMF1='on':'trimf',[0 0.5 1]\n[Input2]\nNumMFs=0\n"
                           "[Output1]\nRange=[0 1]\nNumMFs=2\nMF1='c':'constant',[3]\nMF2='l':'linear',[0 1 0]\n"
                           "[Rules]\n1 0, 1 (1) : 1\n0 0, 2 (0) : 1\n"));
  for (const int32_t method : {DEFUZZ_WTAVER, DEFUZZ_WTSUM})
    for (const double x : {HUGE_VAL, -HUGE_VAL, std::nan("")}) {
      far.defuzzMethod = method;
      EXPECT_EQ(EvaluateSystem(far, {0.5, x})[0], 3) << method << " " << x;
    }
}

TEST(FuzzyInference, BisectorEqualsCentroidOnRandomSystems) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    FuzzySystem a, b;
    MakeRandomSystem(a, seed, {false, DEFUZZ_CENTROID});
    MakeRandomSystem(b, seed, {false, DEFUZZ_BISECTOR});
    for (const auto& x : RandomInputs(a, seed, 5)) EXPECT_EQ(EvaluateSystem(a, x), EvaluateSystem(b, x)) << seed;
  }
}

}  // namespace
