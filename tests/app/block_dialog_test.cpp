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
  bool Apply(std::vector<ParameterEdit> edits) { return ApplyParameterEdits(block, edits, &OnChange, this); }

  BlockHarness h;
  ParamBlock* block = nullptr;
  int calls = 0;
  double gainAtCall = -1;
  std::u16string textAtCall;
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

  // No choice selected keeps the value; an empty field leaves no text and reads as 0; no callback
  // is fine.
  EXPECT_TRUE(ApplyParameterEdits(block, {{0, nullptr}, {-1, nullptr}, {0, nullptr}, {0, u"5"}}, nullptr, nullptr));
  EXPECT_EQ(block->mode, 2);
  EXPECT_EQ(GainText(), u"<null>");
  EXPECT_EQ(block->gain, 0.0);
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
      {"an expression error", u"2,3", u"5", u"Неизвестная операция"},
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
  }
}

}  // namespace
