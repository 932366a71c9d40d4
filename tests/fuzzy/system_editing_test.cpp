// Editing a fuzzy block's system: names and their checks, ports that follow the variables, and
// edits that keep the system whole (rules' entries, Sugeno weights, the limits), checked by the
// record that must load back and the outputs that must not change.
#include "fuzzy/system_editing.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "model/scheme.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/fuzzy_systems.h"
#include "support/stream_builder.h"

using namespace fuzzy;

namespace {

void AddNamed(FuzzyVariable& v, const char16_t* name) {
  MembershipFunction* f = CreateMembershipFunction("trimf");
  f->SetName(name);
  v.AddMF(f);
}

TEST(FuzzyNames, FreeNamesSkipWhatIsUsedCaseFolded) {
  FuzzyVariable v;
  AddNamed(v, u"mf1");
  AddNamed(v, u"MF2");
  EXPECT_EQ(FreeFunctionName(v, u"mf", kFirstAddedFunctionNumber), u"mf3");
  EXPECT_EQ(FreeFunctionName(v, u"mf", kFirstNewFunctionNumber), u"mf3");
  AddNamed(v, u"left2");
  EXPECT_EQ(MirrorName(v, u"left12"), u"left3");
  EXPECT_EQ(MirrorName(v, u"42"), u"mf3");
  EXPECT_EQ(MirrorName(v, nullptr), u"mf3");
  // A mirror's name is checked as a typed one: "1e" and a number would be a number, "." and one a
  // number too; a name the rules cannot name gives way to "mf".
  for (const char16_t* name : {u"1e5", u"-1e5", u".5", u"x,y", u"a|b"}) {
    const std::u16string mirrored = MirrorName(v, name);
    EXPECT_EQ(CheckFunctionName(v, nullptr, mirrored), NameCheck::kAccepted)
        << Utf8(name) << " -> " << Utf8(mirrored.c_str());
  }
  EXPECT_EQ(MirrorName(v, u"1e5"), u"mf3");
  EXPECT_EQ(MirrorName(v, u"1e5x"), u"1e5x2");

  blk::Fuzzy* block;
  BlockHarness h;
  block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nNumInputs=2\nNumOutputs=1\n[Input1]\nName='in1'\n"
                                     "[Input2]\nName='IN3'\n[Output1]\nName='in2'\n"));
  block->UpdatePorts();
  // The output's "in2" is a name of the rules too: a load would rename the second of the two.
  ASSERT_EQ(AddVariable(*block, false), 2);
  EXPECT_EQ(std::u16string(block->system.inputs[2]->name), u"in4");
  EXPECT_EQ(std::u16string(block->inputs[2]->name), u"in4");
  ASSERT_EQ(AddVariable(*block, true), 1);
  EXPECT_EQ(std::u16string(block->system.outputs[1]->name), u"out1");

  // A given name never looks like one the system has: not "out1" beside "оut1" (a Cyrillic о).
  BlockHarness other;
  blk::Fuzzy* lookAlike = other.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(lookAlike->system, "[System]\nNumInputs=1\nNumOutputs=1\n[Input1]\nName='x'\n"
                                         "[Output1]\nName='\xeeut1'\n"));
  lookAlike->UpdatePorts();
  ASSERT_EQ(AddVariable(*lookAlike, true), 1);
  EXPECT_EQ(std::u16string(lookAlike->system.outputs[1]->name), u"out2");
}

TEST(FuzzyNames, ChecksOfTypedNames) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=2\nNumOutputs=1\n[Input1]\nName='speed'\n[Input2]\nName='sp'\n"
                         "[Output1]\nName='\xb3'\nNumMFs=2\nMF1='lo':'trimf',[0 1 2]\nMF2='hi':'trimf',[0 1 2]\n"));
  FuzzyVariable* speed = s.inputs[0];
  FuzzyVariable* out = s.outputs[0];
  struct Case {
    const char16_t* typed;
    NameCheck check;
  };
  // Typed one key at a time over "speed" (the second input is "sp"), then the odd ones.
  const Case cases[] = {
      {u"s", NameCheck::kAccepted},      {u"sp", NameCheck::kInputExists}, {u"spe", NameCheck::kAccepted},
      {u"  spe\t", NameCheck::kAccepted}, {u"s p", NameCheck::kForbidden},  {u"a\"b", NameCheck::kForbidden},
      {u"a?", NameCheck::kForbidden},     {u"   ", NameCheck::kEmpty},      {u"SPEED", NameCheck::kAccepted},
      {u"І", NameCheck::kOutputExists},  // U+0406 against the output "і" (U+0456)
      {u"a\u4e2d", NameCheck::kForbidden},  // not in Windows-1251: the ".fis" text would drop it
      {u"ёж", NameCheck::kAccepted},
      {u"a\u00A0b", NameCheck::kForbidden}, {u"a\u00ADb", NameCheck::kForbidden},  // invisible, though 0xA0, 0xAD
      {u"a\u0001", NameCheck::kForbidden}, {u"«a»€", NameCheck::kAccepted},         // the code page's signs are kept
      // A blank of any kind at either end is dropped, as a plain one is.
      {u"sp\u00A0", NameCheck::kInputExists}, {u"\u200Bsp\u3000", NameCheck::kInputExists},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckVariableName(s, speed, TrimName(c.typed)), c.check) << std::string(c.typed, c.typed + 1);
  EXPECT_EQ(TrimName(u" spe\r\n"), u"spe");
  EXPECT_EQ(CheckFunctionName(*out, out->functions[0], u"HI"), NameCheck::kFunctionExists);
  EXPECT_EQ(CheckFunctionName(*out, out->functions[0], u"LO"), NameCheck::kAccepted);
  EXPECT_EQ(std::u16string(NameCheckMessage(NameCheck::kForbidden, false)), u"Запрещенный символ в названии!");
  EXPECT_EQ(std::u16string(NameCheckMessage(NameCheck::kForbidden, true)),
            u"Запрещенные символы в названии функции принадлежности!");
  EXPECT_EQ(NameCheckMessage(NameCheck::kEmpty, false), nullptr);
}

// A name that a rule would tell from another only by letters that look alike (in any case) is
// refused naming both; the same word is the duplicate check's, and a variable's own name no other.
TEST(FuzzyNames, LookAlikeNamesAreRefusedNamingBoth) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=2\nNumOutputs=1\n[Input1]\nName='K'\nNumMFs=2\n"
                         "MF1='low':'trimf',[0 1 2]\nMF2='hot':'trimf',[0 1 2]\n[Input2]\nName='x'\n"
                         "[Output1]\nName='\xd1\xf0'\n"));  // "Ср" in Cyrillic letters
  FuzzyVariable* k = s.inputs[0];
  FuzzyVariable* x = s.inputs[1];
  struct Case {
    const FuzzyVariable* renamed;
    const char16_t* typed;
    const char16_t* refusal;  // empty: none
  };
  const Case cases[] = {
      {x, u"\u041A", u"Название \"\u041A\" (кириллица) похоже на название входа \"K\" (латиница)!"},
      {x, u"\u043A", u"Название \"\u043A\" (кириллица) похоже на название входа \"K\" (латиница)!"},
      {x, u"Cp", u"Название \"Cp\" (латиница) похоже на название выхода \"\u0421\u0440\" (кириллица)!"},
      {x, u"k", u""},   // the same word: "Такое название входа уже существует!"
      {k, u"\u041A", u""},  // its own name in another alphabet stands beside no other
      {x, u"Kx", u""},
      {nullptr, u"\u0441P", u"Название \"\u0441P\" (кириллица и латиница) похоже на название выхода \"\u0421\u0440\" (кириллица)!"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(VariableLookAlikeRefusal(s, c.renamed, c.typed), c.refusal) << Utf8(c.typed);
  EXPECT_EQ(FunctionLookAlikeRefusal(*k, k->functions[0], u"h\u043Et"),
            u"Имя \"h\u043Et\" (латиница и кириллица) похоже на имя функции \"hot\" (латиница)!");
  EXPECT_EQ(FunctionLookAlikeRefusal(*k, k->functions[1], u"h\u043Et"), u"");
  EXPECT_EQ(FunctionLookAlikeRefusal(*k, nullptr, u"HOT"), u"");
}

// A rule reads each letter in either case: two names are one to it where some spelling of each,
// letter by letter, looks like some spelling of the other ("мг" is "Мг" beside "Mr", "іо" is "Іо"
// beside "lo"). A typed variable or function name is refused, and a .fis load renames the later.
TEST(FuzzyNames, NamesAlikeInAnySpellingARuleReadsAreOne) {
  struct Case {
    const char16_t* held;
    const char16_t* other;
    bool alike;
  };
  const Case cases[] = {
      {u"mf1", u"\u041CF1", true},                  // МF1: its М beside the M a rule spells mf1 with
      {u"mf1", u"\u043Cf1", true},                  // мf1: "Мf1" in a rule
      {u"mr", u"\u043C\u0433", true},               // мг: M beside М, r beside г, in other cases
      {u"lo", u"\u0456\u043E", true},               // іо: "Іо"
      {u"bob", u"\u044C\u043E\u044C", true},        // ьоь: "ЬоЬ"
      {u"th", u"\u0442\u043D", true},               // тн: "TH" beside "ТН"
      {u"nd", u"\u043F\u0434", false},              // пд looks like no spelling of nd
      {u"Il", u"lI", false},                        // letters of one alphabet stay two
  };
  for (const Case& c : cases) {
    const std::string label = Utf8(c.held) + " / " + Utf8(c.other);
    for (bool reversed : {false, true}) {
      const char16_t* held = reversed ? c.other : c.held;
      const char16_t* typed = reversed ? c.held : c.other;
      FuzzySystem s;
      ASSERT_TRUE(s.SetInputCount(1));
      s.inputs[0] = new FuzzyVariable();
      ASSERT_TRUE(s.inputs[0]->SetName(held));
      AddNamed(*s.inputs[0], held);
      EXPECT_EQ(!VariableLookAlikeRefusal(s, nullptr, typed).empty(), c.alike) << label << " " << reversed;
      EXPECT_EQ(!FunctionLookAlikeRefusal(*s.inputs[0], nullptr, typed).empty(), c.alike) << label << " " << reversed;

      ASSERT_TRUE(s.SetInputCount(2));
      s.inputs[1] = new FuzzyVariable();
      ASSERT_TRUE(s.inputs[1]->SetName(typed));
      AddNamed(*s.inputs[0], typed);
      const std::vector<NameChange> changes = RenameUnnamable(s);
      EXPECT_EQ(std::u16string(s.inputs[1]->name) != typed, c.alike) << label << " " << reversed;
      EXPECT_EQ(std::u16string(s.inputs[0]->functions[1]->name) != typed, c.alike) << label << " " << reversed;
      EXPECT_EQ(changes.size(), c.alike ? 2u : 0u) << label << " " << reversed;
    }
  }

  // The names the program gives pass them by.
  FuzzyVariable v;
  AddNamed(v, u"\u041CF1");
  AddNamed(v, u"\u043C\u04332");
  EXPECT_EQ(FreeFunctionName(v, u"mf", kFirstAddedFunctionNumber), u"mf2");
  EXPECT_EQ(MirrorName(v, u"mr7"), u"mr3");
}

// A keyword of the rule text, in any case, is no name: a rule could not name it. Nor is a number
// (a rule's weight "(1)" would name a function called "1"), nor a word with a character the rule
// text splits words at. Words that only contain one of them stay names.
TEST(FuzzyNames, KeywordsNumbersAndSplittingCharactersAreRefused) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=1\nNumOutputs=0\nNumRules=0\n[Input1]\nName='in'\nNumMFs=1\n"
                         "MF1='a':'trimf',[0 1 2]\n"));
  FuzzyVariable* in = s.inputs[0];
  for (const char16_t* keyword : {u"not", u"AND", u"Or", u"if", u"then", u"is", u"weight", u"НЕ", u"и", u"Или",
                                  u"если", u"ТО", u"есть", u"Вес", u"1", u"2", u"0.5", u"-1", u"+3", u"1e5", u".5",
                                  u"1E999", u"a|b", u"a,b", u"|", u","}) {
    const std::u16string name = keyword;
    EXPECT_EQ(CheckVariableName(s, in, name), NameCheck::kForbidden) << std::string(name.begin(), name.end());
    EXPECT_EQ(CheckFunctionName(*in, in->functions[0], name), NameCheck::kForbidden)
        << std::string(name.begin(), name.end());
  }
  for (const char16_t* name : {u"nott", u"island", u"тон", u"andor", u"и2", u"1st", u"e5", u"x1", u"inf", u"-"}) {
    EXPECT_EQ(CheckVariableName(s, in, name), NameCheck::kAccepted) << std::string(name, name + 2);
    EXPECT_EQ(CheckFunctionName(*in, in->functions[0], name), NameCheck::kAccepted) << std::string(name, name + 2);
  }
}

// The changes a rename would make are told without making them (the dialog asks before it changes
// the block), the same changes the rename then makes; the message says where the names came from.
TEST(FuzzyNames, UnnamableNamesAreToldBeforeTheyAreRenamed) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=0\n"
                         "[Input1]\nName='x,y'\nNumMFs=2\nMF1='lo|w':'trimf',[0 1 2]\nMF2='ok':'trimf',[0 1 2]\n"
                         "[Input2]\nName='X,Y'\nNumMFs=0\n[Output1]\nName='in1'\nNumMFs=0\n"));
  const std::string before = FisText(s);
  const std::vector<NameChange> told = UnnamableNames(s);
  EXPECT_EQ(FisText(s), before) << "nothing renamed yet";
  const std::vector<NameChange> made = RenameUnnamable(s);
  ASSERT_EQ(told.size(), 3u);
  ASSERT_EQ(made.size(), told.size());
  for (size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(made[i].from, told[i].from) << i;
    EXPECT_EQ(made[i].to, told[i].to) << i;
    EXPECT_EQ(made[i].function, told[i].function) << i;
  }
  EXPECT_EQ(NameChangesMessage(s, made, NamesFrom::kScheme),
            u"Названия из схемы, которые нельзя записать в правилах, заменены: \"x,y\" (вход) на \"in2\", "
            u"\"lo|w\" (функция входа \"in2\") на \"mf1\", \"X,Y\" (вход) на \"in3\"!");
  EXPECT_TRUE(UnnamableNames(s).empty());
}

TEST(FuzzyEditing, NewFunctionsSitInTheMiddle) {
  FuzzySystem s;
  FuzzyVariable v;
  struct Case {
    double min, max, a, b, c, d;
  };
  const Case cases[] = {{-10, 10, -2, -1, 1, 2}, {0, 10, 4, 4.5, 5.5, 6}};
  for (const Case& c : cases) {
    v.min = c.min;
    v.max = c.max;
    auto* f = static_cast<TrapMF*>(MakeMiddleTrapezoid(v));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(std::vector<double>({f->a, f->b, f->c, f->d}), std::vector<double>({c.a, c.b, c.c, c.d})) << c.min;
    EXPECT_EQ(std::string(f->GetTypeName()), "trapmf");
    delete f;
  }
  // A file's range whose span or whose ends' sum no double holds: finite points in order, or the
  // scheme saved with them would no longer load; the middle that of the range.
  const std::pair<double, double> wide[] = {{-1.5e308, 1.5e308}, {-DBL_MAX, DBL_MAX}, {1e308, 1.7e308},
                                           {-1.7e308, -1e308}, {-DBL_MAX, 1e308}};
  for (const auto& [min, max] : wide) {
    v.min = min;
    v.max = max;
    auto* f = static_cast<TrapMF*>(MakeMiddleTrapezoid(v));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(std::isfinite(f->a) && std::isfinite(f->d)) << min << " " << max;
    EXPECT_TRUE(min < f->a && f->a < f->b && f->b < f->c && f->c < f->d && f->d < max) << min << " " << max;
    EXPECT_EQ(f->b / 2 + f->c / 2, min / 2 + max / 2) << min << " " << max;
    delete f;
  }
}

TEST(FuzzyEditing, RangeKeepsItsLeastSpan) {
  FuzzyVariable v;  // 0..10
  SetRangeMaximum(v, -5);
  EXPECT_EQ(v.max, 0.001);
  SetRangeMinimum(v, 3);
  EXPECT_EQ(v.min, 0.001 - 0.001);
  SetRangeMaximum(v, 1e30);
  EXPECT_EQ(v.max, kRangeLimit);
  SetRangeMinimum(v, -1e30);
  EXPECT_EQ(v.min, -kRangeLimit);
}

// The range fields' limits by the parameters' rule: each end's own limits, held short of the other
// end, pinned to it where a file put it beyond them (the next double where the least span rounds
// away), never holding no number; a range end set within them never turns the range upside down.
TEST(FuzzyEditing, RangeLimitsFollowTheOtherEndWithinTheirOwn) {
  const double below1e24 = std::nextafter(-1e24, -HUGE_VAL), above1e24 = std::nextafter(1e24, HUGE_VAL);
  const double lowest = -std::numeric_limits<double>::max();
  struct Case {
    const char* name;
    double min, max;
    ParameterLimits from, to;
  };
  const Case cases[] = {
      {"0 to 10", 0, 10, {-kRangeLimit, 10 - kMinRangeSpan}, {kMinRangeSpan, kRangeLimit}},
      {"upper end beyond the limits", -10, 1e25, {-kRangeLimit, kRangeLimit}, {-10 + kMinRangeSpan, kRangeLimit}},
      {"both ends below the limits", -1e25, -1e24, {below1e24, below1e24}, {-kRangeLimit, kRangeLimit}},
      {"both ends above the limits", 1e24, 1e25, {-kRangeLimit, kRangeLimit}, {above1e24, above1e24}},
      {"a file's range upside down", 10, -10, {-kRangeLimit, -10 - kMinRangeSpan}, {10 + kMinRangeSpan, kRangeLimit}},
      {"upper end the lowest double", 0, lowest, {lowest, lowest}, {kMinRangeSpan, kRangeLimit}},
  };
  for (const Case& c : cases) {
    FuzzyVariable v;
    v.min = c.min;
    v.max = c.max;
    const ParameterLimits from = RangeMinimumLimits(v), to = RangeMaximumLimits(v);
    EXPECT_EQ(from.minimum, c.from.minimum) << c.name;
    EXPECT_EQ(from.maximum, c.from.maximum) << c.name;
    EXPECT_EQ(to.minimum, c.to.minimum) << c.name;
    EXPECT_EQ(to.maximum, c.to.maximum) << c.name;
    if (c.min >= c.max) continue;
    for (const double typed : {-1e30, -5.0, 0.0, 5.0, 1e30})
      for (const bool to : {false, true}) {
        FuzzyVariable set;
        set.min = c.min;
        set.max = c.max;
        if (to) SetRangeMaximum(set, typed);
        else SetRangeMinimum(set, typed);
        EXPECT_LT(set.min, set.max) << c.name << (to ? ", to " : ", from ") << typed;
      }
  }
}

TEST(FuzzyEditing, LimitsRefuseThe1025thVariableAndThe401stFunction) {
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  std::string text = "[System]\nNumInputs=" + std::to_string(kMaxInputs - 1) + "\n";
  for (int i = 1; i < kMaxInputs; ++i) text += "[Input" + std::to_string(i) + "]\n";
  ASSERT_TRUE(LoadFis(block->system, text));
  block->UpdatePorts();
  ASSERT_EQ(AddVariable(*block, false), kMaxInputs - 1);
  EXPECT_FALSE(CanAddVariable(block->system, false));
  EXPECT_EQ(AddVariable(*block, false), -1);
  EXPECT_EQ(block->InputCount(), kMaxInputs);
  EXPECT_TRUE(CanAddVariable(block->system, true));
  FuzzyVariable& v = *block->system.inputs[0];
  for (int i = 0; i < kMaxFunctionsPerVariable; ++i)
    ASSERT_EQ(AppendFunction(block->system, v, MakeMiddleTrapezoid(v), u"f"), i);
  EXPECT_FALSE(CanAddFunction(v));
  EXPECT_EQ(AppendFunction(block->system, v, MakeMiddleTrapezoid(v), u"f"), -1);  // deleted, not leaked
  EXPECT_EQ(v.MFCount(), kMaxFunctionsPerVariable);
  // The record of the block at its limits loads back.
  auto* copy = h.Add<blk::Fuzzy>();
  EXPECT_TRUE(BlockHarness::LoadRecord(copy, BlockHarness::SaveRecord(block)));
}

TEST(FuzzyEditing, KindChangeReplacesAtTheEnd) {
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\n[Input1]\n[Input2]\n"
                         "[Output1]\nNumMFs=2\nMF1='k':'constant',[3]\nMF2='z':'constant',[1]\n"));
  FuzzyVariable& out = *s.outputs[0];
  MembershipFunction* f = ReplaceFunctionKind(s, out, 0, kMembershipFunctionKindCount - 1, u"k");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(out.IndexOfMF(f), 1);
  EXPECT_EQ(std::string(f->GetTypeName()), "linear");
  EXPECT_EQ(f->parameterCount, 3);  // adapted: a weight per input and the constant
  EXPECT_EQ(std::u16string(f->name), u"k");
  EXPECT_EQ(ReplaceFunctionKind(s, out, 0, -1, u"x"), nullptr);
  EXPECT_EQ(out.MFCount(), 1);
  bool isOutput = false;
  int32_t variable = -1, index = -1;
  ASSERT_TRUE(FindFunctionVariable(s, f, isOutput, variable, index));
  EXPECT_TRUE(isOutput);
  EXPECT_EQ(variable, 0);
  EXPECT_EQ(index, 0);
}

// Rules over input "in" (functions a, b, c) and output "out" (p, q, r): each case removes or
// replaces one function and lists the rules' entries afterwards.
TEST(FuzzyEditing, RuleEntriesFollowTheFunctionsThroughDeleteAndKindChange) {
  const std::string fis =
      "[System]\nType='mamdani'\nNumInputs=1\nNumOutputs=1\nNumRules=4\n"
      "[Input1]\nName='in'\nRange=[0 10]\nNumMFs=3\nMF1='a':'trimf',[0 1 2]\nMF2='b':'trimf',[2 3 4]\n"
      "MF3='c':'trimf',[4 5 6]\n"
      "[Output1]\nName='out'\nRange=[0 10]\nNumMFs=3\nMF1='p':'trimf',[0 1 2]\nMF2='q':'trimf',[2 3 4]\n"
      "MF3='r':'trimf',[4 5 6]\n"
      "[Rules]\n1, 1 (1) : 1\n2, 2 (1) : 1\n-3, -3 (1) : 1\n0, 0 (1) : 1\n";
  struct Case {
    const char* what;
    bool output;
    int32_t index;
    int kind;  // -2: delete; otherwise a kind change to this kind index
    std::vector<int32_t> entries;  // rule by rule, the changed side's entry
    std::vector<int32_t> others;   // rule by rule, the other side's entry (the rules kept)
  };
  const int anyKind = 0;
  const Case cases[] = {
      // A rule that loses its condition goes: it would fire for every input.
      {"delete the first input function", false, 0, -2, {1, -2, 0}, {2, -3, 0}},
      {"delete the middle input function", false, 1, -2, {1, -2, 0}, {1, -3, 0}},
      // One that loses its only conclusion goes too.
      {"delete the last output function", true, 2, -2, {1, 2, 0}, {1, 2, 0}},
      {"kind change of the first output function", true, 0, anyKind, {3, 1, -2, 0}, {1, 2, -3, 0}},
      {"kind change of the middle input function", false, 1, anyKind, {1, 3, -2, 0}, {1, 2, -3, 0}},
      {"kind change that fails drops the rule", false, 1, -1, {1, -2, 0}, {1, -3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FuzzySystem s;
    ASSERT_TRUE(LoadFis(s, fis));
    FuzzyVariable& v = *(c.output ? s.outputs[0] : s.inputs[0]);
    if (c.kind == -2) RemoveFunction(s, v, c.index);
    else ReplaceFunctionKind(s, v, c.index, c.kind, u"n");
    std::vector<int32_t> entries, others;
    for (FuzzyRule* r : s.rules) {
      entries.push_back(c.output ? r->consequent[0] : r->antecedent[0]);
      others.push_back(c.output ? r->antecedent[0] : r->consequent[0]);
    }
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(others, c.others);
  }
  // The written system still loads: no entry names a function that is gone.
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, fis));
  RemoveFunction(s, *s.inputs[0], 2);
  RemoveFunction(s, *s.inputs[0], 7);  // outside: nothing
  FuzzySystem back;
  EXPECT_TRUE(LoadFis(back, FisText(s)));
  EXPECT_EQ(back.inputs[0]->MFCount(), 2);
}

// ---- Ports follow the variables ----------------------------------------------------------------

blk::Block* Nth(Scheme& scheme, int n) {
  blk::Block* b = scheme.firstBlock;
  while (n-- > 0 && b) b = b->next;
  return b;
}

// The rules' lines of the system's ".fis" text.
std::string RuleLines(const FuzzySystem& s) {
  const std::string text = FisText(s);
  return text.substr(text.find("[Rules]\r\n") + 9);
}

// What a rule names may go: a rule that loses a condition goes with it, never to fire for inputs
// it did not fire for (alone, for every input), and a rule that loses its only conclusion goes.
// Inputs err (neg, pos) and rate (mid), output u (high, zero, low).
TEST(FuzzyEditing, ARuleThatLosesAConditionGoes) {
  const std::string fis =
      "[System]\nNumInputs=2\nNumOutputs=1\nNumRules=3\n"
      "[Input1]\nName='err'\nRange=[-10 10]\nNumMFs=2\nMF1='neg':'zmf',[-1 1]\nMF2='pos':'smf',[-1 1]\n"
      "[Input2]\nName='rate'\nRange=[-10 10]\nNumMFs=1\nMF1='mid':'trimf',[-5 0 5]\n"
      "[Output1]\nName='u'\nRange=[-1 1]\nNumMFs=3\nMF1='high':'trimf',[0 1 1]\nMF2='zero':'trimf',[-1 0 1]\n"
      "MF3='low':'trimf',[-1 -1 0]\n"
      "[Rules]\n1 0, 3 (0.8) : 1\n2 -1, 1 (1) : 2\n0 1, 2 (1) : 1\n";
  struct Case {
    const char* what;
    bool isOutput;
    int32_t variable;
    int32_t function;  // -1: the variable itself goes
    const char* rules;
  };
  const Case cases[] = {
      {"err's neg: «if err is neg then u is low (0.8)» goes", false, 0, 0,
       "1 -1, 1 (1.000000): 2\r\n0 1, 2 (1.000000): 1\r\n"},
      {"rate's mid: «err is pos or rate is not mid» goes, not «err is pos»", false, 1, 0,
       "1 0, 3 (0.800000): 1\r\n"},
      {"input rate", false, 1, -1, "1, 3 (0.800000): 1\r\n"},
      {"input err", false, 0, -1, "1, 2 (1.000000): 1\r\n"},
      {"u's low: the rule concluding only it goes", true, 0, 2,
       "2 -1, 1 (1.000000): 2\r\n0 1, 2 (1.000000): 1\r\n"},
      {"u's high", true, 0, 0, "1 0, 2 (0.800000): 1\r\n0 1, 1 (1.000000): 1\r\n"},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* block = h.Add<blk::Fuzzy>();
    ASSERT_TRUE(LoadFis(block->system, fis)) << c.what;
    block->UpdatePorts();
    EXPECT_TRUE(RulesUse(block->system, c.isOutput, c.variable, c.function)) << c.what;
    if (c.function < 0) {
      ASSERT_TRUE(DeleteVariable(*block, c.isOutput, c.variable)) << c.what;
    } else {
      RemoveFunction(block->system, *VariableAt(block->system, c.isOutput, c.variable), c.function);
    }
    EXPECT_EQ(RuleLines(block->system), c.rules) << c.what;
  }
  // Once neg is gone nothing makes low active, for any input (the rule left without its
  // condition made it 0.8 everywhere).
  FuzzySystem s;
  ASSERT_TRUE(LoadFis(s, fis));
  RemoveFunction(s, *s.inputs[0], 0);
  EXPECT_FALSE(RulesUse(s, true, 0, 2));
  for (double err : {-10.0, -5.0, 0.0, 5.0, 10.0})
    for (double rate : {-10.0, 0.0, 10.0}) {
      EvaluateSystem(s, {err, rate});
      EXPECT_EQ(s.outputs[0]->functions[2]->activation, 0.0) << err << " " << rate;
    }
}

TEST(FuzzyEditing, LinksFollowTheirVariablesThroughSaveAndLoad) {
  BuildBlockPalette();
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nNumInputs=2\nNumOutputs=3\n[Input1]\nName='a'\n[Input2]\nName='b'\n"
                                     "[Output1]\nName='x'\n[Output2]\nName='y'\n[Output3]\nName='z'\n"));
  block->UpdatePorts();
  auto* reader = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(reader->system, "[System]\nNumInputs=3\nNumOutputs=1\n[Input1]\n[Input2]\n[Input3]\n[Output1]\n"));
  reader->UpdatePorts();
  for (int i = 0; i < 3; ++i) BlockHarness::Connect(block, i, reader, i);
  BlockHarness::Connect(reader, 0, block, 1);  // a link into "b"

  ASSERT_TRUE(DeleteVariable(*block, true, 1));
  EXPECT_EQ(reader->inputs[1]->connected, nullptr);
  EXPECT_EQ(reader->inputs[2]->connected, block->outputs[1]);
  EXPECT_EQ(block->outputs[1]->index, 1);
  EXPECT_FALSE(CanMoveVariable(*block, false, 0, -1));
  EXPECT_FALSE(CanMoveVariable(*block, false, 1, +1));
  ASSERT_TRUE(MoveVariable(*block, false, 1, -1));
  EXPECT_EQ(std::u16string(block->inputs[0]->name), u"b");
  EXPECT_NE(block->inputs[0]->connected, nullptr);
  EXPECT_EQ(block->inputs[1]->connected, nullptr);

  Scheme loaded;
  ASSERT_TRUE(LoadSchemeBytes(loaded, SaveSchemeBytes(h.scheme)));
  auto* block2 = dynamic_cast<blk::Fuzzy*>(Nth(loaded, 0));
  auto* reader2 = dynamic_cast<blk::Fuzzy*>(Nth(loaded, 1));
  ASSERT_TRUE(block2 && reader2);
  ASSERT_EQ(block2->OutputCount(), 2);
  EXPECT_EQ(std::u16string(block2->outputs[1]->name), u"z");
  EXPECT_EQ(reader2->inputs[0]->connected, block2->outputs[0]);
  EXPECT_EQ(reader2->inputs[1]->connected, nullptr);
  EXPECT_EQ(reader2->inputs[2]->connected, block2->outputs[1]);
  EXPECT_EQ(std::u16string(block2->inputs[0]->name), u"b");
  EXPECT_EQ(block2->inputs[0]->connected, reader2->outputs[0]);
  EXPECT_EQ(block2->inputs[1]->connected, nullptr);
}

TEST(FuzzyEditing, MoveIsRefusedWhilePortsDiffer) {
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nNumInputs=2\n[Input1]\n[Input2]\n"));
  new blk::Input(block, u"only", nullptr);
  EXPECT_FALSE(CanMoveVariable(*block, false, 1, -1));
  EXPECT_FALSE(MoveVariable(*block, false, 1, -1));
}

// ---- Edits keep the system whole ---------------------------------------------------------------

// A system as parts, so the same system can be written without one of its variables.
struct Fixture {
  const char* name;
  bool sugeno;
  std::vector<std::string> inputs;   // section bodies
  std::vector<std::string> outputs;  // Mamdani section bodies
  std::vector<std::vector<double>> linear;  // Sugeno: one output of these linear functions
  std::vector<std::vector<int>> antecedents, consequents;

  std::string Text(int skipInput = -1, int skipOutput = -1) const {
    auto keep = [](int i, int skip) { return i != skip; };
    int in = 0, out = 0;
    std::string body;
    for (int i = 0; i < static_cast<int>(inputs.size()); ++i)
      if (keep(i, skipInput)) body += "[Input" + std::to_string(++in) + "]\n" + inputs[i];
    if (sugeno) {
      body += "[Output1]\nName='y'\nRange=[-50 50]\nNumMFs=" + std::to_string(linear.size() + 1) + "\n";
      body += "MF1='k':'constant',[1]\n";
      for (size_t f = 0; f < linear.size(); ++f) {
        body += "MF" + std::to_string(f + 2) + "='l" + std::to_string(f) + "':'linear',[";
        for (int w = 0; w < static_cast<int>(linear[f].size()); ++w)
          if (w >= static_cast<int>(inputs.size()) || keep(w, skipInput)) body += std::to_string(linear[f][w]) + " ";
        body += "]\n";
      }
      ++out;
    } else {
      for (int j = 0; j < static_cast<int>(outputs.size()); ++j)
        if (keep(j, skipOutput)) body += "[Output" + std::to_string(++out) + "]\n" + outputs[j];
    }
    body += "[Rules]\n";
    size_t rules = 0;
    for (size_t r = 0; r < antecedents.size(); ++r) {
      if (!KeepsRule(r, skipInput, skipOutput)) continue;
      ++rules;
      for (int i = 0; i < static_cast<int>(antecedents[r].size()); ++i)
        if (keep(i, skipInput)) body += std::to_string(antecedents[r][i]) + " ";
      body += ", ";
      for (int j = 0; j < static_cast<int>(consequents[r].size()); ++j)
        if (sugeno || keep(j, skipOutput)) body += std::to_string(consequents[r][j]) + " ";
      body += "(1) : 1\n";
    }
    return std::string("[System]\nName='t'\nType='") + (sugeno ? "sugeno" : "mamdani") +
           "'\nNumInputs=" + std::to_string(in) + "\nNumOutputs=" + std::to_string(out) +
           "\nNumRules=" + std::to_string(rules) + "\n" + body;
  }

  // A rule with a condition on the skipped input goes with it, and so does one whose only
  // conclusions were on the skipped output.
  bool KeepsRule(size_t r, int skipInput, int skipOutput) const {
    if (skipInput >= 0 && antecedents[r][skipInput] != 0) return false;
    if (sugeno || skipOutput < 0 || consequents[r][skipOutput] == 0) return true;
    for (int j = 0; j < static_cast<int>(consequents[r].size()); ++j)
      if (j != skipOutput && consequents[r][j] != 0) return true;
    return false;
  }
};

const Fixture kFixtures[] = {
    {"mamdani", false,
     {"Name='a'\nRange=[0 10]\nNumMFs=2\nMF1='lo':'trimf',[-10 0 10]\nMF2='hi':'trimf',[0 10 20]\n",
      "Name='b'\nRange=[-5 5]\nNumMFs=2\nMF1='neg':'zmf',[-3 1]\nMF2='pos':'smf',[-1 3]\n",
      "Name='c'\nRange=[0 1]\nNumMFs=1\nMF1='mid':'gaussmf',[0.3 0.5]\n"},
     {"Name='x'\nRange=[0 10]\nNumMFs=3\nMF1='s':'trimf',[0 2 4]\nMF2='m':'trimf',[3 5 7]\nMF3='l':'trimf',[6 8 10]\n",
      "Name='y'\nRange=[-1 1]\nNumMFs=2\nMF1='n':'trimf',[-1 -1 0]\nMF2='p':'trimf',[0 1 1]\n"},
     {},
     {{1, 1, 0}, {2, 0, 1}, {0, 2, -1}, {1, -2, 1}},
     {{1, 1}, {3, 0}, {2, 2}, {0, 2}}},
    {"sugeno", true,
     {"Name='a'\nRange=[0 10]\nNumMFs=2\nMF1='lo':'trimf',[-10 0 10]\nMF2='hi':'trimf',[0 10 20]\n",
      "Name='b'\nRange=[0 10]\nNumMFs=2\nMF1='lo':'trimf',[-10 0 10]\nMF2='hi':'trimf',[0 10 20]\n",
      "Name='c'\nRange=[-1 1]\nNumMFs=1\nMF1='mid':'gaussmf',[0.5 0]\n"},
     {},
     {{2, 3, 0.5, 1}, {-1, 0, 4, 2}},
     {{1, 1, 0}, {2, 0, 1}, {0, 2, 1}},
     {{2}, {3}, {1}}},
};

// The outputs over a grid of the inputs' ranges (three points each). The input now at place i
// takes grid digit place[i] (its place before a move; none: i).
std::vector<double> Outputs(FuzzySystem& s, const std::vector<int>& place = {}) {
  std::vector<double> all;
  const int n = s.InputCount();
  std::vector<int> weight(n + 1, 1);
  for (int i = 0; i < n; ++i) weight[i + 1] = weight[i] * 3;
  for (int p = 0; p < weight[n]; ++p) {
    std::vector<double> values(n);
    for (int i = 0; i < n; ++i) {
      const FuzzyVariable& v = *s.inputs[i];
      const int digit = p / weight[place.empty() ? i : place[i]] % 3;
      values[i] = v.min + (v.max - v.min) * (digit + 0.5) / 3;
    }
    for (double y : EvaluateSystem(s, values)) all.push_back(y);
  }
  return all;
}

// The record of the block loads back into a new block with the same text.
void ExpectRecordLoads(BlockHarness& h, blk::Fuzzy* block, const std::string& what) {
  auto* copy = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, BlockHarness::SaveRecord(block))) << what;
  EXPECT_EQ(FisText(copy->system), FisText(block->system)) << what;
  delete copy;
}

blk::Fuzzy* Load(BlockHarness& h, const Fixture& f) {
  auto* block = h.Add<blk::Fuzzy>();
  EXPECT_TRUE(LoadFis(block->system, f.Text())) << f.name;
  block->UpdatePorts();
  return block;
}

TEST(FuzzyEditing, AddKeepsOutputsAndTheRecordLoads) {
  for (const Fixture& f : kFixtures) {
    for (bool isOutput : {false, true}) {
      BlockHarness h;
      blk::Fuzzy* block = Load(h, f);
      std::vector<double> before = Outputs(block->system);
      const int32_t index = AddVariable(*block, isOutput);
      ASSERT_GE(index, 0) << f.name;
      for (FuzzyRule* rule : block->system.rules)
        EXPECT_EQ((isOutput ? rule->consequent : rule->antecedent)[index], 0) << f.name;
      std::string what = std::string(f.name) + (isOutput ? " +output" : " +input");
      ExpectRecordLoads(h, block, what);
      std::vector<double> after = Outputs(block->system);
      if (!isOutput) {
        // Three grid points of the new input for each old point: every one gives the old outputs.
        ASSERT_EQ(after.size(), before.size() * 3) << what;
        for (size_t p = 0; p < after.size(); ++p)
          EXPECT_EQ(after[p], before[p % before.size()]) << what << " " << p;
      } else {
        // The new output's value follows each old point's outputs.
        const size_t width = block->system.OutputCount();
        for (size_t p = 0; p < after.size() / width; ++p)
          for (size_t j = 0; j + 1 < width; ++j)
            EXPECT_EQ(after[p * width + j], before[p * (width - 1) + j]) << what << " " << p;
      }
    }
  }
}

TEST(FuzzyEditing, DeleteGivesTheSystemWrittenWithoutTheVariable) {
  for (const Fixture& f : kFixtures) {
    for (bool isOutput : {false, true}) {
      const int count = isOutput ? (f.sugeno ? 1 : static_cast<int>(f.outputs.size())) : static_cast<int>(f.inputs.size());
      for (int i = 0; i < count; ++i) {
        BlockHarness h;
        blk::Fuzzy* block = Load(h, f);
        std::string what = std::string(f.name) + (isOutput ? " -output " : " -input ") + std::to_string(i);
        ASSERT_TRUE(DeleteVariable(*block, isOutput, i)) << what;
        ExpectRecordLoads(h, block, what);
        if (isOutput && f.sugeno) continue;  // no rule keeps a consequent: nothing to compare
        FuzzySystem expected;
        ASSERT_TRUE(LoadFis(expected, f.Text(isOutput ? -1 : i, isOutput ? i : -1))) << what;
        EXPECT_EQ(FisText(block->system), FisText(expected)) << what;
        EXPECT_EQ(Outputs(block->system), Outputs(expected)) << what;
      }
    }
  }
}

TEST(FuzzyEditing, DeletedInputTakesItsSugenoWeightAlong) {
  // y = 2a + 3b + 0.5; without a, b = 10 gives 30.5 (not 2·10 + 0.5 from a's weight).
  BlockHarness h;
  auto* block = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(LoadFis(block->system, "[System]\nType='sugeno'\nNumInputs=2\nNumOutputs=1\nNumRules=1\n"
                                     "[Input1]\nName='a'\nNumMFs=1\nMF1='all':'trimf',[-100 0 100]\n"
                                     "[Input2]\nName='b'\nRange=[0 10]\nNumMFs=1\nMF1='all':'trimf',[-1 10 21]\n"
                                     "[Output1]\nName='y'\nNumMFs=1\nMF1='l':'linear',[2 3 0.5]\n"
                                     "[Rules]\n0 1, 1 (1) : 1\n"));  // no condition on a: the rule stays
  block->UpdatePorts();
  ASSERT_TRUE(DeleteVariable(*block, false, 0));
  EXPECT_EQ(EvaluateSystem(block->system, {10}), std::vector<double>{30.5});
  auto* copy = h.Add<blk::Fuzzy>();
  ASSERT_TRUE(BlockHarness::LoadRecord(copy, BlockHarness::SaveRecord(block)));
  EXPECT_EQ(EvaluateSystem(copy->system, {10}), std::vector<double>{30.5});
}

TEST(FuzzyEditing, MoveKeepsOutputsAndTheRecordLoads) {
  for (const Fixture& f : kFixtures) {
    for (bool isOutput : {false, true}) {
      const int count = isOutput ? (f.sugeno ? 1 : static_cast<int>(f.outputs.size())) : static_cast<int>(f.inputs.size());
      for (int i = 1; i < count; ++i) {
        BlockHarness h;
        blk::Fuzzy* block = Load(h, f);
        std::vector<double> before = Outputs(block->system);
        std::string what = std::string(f.name) + (isOutput ? " ^output " : " ^input ") + std::to_string(i);
        ASSERT_TRUE(MoveVariable(*block, isOutput, i, -1)) << what;
        ExpectRecordLoads(h, block, what);
        std::vector<double> after;
        if (isOutput) {
          after = Outputs(block->system);
          const size_t width = block->system.OutputCount();
          for (size_t p = 0; p < after.size() / width; ++p) std::swap(after[p * width + i], after[p * width + i - 1]);
        } else {
          std::vector<int> order(count);
          for (int k = 0; k < count; ++k) order[k] = k;
          std::swap(order[i], order[i - 1]);
          after = Outputs(block->system, order);
        }
        // A Sugeno linear output adds its weighted inputs in their new order: the last bits may differ.
        ASSERT_EQ(after.size(), before.size()) << what;
        for (size_t p = 0; p < after.size(); ++p)
          EXPECT_NEAR(after[p], before[p], 1e-12 * (1 + std::fabs(before[p]))) << what << " " << p;
        // Moving back gives the text it started from.
        ASSERT_TRUE(MoveVariable(*block, isOutput, i - 1, +1)) << what;
        FuzzySystem original;
        ASSERT_TRUE(LoadFis(original, f.Text()));
        EXPECT_EQ(FisText(block->system), FisText(original)) << what;
      }
    }
  }
}

}  // namespace
