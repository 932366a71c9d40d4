// The debugger's decisions on a real script block: where a run pauses under breakpoints, step into,
// step over and pause requests; the error line it marks; the hovered word and its variable.
#include "script/stepper.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "blocks/script.h"
#include "model/text.h"
#include "script/code_text.h"
#include "support/block_harness.h"
#include "support/script_builtins.h"

namespace {

// Answers each pause with the next command of its list ("F5", "F10", "F11", "stop") and records
// the paused lines; with no command left it stops watching.
class ScriptedStepper : public ScriptStepper {
 public:
  ScriptedStepper(CScriptEngine* engine, CodeText* editor, std::vector<std::string> commands)
      : ScriptStepper(engine, editor), commands_(std::move(commands)) {}
  std::vector<int32_t> lines;
  std::vector<int32_t> depths;

 protected:
  void Pause(int32_t line) override {
    lines.push_back(line);
    depths.push_back(engine_->callDepth);
    EXPECT_EQ(editor_->executionLine, line);
    if (line >= 0) {
      EXPECT_EQ(editor_->caretLine, line);
    }
    const std::string command = next_ < commands_.size() ? commands_[next_++] : "stop";
    if (command == "F5") Continue(SCRIPT_STEP_NONE);
    else if (command == "F10") Continue(SCRIPT_STEP_OVER);
    else if (command == "F11") Continue(SCRIPT_STEP_INTO);
    else StopWatching();
  }

 private:
  std::vector<std::string> commands_;
  size_t next_ = 0;
};

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// A script block running `text` watched by a stepper whose editor holds the same text.
struct DebuggedScript {
  DebuggedScript(const std::string& text, const std::vector<int>& breakpoints, std::vector<std::string> commands)
      : block(h.Add<blk::IScript>()), stepper(&block->engine, &editor, std::move(commands)) {
    block->SetOutputCount(1);
    block->outputs[0]->SetName(u"y");
    block->SetText(text.c_str());
    editor.SetText(U16(text).c_str());
    for (int line : breakpoints) editor.ToggleBreakpoint(line);
    block->engine.debugCallback = &stepper;
  }
  ~DebuggedScript() { block->engine.debugCallback = nullptr; }
  // The dialog's road: the command chose the mode, then the run starts watching.
  bool Start(ScriptStepMode mode, double dt = 0.125) {
    stepper.Continue(mode);
    if (!h.Prepare(dt)) return false;
    stepper.BeginRun(static_cast<int32_t>(block->scriptText ? std::strlen(block->scriptText) : 0));
    return true;
  }
  static std::u16string U16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

  script_test::CapturingConsole console;
  BlockHarness h;
  blk::IScript* block;
  CodeText editor;
  ScriptedStepper stepper;
};

std::string IncludedFile() {
  std::string path = ::testing::TempDir() + "dalv_stepper_include.i";
  for (char& c : path)
    if (c == '\\') c = '/';
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file) {
    // Statements on lines 1 and 2 of its own text.
    std::fputs("function g() {\r\n  k = 1;\r\n  return k + 1;\r\n}\r\n", file);
    std::fclose(file);
  }
  return path;
}

}  // namespace

TEST(ScriptStepper, PausesOfEachCase) {
  const std::string include = IncludedFile();
  struct Case {
    const char* name;
    std::string text;  // lines joined by LF; run with CR LF unless `lfOnly`
    std::vector<int> breakpoints;
    ScriptStepMode start;
    std::vector<std::string> commands;
    std::vector<int32_t> expected;
    bool lfOnly = false;
  };
  const std::string loop = "while (true) sync();";
  const std::string function =
      "function f(a) {\n"   // 0
      "  b = a + 1;\n"      // 1
      "  return b;\n"       // 2
      "}\n"                 // 3
      "x = f(1);\n"         // 4
      "y = x;\n"            // 5
      "x = f(2);\n" + loop; // 6, 7
  const std::string included = "include('" + include + "');\n\n\n\ny = g();\ny = 4;\n" + loop;
  const Case cases[] = {
      {"breakpoint on the first line", "y = 1;\ny = 2;\n" + loop, {0}, SCRIPT_STEP_NONE, {"F5"}, {0}},
      {"breakpoints on lines without a statement", "y = 1;\n\n// note\ny = 2;\n" + loop, {1, 2}, SCRIPT_STEP_NONE,
       {}, {}},
      {"several statements on a line", "y = 1; y = 2; y = 3;\n" + loop, {0}, SCRIPT_STEP_NONE, {"F5", "F5", "F5"},
       {0, 0, 0}},
      {"step into a function", function, {4}, SCRIPT_STEP_NONE, {"F11", "F11", "F11", "stop"}, {4, 1, 2, 5}},
      {"step over a call", function, {4}, SCRIPT_STEP_NONE, {"F10", "F10", "stop"}, {4, 5, 6}},
      // Over from the body's last statement: the caller's level never matches the saved depth, so
      // the next pause is the next statement of a body (the second call).
      {"step over a function's last statement", function, {2}, SCRIPT_STEP_NONE, {"F10", "stop"}, {2, 1}},
      {"step into from the start", "y = 1;\ny = 2;\n" + loop, {}, SCRIPT_STEP_INTO, {"F11", "F5"}, {0, 1}},
      {"step over from the start", function, {}, SCRIPT_STEP_OVER, {"F10", "F10", "F10", "stop"}, {0, 4, 5, 6}},
      // The definition and the statement after it are one step of the engine, watched as two.
      {"a definition is watched, then the next statement", "function h() { }\ny = 1;\n" + loop, {},
       SCRIPT_STEP_INTO, {"F11", "stop"}, {0, 1}},
      // The included file has statements on its lines 1 and 2; the main text has none there.
      {"a breakpoint in an included file never pauses", included, {1, 2}, SCRIPT_STEP_NONE, {}, {}},
      {"step into does not enter an included file", included, {4}, SCRIPT_STEP_NONE, {"F11", "stop"}, {4, 5}},
      {"timer code is never watched", "t = 0;\nSetTimer('t = t + 1;', dT);\n" + loop, {0, 1, 2}, SCRIPT_STEP_NONE,
       {"F5", "F5", "F5", "F5", "stop"}, {0, 1, 2, 2, 2}},
      {"stop ends the pauses", "y = 1;\ny = 2;\n" + loop, {0, 1}, SCRIPT_STEP_NONE, {"stop"}, {0}},
      {"an LF-only text", "y = 1;\ny = 2;\ny = 3;\n" + loop, {2}, SCRIPT_STEP_NONE, {"F5"}, {2}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.lfOnly ? c.text : WithCrLf(c.text);
    DebuggedScript run(text, c.breakpoints, c.commands);
    ASSERT_TRUE(run.Start(c.start));
    run.h.Tick(0.125, 3);
    EXPECT_EQ(run.stepper.lines, c.expected);
    EXPECT_FALSE(run.block->engine.errorFlag) << run.console.output;
  }
  std::remove(include.c_str());
}

// Commands given between steps, as the dialog gives them while the run goes.
TEST(ScriptStepper, CommandsDuringARun) {
  const std::string text = WithCrLf(
      "n = 0;\n"                // 0
      "while (true) {\n"        // 1
      "  Sleep(4 * dT);\n"      // 2
      "  n = n + 1;\n"          // 3
      "}");
  DebuggedScript run(text, {}, {"F5", "F5"});
  ASSERT_TRUE(run.Start(SCRIPT_STEP_NONE));
  run.h.Tick(0.125, 2);
  EXPECT_TRUE(run.stepper.lines.empty());
  // F9 while the run goes: the line pauses the next time it executes (after the Sleep ends).
  run.editor.ToggleBreakpoint(3);
  run.h.Tick(0.125, 4);
  EXPECT_EQ(run.stepper.lines, std::vector<int32_t>({3}));
  run.editor.ToggleBreakpoint(3);
  // F5 while the script waits in Sleep: the request pauses the first statement it runs afterwards,
  // not before, and withdrawing it (F5 again) lets the run go on.
  run.stepper.RequestPause();
  run.h.Tick(0.125);
  EXPECT_EQ(run.stepper.lines.size(), 1u);
  run.h.Tick(0.125, 3);
  EXPECT_EQ(run.stepper.lines, std::vector<int32_t>({3, 3}));
  run.stepper.RequestPause();
  run.stepper.Continue(SCRIPT_STEP_NONE);
  run.h.Tick(0.125, 8);
  EXPECT_EQ(run.stepper.lines.size(), 2u);
}

// A line past the editor's last line (a text longer than the editor shows) pauses without a mark.
TEST(ScriptStepper, LinesBeyondTheEditorAndTheHandedText) {
  DebuggedScript run(WithCrLf("y = 1;\ny = 2;\nwhile (true) sync();"), {}, {"F11", "F11", "stop"});
  run.editor.SetText(u"y = 1;");
  ASSERT_TRUE(run.Start(SCRIPT_STEP_INTO));
  run.h.Tick(0.125);
  EXPECT_EQ(run.stepper.lines, std::vector<int32_t>({0, -1, -1}));
  EXPECT_EQ(run.editor.executionLine, -1);
  // Statements past the handed length are not watched.
  DebuggedScript shortRun(WithCrLf("y = 1;\ny = 2;\nwhile (true) sync();"), {}, {"F11", "F11"});
  shortRun.stepper.Continue(SCRIPT_STEP_INTO);
  ASSERT_TRUE(shortRun.h.Prepare(0.125));
  shortRun.stepper.BeginRun(8);
  shortRun.h.Tick(0.125);
  EXPECT_EQ(shortRun.stepper.lines, std::vector<int32_t>({0}));
}

// The error line belongs to the main text only, and a reset with a corrected text leaves none.
TEST(ScriptStepper, ErrorLineInTheMainText) {
  DebuggedScript run(WithCrLf("y = 1;\ny = 2;\nsync();\n\ny = undefinedName + 1;\n"), {}, {});
  ASSERT_TRUE(run.Start(SCRIPT_STEP_NONE));
  run.h.Tick(0.125, 3);
  EXPECT_EQ(ScriptStepper::ErrorLineInMainText(run.block->engine), 4);
  run.block->SetText(WithCrLf("y = 1;\nwhile (true) sync();").c_str());
  ASSERT_TRUE(run.Start(SCRIPT_STEP_NONE));
  run.h.Tick(0.125, 3);
  EXPECT_EQ(ScriptStepper::ErrorLineInMainText(run.block->engine), -1);

  CScriptEngine engine;
  script_test::CapturingConsole console;
  engine.AddText("other", "x = 1 2;");
  engine.ExecuteList(engine.files->text);
  ASSERT_TRUE(engine.errorFlag);
  EXPECT_EQ(ScriptStepper::ErrorLineInMainText(engine), -1);
}

TEST(ScriptStepper, HoveredWord) {
  CodeText text;
  text.SetText(u"x = a.b + f(count);\r\n\r\n\tvalue");
  struct Case {
    int32_t column, line;
    const char16_t* word;
  };
  const Case cases[] = {
      {0, 0, u"x"},  {1, 0, u"x"},     {2, 0, u""},   {5, 0, u"a"},   {6, 0, u"b"},     {13, 0, u"count"},
      {17, 0, u"count"}, {18, 0, u""}, {0, 1, u""},   {3, 2, u"value"}, {99, 2, u"value"}, {0, 3, u""}, {0, -1, u""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CodeWordAt(text, c.column, c.line), c.word) << c.column << "," << c.line;
  // A number's exponent letter is no name; a field's is.
  text.SetText(u"e = 2.e-8 + o.e + a[0].e;");
  for (const Case& c : {Case{0, 0, u"e"}, Case{6, 0, u""}, Case{14, 0, u"e"}, Case{23, 0, u"e"}})
    EXPECT_EQ(CodeWordAt(text, c.column, c.line), c.word) << c.column;
  std::u16string longName(300, u'q');
  text.SetText(longName.c_str());
  EXPECT_EQ(CodeWordAt(text, 0, 0).size(), 127u);
}

TEST(ScriptStepper, HoverVariableLooksInTheCurrentThenTheGlobalScope) {
  CScriptEngine engine;
  engine.DefineGlobal("g")->SetInt(1);
  engine.DefineGlobal("x")->SetInt(2);
  ScriptScope* call = new ScriptScope(&engine, engine.currentScope);
  engine.currentScope = call;
  auto* local = new ScriptVariable(call);
  local->SetName("x");
  local->value->SetInt(3);
  EXPECT_EQ(FindHoverVariable(engine, u"x")->payload.integer, 3);
  EXPECT_EQ(FindHoverVariable(engine, u"g")->payload.integer, 1);
  EXPECT_EQ(FindHoverVariable(engine, u"X"), nullptr);
  EXPECT_EQ(FindHoverVariable(engine, u""), nullptr);
  call->Free();
}

TEST(ScriptStepper, HoveredWordsAreScriptTextAndAWordTheCodePageLacksShowsNothing) {
  CScriptEngine engine;
  engine.DefineGlobal("g")->SetInt(1);
  engine.DefineGlobal("\xA7\x88")->SetInt(2);  // "§€" in the script's code page
  EXPECT_EQ(FindHoverVariable(engine, u"g\u03B1"), nullptr);  // "gα" is no "g"
  EXPECT_EQ(FindHoverVariable(engine, u"g\u4E2D"), nullptr);
  ASSERT_NE(FindHoverVariable(engine, u"\u00A7\u20AC"), nullptr);
  EXPECT_EQ(FindHoverVariable(engine, u"\u00A7\u20AC")->payload.integer, 2);
}
