// Nonlinearity::Combine: the combined characteristic equals applying A and then B, for every pair
// of kinds; the closed forms it builds; chains, reduction and the pairs that cannot combine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/limits.h"
#include "model/nonlinearity.h"
#include "tests/model/nonlinearity_make.h"

namespace {

using NlPtr = std::unique_ptr<Nonlinearity>;

// One characteristic of a kind with asymmetric values; `g` scales its gain (slope, output levels or
// output step). Variants exercise thresholds at 0 and dead bands that do not hold 0.
struct Maker {
  const char* name;
  // Each call builds a new object, so memory left by one pair, or a change made to one operand,
  // cannot reach the next pair.
  std::function<NlPtr(double g)> make;
};

// For the saturating kinds `g` multiplies the slope and leaves the output limits alone. For relays
// it multiplies both levels, and no input threshold depends on it. With `g` = -1 the relay's
// levels -0.5 and 1.5 become 0.5 and -1.5, so its upper level is then the smaller number.
std::vector<Maker> StatelessMakers() {
  return {
      {"gain", [](double g) { return MakeNl(0, {g}); }},
      {"saturation", [](double g) { return MakeNl(1, {g, -0.7, 1.3}); }},
      {"saturation above 0", [](double g) { return MakeNl(1, {g, 0.35, 1.3}); }},
      {"dead zone", [](double g) { return MakeNl(2, {-0.6, 0.9, g}); }},
      {"dead zone right of 0", [](double g) { return MakeNl(2, {0.3, 0.9, g}); }},
      {"dead zone with saturation", [](double g) { return MakeNl(3, {-0.6, 0.9, g, -1.1, 1.7}); }},
      {"relay", [](double g) { return MakeNl(4, {-0.5 * g, 1.5 * g, 0.4}); }},
      {"relay at 0", [](double g) { return MakeNl(4, {-1 * g, 1 * g, 0}); }},
      {"three-position relay", [](double g) { return MakeNl(5, {-1.2 * g, 0.8 * g, -0.3, 0.6}); }},
      {"three-position relay from 0", [](double g) { return MakeNl(5, {-1.2 * g, 0.8 * g, 0, 0.6}); }},
      {"three-position relay right of 0", [](double g) { return MakeNl(5, {-1.2 * g, 0.8 * g, 0.25, 0.6}); }},
      {"quantizer", [](double g) { return MakeNl(10, {0.5, 0.2, 0.3 * g}); }},
      {"linear table",
       [](double g) { return MakeTable({{-2, -1 * g}, {-0.5, 0.2 * g}, {1, 1.5 * g}, {2.5, 1 * g}}, false); }},
      {"linear table right of 0", [](double g) { return MakeTable({{0.5, 1 * g}, {2, 3 * g}}, false); }},
      {"step table",
       [](double g) { return MakeTable({{-2, -1 * g}, {-0.5, 0.2 * g}, {1, 1.5 * g}, {2.5, 1 * g}}, true); }},
      {"step table right of 0", [](double g) { return MakeTable({{0.5, 1 * g}, {2, 3 * g}}, true); }},
  };
}

// The hysteresis relays list the switch-off threshold before the switch-on one: with -0.4 and 0.7,
// any x between them keeps the last level, so the output depends on the path taken.
std::vector<Maker> StatefulMakers() {
  return {
      {"hysteresis relay", [](double g) { return MakeNl(6, {-1 * g, 2 * g, -0.4, 0.7}); }},
      {"hysteresis relay off at 0", [](double g) { return MakeNl(6, {-1 * g, 2 * g, 0, 0.7}); }},
      {"hysteresis relay off above 0", [](double g) { return MakeNl(6, {0, 2 * g, 0.3, 0.7}); }},
      {"three-position hysteresis relay",
       [](double g) { return MakeNl(7, {-1.5 * g, 1 * g, -0.9, -0.3, 0.2, 0.8}); }},
      {"backlash", [](double g) { return MakeNl(8, {0.3, g}); }},
      {"backlash with saturation", [](double g) { return MakeNl(9, {0.3, g, -0.8, 1.1}); }},
  };
}

// The -1 turns rising characteristics into falling ones, so a combination that must swap edges or
// limits is exercised as well as one that only scales.
const double kGains[] = {1, 2, -1};

// The tolerance is absolute near zero and relative for large values: 1e-9 for a wanted 0, 1e-7 for
// a wanted 99. A combined form rounds differently from two separate steps, so exact equality would
// be too strict.
bool Close(double got, double want) { return std::fabs(got - want) <= 1e-9 * (1 + std::fabs(want)); }

// The expected refusals for the kinds the makers build. A quantizer as A is refused whatever B is;
// backlash with saturation as B is refused only after kinds 1 to 3, so gain followed by it must
// still combine.
bool CombineCannot(int aKind, int bKind) {
  if (aKind == Nonlinearity::kQuantizer) return true;
  return bKind == Nonlinearity::kBacklashSaturation && aKind >= 1 && aKind <= 3;
}

// Compares Combine(A, B) with B(A(x)) over a sequence of inputs (both from their reset state).
// Returns the number of mismatches, reporting the first.
int CompareWithChain(const Nonlinearity& a, const Nonlinearity& b, const std::vector<double>& inputs,
                     const std::string& label, int& closedForms) {
  // Combine changes the object it is called on, so it works on a copy and `a` stays intact for the
  // reference chain below.
  Nonlinearity combined(a);
  const bool ok = combined.Combine(b);
  if (CombineCannot(a.kind, b.kind)) {
    EXPECT_FALSE(ok) << label;
    return 0;
  }
  if (!ok) {
    ADD_FAILURE() << label << ": Combine failed";
    return 1;
  }
  // The counter is the caller's and adds up over all pairs. Tables count as closed forms too; only
  // a result left as a chain does not.
  if (combined.kind != Nonlinearity::kChain) ++closedForms;
  Nonlinearity first(a), second(b);
  // All three objects start from the reset state, because with the memory kinds a different start
  // gives different outputs for the same inputs.
  first.ResetState();
  second.ResetState();
  combined.ResetState();
  int mismatches = 0;
  for (double x : inputs) {
    // Evaluate moves the memory of the stateful kinds, so every object must see each x exactly
    // once and in the same order. Another call, even just for a message, would put the two sides
    // out of step.
    const double want = second.Evaluate(first.Evaluate(x));
    const double got = combined.Evaluate(x);
    if (!Close(got, want)) {
      // Only the first mismatch is reported, since one wrong threshold or slope can fail at
      // hundreds of inputs of the sweep.
      if (mismatches == 0)
        ADD_FAILURE() << label << " (result kind " << combined.kind << "): x=" << x << " got " << got
                      << " want " << want;
      ++mismatches;
    }
  }
  return mismatches;
}

std::string Label(const Maker& a, double ga, const Maker& b, double gb) {
  return std::string(a.name) + " (" + std::to_string(ga) + ") then " + b.name + " (" + std::to_string(gb) + ")";
}

// x from -8 to 8 in steps of 0.01, shifted so that no input falls on a threshold of the makers.
std::vector<double> Sweep() {
  std::vector<double> x;
  // This gives 1601 inputs from -7.9963 to 8.0037; i = 800 gives 0.0037 rather than 0. A combined
  // threshold is a computed number, and an input right on it could land on either side through
  // rounding.
  for (int i = 0; i <= 1600; ++i) x.push_back(-8 + 0.01 * i + 0.0037);
  return x;
}

// A sine whose amplitude swells and shrinks, so the memory kinds turn back at many places.
std::vector<double> SineSweep() {
  std::vector<double> x;
  // The peaks vary between about 0.31 and 3.41. Around the smallest ones x no longer reaches the
  // 0.7 that switches the hysteresis relays on, so long stretches of holding are covered along
  // with full switching.
  for (int n = 0; n < 3000; ++n) x.push_back(3.1 * std::sin(0.037 * n) * (0.6 + 0.5 * std::sin(0.0041 * n)) + 0.011);
  return x;
}

TEST(NonlinearityCombine, StatelessPairsEqualTheChain) {
  const auto makers = StatelessMakers();
  const auto inputs = Sweep();
  int closedForms = 0, pairs = 0;
  for (const Maker& a : makers)
    for (double ga : kGains)
      for (const Maker& b : makers)
        for (double gb : kGains) {
          // Pairs that cannot combine are counted here but never in `closedForms`. There are 16
          // makers with 3 gains, so 48 * 48 = 2304 pairs, and the 144 with a quantizer first work
          // against the bound at the end.
          ++pairs;
          // The temporaries from `make` live until the end of this full expression, so the
          // references stay valid for the whole comparison.
          CompareWithChain(*a.make(ga), *b.make(gb), inputs, Label(a, ga, b, gb), closedForms);
        }
  // Most pairs fold into one closed form; the rest stay exact as chains.
  EXPECT_GT(closedForms, pairs / 2) << closedForms << " of " << pairs;
}

TEST(NonlinearityCombine, StatefulPairsEqualTheChainOverASineSweep) {
  const auto stateless = StatelessMakers();
  const auto stateful = StatefulMakers();
  std::vector<Maker> all = stateless;
  all.insert(all.end(), stateful.begin(), stateful.end());
  const auto inputs = SineSweep();
  int closedForms = 0;
  for (const Maker& a : all)
    for (double ga : kGains)
      for (const Maker& b : all)
        for (double gb : kGains) {
          // Kinds 6 to 9 are the two hysteresis relays and the two backlash kinds, the ones whose
          // output depends on earlier inputs.
          const bool aMemory = a.make(1)->kind >= 6 && a.make(1)->kind <= 9;
          const bool bMemory = b.make(1)->kind >= 6 && b.make(1)->kind <= 9;
          // Pairs without memory on either side are left to the stateless test, which sweeps them
          // more evenly.
          if (!aMemory && !bMemory) continue;
          CompareWithChain(*a.make(ga), *b.make(gb), inputs, Label(a, ga, b, gb), closedForms);
        }
  EXPECT_GT(closedForms, 0);
}

// A result of a given kind and values, and its samples.
TEST(NonlinearityCombine, ClosedForms) {
  struct Case {
    const char* name;
    NlPtr a, b;
    // Plain kind numbers are used in the table below; 11 is a chain and 12 a table, so an expected
    // 11 means that no closed form exists.
    int kind;
    std::vector<double> values;  // the first numeric slots, when given
    std::vector<std::pair<double, double>> samples;
  };
  // Expected values come from solving the first characteristic for the thresholds of the second.
  // Dead zone then relay: x - 1 = 0.5 gives 1.5. Slope 2 then dead zone: 2 * (x - 1) = 1 gives
  // 1.5. Backlash then backlash: the second play is divided by the first gain, 0.5 + 0.5 / 2 =
  // 0.75. Gain -2 then dead zone: -2x = 3 and -2x = -1 give -1.5 and 0.5, in swapped order.
  Case cases[] = {
      {"gain 2 then gain 3", MakeNl(0, {2}), MakeNl(0, {3}), 0, {6}, {}},
      {"gain 2 then saturation", MakeNl(0, {2}), MakeNl(1, {1, -1, 1}), 1, {2, -1, 1}, {{0.25, 0.5}, {1, 1}}},
      {"saturation then relay above the range", MakeNl(1, {1, -1, 1}), MakeNl(4, {-5, 5, 2}), 12, {},
       {{-3, -5}, {3, -5}}},
      {"saturation then three-position relay", MakeNl(1, {1, -1, 1}), MakeNl(5, {-5, 5, -2, 0.5}), 4,
       {0, 5, 0.5}, {{0.7, 5}, {-3, 0}}},
      {"dead zone then relay", MakeNl(2, {-1, 1, 1}), MakeNl(4, {-5, 5, 0.5}), 4, {-5, 5, 1.5}, {}},
      {"relay then gain 3", MakeNl(4, {-1, 1, 0}), MakeNl(0, {3}), 4, {-3, 3, 0}, {}},
      {"table then gain 3", MakeTable({{0, 0}, {1, 2}}, false), MakeNl(0, {3}), 12, {}, {{1, 6}, {0.5, 3}}},
      {"backlash then saturation", MakeNl(8, {0.5, 1}), MakeNl(1, {1, -1, 1}), 11, {}, {}},
      {"gain -1 then relay: y+ up to the threshold", MakeNl(0, {-1}), MakeNl(4, {-1, 1, 0.5}), 5,
       {1, -1, -0.5, -0.5}, {{-0.5, 1}, {-0.49, -1}}},
      {"gain -2 then dead zone swaps the edges", MakeNl(0, {-2}), MakeNl(2, {-1, 3, 1}), 2, {-1.5, 0.5, -2}, {}},
      {"saturation then gain -2 swaps the limits", MakeNl(1, {1, -1, 2}), MakeNl(0, {-2}), 1, {-2, -4, 2}, {}},
      {"dead zone slope 2 then dead zone", MakeNl(2, {-1, 1, 2}), MakeNl(2, {-1, 1, 1}), 2, {-1.5, 1.5, 2}, {}},
      {"saturation then dead zone beyond the upper limit", MakeNl(1, {1, -1, 1}), MakeNl(2, {-0.5, 1.5, 1}), 3,
       {-0.5, 1.5, 1, -0.5, 0}, {}},
      {"saturation then quantizer", MakeNl(1, {1, -1, 1}), MakeNl(10, {0.5, 0, 1}), 12, {},
       {{-2, -2}, {-0.7, -2}, {-0.3, -1}, {0.2, 0}, {0.6, 1}, {3, 2}}},
      {"gain -2 then quantizer", MakeNl(0, {-2}), MakeNl(10, {1, 0.5, 1}), 10, {-0.5, -0.25, 1}, {}},
      {"gain -1 then linear table reverses it", MakeNl(0, {-1}), MakeTable({{0, 0}, {1, 2}}, false), 12, {},
       {{-2, 4}, {1, -2}}},
      {"gain -2 then backlash: the play scales by 1/|k|", MakeNl(0, {-2}), MakeNl(8, {0.5, 1}), 8, {0.25, -2}, {}},
      {"backlash then backlash", MakeNl(8, {0.5, 2}), MakeNl(8, {0.5, 1}), 8, {0.75, 2}, {}},
      {"gain 0 then relay at 0: a constant", MakeNl(0, {0}), MakeNl(4, {-1, 4, 0}), 12, {}, {{-7, 4}}},
  };
  for (Case& c : cases) {
    Nonlinearity a(*c.a);
    ASSERT_TRUE(a.Combine(*c.b)) << c.name;
    EXPECT_EQ(a.kind, c.kind) << c.name;
    // Num counts its slots from 1, so `values[0]` belongs to Num(1).
    for (size_t i = 0; i < c.values.size(); ++i) EXPECT_DOUBLE_EQ(a.Num(static_cast<int>(i) + 1), c.values[i]) << c.name << " value " << i + 1;
    a.ResetState();
    for (const auto& s : c.samples) EXPECT_DOUBLE_EQ(a.Evaluate(s.first), s.second) << c.name << " x=" << s.first;
  }
}

TEST(NonlinearityCombine, ChainsAndReduction) {
  // Gain 2 followed by the chain [saturation, gain 3] folds into one saturation.
  Nonlinearity chain;
  chain.SetChainSize(2);
  // release() gives up the unique_ptr's ownership, and the chain then deletes the member. A member
  // that stayed owned outside would be freed twice.
  chain.value[1].members[0] = MakeNl(1, {1, -1, 1}).release();
  chain.value[1].members[1] = MakeNl(0, {3}).release();
  auto a = MakeNl(0, {2});
  ASSERT_TRUE(a->Combine(chain));
  ASSERT_EQ(a->kind, Nonlinearity::kSaturation);
  // The slope is 2 * 1 * 3 = 6. The limits are outputs of the saturation, so only the later gain 3
  // scales them, to -3 and 3.
  EXPECT_EQ(a->Num(1), 6);
  EXPECT_EQ(a->Num(2), -3);
  EXPECT_EQ(a->Num(3), 3);

  // A chain A takes B as its last member.
  auto c = MakeNl(8, {0.5, 1});
  ASSERT_TRUE(c->Combine(*MakeNl(1, {1, -1, 1})));
  ASSERT_EQ(c->kind, Nonlinearity::kChain);
  ASSERT_TRUE(c->Combine(*MakeNl(0, {2})));
  // The count is 3 although saturation then gain would fold on its own: B is appended and the tail
  // of A is not reduced again.
  ASSERT_EQ(c->Count(), 3);
  c->ResetState();
  // Backlash gives 3 - 0.5 = 2.5, the saturation cuts it to 1 and the gain makes it 2.
  EXPECT_EQ(c->Evaluate(3), 2);

  // The reduction stops at the first pair without a closed form: [backlash, gain] stays.
  auto d = MakeNl(0, {2});
  Nonlinearity tail;
  tail.SetChainSize(2);
  tail.value[1].members[0] = MakeNl(8, {0.5, 1}).release();
  tail.value[1].members[1] = MakeNl(4, {-1, 1, 0}).release();
  ASSERT_TRUE(d->Combine(tail));
  ASSERT_EQ(d->kind, Nonlinearity::kChain);
  EXPECT_EQ(d->Count(), 2);
  EXPECT_EQ(d->value[1].members[0]->kind, Nonlinearity::kBacklash);
  // The gain 2 was absorbed by the backlash, whose play shrinks to 0.5 / 2 = 0.25; the relay after
  // it has no closed form with it, so two members remain.
  EXPECT_EQ(d->value[1].members[0]->Num(1), 0.25);

  // An empty chain B leaves A as it was; a null member cannot be combined.
  auto e = MakeNl(1, {2, -1, 1});
  Nonlinearity empty;
  empty.SetChainSize(0);
  ASSERT_TRUE(e->Combine(empty));
  EXPECT_EQ(e->kind, Nonlinearity::kSaturation);
  Nonlinearity withNull;
  withNull.SetChainSize(1);
  // The slot is still null after SetChainSize. Evaluate skips such a member, but Combine refuses
  // it, so the two treat null differently.
  EXPECT_FALSE(e->Combine(withNull));
}

TEST(NonlinearityCombine, PairsThatCannotCombine) {
  Nonlinearity block;
  block.kind = Nonlinearity::kBlock;
  // The refusal goes by kind and not by value: the first case uses gain 1, which would not alter
  // the quantizer's output at all. Order matters too, as a block is refused as B here but accepted
  // as A below.
  const struct {
    const char* name;
    NlPtr a, b;
  } cases[] = {
      {"quantizer then gain", MakeNl(10, {1, 0.5, 1}), MakeNl(0, {1})},
      {"quantizer then table", MakeNl(10, {1, 0.5, 1}), MakeTable({{0, 0}, {1, 1}}, false)},
      {"saturation then backlash with saturation", MakeNl(1, {1, -1, 1}), MakeNl(9, {0.5, 1, -1, 1})},
      {"dead zone then backlash with saturation", MakeNl(2, {-1, 1, 1}), MakeNl(9, {0.5, 1, -1, 1})},
      {"gain then block", MakeNl(0, {2}), std::make_unique<Nonlinearity>(block)},
      {"dead zone with saturation then block", MakeNl(3, {-1, 1, 1, -1, 1}), std::make_unique<Nonlinearity>(block)},
  };
  for (const auto& c : cases) {
    Nonlinearity a(*c.a);
    EXPECT_FALSE(a.Combine(*c.b)) << c.name;
  }
  // A block reference followed by anything is a chain.
  Nonlinearity b(block);
  ASSERT_TRUE(b.Combine(*MakeNl(0, {2})));
  EXPECT_EQ(b.kind, Nonlinearity::kChain);
}

TEST(NonlinearityCombine, WithItself) {
  Nonlinearity chain;
  chain.SetChainSize(2);
  chain.value[1].members[0] = MakeNl(8, {0.5, 1}).release();
  chain.value[1].members[1] = MakeNl(0, {2}).release();
  // Object and argument are the same, so Combine must not lose B's members while it is changing A.
  ASSERT_TRUE(chain.Combine(chain));
  EXPECT_EQ(chain.kind, Nonlinearity::kChain);
  chain.ResetState();
  EXPECT_EQ(chain.Evaluate(3), 9);  // backlash 2.5, gain 5, backlash 4.5, gain 9

  auto relay = MakeNl(4, {-1, 2, 0});
  // Level -1 lies below the threshold 0 and level 2 above it, so the second pass returns the same
  // levels.
  ASSERT_TRUE(relay->Combine(*relay));
  EXPECT_EQ(relay->Num(1), -1);
  EXPECT_EQ(relay->Num(2), 2);
}

TEST(NonlinearityCombine, HugeQuantizerRangeStaysAChain) {
  auto a = MakeNl(1, {1, -1e12, 1e12});
  // The saturated range of 2e12 holds about 2e15 quantizer steps of 1e-3. A table would need a
  // point for each, so the result stays a chain.
  ASSERT_TRUE(a->Combine(*MakeNl(10, {1e-3, 0, 1})));
  EXPECT_EQ(a->kind, Nonlinearity::kChain);
  auto small = MakeNl(1, {1, -1, 1});
  // With N as the limit, a step of 2 / (N - 1) divides the range -1 to 1 into N - 1 steps, or N
  // levels counting both ends. That puts this pair at the edge of what may still become a table.
  ASSERT_TRUE(small->Combine(*MakeNl(10, {2.0 / (limits::kCombineTablePoints - 1), 0, 1})));
  EXPECT_EQ(small->kind, Nonlinearity::kTable);
}

}  // namespace
