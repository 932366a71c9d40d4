// Token reader: token kinds and texts, the length cuts, and integer constants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/engine.h"
#include "script/lexer.h"
#include "support/script_builtins.h"

namespace {

struct Token {
  ScriptTokenKind kind;
  std::string text;
};

std::vector<Token> Tokens(const char* text) {
  std::vector<Token> out;
  ScriptLexeme lexeme;
  for (const char* p = ScriptNextToken(text, lexeme); p; p = ScriptNextToken(p, lexeme)) out.push_back({lexeme.kind, lexeme.text});
  return out;
}

// What a script prints, run by the engine with its library (included files from the script
// fixtures): the console's text.
std::string PrintedByLiteralScript(const char* script) {
  script_test::CapturingConsole console;
  CScriptEngine engine;
  engine.dT = 0.125;
  engine.SetIncludeFolder(DALV_FIXTURES_DIR "/script/");
  engine.RegisterBuiltins();
  engine.ExecuteList(engine.AddText("main", script)->text);
  return console.output;
}

}  // namespace

TEST(ScriptLexer, TokenTable) {
  struct Case {
    const char* text;
    std::vector<Token> tokens;
  } cases[] = {
      {"a<<<=b", {{SCRIPT_TOKEN_NAME, "a"}, {SCRIPT_TOKEN_PUNCT, "<<<="}, {SCRIPT_TOKEN_NAME, "b"}}},
      {"a>>>b>>=c", {{SCRIPT_TOKEN_NAME, "a"}, {SCRIPT_TOKEN_PUNCT, ">>>"}, {SCRIPT_TOKEN_NAME, "b"},
                     {SCRIPT_TOKEN_PUNCT, ">>="}, {SCRIPT_TOKEN_NAME, "c"}}},
      {"x===y!==z", {{SCRIPT_TOKEN_NAME, "x"}, {SCRIPT_TOKEN_PUNCT, "==="}, {SCRIPT_TOKEN_NAME, "y"},
                     {SCRIPT_TOKEN_PUNCT, "!=="}, {SCRIPT_TOKEN_NAME, "z"}}},
      {"->~=<>", {{SCRIPT_TOKEN_PUNCT, "->"}, {SCRIPT_TOKEN_PUNCT, "~="}, {SCRIPT_TOKEN_PUNCT, "<>"}}},
      {"++--+=-=", {{SCRIPT_TOKEN_PUNCT, "++"}, {SCRIPT_TOKEN_PUNCT, "--"}, {SCRIPT_TOKEN_PUNCT, "+="}, {SCRIPT_TOKEN_PUNCT, "-="}}},
      {"1.5e-3 2.E+1", {{SCRIPT_TOKEN_FLOAT, "1.5e-3"}, {SCRIPT_TOKEN_FLOAT, "2.E+1"}}},
      {"1e-5", {{SCRIPT_TOKEN_INTEGER, "1e-5"}}},
      // No digit after the sign, a second point, a hexadecimal text: the sign is an operator.
      {"1.5e-x", {{SCRIPT_TOKEN_FLOAT, "1.5e"}, {SCRIPT_TOKEN_PUNCT, "-"}, {SCRIPT_TOKEN_NAME, "x"}}},
      {"1.2.3e-4", {{SCRIPT_TOKEN_FLOAT, "1.2.3e"}, {SCRIPT_TOKEN_PUNCT, "-"}, {SCRIPT_TOKEN_INTEGER, "4"}}},
      {"0x1e-5", {{SCRIPT_TOKEN_INTEGER, "0x1e"}, {SCRIPT_TOKEN_PUNCT, "-"}, {SCRIPT_TOKEN_INTEGER, "5"}}},
      {"0X1F", {{SCRIPT_TOKEN_INTEGER, "0"}, {SCRIPT_TOKEN_NAME, "X1F"}}},
      {"#a_1 \xC0\xFF", {{SCRIPT_TOKEN_NAME, "#a_1"}, {SCRIPT_TOKEN_NAME, "\xC0\xFF"}}},
      {"'a\"b' \"c'd\\\\\"", {{SCRIPT_TOKEN_STRING, "a\"b"}, {SCRIPT_TOKEN_STRING, "c'd\\"}}},
      {"'\\t\\n\\r\\b\\q'", {{SCRIPT_TOKEN_STRING, "\t\n\r\bq"}}},
      {"'open", {{SCRIPT_TOKEN_STRING, "open"}}},
      {"'ends in \\", {{SCRIPT_TOKEN_STRING, "ends in "}}},
      {"a // c\nb /* c */ c /* open", {{SCRIPT_TOKEN_NAME, "a"}, {SCRIPT_TOKEN_NAME, "b"}, {SCRIPT_TOKEN_NAME, "c"}}},
      {"a // last line", {{SCRIPT_TOKEN_NAME, "a"}}},
      {"a \xA8 b", {{SCRIPT_TOKEN_NAME, "a"}}},  // Ё starts no token: the reading ends
      {"a\x01b", {{SCRIPT_TOKEN_NAME, "a"}}},
      {"(),.:;?[]{}", {{SCRIPT_TOKEN_PUNCT, "("}, {SCRIPT_TOKEN_PUNCT, ")"}, {SCRIPT_TOKEN_PUNCT, ","},
                       {SCRIPT_TOKEN_PUNCT, "."}, {SCRIPT_TOKEN_PUNCT, ":"}, {SCRIPT_TOKEN_PUNCT, ";"},
                       {SCRIPT_TOKEN_PUNCT, "?"}, {SCRIPT_TOKEN_PUNCT, "["}, {SCRIPT_TOKEN_PUNCT, "]"},
                       {SCRIPT_TOKEN_PUNCT, "{"}, {SCRIPT_TOKEN_PUNCT, "}"}}},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const std::vector<Token> got = Tokens(cases[i].text);
    ASSERT_EQ(got.size(), cases[i].tokens.size()) << "case " << i << ": " << cases[i].text;
    for (size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].kind, cases[i].tokens[k].kind) << "case " << i << " token " << k;
      EXPECT_EQ(got[k].text, cases[i].tokens[k].text) << "case " << i << " token " << k;
    }
  }
}

TEST(ScriptLexer, LengthCuts) {
  const std::string name70(70, 'n');
  std::vector<Token> got = Tokens(name70.c_str());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), 65u);
  EXPECT_EQ(got[1].text.size(), 5u);

  const std::string number = "1" + std::string(80, '0');
  got = Tokens(number.c_str());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), 65u);

  const std::string longString = "'" + std::string(5000, 's') + "' x";
  got = Tokens(longString.c_str());
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.size(), 4096u);
  EXPECT_EQ(got[1].text, "x");

  ScriptLexeme lexeme;
  EXPECT_EQ(ScriptNextToken(nullptr, lexeme), nullptr);
  EXPECT_EQ(ScriptNextToken("   ", lexeme), nullptr);
  EXPECT_EQ(lexeme.kind, SCRIPT_TOKEN_END);
}

TEST(ScriptLexer, IntegerConstants) {
  struct Case {
    const char* text;
    int32_t value;
    const char* error;
  } cases[] = {
      {"0x1F", 31, nullptr},       {"0xffffffff", -1, nullptr}, {"0b101", 5, nullptr},
      {"0o17", 15, nullptr},       {"017", 17, nullptr},        {"0d12", 12, nullptr},
      {"4294967297", 1, nullptr},  {"2147483648", -2147483647 - 1, nullptr},
      {"0x1o", 0, "Error in hex constant"},       {"0b12", 0, "Error in binary contant"},
      {"0o8", 0, "Error in octal constant"},      {"1e5", 0, "Error in integer constant"},
      {"0dA", 0, "Error in integer constant"},
      // A prefix alone names no number.
      {"0x", 0, "Error in hex constant"},         {"0b", 0, "Error in binary contant"},
      {"0o", 0, "Error in octal constant"},       {"0d", 0, "Error in integer constant"},
  };
  for (const Case& c : cases) {
    const char* error = nullptr;
    EXPECT_EQ(ScriptParseInteger(c.text, error), c.value) << c.text;
    EXPECT_STREQ(error, c.error) << c.text;
  }
  bool ok = false;
  EXPECT_EQ(ScriptParseDecimal("123", ok), 123);
  EXPECT_TRUE(ok);
  EXPECT_EQ(ScriptParseDecimal("12a", ok), 0);
  EXPECT_FALSE(ok);
}

// Numbers where a script uses them: a decimal number as C reads it, its exponent taking its sign;
// hexadecimal, binary and octal texts with the operators after them; whole numbers in 32 bits.
TEST(ScriptLexer, NumberLiteralsAsTheInterpreterPrintsThem) {
  const struct {
    const char* script;
    const char* printed;
  } cases[] = {
      {"print(2.5e-8, ' ', 1.0e+2);", "0.000000 100.000000"},
      {"print(1.5e-3, ' ', 2.5e+2, ' ', 1.5E-3 * 1000, ' ', 2.e-1);", "0.001500 250.000000 1.500000 0.200000"},
      {"print(2.5e-8 * 1.0e8, ' ', 1.5e-3-1, ' ', 1.5e-400, ' ', 1.5e3, ' ', 1., ' ', 1.5e400);",
       "2.500000 -0.998500 0.000000 1500.000000 1.000000 inf"},
      {"x = 2; print(1.5e3-x, ' ', 1.5 - x, ' ', 1.5e-3-x);", "1498.000000 -0.500000 -1.998500"},
      {"print(0x1e-5, ' ', 0x1E+1, ' ', 0b101-1, ' ', 0o17-1, ' ', 0d12-2, ' ', 017-1);", "25 31 4 14 10 16"},
      {"print(4294967297, ' ', 2147483648, ' ', 0xFFFFFFFF, ' ', 0b11111111111111111111111111111111);",
       "1 -2147483648 -1 -1"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintedByLiteralScript(c.script), c.printed) << c.script;
}

// A number the reading does not take to its end is refused with its place, as a malformed
// integer constant is, and nothing of its statement runs: in the main text, an included file
// and a timer's code, which names the place of the SetTimer call that made it (it said «Unkhown
// place!», and the script dialog had no line to mark), from a timer set by a timer too.
TEST(ScriptLexer, MalformedNumbersAreRefusedWithTheirLine) {
  const struct {
    const char* literal;
    const char* message;
  } cases[] = {
      {"1.5.5", "Error in float constant"},   {"0x1.8", "Error in float constant"},
      {"1.5e-3.5", "Error in float constant"}, {"1..5", "Error in float constant"},
      {"2.5a", "Error in float constant"},     {"1.5f", "Error in float constant"},
      {"1.5e", "Error in float constant"},     {"1.5ee-3", "Error in float constant"},
      {"1.5e+-3", "Error in float constant"},  {"3.0e-1e2", "Error in float constant"},
      {"1.e", "Error in float constant"},      {"1.5e-x", "Error in float constant"},
      {"1.5e - 2", "Error in float constant"}, {"0b1.1", "Error in float constant"},
      {"1.5e3x", "Error in float constant"},   {"2.5.", "Error in float constant"},
      {"1e5", "Error in integer constant"},    {"1e-5", "Error in integer constant"},
      {"12ab", "Error in integer constant"},   {"0d", "Error in integer constant"},
      {"0x", "Error in hex constant"},         {"0x1o", "Error in hex constant"},
      {"0b", "Error in binary contant"},       {"0b12", "Error in binary contant"},
      {"0o", "Error in octal constant"},       {"0o8", "Error in octal constant"},
      // A character no number holds ends the number, and the evaluator refuses what follows.
      {"2.5z", "Operator expected but Identifier found!"},
      {"0x1g", "Operator expected but Identifier found!"},
  };
  for (const auto& c : cases) {
    const std::string script = std::string("x = 1;\nprint(1, ") + c.literal + ");\nprint(2);";
    EXPECT_EQ(PrintedByLiteralScript(script.c_str()), std::string(c.message) + "! File main, line 2\r\n")
        << c.literal;
  }
  EXPECT_EQ(PrintedByLiteralScript("include('inc/number.i'); print(ok);"),
            "Error in float constant! File inc/number.i, line 3\r\n");
  EXPECT_EQ(PrintedByLiteralScript("y = 0;\nSetTimer('y = 1.5.5;', dT); sync(); print(y);"),
            "Error in float constant! File main, line 2\r\n");
  EXPECT_EQ(PrintedByLiteralScript("y = 0;\n\nSetTimer(\"SetTimer('y = 1.5e-x;', dT);\", dT, true);\n"
                                   "sync(); sync(); print(y);"),
            "Error in float constant! File main, line 3\r\n");
}
