// Membership functions: the factory and kind table, the shapes at their corners, the zero-width
// spikes, handles, moves, mirrors and the Sugeno linear rows that follow the inputs.
#include "fuzzy/membership.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "fuzzy/system.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"

using namespace fuzzy;
using namespace spans;

namespace {

std::unique_ptr<MembershipFunction> Make(const char* type, std::vector<double> values) {
  std::unique_ptr<MembershipFunction> f(CreateMembershipFunction(type));
  if (!f) return f;
  for (size_t i = 0; i < values.size() && static_cast<int32_t>(i) < f->parameterCount; ++i)
    *f->parameters[i].value = values[i];
  return f;
}

std::vector<double> Values(const MembershipFunction& f) {
  std::vector<double> v;
  for (int32_t i = 0; i < f.parameterCount; ++i) v.push_back(*f.parameters[i].value);
  return v;
}

TEST(MembershipFactory, FindsEveryKindByItsExactTypeName) {
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    std::unique_ptr<MembershipFunction> f(CreateMembershipFunction(kind.typeName));
    ASSERT_NE(f, nullptr) << kind.typeName;
    EXPECT_EQ(f->kind, &kind) << kind.typeName;
    EXPECT_STREQ(f->GetTypeName(), kind.typeName);
  }
  for (const char* name : std::vector<const char*>{"pimf", "TRIMF", "", "trimf ", nullptr})
    EXPECT_EQ(CreateMembershipFunction(name), nullptr) << (name ? name : "(null)");
  std::unique_ptr<MembershipFunction> pi(CreateMembershipFunction("pimmf"));
  ASSERT_NE(pi, nullptr);
  EXPECT_NE(dynamic_cast<PiMF*>(pi.get()), nullptr);
}

TEST(MembershipFactory, RowsHaveTheKindsLabelsRangesAndOrder) {
  std::unique_ptr<MembershipFunction> psig(CreateMembershipFunction("psigmf"));
  ASSERT_EQ(psig->parameterCount, 4);
  EXPECT_EQ(std::u16string(psig->parameters[3].label), u"Центр правого фронта (с2)");
  EXPECT_EQ(psig->parameters[3].label[22], u'с');  // Cyrillic, not Latin
  EXPECT_EQ(psig->parameters[2].max, -1e-8);
  EXPECT_EQ(psig->parameters[1].below, 3);
  EXPECT_EQ(psig->parameters[3].above, 1);
  std::unique_ptr<MembershipFunction> g2(CreateMembershipFunction("gauss2mf"));
  EXPECT_EQ(g2->parameters[1].min, -1.02);
  EXPECT_EQ(Values(*g2), (std::vector<double>{0.1, -0.5, 0.1, 0.5}));
  EXPECT_EQ(std::u16string(g_membershipFunctionKinds[13].caption), u"constant  - константа для Сугено");
  std::unique_ptr<MembershipFunction> pi(CreateMembershipFunction("pimmf"));
  EXPECT_EQ(pi->parameters[0].below, -1);
  EXPECT_EQ(pi->parameters[0].above, -1);
}

struct ValueCase {
  const char* type;
  std::vector<double> params;
  double x;
  double expected;
};

// A row's field limits are made of its own and of its neighbours' current values: a neighbour a file
// put beyond the row's own limits pins the row to it, and lets it go once it lies within them.
TEST(MembershipRows, LimitsFollowTheNeighboursValues) {
  struct Case {
    const char* name;
    std::vector<double> triangle;
    int32_t row;
    double minimum, maximum;
  };
  const Case cases[] = {
      {"middle between its neighbours", {-1, 0, 1}, 1, -1, 1},
      {"first below the middle", {-1, 0, 1}, 0, -kNoLimit, 0},
      {"end after a middle beyond its maximum: pinned", {-1, 1e25, 2e25}, 2, 1e25, 1e25},
      {"end after that middle typed back", {-1, 7, 2e25}, 2, 7, kNoLimit},
      {"first before a middle beyond its minimum: pinned", {-2e25, -1e25, 1}, 0, -1e25, -1e25},
      {"first before that middle typed back", {-2e25, -7, 1}, 0, -kNoLimit, -7},
      {"middle between neighbours beyond both limits", {-2e25, 0, 2e25}, 1, -kNoLimit, kNoLimit},
  };
  for (const Case& c : cases) {
    auto f = Make("trimf", c.triangle);
    ASSERT_TRUE(f) << c.name;
    const ParameterLimits limits = ParameterRowLimits(*f, c.row);
    EXPECT_EQ(limits.minimum, c.minimum) << c.name;
    EXPECT_EQ(limits.maximum, c.maximum) << c.name;
  }
}

TEST(MembershipValue, ShapesAtTheirCornersAndBetween) {
  const ValueCase cases[] = {
      {"trimf", {0, 1, 2}, 1, 1},        // at b: 1 - 0 through the third case
      {"trimf", {0, 1, 2}, 2, 0},        // at c
      {"trimf", {0, 1, 2}, 0.5, 0.5},
      {"trimf", {0, 1, 1}, 1, 0},        // degenerate right corner: 0 at b == c
      {"trapmf", {0, 1, 2, 3}, 2, 1},    // at c: 1 - 0 through the fourth case
      {"trapmf", {0, 1, 2, 2}, 2, 0},    // c == d: 0 at c
      {"trapmf", {0, 1, 2, 3}, 2.5, 0.5},
      {"smf", {0, 2, 0}, 0.5, 0.125},
      {"smf", {0, 2, 0}, 1.5, 0.875},
      {"zmf", {0, 2, 0}, 0.5, 0.875},
      {"zmf", {0, 2, 0}, 2, 0},
      {"linsmf", {0, 2}, 1, 0.5},
      {"linzmf", {0, 2}, 1.5, 0.25},
      {"pimmf", {0, 1, 2, 3}, 1.5, 1},
      {"pimmf", {0, 2, 4, 6}, 0.5, 0.125},
      {"gauss2mf", {1, 0, 1, 1}, 0.5, 1},
      {"gbellmf", {2, 1, 0}, 2, 0.5},
      {"sigmf", {2, 1}, 1, 0.5},
      {"constant", {3.5}, 0, 3.5},
      {"linear", {}, 7, 0},
      // Zero widths: a spike at the centre, never NaN.
      {"gaussmf", {0, 1}, 1, 1},
      {"gaussmf", {0, 1}, 1.5, 0},
      {"gbellmf", {0, 2, 1}, 1, 1},
      {"gbellmf", {0, 2, 1}, 0, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const ValueCase& c = cases[i];
    auto f = Make(c.type, c.params);
    ASSERT_NE(f, nullptr) << i;
    EXPECT_DOUBLE_EQ(f->GetValue(c.x), c.expected) << "case " << i << " " << c.type;
  }
}

TEST(MembershipValue, ZeroWidthAfterSixDecimalsIsNoNaN) {
  auto f = Make("gaussmf", {0.000000, 2});
  for (double x : {-1.0, 2.0, 2.0000001, 1e300})
    EXPECT_FALSE(std::isnan(f->GetValue(x))) << x;
}

// Edges and distances that no double spans (a file's range of -1.6e308..1.6e308): each kind takes
// the values of the same shape 2^1023 times smaller at the points 2^1023 times nearer, exactly
// where it takes no exp (the Gaussians to the last bits). Before, (x - a)/(b - a) gave 0 or NaN.
TEST(MembershipValue, EdgesNoDoubleSpansTakeTheScaledShapesValues) {
  const double factor = std::ldexp(1.0, 1023);
  struct Case {
    const char* type;
    std::vector<double> params, points;
  };
  const Case cases[] = {
      {"trimf", {-1.5, 0.5, 1.5}, {-1.25, -0.5, 0.5, 1.0}},
      {"trimf", {-1.5, -1.25, 1.5}, {-1.3, 0.0, 1.25}},  // the falling edge beyond a double
      {"trapmf", {-1.75, 0.25, 0.5, 1.75}, {-1.0, 0.3, 1.0}},
      {"trapmf", {-1.75, -1.5, -1.25, 1.5}, {-1.6, 0.0, 1.25}},  // the falling edge beyond a double
      {"pimmf", {-1.75, 0.5, 0.75, 1.75}, {-1.5, -1.0, 0.25, 1.5}},
      {"pimmf", {-1.75, -1.5, -1.25, 1.5}, {-1.6, -0.5, 0.5, 1.25}},  // the Z edge beyond a double
      {"smf", {0.5, 1.75}, {0.75, 1.25, 1.5}},  // its middle, a + b, beyond a double too
      {"zmf", {-1.5, 1.5}, {-1.0, 1.0}},
      {"linsmf", {-1.5, 1.5}, {-1.0, 1.25}},
      {"linzmf", {-1.5, 1.5}, {-1.0, 1.25}},
      {"gaussmf", {1.5, -1}, {1.5, 0.25}},
      {"gauss2mf", {1.5, 1.0, 1.0, 1.25}, {-1.0, 1.1, 1.75}},
      {"gbellmf", {1.5, 2, -1}, {1.25, -1.5}},
      {"sigmf", {2, -1}, {1.25, -1.5}},
      {"dsigmf", {4, -1, 4, 1}, {1.25, -1.5, 0}},
      {"psigmf", {4, -1, -4, 1}, {1.25, -1.5, 0}},
  };
  for (const Case& c : cases) {
    auto small = Make(c.type, c.params), wide = Make(c.type, c.params);
    ScaleFunction(*wide, factor);
    const bool gaussian = std::string(c.type).compare(0, 5, "gauss") == 0;
    for (double x : c.points) {
      const double expected = small->GetValue(x), value = wide->GetValue(x * factor);
      ASSERT_TRUE(std::isfinite(value)) << c.type << " at " << x;
      if (gaussian)
        EXPECT_NEAR(value, expected, 1e-15) << c.type << " at " << x;
      else
        EXPECT_EQ(value, expected) << c.type << " at " << x;
    }
  }
}

TEST(MembershipValue, SugenoOutputs) {
  FuzzySystem s;
  for (int i = 0; i < 2; ++i) s.AddInput(new FuzzyVariable());
  s.inputs[0]->value = 3;
  s.inputs[1]->value = -2;
  auto lin = Make("linear", {});
  ASSERT_TRUE(lin->AdaptToInputs(s));
  ASSERT_EQ(lin->parameterCount, 3);
  *lin->parameters[0].value = 2;
  *lin->parameters[1].value = -1;
  *lin->parameters[2].value = 0.5;
  EXPECT_EQ(lin->GetSugenoOutput(s), 0.5 + 6 + 2);
  EXPECT_EQ(Make("constant", {4})->GetSugenoOutput(s), 4);
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    if (std::string(kind.typeName) == "constant" || std::string(kind.typeName) == "linear") continue;
    EXPECT_EQ(Make(kind.typeName, {})->GetSugenoOutput(s), 0) << kind.typeName;
  }
}

// A linear function whose terms or partial sums leave a double is its value wherever that lies
// within one (it was inf or NaN), ±inf where the value lies beyond one, and what plain arithmetic
// gives where an input is not finite. Beyond a double the wide value keeps the exponent.
TEST(MembershipValue, SugenoLinearTermsBeyondADouble) {
  const double inf = HUGE_VAL, nan = std::nan("");
  struct Case {
    double w1, w2, k, x1, x2, expected;
  };
  const Case cases[] = {
      {2, -2, 0, 9e307, 8e307, 2 * (9e307 - 8e307)},  // 1.8e308 - 1.6e308: was inf
      {2, -2, 0, 1e308, 1e308, 0},                      // inf - inf: was NaN
      {2, -1, 0, 1e308, 1e308, 1e308},
      {1e200, -1e200, 0, 1e200, 1e200, 0},
      {2, -2, 1, DBL_MAX, DBL_MAX, 0},  // the constant is lost in the first term, as in any sum
      {1, 1, 0, 1.5e308, 1e308, inf},
      {-1, -1, 0, 1.5e308, 1e308, -inf},
      {1, 1, 0, inf, 1, inf},
      {1, -1, 0, inf, inf, nan},
      {0, 1, 0, inf, 1, nan},  // 0·inf, as plain arithmetic gives it
  };
  FuzzySystem s;
  for (int i = 0; i < 2; ++i) s.AddInput(new FuzzyVariable());
  for (const Case& c : cases) {
    auto lin = Make("linear", {});
    ASSERT_TRUE(lin->AdaptToInputs(s));
    *lin->parameters[0].value = c.w1;
    *lin->parameters[1].value = c.w2;
    *lin->parameters[2].value = c.k;
    s.inputs[0]->value = c.x1;
    s.inputs[1]->value = c.x2;
    const double z = lin->GetSugenoOutput(s);
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(z)) << c.w1 << " " << c.x1 << " " << c.x2 << ": " << z;
    else
      EXPECT_EQ(z, c.expected) << c.w1 << " " << c.x1 << " " << c.x2;
  }
  auto lin = Make("linear", {});
  ASSERT_TRUE(lin->AdaptToInputs(s));
  *lin->parameters[0].value = std::ldexp(1.0, 1000);
  *lin->parameters[1].value = 0;
  s.inputs[0]->value = std::ldexp(1.0, 1000);
  s.inputs[1]->value = 1;
  const WideNumber wide = lin->GetWideSugenoOutput(s);
  EXPECT_EQ(wide.mantissa, 0.5);
  EXPECT_EQ(wide.exponent, 2001);
  EXPECT_EQ(lin->GetSugenoOutput(s), inf);
}

TEST(MembershipRows, SugenoLinearFollowsTheInputCount) {
  FuzzySystem s;
  const char16_t* names[] = {u"a", u"b", u"c"};
  for (const char16_t* name : names) {
    auto* v = new FuzzyVariable();
    v->SetName(name);
    s.AddInput(v);
  }
  auto lin = Make("linear", {});
  ASSERT_TRUE(lin->AdaptToInputs(s));
  ASSERT_EQ(lin->parameterCount, 4);
  // Weight rows keep no text: their labels are formatted with the input's name when shown.
  char16_t label[kLabelLength];
  EXPECT_EQ(lin->parameters[1].label, nullptr);
  EXPECT_EQ(std::u16string(lin->FormatLabel(1, s, label)), u"Вес входа \"b\":");
  s.inputs[1]->SetName(u"renamed");
  EXPECT_EQ(std::u16string(lin->FormatLabel(1, s, label)), u"Вес входа \"renamed\":");
  EXPECT_EQ(std::u16string(lin->FormatLabel(3, s, label)), u"Константа:");
  *lin->parameters[0].value = 7;
  *lin->parameters[2].value = 9;
  *lin->parameters[3].value = 1.5;
  s.SetInputCount(1);
  ASSERT_TRUE(lin->AdaptToInputs(s));
  ASSERT_EQ(lin->parameterCount, 2);
  EXPECT_EQ(Values(*lin), (std::vector<double>{7, 1.5}));
  s.SetInputCount(0);
  ASSERT_TRUE(lin->AdaptToInputs(s));
  EXPECT_EQ(Values(*lin), (std::vector<double>{1.5}));
}

struct MirrorCase {
  const char* type;
  std::vector<double> params;
  const char* mirrorType;
  std::vector<double> mirrored;
};

TEST(MembershipMirror, KindsAndParameters) {
  const MirrorCase cases[] = {
      {"trimf", {-1, 0, 2}, "trimf", {-2, 0, 1}},
      {"trimf", {-0.5, 0, 0.5}, "trimf", {-0.5, 0, 0.5}},
      {"trapmf", {1, 2, 3, 4}, "trapmf", {-4, -3, -2, -1}},
      {"pimmf", {-0.7, -0.3, 0.3, 0.4}, "pimmf", {-0.4, -0.3, 0.3, 0.7}},
      {"gaussmf", {0.5, 1}, "gaussmf", {0.5, -1}},
      {"gauss2mf", {1, 2, 3, 4}, "gauss2mf", {3, -4, 1, -2}},
      {"gbellmf", {1, 2, 3}, "gbellmf", {1, 2, -3}},
      {"sigmf", {5, 1}, "sigmf", {-5, 1}},  // slope negated, centre kept
      {"dsigmf", {1, 2, 3, 4}, "dsigmf", {3, -4, 1, -2}},
      {"psigmf", {1, 2, -3, 4}, "psigmf", {3, -4, -1, -2}},
      {"smf", {1, 2}, "zmf", {-2, -1}},
      {"zmf", {1, 2}, "smf", {-2, -1}},
      {"linsmf", {1, 2}, "linzmf", {-2, -1}},
      {"linzmf", {1, 2}, "linsmf", {-2, -1}},
  };
  for (const MirrorCase& c : cases) {
    auto f = Make(c.type, c.params);
    f->SetName(u"named");
    std::unique_ptr<MembershipFunction> m(f->CreateMirror());
    ASSERT_NE(m, nullptr) << c.type;
    EXPECT_STREQ(m->GetTypeName(), c.mirrorType);
    EXPECT_EQ(Values(*m), c.mirrored) << c.type;
    for (double v : Values(*m)) EXPECT_FALSE(v == 0 && std::signbit(v)) << c.type << ": a 0 mirrored is no -0";
    EXPECT_EQ(m->name, nullptr);
    if (std::string(c.type) == "sigmf") continue;
    for (double x : {-2.5, -1.2, -0.3, 0.0, 0.7, 1.9})
      EXPECT_NEAR(m->GetValue(x), f->GetValue(-x), 1e-12) << c.type << " at " << x;
  }
  EXPECT_EQ(Make("constant", {})->CreateMirror(), nullptr);
  EXPECT_EQ(Make("linear", {})->CreateMirror(), nullptr);
}

TEST(MembershipHandles, PointsAndMoves) {
  double xy[2 * kMaxHandles];
  auto bell = Make("gbellmf", {0.5, 1, 0});
  ASSERT_EQ(bell->GetPoints(xy), 5);
  EXPECT_TRUE(std::isinf(xy[0]));
  EXPECT_TRUE(std::isinf(xy[8]));
  auto trap = Make("trapmf", {0, 1, 2, 3});
  trap->MovePoint(3, 1.5, 0);
  EXPECT_EQ(Values(*trap)[3], 2 + 1e-8);
  trap->MovePoint(7, 100, 0);  // no such handle
  EXPECT_EQ(Values(*trap), (std::vector<double>{0, 1, 2, 2 + 1e-8}));
  auto tri = Make("trimf", {0, 1, 2});
  tri->MovePoint(2, 0.5, 0);
  EXPECT_EQ(Values(*tri)[2], 1);
  auto sig = Make("sigmf", {1e-9, 0});
  ASSERT_EQ(sig->GetPoints(xy), 2);
  EXPECT_EQ(Values(*sig)[0], 1e-8);  // painting fixes a flat slope
  sig->MovePoint(0, 1, 0);           // right of the centre: a falling sigmoid
  EXPECT_LT(Values(*sig)[0], 0);
  EXPECT_EQ(Make("linear", {})->GetPoints(xy), 0);
  auto gauss = Make("gaussmf", {1, 0});
  gauss->MovePoint(2, 3, 0);
  EXPECT_EQ(Values(*gauss)[0], 1);
}

// A drag stores only numbers a scheme's file can hold: every handle of every kind dragged to the
// ends of a double's range and back, and a bell's outer handle next to its inner one (its slope
// exp(1000) is the steepest its field takes).
TEST(MembershipHandles, DragsKeepEveryParameterFinite) {
  const double places[] = {DBL_MAX, -DBL_MAX, 1e308, -1e308, 0, 1.5, -DBL_MAX, DBL_MAX};
  for (const MembershipFunctionKind& kind : g_membershipFunctionKinds) {
    std::unique_ptr<MembershipFunction> f(CreateMembershipFunction(kind.typeName));
    double xy[2 * kMaxHandles];
    const int handles = f->GetPoints(xy);
    for (double x : places)
      for (int k = 0; k < handles; ++k) {
        f->MovePoint(k, x, 0);
        for (double v : Values(*f)) ASSERT_TRUE(std::isfinite(v)) << kind.typeName << " handle " << k << " to " << x;
      }
  }
  auto bell = Make("gbellmf", {0.5, 2, 0});
  bell->MovePoint(0, -0.5 - 0.0005, 0);
  EXPECT_EQ(Values(*bell)[1], kNoLimit);
  bell->MovePoint(4, 0.5 + 0.0005, 0);
  EXPECT_EQ(Values(*bell)[1], kNoLimit);
}

}  // namespace
