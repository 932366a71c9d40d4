// The script block: ports as script globals, stepping on the script's fiber, stopping, the record.
#include "blocks/script.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "comm/uart.h"
#include "model/text.h"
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
      {"y = 1; sync(); y = 1.5.5; sync();", 1.0},        // so does a number not read whole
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

// The place of an error belongs to its run: the reset before a clean rerun clears it.
TEST(ScriptBlock, ResetClearsTheErrorPlace) {
  script_test::CapturingConsole console;
  BlockHarness h;
  auto* block = AddScript(h, "y = 1;\nsync();\ny = undefinedName + 1;", 0, 1);
  ASSERT_TRUE(h.Prepare(0.1));
  h.Tick(0.1, 3);
  ASSERT_NE(block->engine.errorFileName, nullptr);
  char* mainName = WideToCp1251(u"Основной");
  EXPECT_STREQ(block->engine.errorFileName, mainName);
  std::free(mainName);
  EXPECT_EQ(block->engine.errorLine, 3);
  block->SetText("y = 2; while (true) sync();");
  ASSERT_TRUE(h.Prepare(0.1));
  h.Tick(0.1, 3);
  EXPECT_EQ(block->engine.errorFileName, nullptr);
  EXPECT_FALSE(block->engine.errorFlag);
  EXPECT_EQ(h.Out(block), 2.0);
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

// A scheme variable whose name the script's code page cannot spell ("kα", "k中") gets no global:
// cut short it would be a second "k" over the first.
TEST(ScriptBlock, VariablesNamedBeyondTheCodePageGetNoGlobal) {
  BlockHarness h;
  auto* block = AddScript(h, "y = k; while (true) sync();", 0, 1);
  ASSERT_NE(h.scheme.variables, nullptr);
  h.scheme.variables->Append(u"k", 2.0);
  h.scheme.variables->Append(u"k\u03B1", 7.0);
  h.scheme.variables->Append(u"k\u4E2D", 9.0);
  ASSERT_TRUE(h.Prepare(0.1));
  h.Tick(0.1);
  EXPECT_EQ(h.Out(block), 2.0);
  EXPECT_FALSE(block->UsesName(u"k\u03B1")) << "the text names \"k\", not \"kα\"";
  EXPECT_TRUE(block->UsesName(u"k"));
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

namespace {

// A script block with the line ports "RX" (input 0) and "TX" (output 0).
blk::IScript* AddUartScript(BlockHarness& h, const std::string& text) {
  auto* block = h.Add<blk::IScript>();
  block->SetInputCount(1);
  block->SetOutputCount(1);
  block->inputs[0]->SetName(u"RX");
  block->outputs[0]->SetName(u"TX");
  block->SetText(text.c_str());
  return block;
}

std::string GlobalText(blk::IScript* block, const char* name) {
  const ScriptVariable* variable = block->engine.globalScope->Find(name);
  if (!variable || !variable->value || variable->value->kind != SCRIPT_STRING || !variable->value->GetText())
    return "(none)";
  return variable->value->GetText();
}

constexpr double kUartStep = 1.0 / 96000;  // ten steps a bit at 9600 baud

}  // namespace

// Two script blocks on one line each way: one asks, the other answers in capitals. The asking
// block first drives its line low for four steps (under half a bit), which starts no frame.
TEST(ScriptBlock, TwoBlocksExchangeBytesOverUart) {
  for (const char* parity : {"'none'", "'even'", "'odd'"}) {
    BlockHarness h;
    const std::string open = std::string("d = OpenUART('RX', 'TX', 9600, 8, 1, ") + parity + ");";
    auto* asking = AddUartScript(h, "TX = 5; sync(); TX = 0; Sleep(3 * dT); TX = 5; Sleep(20 * dT);" + open +
                                        "Write(d, 'Hello'); r = Read(d, 'string', 5); while (true) sync();");
    auto* answering = AddUartScript(h, "TX = 5;" + open + "s = Read(d, 'string', 5); Write(d, upcase(s)); "
                                                          "while (true) sync();");
    BlockHarness::Connect(asking, 0, answering, 0);
    BlockHarness::Connect(answering, 0, asking, 0);
    ASSERT_TRUE(h.Prepare(kUartStep));
    h.Tick(kUartStep, 1400);
    EXPECT_EQ(GlobalText(answering, "s"), "Hello") << parity;
    EXPECT_EQ(GlobalText(asking, "r"), "HELLO") << parity;
  }
}

// The script device and the UART blocks share their line convention, parity codes included.
TEST(ScriptBlock, UartDeviceTalksToTheUartBlocks) {
  for (uint8_t parity : {blk::UART_PARITY_ODD, blk::UART_PARITY_EVEN}) {
    BlockHarness h;
    auto* tx = h.Add<blk::UARTTransmitter>();
    auto* rx = h.Add<blk::UARTReceiver>();
    tx->AddDefaultPortsAndPacket();
    rx->AddDefaultPortsAndPacket();
    tx->sendPackets.items[0]->interval = 0.0;
    tx->line.parity = rx->line.parity = parity;
    h.Feed(tx, 0, 0xA7);
    auto* script = AddUartScript(h, "TX = 5; d = OpenUART('RX', 'TX', 9600, 8, 1, " + std::to_string(parity) +
                                        "); r = toString(Read(d, 'byte')); Write(d, 0x3C); while (true) sync();");
    BlockHarness::Connect(tx, 0, script, 0);
    BlockHarness::Connect(script, 0, rx, 0);
    ASSERT_TRUE(h.Prepare(kUartStep));
    h.Tick(kUartStep, 400);
    EXPECT_EQ(GlobalText(script, "r"), "167") << int(parity);
    EXPECT_EQ(rx->outputs[0]->value, 0x3C) << int(parity);
  }
}
