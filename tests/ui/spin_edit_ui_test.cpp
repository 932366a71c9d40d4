// Spin edit: value rules (limits, multiplicative and integer steps, typed text, expressions left
// as typed), the arrows, the text margin, and no edit notices before the first painting.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/expression.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/container.h"
#include "ui/framework.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"
#include "ui/qel_messages.h"

namespace {

std::u16string TextOf(HWND window) {
  wchar_t buffer[128] = {};
  GetWindowTextW(window, buffer, 128);
  return reinterpret_cast<const char16_t*>(buffer);
}

// Types a text into the spin edit as the user does (the edit's modified flag set).
void Type(CQelSpinEdit* spin, const wchar_t* text) {
  spin->Send(EM_SETSEL, 0, -1);
  for (const wchar_t* c = text; *c; ++c) spin->Send(WM_CHAR, *c, 0);
}

std::string AsNarrowForTest(const wchar_t* text) {
  std::string s;
  for (; *text; ++text) s += *text < 128 ? static_cast<char>(*text) : '?';
  return s;
}

int SpinChanges(const RecordingForm* form, WPARAM kind) {
  int n = 0;
  for (const RecordedMessage& m : form->log) n += m.message == QM_SPINCHANGE && m.wParam == kind;
  return n;
}

TEST(SpinEdit, MultiplicativeStepsAndLimits) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 3, false, 1e-6, 1e6, 10, 0, 120);
  spin->multiplicative = true;
  spin->SetValue(1);
  ClickSpinArrow(spin, true);
  EXPECT_EQ(TextOf(spin->hwnd), u"10");
  ClickSpinArrow(spin, true);
  EXPECT_EQ(TextOf(spin->hwnd), u"100");
  for (int i = 0; i < 6; ++i) ClickSpinArrow(spin, true);
  EXPECT_EQ(spin->GetValue(), 1e6);
  ClickSpinArrow(spin, false);
  EXPECT_EQ(spin->GetValue(), 1e5);
  EXPECT_EQ(SpinChanges(form, kSpinStepUp), 8);
  EXPECT_EQ(SpinChanges(form, kSpinStepDown), 1);
  EXPECT_EQ(form->Last(QM_SPINCHANGE)->lParam, reinterpret_cast<LPARAM>(spin->hwnd));
  delete form;
}

// Each arrow clicked with the real mouse: up gives a larger value and down a smaller one, in every
// kind of field, a negative value and 0 included (a multiplying field leaves 0 by its smallest
// step, 1 unless the field says otherwise), within the field's limits.
TEST(SpinEdit, UpGivesALargerValueAndDownASmallerOne) {
  RecordingForm* form = MakeOwnerForm();
  enum Kind { kAdding, kMultiplying, kInteger };
  struct Case {
    const char* name;
    Kind kind;
    double minimum, maximum, step;
    double from;
    bool up;
    double expected;
    double smallest = 1.0;
  } cases[] = {
      {"multiplying, negative, down", kMultiplying, 0, 0, 2, -10, false, -20},
      {"multiplying, negative, up", kMultiplying, 0, 0, 2, -4, true, -2},
      {"multiplying by 1.5, negative, up", kMultiplying, 0, 0, 1.5, -4, true, -2.66666666666667},
      {"multiplying by 1.5, negative, down", kMultiplying, 0, 0, 1.5, -4, false, -6},
      {"multiplying, positive, up", kMultiplying, 0, 0, 2, 3, true, 6},
      {"multiplying, positive, down", kMultiplying, 0, 0, 2, 3, false, 1.5},
      {"multiplying, 0, up", kMultiplying, 0, 0, 2, 0, true, 1},
      {"multiplying, 0, down", kMultiplying, 0, 0, 2, 0, false, -1},
      {"multiplying, 0, up by a smallest step of 0.001", kMultiplying, 0, 0, 2, 0, true, 0.001, 0.001},
      {"multiplying, 0, down by a smallest step of 0.001", kMultiplying, 0, 0, 2, 0, false, -0.001, 0.001},
      {"multiplying, 0, up to the maximum", kMultiplying, -10, 0.5, 2, 0, true, 0.5},
      {"multiplying, negative, down to the minimum", kMultiplying, -10, 10, 2, -8, false, -10},
      {"multiplying, negative, up from the minimum", kMultiplying, -10, 10, 2, -10, true, -5},
      {"adding, negative, up", kAdding, 0, 0, 1.5, -1, true, 0.5},
      {"adding, negative, down", kAdding, 0, 0, 1.5, -1, false, -2.5},
      {"adding, 0, up", kAdding, 0, 0, 1.5, 0, true, 1.5},
      {"integer, negative, up", kInteger, 0, 0, 1, -3, true, -2},
      {"integer, 0, down", kInteger, 0, 0, 1, 0, false, -1},
      {"integer at its limit", kInteger, -5, 5, 1, 5, true, 5},
  };
  for (const Case& c : cases) {
    auto* spin = new CQelSpinEdit(form, 0, c.kind == kInteger, c.minimum, c.maximum, c.step, 0, 120);
    spin->multiplicative = c.kind == kMultiplying;
    spin->smallestStep = c.smallest;
    if (c.kind == kInteger) {
      spin->SetInt(static_cast<int32_t>(c.from));
    } else {
      spin->SetValue(c.from);
    }
    ClickSpinArrow(spin, c.up);
    EXPECT_EQ(spin->GetValue(), c.expected) << c.name;
    EXPECT_EQ(c.up ? spin->GetValue() >= c.from : spin->GetValue() <= c.from, true) << c.name;
    DestroyWindow(spin->hwnd);
  }
  delete form;
}

// A field whose value acts as soon as it is taken refuses a number beyond its limits, one beyond a
// double included, naming the limits, and keeps its value; another field takes the limit of a
// finite number and refuses one beyond a double. Every field refuses a number it would hold only
// as 0: nearer 0 than any double, or than any single where it keeps a single (one that must be
// above zero, too: the number typed is).
TEST(SpinEdit, NumbersTheFieldCannotHoldAreRefusedOrShown) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  enum Rule { kPlain, kActsAtOnce, kHoldsSingle, kPositive };
  struct Case {
    const char* name;
    Rule rule;
    const wchar_t* typed;
    double expected;
    std::u16string shown;
    std::u16string message;  // empty: none
  } cases[] = {
      {"acting field, beyond a double", kActsAtOnce, L"1e400", 2, u"2",
       u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"1e400\""},
      {"acting field, beyond a double, negative", kActsAtOnce, L"-1e400", 2, u"2",
       u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"-1e400\""},
      {"acting field, beyond its limit", kActsAtOnce, L"1e30", 2, u"2",
       u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"1e30\""},
      {"acting field, below its limit", kActsAtOnce, L"-2e20", 2, u"2",
       u"Введено число вне пределов поля (от -1.000000e+20 до 1.000000e+20): \"-2e20\""},
      {"acting field, at its limit", kActsAtOnce, L"1e20", 1e20, u"1.000000e+20", u""},
      {"acting field, nearer 0 than a double", kActsAtOnce, L"1e-400", 2, u"2",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {"acting field, nearer 0 than a double, negative", kActsAtOnce, L"-1e-400", 2, u"2",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"-1e-400\""},
      {"acting field, the least double", kActsAtOnce, L"5e-324", 5e-324, u"5e-324", u""},
      {"acting field, a signed zero", kActsAtOnce, L"-0", 0, u"0", u""},
      {"plain field, a signed zero", kPlain, L"-0.0", 0, u"0", u""},
      {"plain field, beyond its limit", kPlain, L"1e30", 1e20, u"1.000000e+20", u""},
      {"plain field, beyond a double", kPlain, L"1e400", 2, u"2", u"Введено не конечное число: \"1e400\""},
      {"plain field, just beyond a double", kPlain, L"1e309", 2, u"2", u"Введено не конечное число: \"1e309\""},
      {"plain field, beyond a double, negative", kPlain, L"-1e400", 2, u"2",
       u"Введено не конечное число: \"-1e400\""},
      {"plain field, nearer 0 than a double", kPlain, L"-1e-400", 2, u"2",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"-1e-400\""},
      {"single, nearer 0 than a single", kHoldsSingle, L"1e-46", 2, u"2",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-46\""},
      {"single, the least single", kHoldsSingle, L"1e-45", 1e-45, u"1e-45", u""},
      {"single, a small single", kHoldsSingle, L"-1e-40", -1e-40, u"-1e-40", u""},
      // A field that must be above zero says why a positive number is refused: it would be 0.
      {"positive field, nearer 0 than a double", kPositive, L"1e-400", 2, u"2",
       u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {"positive field, negative and nearer 0 than a double", kPositive, L"-1e-400", 2, u"2", u"Шаг не больше нуля!"},
      {"positive field, 0", kPositive, L"0", 2, u"2", u"Шаг не больше нуля!"},
      {"positive field, the least double", kPositive, L"5e-324", 5e-324, u"5e-324", u""},
  };
  for (const Case& c : cases) {
    auto* spin = new CQelSpinEdit(form, 0, false, -1e20, 1e20, 1, 0, 100);
    spin->actsAtOnce = c.rule == kActsAtOnce;
    spin->holdsSingle = c.rule == kHoldsSingle;
    if (c.rule == kPositive) spin->notPositiveMessage = u"Шаг не больше нуля!";
    spin->SetValue(2);
    g_recordingDialogs.messages.clear();
    SetFocus(spin->hwnd);
    spin->Send(EM_SETSEL, 0, -1);
    Type(spin, c.typed);
    SetFocus(other->hwnd);
    PumpPending();
    EXPECT_EQ(spin->GetValue(), c.expected) << c.name;
    EXPECT_EQ(std::signbit(spin->GetValue()), std::signbit(c.expected)) << c.name;
    EXPECT_EQ(TextOf(spin->hwnd), c.shown) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << c.name;
    } else {
      EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{c.message}) << c.name;
      EXPECT_EQ(GetFocus(), spin->hwnd) << c.name << ": back in the field";
    }
    DestroyWindow(spin->hwnd);
  }
  delete form;
}

// The text to type a spin edit's refusal offers ("…; введите: X"); empty for none.
std::u16string SpinOfferedText(const std::u16string& refusal) {
  const std::u16string mark = u"; введите: ";
  const size_t at = refusal.rfind(mark);
  return at == std::u16string::npos ? u"" : refusal.substr(at + mark.size());
}

// Random texts of digits, signs and the characters users paste for them, typed into fields of each
// kind: every text to type a refusal offers, typed back into the same field, is taken as the
// number it names, with no word and nothing limited.
TEST(SpinEdit, EveryOfferedNumberIsTakenAsItNamesByItsField) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  struct Kind {
    const char* name;
    bool integerMode;
    double minimum, maximum;
    bool actsAtOnce, positive, single;
  } kinds[] = {
      {"unlimited", false, 0, 0, false, false, false},
      {"clock", false, 0.01, 40, true, false, false},
      {"step", false, 1e-12, 0.1, false, true, false},
      {"count", true, 1, 10000, false, false, false},
      {"whole", true, 0, 0, false, false, false},
      {"single", false, 0, 0, false, false, true},
  };
  static const wchar_t* const kPieces[] = {
      L"1", L"5", L"0", L"9", L".", L",", L"-", L"+", L"e", L"400", L"40", L" ", L"\u2212", L"\u2013",
      L"\uFF15", L"\uFF10", L"\u00BD", L"\u00BC", L"\u00B2", L"\u00AD", L"\uFEFF", L"\u00A0", L"1e\u2212",
  };
  std::mt19937 random(20261215);
  int offered = 0;
  for (int i = 0; i < 600; ++i) {
    const Kind& k = kinds[random() % std::size(kinds)];
    std::wstring text;
    for (int p = 1 + static_cast<int>(random() % 4); p > 0; --p) text += kPieces[random() % std::size(kPieces)];
    auto* spin = new CQelSpinEdit(form, 0, k.integerMode, k.minimum, k.maximum, 1, 0, 100);
    spin->actsAtOnce = k.actsAtOnce;
    spin->notPositiveMessage = k.positive ? u"above zero" : nullptr;
    spin->holdsSingle = k.single;
    const auto typeAndLeave = [&](const wchar_t* typed) {
      spin->SetValue(k.integerMode ? 2 : 0.05);
      form->log.clear();
      g_recordingDialogs.messages.clear();
      SetFocus(spin->hwnd);
      spin->Send(EM_SETSEL, 0, -1);
      spin->Send(WM_CLEAR);
      Type(spin, typed);
      SetFocus(other->hwnd);
      PumpPending();
    };
    typeAndLeave(text.c_str());
    const std::u16string hint =
        g_recordingDialogs.messages.size() == 1 ? SpinOfferedText(g_recordingDialogs.messages[0]) : u"";
    if (!hint.empty()) {
      ++offered;
      const std::string shown = std::string(k.name) + " " + AsNarrowForTest(text.c_str()) + " -> " +
                                AsNarrowForTest(AsWide(hint.c_str()));
      typeAndLeave(AsWide(hint.c_str()));
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << shown;
      EXPECT_EQ(SpinChanges(form, kSpinTyped), 1) << shown;
      EXPECT_EQ(spin->GetValue(), ReadTypedNumber(hint.c_str()).value) << shown;
    }
    DestroyWindow(spin->hwnd);
  }
  EXPECT_GT(offered, 30) << "enough texts to type were offered for the check to mean something";
  delete form;
}

// Each quick click of a real mouse is one step; a held button repeats until it is released, and
// nothing moves after the release.
TEST(SpinEdit, HeldArrowRepeatsAndStopsOnRelease) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  spin->SetValue(1);
  ClickSpinArrow(spin, true);
  user_mouse::RunLoopFor(600);
  EXPECT_EQ(spin->GetValue(), 2) << "one click, one step";
  ClickSpinArrow(spin, false);
  user_mouse::RunLoopFor(600);
  EXPECT_EQ(spin->GetValue(), 1);
  ClickSpinArrow(spin, true, 1500);
  const double released = spin->GetValue();
  EXPECT_GE(released, 4) << "a held button repeats";
  user_mouse::RunLoopFor(800);
  EXPECT_EQ(spin->GetValue(), released) << "the release stops it";
  EXPECT_EQ(GetCapture(), nullptr);
  delete form;
}

TEST(SpinEdit, ValueRules) {
  RecordingForm* form = MakeOwnerForm();
  struct Case {
    const char* name;
    bool integerMode;
    double minimum, maximum;
    double set;
    double expected;
    std::u16string shown;
  } cases[] = {
      {"unlimited accepts negatives", false, 0, 0, -12.5, -12.5, u"-12.5"},
      // A value the owner sets is the one the program holds: shown and given back as it is.
      {"above the maximum", false, 1, 10, 11, 11, u"11"},
      {"below the minimum", false, 1, 10, -3, -3, u"-3"},
      {"integer below the minimum", true, 30, 1000, 5, 5, u"5"},
      {"far beyond the maximum", false, -1e20, 1e20, 1e70, 1e70, u"1.000000e+70"},
      {"small numbers in exponent form", false, 0, 0, 1e-7, 1e-7, u"1.000000e-07"},
  };
  for (const Case& c : cases) {
    auto* spin = new CQelSpinEdit(form, 0, c.integerMode, c.minimum, c.maximum, 1, 0, 100);
    if (c.integerMode) {
      spin->SetInt(static_cast<int32_t>(c.set));
      EXPECT_EQ(spin->GetInt(), static_cast<int32_t>(c.expected)) << c.name;
    } else {
      spin->SetValue(c.set);
      EXPECT_EQ(spin->GetValue(), c.expected) << c.name;
    }
    EXPECT_EQ(TextOf(spin->hwnd), c.shown) << c.name;
  }
  delete form;
}

// A value the owner set beyond the limits (one a file or a computation gave) stays in force through
// the user's refused texts in a field that acts at once, shown as it is; a number typed beyond a
// limit into another field takes the limit, as typed numbers do. The arrows step such a value into
// the limits, never away from them.
TEST(SpinEdit, AValueSetBeyondTheLimitsStaysUntilTheUserChangesIt) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  struct Case {
    const char* name;
    bool actsAtOnce, integer;
    const wchar_t* typed;  // null: an arrow instead
    bool up;
    double expected;
    std::u16string shown;
    std::u16string message;  // empty: none
  } cases[] = {
      {"acting, beyond the limit", true, false, L"20", false, 15, u"15",
       u"Введено число вне пределов поля (от 1 до 10): \"20\""},
      {"acting, no number", true, false, L"x", false, 15, u"15", u"Введено не число: \"x\""},
      {"acting, emptied", true, false, L"\b", false, 15, u"15", u"Поле пусто: введите число"},
      {"acting, within the limits", true, false, L"7", false, 7, u"7", u""},
      {"plain, beyond the limit", false, false, L"20", false, 10, u"10", u""},
      {"whole, no number", false, true, L"x", false, 15, u"15", u"Введено не число: \"x\""},
      {"up beyond the maximum", false, false, nullptr, true, 15, u"15", u""},
      {"down into the limits", false, false, nullptr, false, 10, u"10", u""},
      {"whole, up beyond the maximum", false, true, nullptr, true, 15, u"15", u""},
      {"whole, down into the limits", false, true, nullptr, false, 10, u"10", u""},
  };
  for (const Case& c : cases) {
    auto* spin = new CQelSpinEdit(form, 0, c.integer, 1, 10, 1, 0, 100);
    spin->actsAtOnce = c.actsAtOnce;
    spin->step = c.integer ? 1 : 2;
    if (c.integer) {
      spin->SetInt(15);
    } else {
      spin->SetValue(15);
    }
    EXPECT_EQ(TextOf(spin->hwnd), u"15") << c.name;
    g_recordingDialogs.messages.clear();
    if (c.typed) {
      SetFocus(spin->hwnd);
      spin->Send(EM_SETSEL, 0, -1);
      Type(spin, c.typed);
      SetFocus(other->hwnd);
    } else {
      ClickSpinArrow(spin, c.up);
    }
    PumpPending();
    EXPECT_EQ(c.integer ? spin->GetInt() : spin->GetValue(), c.expected) << c.name;
    EXPECT_EQ(TextOf(spin->hwnd), c.shown) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << c.name;
    } else {
      EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{c.message}) << c.name;
    }
    DestroyWindow(spin->hwnd);
  }
  delete form;
}

// The whole text is one number or it is refused: a refused text keeps the value, shows it again
// and says why, once the focus has left; a number beyond a limit takes the limit.
TEST(SpinEdit, TypedTextIsTakenOverWhenTheFocusLeaves) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  struct Case {
    const char* name;
    bool integerMode;
    const wchar_t* typed;  // null: nothing typed
    double expected;
    std::u16string shown;
    int changes;
    std::u16string message;  // empty: none
  } cases[] = {
      {"comma decimal", false, L"5,5", 5.5, u"5.5", 1, u""},
      {"blanks around", false, L" 7 ", 7, u"7", 1, u""},
      {"pasted blanks around", false, L"\u00A0\u2009\u30007\u200B\u202F\u2000", 7, u"7", 1, u""},
      // -5 lies below the field's least value, 1: no number to type that the field would not take.
      {"a minus sign refused, the number meant beyond the limits", false, L"\u22125", 2, u"2", 0,
       u"Введено не число: \"\u22125\""},
      {"a full-width digit refused with the number meant", true, L"\uFF15\uFF10", 2, u"2", 0,
       u"Введено не число: \"\uFF15\uFF10\"; введите: 50"},
      {"nothing typed", false, nullptr, 2, u"2", 0, u""},
      {"emptied refused", false, L"", 2, u"2", 0, u"Поле пусто: введите число"},
      {"integer emptied refused", true, L" ", 2, u"2", 0, u"Поле пусто: введите целое число"},
      {"letters refused", false, L"abc", 2, u"2", 0, u"Введено не число: \"abc\""},
      {"two numbers refused", false, L"2 3", 2, u"2", 0, u"Введено не число: \"2 3\""},
      {"a number and letters refused", false, L"0.0015x", 2, u"2", 0, u"Введено не число: \"0.0015x\""},
      {"clamped", false, L"500", 100, u"100", 1, u""},
      {"integer", true, L"42", 42, u"42", 1, u""},
      {"integer letters refused", true, L"5abc", 2, u"2", 0, u"Введено не число: \"5abc\""},
      {"integer fraction refused", true, L"2.5", 2, u"2", 0, u"Введено не целое число: \"2.5\""},
      {"integer in exponent form", true, L"1e1", 10, u"10", 1, u""},
      {"overflow refused", false, L"1e400", 2, u"2", 0, u"Введено не конечное число: \"1e400\""},
      {"negative overflow refused", false, L"-1e400", 2, u"2", 0, u"Введено не конечное число: \"-1e400\""},
      {"underflow refused", false, L"1e-400", 2, u"2", 0,
       u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {"integer overflow refused", true, L"1e400", 2, u"2", 0, u"Введено не конечное число: \"1e400\""},
      {"integer long overflow takes the maximum", true, L"99999999999", 100, u"100", 1, u""},
      {"integer negative overflow refused", true, L"-1e400", 2, u"2", 0, u"Введено не конечное число: \"-1e400\""},
  };
  for (const Case& c : cases) {
    auto* spin = new CQelSpinEdit(form, 0, c.integerMode, 1, 100, 1, 0, 100);
    spin->SetValue(2);
    form->log.clear();
    g_recordingDialogs.messages.clear();
    SetFocus(spin->hwnd);
    if (c.typed) {
      spin->Send(EM_SETSEL, 0, -1);
      spin->Send(WM_CLEAR);
      Type(spin, c.typed);
    }
    SetFocus(other->hwnd);
    PumpPending();
    EXPECT_EQ(spin->GetValue(), c.expected) << c.name;
    EXPECT_EQ(TextOf(spin->hwnd), c.shown) << c.name;
    EXPECT_EQ(SpinChanges(form, kSpinTyped), c.changes) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(g_recordingDialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(g_recordingDialogs.messages[0], c.message) << c.name;
      EXPECT_EQ(GetFocus(), spin->hwnd) << c.name << ": back in the field";
    }
  }
  delete form;
}

// Typed as a user types, with real keys: Enter takes the field's text before the default button
// acts, and keeps the form open when the text was refused or corrected. A step that must be above
// zero refuses the others with its own message; a refused text left for a click on Cancel needs no
// word.
TEST(SpinEdit, EnterTakesTheTextBeforeTheDefaultButton) {
  RecordingForm* form = MakeOwnerForm();
  auto* step = new CQelSpinEdit(form, 0, false, 1e-10, 10, 1, 0, 100);
  step->notPositiveMessage = u"Шаг должен быть больше нуля!";
  step->SetValue(0.5);
  auto* ok = new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 41, QEL_POS_AUTO, 80, 25, nullptr, 0);
  auto* cancel = new CQelButton(form, u"Отмена", 0, 42, QEL_POS_AUTO, 80, 25, nullptr, kModalCancel);
  (void)ok;
  struct Case {
    const wchar_t* typed;
    double value;
    bool pressed;
    std::u16string message;
  } cases[] = {
      {L"abc", 0.5, false, u"Введено не число: \"abc\""},
      {L"-1", 0.5, false, u"Шаг должен быть больше нуля!"},
      {L"0", 0.5, false, u"Шаг должен быть больше нуля!"},
      {L"-1e400", 0.5, false, u"Шаг должен быть больше нуля!"},
      {L"1e400", 0.5, false, u"Введено не конечное число: \"1e400\""},
      {L"0,25", 0.25, true, u""},
  };
  for (const Case& c : cases) {
    SetFocus(step->hwnd);
    step->Send(EM_SETSEL, 0, -1);
    g_recordingDialogs.messages.clear();
    form->log.clear();
    UserType(c.typed);
    UserPressInProgramLoop(VK_RETURN);
    const std::string name = AsNarrowForTest(c.typed);
    int pressed = 0;
    for (const RecordedMessage& m : form->log) pressed += m.message == WM_COMMAND && LOWORD(m.wParam) == 41;
    EXPECT_EQ(pressed, c.pressed ? 1 : 0) << name;
    EXPECT_EQ(step->GetValue(), c.value) << name;
    if (c.message.empty()) {
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << name;
    } else {
      ASSERT_EQ(g_recordingDialogs.messages.size(), 1u) << name;
      EXPECT_EQ(g_recordingDialogs.messages[0], c.message) << name;
    }
  }
  // The focus moved onto Cancel without a click on it (as Tab moves it) cancels nothing: the
  // refusal is said.
  SetFocus(step->hwnd);
  step->Send(EM_SETSEL, 0, -1);
  g_recordingDialogs.messages.clear();
  UserType(L"abc");
  SetFocus(cancel->hwnd);
  PumpPending();
  ASSERT_EQ(g_recordingDialogs.messages.size(), 1u);
  EXPECT_EQ(g_recordingDialogs.messages[0], u"Введено не число: \"abc\"");
  // Cancel pressed with the mouse: no word. The button is let go off it, so the form stays.
  SetFocus(step->hwnd);
  step->Send(EM_SETSEL, 0, -1);
  g_recordingDialogs.messages.clear();
  UserType(L"abc");
  RECT r;
  GetClientRect(cancel->hwnd, &r);
  user_mouse::MoveTo(cancel->hwnd, {r.right / 2, r.bottom / 2});
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::RunLoopFor(50);
  PumpPending();
  EXPECT_TRUE(g_recordingDialogs.messages.empty());
  EXPECT_EQ(TextOf(step->hwnd), u"0.25");
  user_mouse::MoveTo(form->hwnd, {5, 5});
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
  user_mouse::RunLoopFor(50);
  delete form;
}

// The owner may read a typed value before the focus leaves (the value is clamped then): the edit
// still shows the value in force once the focus has gone. Without limits a number beyond a double
// is refused all the same, the value in force kept.
TEST(SpinEdit, FocusLossShowsTheValueInForce) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  auto* spin = new CQelSpinEdit(form, 0, false, -9.999, 9.999, 1, 0, 100);
  auto* counter = new CQelSpinEdit(form, 0, true, 1, 10, 1, 0, 100);
  SetFocus(spin->hwnd);
  Type(spin, L"-20");
  EXPECT_EQ(spin->GetValue(), -9.999);
  EXPECT_EQ(TextOf(spin->hwnd), u"-20") << "not while the user types";
  SetFocus(counter->hwnd);
  EXPECT_EQ(TextOf(spin->hwnd), u"-9.999");
  Type(counter, L"12");
  EXPECT_EQ(counter->GetInt(), 10);
  SetFocus(other->hwnd);
  EXPECT_EQ(TextOf(counter->hwnd), u"10");

  other->SetValue(3);
  for (const wchar_t* beyond : {L"1e400", L"-1e400"}) {
    g_recordingDialogs.messages.clear();
    SetFocus(other->hwnd);
    Type(other, beyond);
    SetFocus(spin->hwnd);
    PumpPending();
    EXPECT_EQ(other->GetValue(), 3) << AsNarrowForTest(beyond);
    EXPECT_EQ(TextOf(other->hwnd), u"3") << AsNarrowForTest(beyond);
    EXPECT_EQ(g_recordingDialogs.messages.size(), 1u) << AsNarrowForTest(beyond);
  }
  delete form;
}

// What the screen shows at a point of a window's client area, after every waiting paint.
COLORREF ScreenPixel(HWND window, POINT client) {
  PumpFor(100);
  ClientToScreen(window, &client);
  HDC screen = GetDC(nullptr);
  const COLORREF c = GetPixel(screen, client.x, client.y);
  ReleaseDC(nullptr, screen);
  return c;
}

// How many pixels of a window's client rectangle (in its parent) are not `colour` on the screen.
int ForeignPixels(HWND parent, RECT r, COLORREF colour) {
  PumpFor(100);
  MapWindowPoints(parent, nullptr, reinterpret_cast<POINT*>(&r), 2);
  HDC screen = GetDC(nullptr);
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += GetPixel(screen, x, y) != colour;
  ReleaseDC(nullptr, screen);
  return n;
}

// As dialogs use them: spin edits on a tab page that shows later, disabled until an option turns
// them on, and one hidden when an option no longer needs it. The arrows show once the page does,
// and a hidden spin edit leaves no frame behind.
TEST(SpinEdit, ArrowsShowWithThePageAndHidingLeavesNoFrame) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* tabs = new CQelTabControl(form, 380, 260, MakePosition(0, 0));
  tabs->AddTab(u"Первая");
  tabs->AddTab(u"Вторая");
  CQelContainer* page = tabs->pages[1];
  auto* spin = new CQelSpinEdit(page, 0, false, 0, 0, 1, 0, 120);
  auto* hidden = new CQelSpinEdit(page, 0, false, 0, 0, 1, 0, 120);
  spin->Enable(false);
  PumpFor(50);
  tabs->SetActiveTab(1);
  PumpFor(50);
  spin->Enable(true);
  RECT arrows;
  GetClientRect(spin->arrows->hwnd, &arrows);
  const POINT arrowFace = {arrows.right / 2, 2};
  EXPECT_NE(ScreenPixel(spin->arrows->hwnd, arrowFace), RGB(255, 255, 255)) << "the up arrow's face";

  RECT was;
  GetWindowRect(hidden->hwnd, &was);
  MapWindowPoints(nullptr, page->hwnd, reinterpret_cast<POINT*>(&was), 2);
  PumpFor(50);
  hidden->SetVisible(false);
  EXPECT_EQ(ForeignPixels(page->hwnd, was, page->backColor), 0) << "the hidden edit's frame";
  delete form;
}

// The arrows stay drawn whatever the edit does around them: focus, typing, the text scrolled.
TEST(SpinEdit, ArrowsStayDrawnThroughFocusAndTyping) {
  RecordingForm* form = MakeOwnerForm(400, 300);
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  PumpFor(100);
  RECT arrows;
  GetClientRect(spin->arrows->hwnd, &arrows);
  const POINT arrowFace = {arrows.right / 2, 2};
  const COLORREF face = ScreenPixel(spin->arrows->hwnd, arrowFace);
  EXPECT_NE(face, RGB(255, 255, 255)) << "the up arrow's face before";
  RECT r;
  GetClientRect(spin->hwnd, &r);
  UserClick(spin->hwnd, {8, r.bottom / 2});
  EXPECT_EQ(ScreenPixel(spin->arrows->hwnd, arrowFace), face) << "after the click";
  UserType(L"12345678901234567890");
  EXPECT_EQ(ScreenPixel(spin->arrows->hwnd, arrowFace), face) << "after typing";
  SetFocus(other->hwnd);
  EXPECT_EQ(ScreenPixel(spin->arrows->hwnd, arrowFace), face) << "after the focus left";
  delete form;
}

// The arrows step a number: a typed text that is no number, or a number beyond a double, is
// refused first (held arrows stop there), one beyond a limit is taken limited and stepped from; an
// expression stays as typed. (A typed 1e400 was the largest double, or half of it, at an arrow of a
// field without limits that doubles its value.)
TEST(SpinEdit, ArrowsReadTheTypedTextFirst) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 10, 1, 0, 120);
  auto* unlimited = new CQelSpinEdit(form, 0, false, 0, 0, 2, 0, 120);
  unlimited->multiplicative = true;
  auto* expression = new CQelSpinEdit(form, 0, false, 0, 0, 2, 0, 120);
  expression->keepOnFocusLoss = true;
  expression->multiplicative = true;
  struct Case {
    CQelSpinEdit* field;
    const wchar_t* typed;
    DWORD hold;
    std::u16string shown;
    std::u16string message;  // empty: none
  } cases[] = {
      {spin, L"abc", 1000, u"2", u"Введено не число: \"abc\""},
      {spin, L"", user_mouse::kQuickClick, u"2", u"Поле пусто: введите число"},
      {spin, L"4,5", user_mouse::kQuickClick, u"5.5", u""},
      {spin, L"40", user_mouse::kQuickClick, u"10", u""},
      {spin, L"1e400", user_mouse::kQuickClick, u"2", u"Введено не конечное число: \"1e400\""},
      {unlimited, L"1e400", user_mouse::kQuickClick, u"2", u"Введено не конечное число: \"1e400\""},
      {unlimited, L"-1e400", user_mouse::kQuickClick, u"2", u"Введено не конечное число: \"-1e400\""},
      {unlimited, L"1e309", 1000, u"2", u"Введено не конечное число: \"1e309\""},
      {expression, L"1e400", user_mouse::kQuickClick, u"1e400", u""},
      {expression, L"2*3", user_mouse::kQuickClick, u"2*3", u""},
      {expression, L"k", user_mouse::kQuickClick, u"k", u""},
      {expression, L"3", user_mouse::kQuickClick, u"6", u""},
  };
  for (const Case& c : cases) {
    const std::string name = AsNarrowForTest(c.typed);
    c.field->SetValue(2);
    SetFocus(c.field->hwnd);
    Type(c.field, c.typed);
    if (!*c.typed) c.field->Send(WM_CLEAR);
    g_recordingDialogs.messages.clear();
    ClickSpinArrow(c.field, true, c.hold);
    PumpFor(100);
    EXPECT_EQ(TextOf(c.field->hwnd), c.shown) << name;
    if (c.message.empty()) {
      EXPECT_TRUE(g_recordingDialogs.messages.empty()) << name;
    } else {
      EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{c.message}) << name << ": said once";
      EXPECT_EQ(GetFocus(), c.field->hwnd) << name;
    }
  }
  EXPECT_EQ(GetCapture(), nullptr);
  delete form;
}

// The focus given by a program or by Tab selects the whole text, so that typing replaces it; a
// click into the field places the caret where it was clicked.
TEST(SpinEdit, FocusSelectsTheTextAndAClickPlacesTheCaret) {
  RecordingForm* form = MakeOwnerForm();
  auto* first = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  auto* second = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  first->SetValue(12.5);
  second->SetValue(34);
  PumpFor(50);
  auto selection = [](CQelSpinEdit* spin) {
    DWORD start = 0, end = 0;
    spin->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return std::make_pair(start, end);
  };
  SetFocus(first->hwnd);
  EXPECT_EQ(selection(first), std::make_pair(DWORD{0}, DWORD{4})) << "given by the program";
  UserPressInProgramLoop(VK_TAB);
  ASSERT_EQ(GetFocus(), second->hwnd);
  EXPECT_EQ(selection(second), std::make_pair(DWORD{0}, DWORD{2})) << "given by Tab";
  UserType(L"9");
  EXPECT_EQ(TextOf(second->hwnd), u"9") << "typing replaces the text";
  RECT r;
  GetClientRect(first->hwnd, &r);
  UserClick(first->hwnd, {2, r.bottom / 2});
  ASSERT_EQ(GetFocus(), first->hwnd);
  EXPECT_EQ(selection(first), std::make_pair(DWORD{0}, DWORD{0})) << "a click before the text";
  delete form;
}

// A number beyond a limit is shown limited before a clicked button acts: the click that leaves the
// field is taken back once, the next one acts. Cancel acts at once.
TEST(SpinEdit, AClickedButtonActsOnceTheCorrectedValueIsShown) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 10, 1, 0, 100);
  auto* ok = new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 41, QEL_POS_AUTO, 80, 25, nullptr, 0);
  PumpFor(50);
  auto presses = [form] {
    int n = 0;
    for (const RecordedMessage& m : form->log) n += m.message == WM_COMMAND && LOWORD(m.wParam) == 41;
    return n;
  };
  RECT r;
  GetClientRect(ok->hwnd, &r);
  const POINT middle = {r.right / 2, r.bottom / 2};
  struct Case {
    const wchar_t* typed;
    std::u16string shown;
    int pressesFirst;
  } cases[] = {{L"50", u"10", 0}, {L"-50", u"0", 0}, {L"7", u"7", 1}};
  for (const Case& c : cases) {
    const std::string name = AsNarrowForTest(c.typed);
    spin->SetValue(5);
    SetFocus(spin->hwnd);
    spin->Send(EM_SETSEL, 0, -1);
    UserType(c.typed);
    form->log.clear();
    UserClick(ok->hwnd, middle);
    EXPECT_EQ(presses(), c.pressesFirst) << name;
    EXPECT_EQ(TextOf(spin->hwnd), c.shown) << name;
    if (c.pressesFirst == 0) {
      EXPECT_EQ(GetFocus(), spin->hwnd) << name << ": back in the field";
      // Beside the first click's place: two clicks at one place make a double click.
      UserClick(ok->hwnd, {middle.x + 10, middle.y});
      EXPECT_EQ(presses(), 1) << name << ": the second click acts";
    }
  }
  delete form;
}

TEST(SpinEdit, IntegerStepTruncatesButStillReports) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 0, true, 0, 10, 0.5, 0, 80);
  spin->SetInt(4);
  ClickSpinArrow(spin, true);
  ClickSpinArrow(spin, false);
  EXPECT_EQ(spin->GetInt(), 4);
  EXPECT_EQ(SpinChanges(form, kSpinStepUp), 1);
  EXPECT_EQ(SpinChanges(form, kSpinStepDown), 1);
  auto* additive = new CQelSpinEdit(form, 0, false, 0, 0, 0.25, 0, 80);
  ClickSpinArrow(additive, false);
  EXPECT_EQ(additive->GetValue(), -0.25);
  delete form;
}

TEST(SpinEdit, ExpressionTextStaysAsTypedForTheOwnerToEvaluate) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 80);
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 0, 2, 0, 120);
  spin->keepOnFocusLoss = true;
  form->log.clear();
  SetFocus(spin->hwnd);
  Type(spin, L"2*3+1");
  SetFocus(other->hwnd);
  EXPECT_EQ(TextOf(spin->hwnd), u"2*3+1");
  EXPECT_EQ(SpinChanges(form, kSpinTyped), 0);
  EXPECT_NE(spin->Send(EM_GETMODIFY), 0);  // still marked as typed
  char16_t* text = spin->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(EvaluateRealExpression(text, nullptr), 7.0);
  std::free(text);
  delete form;
}

TEST(SpinEdit, TextMarginKeepsTextOffTheArrows) {
  RecordingForm* form = MakeOwnerForm();
  auto* spin = new CQelSpinEdit(form, 0, false, 0, 0, 1, 0, 120);
  const LRESULT margins = spin->Send(EM_GETMARGINS);
  EXPECT_EQ(HIWORD(margins), spin->arrowWidth + 2);
  RECT client, arrows;
  GetClientRect(spin->hwnd, &client);
  GetWindowRect(spin->arrows->hwnd, &arrows);
  MapWindowPoints(nullptr, spin->hwnd, reinterpret_cast<POINT*>(&arrows), 2);
  EXPECT_EQ(arrows.left, client.right - spin->arrowWidth - 2);
  // A resize keeps both.
  SetWindowPos(spin->hwnd, nullptr, 0, 0, 200, CQelSpinEdit::kHeight, SWP_NOMOVE | SWP_NOZORDER);
  GetClientRect(spin->hwnd, &client);
  GetWindowRect(spin->arrows->hwnd, &arrows);
  MapWindowPoints(nullptr, spin->hwnd, reinterpret_cast<POINT*>(&arrows), 2);
  EXPECT_EQ(arrows.left, client.right - spin->arrowWidth - 2);
  EXPECT_EQ(arrows.bottom - arrows.top, client.bottom - 3);
  EXPECT_EQ(HIWORD(spin->Send(EM_GETMARGINS)), spin->arrowWidth + 2);
  delete form;
}

TEST(SpinEdit, EditNoticesReachTheOwnerOnlyAfterTheFirstPainting) {
  RecordingForm* form = MakeOwnerForm();
  // On a panel: the form itself would see its direct children's raw notices before any reflection.
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_FILL, 0, 0, form);
  form->Realign();
  auto* spin = new CQelSpinEdit(panel, 9, false, 0, 0, 1, 0, 120);
  auto commandsFromSpin = [&] {
    int n = 0;
    for (const RecordedMessage& m : form->log) n += m.message == WM_COMMAND && m.lParam == reinterpret_cast<LPARAM>(spin->hwnd);
    return n;
  };
  form->log.clear();
  spin->SetValue(3);
  EXPECT_TRUE(spin->notYetPainted);
  EXPECT_EQ(commandsFromSpin(), 0);
  UpdateWindow(spin->hwnd);
  RedrawWindow(spin->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(spin->notYetPainted);
  spin->SetValue(4);
  EXPECT_GT(commandsFromSpin(), 0);
  delete form;
}

}  // namespace
