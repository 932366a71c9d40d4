// Completion without a window: the entries, the word before the caret, the three matching passes,
// what a run decides, the argument the caret stands in, and accepting a name.
#include "script/completion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/language_reference.h"
#include "support/fixtures.h"

namespace {

using Action = CompletionPlan::Action;

// A text with "|" marking the caret.
struct Text : CodeText {
  explicit Text(const std::u16string& marked) {
    std::u16string text = marked;
    const size_t bar = text.find(u'|');
    text.erase(bar, 1);
    SetText(text.c_str());
    int32_t column, line;
    OffsetToPosition(static_cast<int64_t>(bar), column, line);
    caretColumn = column;
    caretLine = line;
  }
};

std::vector<std::u16string> Names(const std::vector<CodeIdentifiers::Identifier*>& matches) {
  std::vector<std::u16string> names;
  for (const auto* m : matches) names.push_back(m->name);
  return names;
}

size_t IndexOf(const std::vector<std::u16string>& names, const std::u16string& name) {
  return static_cast<size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

class Completion : public ::testing::Test {
 protected:
  void SetUp() override { AddLanguageReference(ids, nullptr); }
  CodeIdentifiers ids;
};

}  // namespace

TEST_F(Completion, PassesOrderExactCaseThenAnyCaseThenInside) {
  ids.AddIdentifier(kCodeInput, u"Arrival", u"Вход");
  const std::vector<std::u16string> names = Names(MatchIdentifiers(ids, u"ar"));
  ASSERT_LE(names.size(), kCodeMaxCompletionMatches);
  const size_t push = IndexOf(names, u"array_push"), arrival = IndexOf(names, u"Arrival"),
               toArray = IndexOf(names, u"bin_to_array");
  ASSERT_LT(toArray, names.size());
  EXPECT_LT(push, arrival);  // as typed before another case
  EXPECT_LT(arrival, toArray);  // beginning before inside
  // Within a pass the list's order holds: the entry added last comes first.
  EXPECT_LT(IndexOf(names, u"array_push_if_not_exists"), push);
  // A word held by more than 32 names gives 32.
  EXPECT_EQ(MatchIdentifiers(ids, u"a").size(), kCodeMaxCompletionMatches);
  EXPECT_TRUE(MatchIdentifiers(ids, u"zzz").empty());
}

TEST_F(Completion, CyrillicMatchesInAnyCase) {
  ids.AddIdentifier(kCodeSchemeVariable, u"Ёмкость", u"Переменная схемы");
  ids.AddIdentifier(kCodeSchemeVariable, u"объём", u"Переменная схемы");
  EXPECT_EQ(Names(MatchIdentifiers(ids, u"ёмк")), std::vector<std::u16string>{u"Ёмкость"});
  EXPECT_EQ(Names(MatchIdentifiers(ids, u"ОБЪЁ")), std::vector<std::u16string>{u"объём"});
  EXPECT_EQ(CompletionUpper(u"aяёz_9"), u"AЯЁZ_9");
}

TEST_F(Completion, WhatARunDecides) {
  const std::u16string long62(62, u'q'), long70 = std::u16string(8, u'p') + long62;
  ids.AddIdentifier(kCodeInput, (long62 + u"x").c_str(), u"Вход");
  struct Case {
    const char16_t* text;
    Action action;
    size_t matches;  // for kList
    int32_t column;  // the word's start or the '(' column
  } cases[] = {
      {u"|", Action::kCloseAll, 0, 0},
      {u"x = 1|", Action::kList, 0, 4},              // a digit begins the word
      {u"x = 12ab|", Action::kList, 0, 4},
      {u"x = |", Action::kList, 0, 4},               // an empty word after a blank
      {u"x +|", Action::kList, 0, 3},                // after an operator
      {u"co|", Action::kList, 6, 0},                 // cos, count, continue, Close, acos, toBool...
      {u"  sin(|", Action::kHint, 0, 5},
      {u"sin  \t(|", Action::kHint, 0, 6},          // blanks before the '('
      {u"sin\r\n\r\n  (|", Action::kHint, 0, 2},     // the name on an earlier non-empty line
      {u"\r\n  (|", Action::kNothing, 0, 0},         // only empty lines above
      {u"x(|", Action::kNothing, 0, 0},              // no known function
      {u"toto + (|", Action::kNothing, 0, 0},        // the word before the blanks is an operator
      {u"(|", Action::kList, 0, 1},                  // n below 2: the completion branch
      {u"true(|", Action::kNothing, 0, 0},           // a constant has no argument lists
  };
  for (const Case& c : cases) {
    Text text(c.text);
    const CompletionPlan plan = PlanCompletion(text, ids);
    EXPECT_EQ(plan.action, c.action) << Utf8(c.text);
    if (c.action == Action::kList) {
      EXPECT_EQ(plan.matches.size(), c.matches) << Utf8(c.text);
      EXPECT_EQ(plan.column, c.column) << Utf8(c.text);
    }
    if (c.action == Action::kHint) {
      EXPECT_EQ(plan.target->name, u"sin") << Utf8(c.text);
      EXPECT_EQ(plan.column, c.column) << Utf8(c.text);
      EXPECT_EQ(plan.line, text.caretLine) << Utf8(c.text);
    }
  }
  // Words are taken at most 62 characters back: a longer one matches by its last 62.
  Text longWord(long70 + u"|");
  const CompletionPlan plan = PlanCompletion(longWord, ids);
  EXPECT_EQ(plan.column, 8);
  EXPECT_EQ(Names(plan.matches), std::vector<std::u16string>{long62 + u"x"});
  // A ')' before the caret ends an open hint; read-only and an empty list do nothing.
  EXPECT_TRUE(PlanCompletion(Text(u"sin(x)|"), ids).closeHint);
  Text readOnly(u"co|");
  readOnly.readOnly = true;
  EXPECT_EQ(PlanCompletion(readOnly, ids).action, Action::kNothing);
  CodeIdentifiers none;
  EXPECT_EQ(PlanCompletion(Text(u"co|"), none).action, Action::kNothing);
}

TEST_F(Completion, ArgumentTheCaretStandsIn) {
  struct Case {
    const char16_t* text;  // the call's '(' is the first one
    char16_t separator;
    int32_t expected;
  } cases[] = {
      {u"f(|", u',', 0},
      {u"f(a, |", u',', 1},
      {u"f(a, g(b, c|", u',', 1},              // a nested comma does not count
      {u"f(a, g(b, c), d|", u',', 2},
      {u"f(a)|", u',', kCallLeft},             // the call's ')' closes it
      {u"f(a, \r\n\r\n  b, |", u',', 2},       // across lines, an empty one among them
      {u"f(i=0; i<n; |", u';', 2},
      {u"f(i=0, j=0|", u';', 0},
      {u"|f(a", u',', kCallLeft},              // the caret before the '('
  };
  for (const Case& c : cases) {
    Text text(c.text);
    std::u16string plain = text.GetText();
    const int64_t paren = static_cast<int64_t>(plain.find(u'('));
    int32_t column, line;
    text.OffsetToPosition(paren, column, line);
    EXPECT_EQ(CurrentArgument(text, column, line, c.separator), c.expected) << Utf8(c.text);
  }
}

TEST_F(Completion, AcceptReplacesTheWordAndUndoes) {
  Text text(u"x = arr|;");
  ReplaceWordBeforeCaret(text, 0, 4, u"array_push");
  EXPECT_EQ(text.GetText(), u"x = array_push;");
  EXPECT_EQ(text.caretColumn, 14);
  EXPECT_TRUE(text.modified);
  text.Undo();
  EXPECT_EQ(text.GetText(), u"x = arr;");
  // The caret at or before the start inserts only.
  Text before(u"|ab");
  ReplaceWordBeforeCaret(before, 0, 1, u"sin");
  EXPECT_EQ(before.GetText(), u"asinb");
  EXPECT_EQ(before.CheckConsistency(), "");
  EXPECT_EQ(HintListCounter(0, 2), u"▲ 1 из 2 ▼  ");
}

TEST(CodeIdentifiersList, PortEntriesAreReplacedAndFound) {
  CodeIdentifiers ids;
  ids.AddIdentifier(kCodeFunction, u"sin", u"s");
  ids.SetPortIdentifiers({u"in1", u"in2"}, {u"out1"});
  ids.SetPortIdentifiers({u"a"}, {u"b"});
  std::vector<std::u16string> names;
  for (const auto& e : ids.identifiers) names.push_back(e.name + u":" + e.description);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"b:Выход", u"a:Вход", u"sin:s"}));
  EXPECT_NE(ids.FindIdentifier(u"sin", kCodeSchemeVariable), nullptr);
  EXPECT_EQ(ids.FindIdentifier(u"a", kCodeSchemeVariable), nullptr);
  EXPECT_EQ(ids.FindIdentifier(u"SIN", kCodeOutput), nullptr);
  auto* entry = ids.AddIdentifier(kCodeFunction, nullptr, nullptr);
  EXPECT_TRUE(entry->name.empty());
  const auto* list = ids.AddArgumentList(entry, 3);
  ids.AddArgumentList(entry, 1);
  EXPECT_EQ(list->arguments.size(), 3u);  // an earlier list stays in place
  EXPECT_EQ(list->separator, u',');
}
