// Port names of the script block: the checks in their order, and the names offered to new ports.
#include "script/port_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "blocks/script.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/fixtures.h"

namespace {

constexpr char16_t kEmpty[] = u"Название не должно быть пустым!";
constexpr char16_t kDigit[] = u"Название не должно начинаться с цифры!";
constexpr char16_t kReserved[] =
    u"Название не должно совпадать с названием операторов или иными встроенными идентификаторами языка!";
constexpr char16_t kInputTaken[] = u"Вход с таким названем уже существует!";
constexpr char16_t kOutputTaken[] = u"Выход с таким названем уже существует!";
constexpr char16_t kTooLong[] = u"Название не должно быть длиннее 65 символов!";

// A script block with inputs a, b, c and outputs y, z in a scheme with the variable "gain".
struct PortFixture {
  PortFixture() {
    harness.scheme.variables->Append(u"gain", 2.0);
    block = harness.Add<blk::IScript>();
    block->SetInputCount(3);
    block->SetOutputCount(2);
    const char16_t* inputs[] = {u"a", u"b", u"c"};
    const char16_t* outputs[] = {u"y", u"z"};
    for (size_t i = 0; i < 3; ++i) block->inputs[i]->SetName(inputs[i]);
    for (size_t i = 0; i < 2; ++i) block->outputs[i]->SetName(outputs[i]);
    reserved = ReservedNames(&harness.scheme);
  }
  BlockHarness harness;
  blk::IScript* block = nullptr;
  ReservedNames reserved;
};

}  // namespace

TEST(PortNames, LanguageNamesAreTheKeywordsAndAFreshEnginesGlobals) {
  const std::vector<std::u16string>& names = ScriptLanguageNames();
  const size_t keywords = 11, registered = 79 + 5;
  ASSERT_EQ(names.size(), keywords + registered);
  EXPECT_EQ(names.front(), u"var");
  // Registration order: the library, then the five constants last.
  const std::u16string last[] = {u"null", u"false", u"true", u"PI", u"dT"};
  EXPECT_TRUE(std::equal(std::begin(last), std::end(last), names.end() - 5));
  for (const char16_t* name : {u"sin", u"if", u"Write", u"print", u"sync", u"Sync", u"this"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << Utf8(name);
}

TEST(PortNames, ChecksInTheirOrder) {
  PortFixture f;
  struct Case {
    const char16_t* name;
    bool isInput;
    int32_t index;
    std::u16string expected;
  };
  const std::u16string name65(65, u'ж'), name66(66, u'ж');
  const Case cases[] = {
      {nullptr, true, 0, kEmpty},
      {u"", true, 0, kEmpty},
      {u"2x", true, 0, kDigit},
      {u"2 x", true, 0, kDigit},  // the digit is found first
      {u"ёж", true, 0, u"Запрещенный символ \"ё\" в названии!"},
      {u"a b", true, 0, u"Запрещенный символ \" \" в названии!"},
      {u"Ёлка", false, 0, u"Запрещенный символ \"Ё\" в названии!"},
      {u"x-1", true, 0, u"Запрещенный символ \"-\" в названии!"},
      {u"x\uFFFC", true, 0, u"Запрещенный символ \"\uFFFC\" (U+FFFC) в названии!"},
      {u"x\u200D", true, 0, u"Запрещенный символ \"\u200D\" (U+200D) в названии!"},
      {u"x\U0001F600", true, 0, u"Запрещенный символ \"\U0001F600\" в названии!"},
      {u"sin", true, 0, kReserved},
      {u"if", true, 0, kReserved},
      {u"PI", true, 0, kReserved},
      {u"dT", false, 1, kReserved},
      {u"Write", true, 0, kReserved},  // registered, though the reference has no entry for it
      {u"print", true, 0, kReserved},
      // A scheme variable is no name of the language's: the refusal says which it looks like.
      {u"gain", true, 0, u"Название \"gain\" (латиница) похоже на переменную схемы \"gain\" (латиница)!"},
      {u"Sin", true, 0, u""},          // names are case-sensitive
      {u"b", true, 0, kInputTaken},
      {u"y", true, 0, kOutputTaken},   // an input may not take an output's name
      {u"a", false, 0, kInputTaken},   // nor an output an input's
      {u"z", false, 0, kOutputTaken},
      {u"a", true, 0, u""},            // its own name again
      {u"z", false, 1, u""},
      {u"a", true, -1, kInputTaken},   // no port skipped
      {name65.c_str(), true, 0, u""},
      {name66.c_str(), true, 0, kTooLong},
      {u"Вход_1", true, 0, u""},
      {u"_", true, 0, u""},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ValidatePortName(c.name, c.isInput, c.index, *f.block, f.reserved), c.expected) << "case " << i;
  }
}

// A name that looks like a reserved one or another port's is refused naming both, after the exact
// checks: the script would read either. The proposals pass such names by.
TEST(PortNames, LookAlikeNamesAreRefusedNamingBoth) {
  PortFixture f;
  f.block->inputs[0]->SetName(u"x");
  struct Case {
    const char16_t* name;
    bool isInput;
    int32_t index;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"\u0445", true, 1, u"Название \"\u0445\" (кириллица) похоже на название входа \"x\" (латиница)!"},
      {u"\u0445", false, 0, u"Название \"\u0445\" (кириллица) похоже на название входа \"x\" (латиница)!"},
      {u"\u0443", true, 1, u"Название \"\u0443\" (кириллица) похоже на название выхода \"y\" (латиница)!"},
      {u"\u0445", true, 0, u""},  // the port's own name in another alphabet stands beside no other
      {u"\u0420I", true, 1,
       u"Название \"\u0420I\" (кириллица и латиница) похоже на встроенный идентификатор языка \"PI\" (латиница)!"},
      {u"g\u0430in", true, 1,
       u"Название \"g\u0430in\" (латиница и кириллица) похоже на переменную схемы \"gain\" (латиница)!"},
      {u"b", true, 0, kInputTaken},  // the exact checks come first
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    EXPECT_EQ(ValidatePortName(c.name, c.isInput, c.index, *f.block, f.reserved), c.expected) << "case " << i;
  }
  f.block->inputs[2]->SetName(u"\u043Eut3");  // Cyrillic о: out3 would look like it
  EXPECT_EQ(ProposePortName(false, *f.block, f.reserved), u"out4");
}

TEST(PortNames, ProposalsSkipTakenNames) {
  PortFixture f;
  EXPECT_EQ(ProposePortName(true, *f.block, f.reserved), u"in4");
  EXPECT_EQ(ProposePortName(false, *f.block, f.reserved), u"out3");
  f.block->outputs[0]->SetName(u"in4");
  EXPECT_EQ(ProposePortName(true, *f.block, f.reserved), u"in5");
  f.block->inputs[0]->SetName(u"out3");
  f.block->inputs[1]->SetName(u"out4");
  EXPECT_EQ(ProposePortName(false, *f.block, f.reserved), u"out5");
}
