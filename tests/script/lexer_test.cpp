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

// What a script prints, run by the engine with its library: the console's text.
std::string PrintedByLiteralScript(const char* script) {
  script_test::CapturingConsole console;
  CScriptEngine engine;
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
      {"4294967297", 1, nullptr},  {"0x", 0, nullptr},
      {"0x1o", 0, "Error in hex constant"},       {"0b12", 0, "Error in binary contant"},
      {"0o8", 0, "Error in octal constant"},      {"1e5", 0, "Error in integer constant"},
      {"0dA", 0, "Error in integer constant"},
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

// A decimal number's exponent takes its sign; other numbers and the operators after them read as
// before.
TEST(ScriptLexer, NumberLiteralsAsTheInterpreterPrintsThem) {
  const struct {
    const char* script;
    const char* printed;
  } cases[] = {
      {"print(2.5e-8, ' ', 1.0e+2);", "0.000000 100.000000"},
      {"print(1.5e-3, ' ', 2.5e+2, ' ', 1.5E-3 * 1000, ' ', 2.e-1);", "0.001500 250.000000 1.500000 0.200000"},
      {"print(2.5e-8 * 1.0e8, ' ', 1.5e-3-1, ' ', 1.5e-400, ' ', 1.5e3, ' ', 1.5e);",
       "2.500000 -0.998500 0.000000 1500.000000 1.500000"},
      {"x = 2; print(1.5e-x, ' ', 1.5e - 2);", "-0.500000 -0.500000"},
      {"print(0x1e-5, ' ', 0x1E+1, ' ', 0b101-1, ' ', 0o17-1, ' ', 0d12-2, ' ', 017-1);", "25 31 4 14 10 16"},
      {"print(1e5);", "Error in integer constant! File main, line 1\r\n"},
      {"print(1e-5);", "Error in integer constant! File main, line 1\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(PrintedByLiteralScript(c.script), c.printed) << c.script;
}
