// The engine around the statements: the debugger's view of statements, synchronisation, the
// entry points on text positions, and failures without a console.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/script_builtins.h"

namespace {

class RecordingDebugger : public CScriptEngine::DebugCallback {
 public:
  // Keeps bare pointers into the script's text, so they may be read only while the engine still
  // holds that file.
  void OnStatement(const char* position) override { positions.push_back(position); }
  std::vector<const char*> positions;
};

class CountingSync : public CScriptEngine::SyncCallback {
 public:
  void OnSync() override { ++syncs; }
  int syncs = 0;
};

}  // namespace

TEST(ScriptEngine, DebuggerSeesEveryStatementStart) {
  CScriptEngine engine;
  RecordingDebugger debugger;
  engine.debugCallback = &debugger;
  const char* text = "x = 1;\nfunction f() { return 2; }\ny = f();";
  CScriptFile* file = engine.AddText("main", text);
  engine.ExecuteList(file->text);
  ASSERT_FALSE(engine.errorFlag);
  std::vector<std::string> starts;
  // Each position is cut at the end of its line. The function body starts in the middle of a line,
  // so its entry keeps the closing brace, and the end of the text gives an empty string.
  for (const char* p : debugger.positions) starts.push_back(std::string(p, std::strcspn(p, "\n")));
  // The definition and the statement after it are one step, reported twice; the call's body follows;
  // the end of the text is reported as well.
  const std::vector<std::string> expected = {"x = 1;", "function f() { return 2; }", "y = f();", "return 2; }", ""};
  EXPECT_EQ(starts, expected);
}

TEST(ScriptEngine, TickResetsTheCounterAndAdvancesTime) {
  CScriptEngine engine;
  CountingSync sync;
  engine.syncCallback = &sync;
  engine.dT = 0.25;
  script_test::RegisterTestBuiltins(engine);
  CScriptFile* file = engine.AddText("main", "i = 0; while (i < 30000) { i++; sync(); }");
  engine.ExecuteList(file->text);
  EXPECT_FALSE(engine.errorFlag);
  EXPECT_EQ(sync.syncs, 30000);
  // 30,000 steps of 0.25 make 7,500, and 0.25 is exact in binary, so the sum can be compared for
  // equality.
  EXPECT_EQ(engine.modelTime, 7500.0);
  engine.Reset();
  EXPECT_EQ(engine.modelTime, 0.0);
  EXPECT_EQ(engine.dT, 0.25);
}

TEST(ScriptEngine, EntryPointsOnPositions) {
  script_test::CapturingConsole console;
  CScriptEngine engine;
  CScriptFile* file = engine.AddText("main", "a = (1; 2); b = 3;\nc = 4");
  const char* text = file->text;
  // The semicolon inside the parentheses is skipped; the one found is at nesting level zero.
  EXPECT_EQ(engine.FindDelimiter(text, ";"), std::strstr(text, "; b"));
  // A missing semicolon is no error: the end of the text serves as the delimiter. A missing
  // closing parenthesis, tried below, gives null and a message.
  EXPECT_EQ(engine.FindDelimiter(std::strstr(text, "c"), ";"), text + std::strlen(text));
  // SkipStatement stops right after the semicolon, on the space, while ExecuteStatement below also
  // passes the white space and returns the start of the next statement.
  EXPECT_EQ(engine.SkipStatement(text), std::strstr(text, " b"));
  EXPECT_EQ(engine.FindDelimiter(text, ")"), nullptr);
  // No statement ran, so the engine has no text position to report.
  EXPECT_EQ(console.output, "Expected \")\"! Unkhown place!\r\n");
  // The failed search above was an error, so the flag is cleared before anything is executed.
  engine.errorFlag = false;
  int status = -1;
  const char* next = engine.ExecuteStatement(std::strstr(text, "b ="), status);
  EXPECT_EQ(status, SCRIPT_STATUS_NORMAL);
  EXPECT_EQ(next, std::strstr(text, "c"));
  // The expression is given as a start and an end one past its last character, here the single
  // letter b. The caller releases the result with Free.
  ScriptValue* b = engine.Evaluate(std::strstr(text, "b ="), std::strstr(text, "b =") + 1, SCRIPT_EVAL_VALUE);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->ToInt(), 3);
  b->Free();
}

TEST(ScriptEngine, WithoutConsoleFailuresOnlyRecordThePlace) {
  CScriptEngine engine;
  script_test::RegisterTestBuiltins(engine);
  CScriptFile* file = engine.AddText("main", "print('x');\ny = undefinedName;\nz = 1 +* 2;");
  engine.ExecuteList(file->text);
  EXPECT_TRUE(engine.errorFlag);
  EXPECT_EQ(engine.errorLine, 3);
  ASSERT_NE(engine.errorFileName, nullptr);
  EXPECT_STREQ(engine.errorFileName, "main");
}

TEST(ScriptEngine, ConsolePrintfTurnsLoneLineFeeds) {
  script_test::CapturingConsole console;
  // A line feed without a carriage return gains one, and an existing CR LF is not doubled.
  // ConsolePuts below passes its text unchanged.
  ConsolePrintf("a\nb\r\nc\n");
  ConsolePrintf(nullptr);
  ConsolePuts("d\n");
  ConsolePuts(nullptr);
  // The line feed arrives through the argument, so the conversion must work on the formatted text
  // and not on the format string.
  ConsolePrintf("%s", "100%\n");
  EXPECT_EQ(console.output, "a\r\nb\r\nc\r\nd\n100%\r\n");
}

TEST(ScriptEngine, ResetKeepsSettingsAndFreesTheRun) {
  CScriptEngine engine;
  engine.SetIncludeFolder("folder/");
  script_test::RegisterTestBuiltins(engine);
  // The array and the object each contain themselves, so Reset has to free values that still refer
  // to each other; the empty value list below checks this.
  CScriptFile* file = engine.AddText("main", "a = array(1, 2); a[0] = a; o = object(); o.o = o; s = 'x';");
  engine.ExecuteList(file->text);
  ASSERT_FALSE(engine.errorFlag);
  engine.Reset();
  EXPECT_STREQ(engine.includeFolder, "folder/");
  EXPECT_EQ(engine.files, nullptr);
  EXPECT_EQ(engine.values, nullptr);
  // After Reset there is a global scope again, it is the current one, and the script's variables
  // are gone from it.
  EXPECT_EQ(engine.globalScope, engine.currentScope);
  EXPECT_EQ(engine.globalScope->Find("a"), nullptr);
}
