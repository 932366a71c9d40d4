// What a generation refuses and what it leaves alone: factors and literals a target cannot hold
// end the generation with the driver's message and the block shown; generating code changes
// neither the calculation step nor any block's state.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "blocks/linear.h"
#include "blocks/sampling.h"
#include "codegen/avr_language.h"
#include "codegen/c_language.h"
#include "codegen/csharp_language.h"
#include "codegen/driver.h"
#include "codegen/script_language.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

// source → start point → one block → end point.
struct OneBlockContour {
  // The start point and the block both hang on output 0 of the source, so the start point marks
  // the block's input signal without standing in series with it. The texts are set before the
  // final loop evaluates them.
  OneBlockContour(const char* className, std::initializer_list<const char16_t*> texts) {
    source = h.Create("Proportional");
    start = static_cast<blk::Point*>(h.Create("Point"));
    BlockHarness::Connect(source, 0, start, 0);
    block = h.Create(className);
    BlockHarness::SetTexts(block, texts);
    BlockHarness::Connect(source, 0, block, 0);
    end = static_cast<blk::Point*>(h.Create("Point"));
    BlockHarness::Connect(block, 0, end, 0);
    // Walks the scheme's linked list, so the source and both points are evaluated along with the
    // tested block.
    for (blk::Block* b = h.scheme.firstBlock; b; b = b->next) b->EvaluateParams();
  }
  // True when a program came out.
  bool Generate(codegen::Language& language) {
    // The unique_ptr takes ownership of the returned stream and frees it here. A null result is
    // how the driver reports a refusal.
    std::unique_ptr<CMemoryStream> program(codegen::GenerateContourCode(start, end, &language));
    return program != nullptr;
  }
  // The pointers below are never deleted here and are used only while the harness lives.
  BlockHarness h;
  blk::Block* source;
  blk::Point* start;
  blk::Block* block;
  blk::Point* end;
};

// The type name selects the number range: the cases below expect "int32_t", "int" and "int16_t" to
// refuse factors that "double" would hold.
std::unique_ptr<codegen::Language> CTarget(const char* type) {
  auto language = std::make_unique<codegen::CLanguage>();
  language->SetOptions(type, "");
  return language;
}
// The entry is a position in the language's type list: the cases use 0 for float and 2 for
// decimal.
std::unique_ptr<codegen::Language> CSharpTarget(int entry) {
  auto language = std::make_unique<codegen::CSharpLanguage>();
  language->SelectType(entry);
  return language;
}
// Only the width varies between the AVR cases; the second option is the same for all of them.
std::unique_ptr<codegen::Language> AvrTarget(int bits) {
  auto language = std::make_unique<codegen::AVRAsmLanguage>();
  language->SetOptions(bits, 0xFFFC);
  return language;
}

// Several cases sit just past a limit: 2147483648 is one more than the largest 32-bit integer,
// 32768 one more than the largest 16-bit one, and 2^96 one more than the largest decimal.
TEST(GenerationRefusals, NumbersATargetCannotHoldShowTheBlock) {
  const struct Case {
    const char* name;
    // A factory rather than a language, so that each case generates with a fresh object.
    // std::function also lets a lambda return a unique_ptr to a derived language, which a plain
    // function pointer would not accept.
    std::function<std::unique_ptr<codegen::Language>()> target;
    const char* className;
    std::vector<const char16_t*> texts;
  } cases[] = {
      {"integer C, gain 1e300", [] { return CTarget("int32_t"); }, "Proportional", {u"1e300"}},
      {"integer C, gain 2^31", [] { return CTarget("int"); }, "Proportional", {u"2147483648"}},
      {"integer C, gain -1e10", [] { return CTarget("int16_t"); }, "Proportional", {u"-1e10"}},
      {"AVR 16 bits, gain 1e300", [] { return AvrTarget(16); }, "Proportional", {u"1e300"}},
      {"AVR 16 bits, gain 32768", [] { return AvrTarget(16); }, "Proportional", {u"32768"}},
      {"AVR 8 bits, gain -1e5", [] { return AvrTarget(8); }, "Proportional", {u"-1e5"}},
      {"C# float, gain 1e39", [] { return CSharpTarget(0); }, "Proportional", {u"1e39"}},
      {"C# decimal, gain 1e300", [] { return CSharpTarget(2); }, "Proportional", {u"1e300"}},
      {"C# decimal, gain 2^96", [] { return CSharpTarget(2); }, "Proportional", {u"79228162514264337593543950336"}},
      {"C# decimal, integral starting beyond the range", [] { return CSharpTarget(2); }, "Integral",
       {u"1", u"1e30"}},
      {"C# float, saturation beyond the range", [] { return CSharpTarget(0); }, "LimitBlock", {u"1e39", u"-1"}},
      // No language spells an infinite number ("inf" would be a name).
      {"script, gain 1/0", [] { return std::make_unique<codegen::IScriptLanguage>(); }, "Proportional", {u"1/0"}},
      {"float C, saturation at 1/0", [] { return CTarget("double"); }, "LimitBlock", {u"1/0", u"-1"}},
  };
  for (const Case& c : cases) {
    // The texts come in a vector, which cannot become the initializer_list the constructor takes,
    // so the block is built without texts and the loop below sets them.
    OneBlockContour contour(c.className, {});
    const char16_t* const* text = c.texts.data();
    // Texts go in order to the parameters that have one; a parameter without text is passed over
    // and uses up no entry. For the integral case u"1" goes to the first such parameter and
    // u"1e30" to the second. The loop ends when either list runs out.
    for (blk::Parameter* p = contour.block->firstParameter; p && text != c.texts.data() + c.texts.size(); p = p->next)
      if (p->HasText()) p->SetText(*text++);
    // The constructor evaluated the parameters before these texts were set, so they must be
    // evaluated again or the generation would see the old values.
    contour.block->EvaluateParams();
    std::unique_ptr<codegen::Language> language = c.target();
    EXPECT_FALSE(contour.Generate(*language)) << c.name;
    // Comparing the whole list demands exactly one message, so a second report of the same refusal
    // fails too.
    EXPECT_EQ(contour.h.notifier.Messages(), std::vector<std::u16string>{u"Не удалось создать код программы!"})
        << c.name;
    // Collects the blocks the notifier was asked to show. The comparison below requires a single
    // one, and that it is the tested block rather than the source or a point.
    std::vector<blk::Block*> shown;
    for (const auto& call : contour.h.notifier.calls)
      if (call.kind == "block") shown.push_back(call.block);
    EXPECT_EQ(shown, std::vector<blk::Block*>{contour.block}) << c.name;
  }
}

// The other side of the limits above: 2147483647 passes where 2147483648 is refused, and 32767
// where 32768 is.
TEST(GenerationRefusals, TheLargestNumbersATargetHoldsAreWritten) {
  const struct Case {
    const char* name;
    std::function<std::unique_ptr<codegen::Language>()> target;
    const char16_t* gain;
  } cases[] = {
      {"integer C, gain 2^31 - 1", [] { return CTarget("int32_t"); }, u"2147483647"},
      {"AVR 16 bits, gain 32767", [] { return AvrTarget(16); }, u"32767"},
      {"C# float, gain 3e38", [] { return CSharpTarget(0); }, u"3e38"},
      {"C# decimal, gain 7.9e28", [] { return CSharpTarget(2); }, u"7.9e28"},
      {"script, gain 1e50", [] { return std::make_unique<codegen::IScriptLanguage>(); }, u"1e50"},
      // Longer than the script's 65 characters in fixed form: written with the exponent.
      {"script, gain 1e70", [] { return std::make_unique<codegen::IScriptLanguage>(); }, u"1e70"},
      {"script, gain 1e-300", [] { return std::make_unique<codegen::IScriptLanguage>(); }, u"1e-300"},
  };
  for (const Case& c : cases) {
    OneBlockContour contour("Proportional", {c.gain});
    std::unique_ptr<codegen::Language> language = c.target();
    EXPECT_TRUE(contour.Generate(*language)) << c.name;
    // No call of any kind may reach the notifier, so a program that comes out with a warning fails
    // as well.
    EXPECT_TRUE(contour.h.notifier.calls.empty()) << c.name;
  }
}

// A block whose check adapts the calculation step to itself, as a processor block does to its clock.
class StepLoweringBlock : public blk::Block {
 public:
  explicit StepLoweringBlock(Scheme* scheme) : Block(scheme) {}
  const char* GetClassName() const override { return "StepLowering"; }
  bool CheckParams() override {
    // Writes the global step and only ever lowers it: 0.01 becomes 0.0001, while a step already at
    // or below that stays. Returning true keeps the check from refusing the scheme.
    if (g_calcStep > 1e-4) g_calcStep = 1e-4;
    return true;
  }
};

// The oscillatory link's run with a generation halfway (or none): its samples, and the step.
std::vector<double> OscillatorySamples(bool generateHalfway, double& stepAfter) {
  OneBlockContour contour("Oscillatory", {u"2", u"0.5", u"0.3", u"0"});
  // Wired to nothing: it takes part only through its check, so any difference between the runs
  // comes from the step.
  contour.h.Add<StepLoweringBlock>();
  std::vector<double> samples;
  const double step = 0.01;
  g_calcStep = step;
  if (!contour.h.Prepare(step)) return samples;
  // Set again because a check run during Prepare may have lowered it; the loop must start from
  // 0.01.
  g_calcStep = step;
  for (int i = 0; i < 200; ++i) {
    // Step 100 comes 50 steps after the input jumps from 1.0 to -0.5, so block state disturbed by
    // the generation would show in the 100 samples that follow.
    if (generateHalfway && i == 100) {
      codegen::CLanguage language;
      language.SetOptions("double", "");
      // An empty result cannot equal the 200 samples of the other run, so a failed generation
      // fails the test.
      if (!contour.Generate(language)) return {};
    }
    contour.h.Feed(contour.source, 0, i < 50 ? 1.0 : -0.5);
    contour.h.Tick(step);
    samples.push_back(contour.end->GetValue());
  }
  stepAfter = g_calcStep;
  return samples;
}

TEST(GenerationRefusals, GeneratingChangesNeitherTheStepNorTheRun) {
  // The step is global, so it is put back for other tests, and before the ASSERT, which would
  // leave the function early.
  const double saved = g_calcStep;
  double stepWithout = 0, stepWith = 0;
  const std::vector<double> without = OscillatorySamples(false, stepWithout);
  const std::vector<double> with = OscillatorySamples(true, stepWith);
  g_calcStep = saved;
  // Without this, two runs that both failed to prepare would compare equal as empty lists.
  ASSERT_EQ(without.size(), 200u);
  // Exact equality with no tolerance: both runs do the same arithmetic on the same inputs.
  EXPECT_EQ(with, without);
  // A step lowered by a check during the generation and not restored would read 0.0001 here.
  EXPECT_EQ(stepWith, 0.01);
}

}  // namespace
