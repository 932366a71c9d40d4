// Generated script code run by the project's own interpreter: the program of each floating corpus
// contour in a script block (input "in", output "out") against the engine's run of the contour.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "codegen/script_language.h"
#include "corpus.h"
#include "model/points.h"
#include "program_runs.h"
#include "support/fixtures.h"
#include "support/ploop_example.h"
#include "support/stream_builder.h"

namespace codegen_checks {
namespace {

// The script block's step is the scheme's and the generated loop sleeps one period (= the step),
// so each simulation step runs one pass of the loop on that step's input: sample k of the block
// is the contour's output for input k, as in the engine's run.
TEST(GeneratedScript, RunsInAScriptBlockLikeTheEngine) {
  const std::vector<double> input = InputSignal(1, false);
  for (const CorpusEntry& entry : FloatingCorpus()) {
    auto scheme = BuildScheme(entry);
    codegen::IScriptLanguage language;
    const std::string text = Generate(*scheme, language);
    ASSERT_FALSE(text.empty()) << entry.name;
    const std::vector<double> expected = Simulate(*scheme, input);
    ASSERT_EQ(expected.size(), input.size()) << entry.name;

    std::vector<double> outputs;
    std::string error;
    ASSERT_TRUE(RunScript(text, input, outputs, error)) << entry.name << ": " << error << "\n" << text;
    for (size_t i = 0; i < input.size(); ++i)
      ASSERT_NEAR(outputs[i], expected[i], 1e-9 * std::max(1.0, std::fabs(expected[i])))
          << entry.name << ", step " << i << "\n" << text;
  }
}

}  // namespace

namespace {

// The start and end points' values after each tick of the scheme (its source fed with `feed`
// when given): the generated code's input and the transient's output.
void TickAndRecordOrderRun(ContourScheme& s, const std::vector<double>* feed, std::vector<double>& in,
                           std::vector<double>& out) {
  ASSERT_TRUE(s.h.Prepare(kStep)) << Messages(s);
  for (int k = 0; k < kSteps; ++k) {
    if (feed) s.source->outputs[0]->value = (*feed)[size_t(k)];
    s.h.Tick(kStep);
    in.push_back(s.start->GetValue());
    out.push_back(s.end->GetValue());
  }
}

// The largest distance of the transient from the generated script's output `shift` ticks before.
double OrderRunDistance(const std::vector<double>& transient, const std::vector<double>& code, int shift) {
  double largest = 0;
  for (size_t k = size_t(shift); k < transient.size(); ++k)
    largest = std::max(largest, std::fabs(transient[k] - code[k - size_t(shift)]));
  return largest;
}

// Cuts the first block of the class and pastes it back as the editor does (it comes last in the
// scheme's order), then draws its links again, which a cut drops, as the user must.
void CutAndPasteLast(ContourScheme& s, const char* className) {
  blk::Block* block = s.h.scheme.firstBlock;
  while (block && std::string(block->GetClassName()) != className) block = block->next;
  ASSERT_NE(block, nullptr) << className;
  std::vector<std::pair<blk::Output*, size_t>> sources;  // what fed each input
  for (blk::Input* input : block->inputs) sources.push_back({input->connected.get(), input->index});
  std::vector<std::pair<blk::Input*, size_t>> readers;  // what each output fed
  for (blk::Block* b = s.h.scheme.firstBlock; b; b = b->next)
    for (blk::Input* input : b->inputs)
      if (input->IsConnected() && input->connected->block == block) readers.push_back({input, input->connected->index});
  block->flags |= blk::BLOCK_SELECTED;
  const std::string cut = SaveSchemeBytes(s.h.scheme, true);
  s.h.scheme.DeleteSelected();
  ASSERT_TRUE(LoadSchemeBytes(s.h.scheme, cut, true)) << className;
  blk::Block* pasted = s.h.scheme.lastBlock;
  for (const auto& source : sources)
    if (source.first) BlockHarness::Connect(source.first->block, source.first->index, pasted, int(source.second));
  for (const auto& reader : readers) BlockHarness::Connect(pasted, int(reader.second), reader.first->block, reader.first->index);
}

}  // namespace

// The transient ticks a scheme's blocks in the scheme's order; the generated code computes them
// along the signal, each after the blocks that feed it, a loop reading where it closes the value
// of the call before. They agree where the two orders differ only at the link that closes a loop
// (examples/ploop.dalv); a block placed before the block that feeds it gets its value a tick
// later in the transient, with no loop at all; inside a loop that is one more delay, so the two
// differ by more than a tick. Cut and pasted back, a block comes last in the order.
TEST(GeneratedScript, TransientTicksInTheSchemesOrderTheCodeAlongTheSignal) {
  const std::vector<double> input = InputSignal(1, false);
  const CorpusEntry along = {"gain, then lag", [](ContourScheme& s) {
    return Chain(s, Chain(s, s.source, "Proportional", {u"2"}), "Aperiodic", {u"1", u"0.1"});
  }, 1};
  const CorpusEntry against = {"lag placed before its gain", [](ContourScheme& s) {
    blk::Block* lag = Add(s, "Aperiodic", {u"1", u"0.1"});
    Link(Chain(s, s.source, "Proportional", {u"2"}), lag);
    return lag;
  }, 1};
  constexpr int kNeither = -1;
  struct Case {
    const CorpusEntry* entry;  // null: examples/ploop.dalv from "in" to "out"
    const char* pastedLast;    // the class of a block cut and pasted back first
    int ticksLater;            // 0, 1 or kNeither
  } cases[] = {
      {&along, nullptr, 0},           {&against, nullptr, 1}, {&against, "Aperiodic", 0},
      {nullptr, nullptr, 0},          {nullptr, "Proportional", kNeither},
  };
  for (const Case& c : cases) {
    const std::string name = (c.entry ? c.entry->name : "examples/ploop.dalv") +
                             (c.pastedLast ? std::string(", pasted last: ") + c.pastedLast : std::string());
    std::unique_ptr<ContourScheme> s;
    if (c.entry) {
      s = BuildScheme(*c.entry);
    } else {
      s = std::make_unique<ContourScheme>();
      ASSERT_TRUE(LoadSchemeFileBytes(s->h.scheme, ReadFileBytes(PLoopExamplePath())));
      s->start = s->h.scheme.FindPoint(u"in", nullptr);
      s->end = s->h.scheme.FindPoint(u"out", nullptr);
      ASSERT_TRUE(s->start && s->end);
    }
    if (c.pastedLast) CutAndPasteLast(*s, c.pastedLast);
    std::vector<double> in, transient;
    TickAndRecordOrderRun(*s, c.entry ? &input : nullptr, in, transient);
    codegen::IScriptLanguage language;
    const std::string text = Generate(*s, language);
    ASSERT_FALSE(text.empty()) << name << ": " << Messages(*s);
    std::vector<double> code;
    std::string error;
    ASSERT_TRUE(RunScript(text, in, code, error)) << name << ": " << error;
    ASSERT_EQ(code.size(), transient.size()) << name;
    for (int shift = 0; shift <= 1; ++shift) {
      if (shift == c.ticksLater)
        EXPECT_LT(OrderRunDistance(transient, code, shift), 1e-9) << name << ", " << shift << " ticks later";
      else
        EXPECT_GT(OrderRunDistance(transient, code, shift), 1e-5) << name << ", " << shift << " ticks later";
    }
  }
}

}  // namespace codegen_checks
