// Names in a script's text: its words, a name mentioned as a whole word, a name the text can spell,
// and names read as others exactly where the lexer reads them as names.
#include "script/text_names.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

// A name is renamed where the code reads it as a name and in the comments; not inside a longer
// name, a number ("0x1F", "1.5e" and the "x" of a number's digits), after "#" (a name of its
// own), in a string, or beyond the 65 characters a name holds (the rest is another token).
TEST(ScriptTextNames, ANameIsRenamedWhereTheCodeReadsItAndInComments) {
  const std::string long65 = std::string(64, 'a') + "x";
  const struct {
    const char* text;
    const char* from;
    const char* to;
    std::string renamed;
  } cases[] = {
      {"a = x * 2 + x;", "x", "x_3", "a = x_3 * 2 + x_3;"},
      {"xx = x1 + x_2 + _x + x;", "x", "x_3", "xx = x1 + x_2 + _x + x_3;"},
      {"a = 0x1F + 1.x + x.x + o.x;", "x", "x_3", "a = 0x1F + 1.x + x_3.x_3 + o.x_3;"},
      {"#x = x;", "x", "x_3", "#x = x_3;"},
      {"// x and x2\r\nx = 1; /* (x) */", "x", "x_3", "// x_3 and x2\r\nx_3 = 1; /* (x_3) */"},
      {"s = \"x\" + 'x' + \"\\\"x\"; x = 1;", "x", "x_3", "s = \"x\" + 'x' + \"\\\"x\"; x_3 = 1;"},
      {"\xF5 = x + \xF5\xF5;", "\xF5", "\xF5_2", "\xF5_2 = x + \xF5\xF5;"},  // Cyrillic "х"
      {"a = x @ x;", "x", "y", "a = y @ y;"},  // a character that starts no token is kept
      {"a = x; /* x", "x", "y", "a = y; /* y"},  // a comment left open runs to the end
  };
  for (const auto& c : cases)
    EXPECT_EQ(RenameInScriptText(c.text, {{c.from, c.to}}), c.renamed) << c.text;
  // The 66th letter starts another token: a 65-letter name ending in "x" is not the name "x", and
  // the name of 65 letters is renamed only where it stands whole.
  EXPECT_EQ(RenameInScriptText((long65 + " " + long65 + "x").c_str(), {{long65, "b"}}), "b bx");
  // Two names at once, each where it stands.
  EXPECT_EQ(RenameInScriptText("a = x + \xF5; // x \xF5", {{"x", "x_2"}, {"\xF5", "\xF5_2"}}),
            "a = x_2 + \xF5_2; // x_2 \xF5_2");
  EXPECT_EQ(RenameInScriptText(nullptr, {{"x", "y"}}), "");
}

TEST(ScriptTextNames, AWholeWordIsFoundInCodeCommentsAndStrings) {
  const struct {
    const char* text;
    const char* name;
    bool holds;
  } cases[] = {
      {"a = x_2 * 10;", "x_2", true}, {"a = x_23;", "x_2", false}, {"// in", "in", true},
      {"s = 'x';", "x", true},        {"ax = 1;", "x", false},     {"#x = 1;", "x", true},
      {"", "x", false},               {"x", "", false},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptTextHoldsWord(c.text, c.name), c.holds) << c.text << " / " << c.name;
  EXPECT_FALSE(ScriptTextHoldsWord(nullptr, "x"));
}

// The words of a text: every run of name characters, in code, comments and strings, and a run
// with the "#" before it.
TEST(ScriptTextNames, TheWordsOfATextAreItsRunsOfNameCharacters) {
  EXPECT_EQ(ScriptTextWords("a1 = x_2*#y; // in\r\ns = '\xF5 z';"),
            (std::unordered_set<std::string>{"a1", "x_2", "y", "#y", "in", "s", "\xF5", "z"}));
  EXPECT_TRUE(ScriptTextWords(nullptr).empty());
}

TEST(ScriptTextNames, ANameTheTextCanSpellIsOneNameToken) {
  for (const char* name : {"x", "x_2", "_", "#x", "\xF5", "in1"}) EXPECT_TRUE(IsScriptNameToken(name)) << name;
  const std::string tooLong(66, 'a');
  for (const char* name : {"", "1x", "x y", " x", "x\xA0", "x?", "x-1", tooLong.c_str(), "'x'"})
    EXPECT_FALSE(IsScriptNameToken(name)) << name;
}
