// The standard parameter dialog's window-free rules: its height, the enabling rule, and applying
// the edits all or nothing with one change callback for an accepted OK.
#include "app/block_dialog.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "blocks/linear.h"
#include "model/variables.h"
#include "support/block_harness.h"
#include "support/test_blocks.h"

namespace {

// A block whose parameters are spelled by letters: b bool, B bool with two choices, c choice,
// i integer, d double.
class SpelledBlock : public PlainBlock {
 public:
  SpelledBlock(Scheme* scheme, const char* spelling) : PlainBlock(scheme, 0, 0) {
    for (const char* c = spelling; *c; ++c) {
      const size_t k = static_cast<size_t>(c - spelling);
      switch (*c) {
        case 'b': blk::Parameter::InitBool(this, u"b", &flags[k]); break;
        case 'B': blk::Parameter::InitBool(this, u"B", &flags[k])->choices = u"нет\nда"; break;
        case 'c': blk::Parameter::InitChoice(this, u"c", &ints[k], u"x\ny\nz"); break;
        case 'i': blk::Parameter::InitInt(this, u"i", &ints[k], 0, 10); break;
        default: blk::Parameter::InitDouble(this, u"d", &reals[k], 0, 0); break;
      }
    }
  }
  bool flags[8] = {};
  int ints[8] = {};
  double reals[8] = {};
};

TEST(StdPropertyDialogRules, HeightFromTheParameterKinds) {
  BlockHarness h;
  struct Case {
    const char* spelling;
    int height;
    bool hint;
  } cases[] = {
      {"", 90, false},  {"b", 116, false},   {"B", 137, false},   {"c", 137, false},
      {"i", 206, true}, {"d", 206, true},    {"bb", 142, false},  {"dbcBi", 90 + 48 + 26 + 47 + 47 + 48 + 68, true},
  };
  for (const Case& c : cases) {
    SpelledBlock* block = h.Add<SpelledBlock>(c.spelling);
    EXPECT_EQ(StdPropertyDialogHeight(block), c.height) << c.spelling;
    EXPECT_EQ(StdPropertyDialogHasHint(block), c.hint) << c.spelling;
  }
  // The integrating link: gain, initial output, the limit switch and the limit.
  EXPECT_EQ(StdPropertyDialogHeight(h.Add<blk::Integral>()), 90 + 3 * 48 + 26 + 68);
}

TEST(StdPropertyDialogRules, EnablingFollowsTheEnablingControlsState) {
  BlockHarness h;
  SpelledBlock* block = h.Add<SpelledBlock>("bdcid");
  std::vector<blk::Parameter*> p;
  for (blk::Parameter* q = block->firstParameter; q; q = q->next) p.push_back(q);
  p[1]->enabling = p[0];  // the double while the switch is on
  p[3]->enabling = p[2];  // the integer while the third choice is chosen
  p[3]->enablingValue = 2;
  struct Case {
    int32_t switchState, choiceState;
    bool doubleEnabled, integerEnabled;
  } cases[] = {{0, 0, false, false}, {1, 0, true, false}, {1, 2, true, true}, {0, 2, false, true}, {2, 1, false, false}};
  for (const Case& c : cases) {
    std::vector<std::pair<blk::Parameter*, bool>> calls;
    ApplyEnablingRule(
        block, [&](const blk::Parameter& q) { return &q == p[0] ? c.switchState : c.choiceState; },
        [&](blk::Parameter& q, bool enabled) { calls.emplace_back(&q, enabled); });
    const std::string what = std::to_string(c.switchState) + "/" + std::to_string(c.choiceState);
    ASSERT_EQ(calls.size(), 2u) << what << ": only the parameters that have an enabling parameter";
    EXPECT_EQ(calls[0], std::make_pair(p[1], c.doubleEnabled)) << what;
    EXPECT_EQ(calls[1], std::make_pair(p[3], c.integerEnabled)) << what;
  }
}

// ParamBlock (bool, choice, double 0..10, int 1..100) named "Тест", with the callback counting and
// recording what the block held when it ran.
struct StdPropertyDialogApply : ::testing::Test {
  void SetUp() override {
    block = h.Add<ParamBlock>();
    block->displayName = u"Тест";
  }
  static void OnChange(void* self) {
    auto* f = static_cast<StdPropertyDialogApply*>(self);
    ++f->calls;
    f->gainAtCall = f->block->gain;
    f->textAtCall = f->GainText();
  }
  std::u16string GainText() const {
    const char16_t* t = block->firstParameter->next->next->text;
    return t ? t : u"<null>";
  }
  std::u16string CountText() const {
    const char16_t* t = block->firstParameter->next->next->next->text;
    return t ? t : u"<null>";
  }
  bool Apply(std::vector<ParameterEdit> edits) { return ApplyParameterEdits(block, edits, &OnChange, this, &refused); }

  BlockHarness h;
  ParamBlock* block = nullptr;
  int calls = 0;
  double gainAtCall = -1;
  std::u16string textAtCall;
  blk::Parameter* refused = nullptr;
};

TEST_F(StdPropertyDialogApply, AcceptedEditsCallBackOnceWithTheOldBlockThenWriteEverything) {
  ASSERT_TRUE(Apply({{1, nullptr}, {2, nullptr}, {0, u"2*k"}, {0, u"42"}}));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(gainAtCall, 0.5) << "the snapshot sees the block as it was";
  EXPECT_EQ(textAtCall, u"0.5");
  EXPECT_TRUE(block->flag);
  EXPECT_EQ(block->mode, 2);
  EXPECT_EQ(GainText(), u"2*k") << "the expression stays text";
  EXPECT_EQ(block->gain, 2.0);
  EXPECT_EQ(block->count, 42);
  SchemeVariable* k = h.scheme.variables->Find(u"k");
  ASSERT_NE(k, nullptr) << "a new name becomes a variable";
  EXPECT_EQ(k->value, 1.0);
  EXPECT_TRUE(h.notifier.Messages().empty());

  // No choice selected keeps the value; no callback is fine.
  EXPECT_TRUE(ApplyParameterEdits(block, {{0, nullptr}, {-1, nullptr}, {0, u" 3 "}, {0, u"5"}}, nullptr, nullptr));
  EXPECT_EQ(block->mode, 2);
  EXPECT_EQ(block->gain, 3.0);
}

// The dialog confirmed as it showed changes nothing: no callback, so the scheme records no change
// and is not marked changed.
TEST_F(StdPropertyDialogApply, EditsThatChangeNothingCallNothingBack) {
  const std::u16string gain = GainText(), count = CountText();
  ASSERT_TRUE(Apply({{block->flag ? 1 : 0, nullptr}, {block->mode, nullptr}, {0, gain.c_str()}, {0, count.c_str()}}));
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(Apply({{block->flag ? 1 : 0, nullptr}, {block->mode, nullptr}, {0, u"0.25"}, {0, count.c_str()}}));
  EXPECT_EQ(calls, 1) << "a changed gain";
}

// A text the scheme stored keeps its reading when the user leaves it as it is: only typed texts
// must be read to their end.
TEST_F(StdPropertyDialogApply, AStoredTextLeftAsItIsKeepsItsReading) {
  block->firstParameter->next->next->SetText(u"2 3");
  EXPECT_TRUE(Apply({{0, nullptr}, {0, nullptr}, {0, u"2 3"}, {0, u"7"}}));
  EXPECT_EQ(block->gain, 2.0);
  EXPECT_TRUE(h.notifier.Messages().empty());
}

// The evaluator's grouping stays for stored texts ("8-2-1" is 8-(2-1) = 7, and a stored no-break
// space is left alone); the same text typed anew is refused, and a typed no-break space is kept as
// the blank it was read as (beside no name it would make look alike).
TEST_F(StdPropertyDialogApply, StoredTextsKeepTheEvaluatorsGroupingTypedOnesAreKeptAsRead) {
  blk::Parameter* gain = block->firstParameter->next->next;
  gain->SetText(u"8-2-1");
  EXPECT_TRUE(Apply({{0, nullptr}, {0, nullptr}, {0, u"8-2-1"}, {0, u"7"}}));
  EXPECT_EQ(block->gain, 7.0);
  gain->SetText(u"k\u00A0+1");
  EXPECT_TRUE(Apply({{0, nullptr}, {0, nullptr}, {0, u"k\u00A0+1"}, {0, u"7"}}));
  EXPECT_EQ(GainText(), u"k\u00A0+1");
  EXPECT_TRUE(h.notifier.Messages().empty());

  gain->SetText(u"1");
  EXPECT_FALSE(Apply({{0, nullptr}, {0, nullptr}, {0, u"8-2-1"}, {0, u"7"}}));
  EXPECT_EQ(refused, gain);
  EXPECT_EQ(GainText(), u"1");
  h.notifier.Clear();
  // The stored text made a variable of "k" and the no-break space: typed, "k" would be a second
  // variable nobody tells from it.
  EXPECT_FALSE(Apply({{0, nullptr}, {0, nullptr}, {0, u"k\u00A0+1"}, {0, u"7"}}));
  EXPECT_EQ(GainText(), u"1");
  EXPECT_EQ(h.scheme.variables->Find(u"k"), nullptr);
  h.notifier.Clear();
  EXPECT_TRUE(Apply({{0, nullptr}, {0, nullptr}, {0, u"q\u00A0+1"}, {0, u"7"}}));
  EXPECT_EQ(GainText(), u"q +1");
  EXPECT_EQ(block->gain, h.scheme.variables->Find(u"q")->value + 1);
}

TEST_F(StdPropertyDialogApply, AnyRefusalPutsEveryParameterBackAndCallsNothing) {
  struct Case {
    const char* what;
    const char16_t* gain;
    const char16_t* count;
    const char16_t* message;
  } cases[] = {
      {"double above its range", u"11", u"5", u"Параметр \"Коэффициент\" блока \"Тест\" не может быть больше 10!"},
      {"double below its range", u"-1", u"5", u"Параметр \"Коэффициент\" блока \"Тест\" не может быть меньше 0!"},
      {"the last parameter refuses", u"3", u"0", u"Параметр \"Число\" блока \"Тест\" не может быть меньше 1!"},
      {"an expression error", u"sin 2", u"5",
       u"Параметр \"Коэффициент\": Требуются аргументы функции (введено \"sin 2\")"},
      {"two numbers typed", u"2 3", u"5", u"Параметр \"Коэффициент\": Неизвестная операция (введено \"2 3\")"},
      {"letters after the number", u"5abc", u"5",
       u"Параметр \"Коэффициент\": Неизвестная операция (введено \"5abc\")"},
      {"a decimal comma", u"0,5", u"5",
       u"Параметр \"Коэффициент\": дробная часть числа отделяется точкой, а не запятой (введено \"0,5\")"},
      {"an emptied field", nullptr, u"5", u"Параметр \"Коэффициент\" не задан: введите число или выражение"},
      {"an emptied whole-number field", u"3", u" ", u"Параметр \"Число\" не задан: введите число или выражение"},
  };
  for (const Case& c : cases) {
    h.notifier.Clear();
    EXPECT_FALSE(Apply({{1, nullptr}, {1, nullptr}, {0, c.gain}, {0, c.count}})) << c.what;
    EXPECT_EQ(calls, 0) << c.what;
    EXPECT_FALSE(block->flag) << c.what;
    EXPECT_EQ(block->mode, 0) << c.what;
    EXPECT_EQ(block->gain, 0.5) << c.what;
    EXPECT_EQ(GainText(), u"0.5") << c.what;
    EXPECT_EQ(block->count, 7) << c.what;
    EXPECT_EQ(CountText(), u"7") << c.what;
    const std::vector<std::u16string> messages = h.notifier.Messages();
    ASSERT_EQ(messages.size(), 1u) << c.what << ": one message, from the refusing check";
    EXPECT_EQ(messages[0], c.message) << c.what;
    ASSERT_NE(refused, nullptr) << c.what;
    EXPECT_EQ(std::u16string(refused->caption), c.count == std::u16string(u"5") ? u"Коэффициент" : u"Число")
        << c.what << ": the field to go back to";
  }
}

// The block's own check runs before the dialog closes: a relation between its fields that it
// refuses keeps every value in force and names the field to go back to.
TEST(StdPropertyDialogRules, TheBlocksOwnCheckOfItsFieldsTogether) {
  struct Case {
    const char* className;
    std::vector<std::pair<std::u16string, std::u16string>> typed;  // caption, text
    std::u16string message;
    std::u16string blamed;
  } cases[] = {
      {"Inrange",
       {{u"Нижняя граница диапазона срабатывания", u"5"}, {u"Верхняя граница диапазона срабатывания", u"1"}},
       u"Нижняя граница диапазона срабатывания должна быть меньше верхней!", u"Нижняя граница диапазона срабатывания"},
      {"Relay3",
       {{u"Левый порог срабатывания", u"2"}, {u"Правый порог срабатывания", u"-2"}},
       u"Левый порог срабатывания должен быть меньше правого!", u"Левый порог срабатывания"},
      {"HistRelay2",
       {{u"Порог отпускания", u"3"}, {u"Порог срабатывания", u"1"}},
       u"Левый порог отпускания должен меньше порога срабатывания!", u"Порог отпускания"},
      {"HistRelay3",
       {{u"Правый порог срабатывания", u"0.1"}},
       u"Правый порог срабатывания должен быть больше правого порога отпускания!", u"Правый порог срабатывания"},
      {"TriangleGenerator",
       {{u"Продолжительность первого полупериода [сек]", u"0"}, {u"Продолжительность второго полупериода [сек]", u"0"}},
       u"Общее время двух полупериодов генератора треугольных импульсов не может быть меньше нуля!",
       u"Продолжительность первого полупериода [сек]"},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    ASSERT_NE(block, nullptr) << c.className;
    std::vector<std::u16string> before, texts;
    for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
      texts.push_back(p->text ? p->text : u"");
      for (const auto& [caption, text] : c.typed)
        if (caption == p->caption) texts.back() = text;
      before.push_back(p->text ? p->text : u"");
    }
    std::vector<ParameterEdit> edits;
    for (blk::Parameter* p = block->firstParameter; p; p = p->next) {
      ParameterEdit edit;
      if (p->HasText()) edit.text = texts[edits.size()].c_str();
      else edit.state = p->kind == blk::PARAM_BOOL ? *p->BoolValue() : *p->IntValue();
      edits.push_back(edit);
    }
    blk::Parameter* refused = nullptr;
    EXPECT_FALSE(ApplyParameterEdits(block, edits, nullptr, nullptr, &refused)) << c.className;
    ASSERT_EQ(h.notifier.Messages(), std::vector<std::u16string>{c.message}) << c.className;
    ASSERT_NE(refused, nullptr) << c.className;
    EXPECT_EQ(std::u16string(refused->caption), c.blamed) << c.className;
    size_t i = 0;
    for (blk::Parameter* p = block->firstParameter; p; p = p->next, ++i)
      EXPECT_EQ(std::u16string(p->text ? p->text : u""), before[i]) << c.className << ": the texts in force stay";
  }
}

}  // namespace
