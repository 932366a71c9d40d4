// The script block: ports as script globals, stepping on the script's fiber, stopping, the record.
#include "blocks/script.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "model/variables.h"
#include "support/block_harness.h"
#include "support/script_builtins.h"

namespace {

blk::IScript* AddScript(BlockHarness& h, const char* text, int inputs, int outputs) {
  auto* block = h.Add<blk::IScript>();
  block->SetInputCount(inputs);
  block->SetOutputCount(outputs);
  const char16_t* inputNames[] = {u"x", u"u"};
  const char16_t* outputNames[] = {u"y", u"x"};
  for (int i = 0; i < inputs; ++i) block->inputs[size_t(i)]->SetName(inputNames[i]);
  for (int i = 0; i < outputs; ++i) block->outputs[size_t(i)]->SetName(outputNames[i]);
  block->SetText(text);
  return block;
}

}  // namespace

TEST(ScriptBlock, IntegratesLikeTheExplicitSum) {
  BlockHarness h;
  auto* block = AddScript(h, "while (true) { y = y + x * dT; sync(); }", 1, 1);
  h.Feed(block, 0, 1.5);
  const double dt = 0.01;
  ASSERT_TRUE(h.Prepare(dt));
  double y = 0.0;
  for (int step = 0; step < 10000; ++step) {
    h.Tick(dt);
    y = y + 1.5 * dt;
    ASSERT_EQ(h.Out(block), y) << "step " << step;
  }
  EXPECT_FALSE(block->finished);
}

TEST(ScriptBlock, FinishedScriptsKeepTheirOutputs) {
  struct Case {
    const char* text;
    double expected;  // output after three steps
  };
  const Case cases[] = {
      {"y = 5; sync(); y = 7; return; y = 9;", 5.0},  // a return ends the script before its next sync
      {"y = 3; sync(); while (true) { y = 4; }", 3.0},  // 50,000 statements without a sync
      {"", 0.0},                                         // an empty text finishes at once
      {"y = 1; sync(); y = undefinedName + 1;", 1.0},    // an error stops only this block
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    script_test::CapturingConsole console;
    BlockHarness h;
    auto* block = AddScript(h, cases[i].text, 0, 1);
    ASSERT_TRUE(h.Prepare(0.1)) << i;
    h.Tick(0.1, 3);
    EXPECT_EQ(h.Out(block), cases[i].expected) << "case " << i;
    EXPECT_TRUE(block->finished) << "case " << i;
  }
}

TEST(ScriptBlock, OutputsShadowInputsAndVariablesAreCopies) {
  BlockHarness h;
  auto* block = AddScript(h, "k = k + 1; x = k * 10; while (true) sync();", 1, 2);
  ASSERT_NE(h.scheme.variables, nullptr);
  h.scheme.variables->Append(u"k", 2.0);
  h.Feed(block, 0, 100.0);
  ASSERT_TRUE(h.Prepare(0.1));
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block, 1), 30.0);  // "x" is the output, not the input
  EXPECT_EQ(h.scheme.variables->Find(u"k")->value, 2.0);
}

TEST(ScriptBlock, ResetEndsAWaitingScriptAndDeepCallsFitTheFiber) {
  BlockHarness h;
  auto* block = AddScript(h,
                          "function f(n) { if (n > 0) return f(n - 1) + 1; return 0; }\n"
                          "y = f(500); sync(); y = -1; sync();",
                          0, 1);
  ASSERT_TRUE(h.Prepare(0.1));
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block), 500.0);
  EXPECT_FALSE(block->finished);
  ASSERT_TRUE(h.Prepare(0.1));  // the statements after the sync never run; outputs start at 0
  EXPECT_EQ(h.Out(block), 0.0);
  EXPECT_FALSE(block->finished);
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block), 500.0);
}

TEST(ScriptBlock, RecordRoundTripAndHostileCounts) {
  BlockHarness h;
  auto* block = AddScript(h, "y = x;", 1, 1);
  const std::string record = BlockHarness::SaveRecord(block);
  auto* copy = h.Add<blk::IScript>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, record));
  EXPECT_EQ(BlockHarness::SaveRecord(copy), record);
  EXPECT_STREQ(copy->scriptText, "y = x;");
  EXPECT_EQ(CheckRecordRoundTrip("IScript"), "");
  std::string huge = record;
  huge[0] = huge[1] = huge[2] = '\xFF';
  huge[3] = '\x7F';
  auto* refused = h.Add<blk::IScript>();
  EXPECT_FALSE(BlockHarness::LoadRecord(refused, huge));
  EXPECT_EQ(refused->InputCount(), 0);
}

blk::IScript* g_scriptBlock = nullptr;

// A built-in that tries to reset and stop its own block from the script's fiber: 7 when both refuse.
ScriptValue* TryReset(CScriptEngine* engine, ScriptValue**, int) {
  ScriptValue* result = new ScriptValue(engine);
  result->SetInt(!g_scriptBlock->Reset(0.1) && !g_scriptBlock->Stop() ? 7 : 0);
  return result;
}

TEST(ScriptBlock, ResetAndStopRefuseAnotherThreadAndTheScriptsOwnFiber) {
  BlockHarness h;
  auto* block = AddScript(h, "y = 1; sync(); y = tryReset(); sync();", 0, 1);
  ASSERT_TRUE(h.Prepare(0.1));
  g_scriptBlock = block;
  block->engine.RegisterBuiltin("tryReset", TryReset);
  bool reset = true, stop = true;
  std::thread other([&] {
    reset = block->Reset(0.1);
    stop = block->Stop();
  });
  other.join();
  EXPECT_FALSE(reset);
  EXPECT_FALSE(stop);
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block), 1.0);
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block), 7.0);
  EXPECT_FALSE(block->finished);
}
