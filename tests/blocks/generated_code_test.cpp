// The generated controller code of the linear links and the adder, executed: a small stack
// machine runs the emitted operations once per controller period and must give the block's own
// Tick sequence (initial outputs included).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "blocks/arithmetic.h"
#include "blocks/linear.h"
#include "codegen/language.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

// Records the operations of one block and runs them; the stack's bottom is the input.
class StackMachine : public codegen::Language {
 public:
  enum Op { kStorePoint, kPushVariable, kAddVariable, kSaturate, kAddPop, kSubVariable, kSubPop, kMul,
            kMulDT, kMulPerDT, kStoreTop, kAssign };
  // One recorded operation. Which fields count depends on `op`: an assignment uses `name` as
  // destination and `source` as origin, a multiplication uses only `value`, and unused fields stay
  // empty or 0.
  struct Step {
    Op op;
    std::string name;
    std::string source;
    double value;
    double lower;  // of a saturation, whose upper bound is the value
  };

  const char16_t* GetName() override { return u"Stack"; }
  const char16_t* GetFileExtension() override { return u"txt"; }
  bool Begin() override { return true; }
  CMemoryStream* Finish() override { return nullptr; }

  bool DeclareGlobal(const char* name, double initialValue, int32_t, const char*) override {
    // The variable is set while the code is being generated and not as a step, so initial values
    // apply once and are not restored in each period.
    variables[name] = initialValue;  // floating generators keep the initial value as it is
    return true;
  }
  bool Comment(const char*) override { return true; }
  bool StorePoint(const char* name) override { return Add(kStorePoint, name); }
  // Operations this machine does not run return false. GenerateCode then fails and the test stops
  // with it, instead of comparing a program that has lost a step.
  bool PushConstant(double) override { return false; }
  bool PushVariable(const char* name) override { return Add(kPushVariable, name); }
  bool AddConstant(double) override { return false; }
  bool AddVariable(const char* name) override { return Add(kAddVariable, name); }
  bool AccumulateLimited(const char*, double) override { return false; }
  bool AccumulateLimitedPerDT(const char*, double) override { return false; }
  bool AddPop() override { return Add(kAddPop, ""); }
  bool SubConstant(double) override { return false; }
  bool SubVariable(const char* name) override { return Add(kSubVariable, name); }
  bool SubPop() override { return Add(kSubPop, ""); }
  bool MulConstant(double factor) override { return Add(kMul, "", factor); }
  bool MulConstantDT(double factor) override { return Add(kMulDT, "", factor); }
  bool MulConstantPerDT(double factor) override { return Add(kMulPerDT, "", factor); }
  bool Negate() override { return false; }
  bool Widen() override { return false; }
  bool Saturate(double upper, double lower) override {
    // The upper bound comes first in the call and lands in `value`; the lower one goes to `lower`.
    steps.push_back({kSaturate, "", "", upper, lower});
    return true;
  }
  bool DeadZone(double, double) override { return false; }
  bool StepCharacteristic(int32_t, const POINT2D*) override { return false; }
  bool StoreTop(const char* variable) override { return Add(kStoreTop, variable); }
  bool AssignVariable(const char* destination, const char* source) override {
    steps.push_back({kAssign, destination, source, 0, 0});
    return true;
  }
  bool DropSecond() override { return false; }
  bool StoreTopAndPop(const char*) override { return false; }

  // One controller period with the given input values pushed (first to last).
  double Run(const std::vector<double>& inputs) {
    // The inputs are copied, so the stack starts anew each period and only `variables` carries
    // state from one call to the next.
    std::vector<double> stack(inputs);
    for (const Step& s : steps) {
      // The reference is taken again for every step, because pushing may reallocate the vector and
      // popping removes the element. This is why the two pop cases copy the value first.
      double& top = stack.back();
      switch (s.op) {
        case kStorePoint: variables[s.name] = top; break;
        case kPushVariable: stack.push_back(variables[s.name]); break;
        case kAddVariable: top += variables[s.name]; break;
        case kSaturate:
          if (top > s.value)
            top = s.value;
          else if (top < s.lower)
            top = s.lower;
          break;
        case kAddPop: {
          double t = top;
          stack.pop_back();
          stack.back() += t;
          break;
        }
        case kSubVariable: top -= variables[s.name]; break;
        case kSubPop: {
          // The order of the operands matters: the top is subtracted from the element below it, so
          // a stack of 5 and 3 leaves 2.
          double t = top;
          stack.pop_back();
          stack.back() -= t;
          break;
        }
        case kMul: top *= s.value; break;
        // dT is read when the step runs, so the machine must be given the same step as the block's
        // Tick.
        case kMulDT: top *= s.value * dT; break;
        case kMulPerDT: top *= s.value / dT; break;
        case kStoreTop: variables[s.name] = top; break;
        case kAssign: variables[s.name] = variables[s.source]; break;
      }
    }
    // A balanced program leaves exactly its result. A missing or extra pop shows here even when
    // the top value happens to be right.
    EXPECT_EQ(stack.size(), 1u);
    return stack.back();
  }

  // Filled once by GenerateCode and replayed by every Run. Generating a second block into the same
  // machine would append to it.
  std::vector<Step> steps;
  std::map<std::string, double> variables;

 private:
  bool Add(Op op, const char* name, double value = 0) {
    steps.push_back({op, name, "", value, 0});
    return true;
  }
};

TEST(GeneratedCode, RunsAsTheBlockTicks) {
  struct Case {
    const char* className;
    std::initializer_list<const char16_t*> texts;
    bool useLimit;
  } cases[] = {
      {"Proportional", {u"-2.5"}, false},
      {"Integral", {u"2", u"0.5"}, false},
      {"Integral", {u"-2", u"0.5"}, false},  // a negative gain keeps its initial output
      {"Integral", {u"-2", u"0", u"1000"}, true},
      {"Integral", {u"-2", u"0.2", u"0.5"}, true},  // the limit reached and held
      {"Integral", {u"3", u"0.5"}, false},  // a sum that starts at 16.67, not 16
      {"Differential", {u"0.5"}, false},
      {"Aperiodic", {u"2", u"0.5", u"1"}, false},
      {"Aperiodic", {u"-2", u"0.5", u"1"}, false},
      {"Forcing", {u"3", u"0.25"}, false},
      {"Oscillatory", {u"1", u"0.5", u"0.25", u"2"}, false},  // starts at y0 and keeps to it
      {"Oscillatory", {u"-2", u"0.3", u"0.7", u"4"}, false},
  };
  const double dt = 0.01;
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    BlockHarness::SetTexts(block, c.texts);
    // The flag has no parameter text, so it is set on the member. Only Integral cases may ask for
    // it, as the cast is unchecked.
    if (c.useLimit) static_cast<blk::Integral*>(block)->useLimit = true;
    // The code is generated before Prepare, so the texts have to be turned into values explicitly,
    // or the program would be built from the defaults.
    block->EvaluateParams();
    StackMachine program;
    program.dT = dt;
    ASSERT_TRUE(block->GenerateCode(&program)) << c.className;
    ASSERT_TRUE(h.Prepare(dt));
    for (int i = 0; i < 300; ++i) {
      // The input swings between about -0.5 and 1.5 with a period near 126 ticks, so 300 ticks
      // show both signs and both directions of change.
      double x = std::sin(0.05 * i) + 0.5;
      h.Feed(block, 0, x);
      h.Tick(dt);
      double expected = h.Out(block);
      double actual = program.Run({x});
      // A fatal check ends the test at the first step that differs. Later steps depend on the same
      // stored state and would only repeat the failure.
      ASSERT_NEAR(actual, expected, 1e-9 * (1 + std::fabs(expected))) << c.className << " step " << i;
    }
  }
}

TEST(GeneratedCode, SummatorAddsEveryPushedInput) {
  BlockHarness h;
  auto* sum = static_cast<blk::Summator*>(h.Create("Summator"));
  ASSERT_TRUE(sum->SetInputCount(3));
  StackMachine program;
  ASSERT_TRUE(sum->GenerateCode(&program));
  // Three pushed values must shrink to one, which Run checks as well. The sum 2 + 7 - 0.5 is exact
  // in binary, so no tolerance is needed.
  EXPECT_EQ(program.Run({2.0, 7.0, -0.5}), 8.5);
}

}  // namespace
