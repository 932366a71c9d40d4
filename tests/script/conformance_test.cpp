// The conformance corpus: every tests/fixtures/script/<case>.i runs on a fresh engine with the
// test built-ins and a capturing console; the console's bytes must equal <case>.out exactly.
// DALV_SCRIPT_BLESS=1 writes the .out files instead (then read every change before committing).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "model/format.h"
#include "platform/file.h"
#include "support/fixtures.h"
#include "support/script_builtins.h"

namespace {

const char* const kCases[] = {
    "lexer",      "numbers",  "arithmetic", "equality",  "relations", "bitwise",
    "strings",    "arrays",   "objects",     "scopes",     "statements", "functions", "errors",
    "include",    "limits",   "faults",
};

// Runs one text on a fresh engine; returns what reached the console and the engine's final state.
std::string RunText(const std::string& name, const std::string& text) {
  script_test::CapturingConsole console;
  CScriptEngine engine;
  engine.dT = 0.125;
  engine.SetIncludeFolder(DALV_FIXTURES_DIR "/script/");
  engine.Reset();
  script_test::RegisterTestBuiltins(engine);
  CScriptFile* file = engine.AddText(name.c_str(), text.c_str());
  if (file) engine.ExecuteList(file->text);
  // A global x, when the text made one, shows where a stopped script left it.
  char x[64] = "-";
  if (ScriptVariable* variable = engine.globalScope->Find("x")) variable->value->ToText(x, sizeof x);
  return console.output + FormatString("\n== error %d, line %d, file %s, x %s\n", engine.errorFlag ? 1 : 0,
                                       engine.errorLine, engine.errorFileName ? engine.errorFileName : "-", x);
}

// A case file may hold several texts, each starting with a line "//--- title"; each runs on its
// own engine (an error stops only its own text).
std::string RunCase(const std::string& name) {
  const std::string text = ReadFileBytes(FixturePath(("script/" + name + ".i").c_str()));
  const std::string marker = "//--- ";
  if (text.compare(0, marker.size(), marker) != 0) return RunText(name + ".i", text);
  std::string output;
  size_t start = 0;
  while (start < text.size()) {
    size_t next = text.find("\n" + marker, start);
    next = next == std::string::npos ? text.size() : next + 1;
    const std::string section = text.substr(start, next - start);
    const std::string title = section.substr(marker.size(), section.find('\n') - marker.size());
    output += "--- " + title + "\n" + RunText(name + ".i", section);
    start = next;
  }
  return output;
}

}  // namespace

TEST(ScriptConformance, Corpus) {
  const bool bless = std::getenv("DALV_SCRIPT_BLESS") != nullptr;
  for (const char* name : kCases) {
    const std::string output = RunCase(name);
    const std::u16string expectedPath = FixturePath(("script/" + std::string(name) + ".out").c_str());
    if (bless) {
      FILE* f = OpenFile(expectedPath.c_str(), "wb");
      ASSERT_NE(f, nullptr) << name;
      std::fwrite(output.data(), 1, output.size(), f);
      std::fclose(f);
      continue;
    }
    EXPECT_EQ(output, ReadFileBytes(expectedPath)) << "case " << name;
  }
}
