// The syntheses of the main window: from a typed W(s) with the controller question, the
// controller of a contour, and the simplification; the transfer-function window's command.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <typeinfo>

#include "analysis/circuit_commands.h"
#include "blocks/arithmetic.h"
#include "blocks/linear.h"
#include "blocks/linear_picture.h"
#include "model/points.h"
#include "frequency_test_env.h"
#include "model/expression.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "support/typed_char.h"
#include "support/user_keys_ui.h"
#include "support/window_text_ui.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/spin_edit.h"

namespace {

// A step: the "Синтез регулятора" form gets the time and closes with the result.
std::function<bool()> AnswerTimeForm(double time, int result, bool* seen = nullptr) {
  return [=] {
    CQelForm* form = OpenForm<CQelForm>();
    if (!form || WindowText(form->hwnd) != u"Синтез регулятора") return false;
    for (HWND w = GetWindow(form->hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
      if (auto* edit = dynamic_cast<CQelSpinEdit*>(GetQelObject(w))) edit->SetValue(time);
    if (seen) *seen = true;
    PostMessageW(form->hwnd, WM_CLOSE, static_cast<WPARAM>(result), 0);
    return true;
  };
}

template <typename T>
std::vector<double> Gains(Scheme* scheme) {
  std::vector<double> gains;
  for (T* b : BlocksOf<T>(scheme)) gains.push_back(b->k);
  std::sort(gains.begin(), gains.end());
  return gains;
}

class SynthesisCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    CloseAllChildren();
    g_controllerTime = 0.1;
    main->lastTransferFunctionText.clear();
  }
  void TearDown() override {
    CloseAllChildren();
    g_controllerTime = 0.1;
  }
  // The synthesis from the text with the box answers; the new editor, or null.
  EditorForm* Synthesize(const char16_t* text, std::deque<int> answers, std::vector<std::function<bool()>> more = {}) {
    dialogs.answers = std::move(answers);
    std::vector<std::function<bool()>> steps = {AnswerInputBox(text)};
    for (auto& step : more) steps.push_back(step);
    RunWithSteps(main, CMD_SYNTHESIZE_STRUCTURE, steps);
    PumpPending();
    return dynamic_cast<EditorForm*>(main->ActiveChild());
  }

  ScopedProgramNotifier notifier;
  MainForm* main = nullptr;
  ScriptedAnswers dialogs;
};

TEST_F(SynthesisCommandTest, TypedForcingAnsweredNoIsOnePlainBlock) {
  main->UpdateCommands(true);
  for (CQelRibbonButton* b : main->ribbonButtons)
    if (b->commandId == CMD_SYNTHESIZE_STRUCTURE) {
      EXPECT_TRUE(b->enabled) << "enabled without a document";
    }
  EditorForm* editor = Synthesize(u"5*(10*s+1)", {IDNO});
  ASSERT_NE(editor, nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"Синтезируемая структура является регулятором?");
  EXPECT_EQ(editor->scheme->CountBlocks(), 1);
  std::vector<blk::Forcing*> forcing = BlocksOf<blk::Forcing>(editor->scheme);
  ASSERT_EQ(forcing.size(), 1u);
  EXPECT_NEAR(forcing[0]->k, 5.0, 1e-9);
  EXPECT_NEAR(forcing[0]->T, 10.0, 1e-9);
  EXPECT_TRUE(editor->modified) << "closing the new structure asks to save it";
  EXPECT_EQ(main->lastTransferFunctionText, u"5*(10*s+1)");
}

// Numbers no user chose fit their boxes in the program's own font: no "1.250000e-04" cut at a
// border, no "5.000000e+04" wrapped.
TEST_F(SynthesisCommandTest, SynthesisedNumbersFitTheirBoxes) {
  HDC dc = GetDC(main->hwnd);
  HFONT font = CreateFontW(blk::kBlockFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH,
                           AsWide(blk::kBlockFontFace));
  HGDIOBJ old = SelectObject(dc, font);
  for (const char16_t* typed : {u"5e4", u"1.25e-4/(50*s+1)", u"5e4/(0.002*s+1)"}) {
    const std::string name(typed, typed + StringLength(typed));
    EditorForm* editor = Synthesize(typed, {IDNO});
    ASSERT_NE(editor, nullptr) << name;
    int lines = 0;
    for (blk::Block* b = editor->scheme->firstBlock; b; b = b->next) {
      for (const std::u16string& line : blk::LinearPictureLines(*b)) {
        SIZE size = {};
        GetTextExtentPoint32W(dc, AsWide(line.c_str()), static_cast<int>(line.size()), &size);
        EXPECT_LT(size.cx, b->width) << name << ": " << b->GetClassName();
        ++lines;
      }
    }
    EXPECT_GE(lines, 1) << name;
    SaveScreenshot(editor->hwnd, u"synthesis_numbers.png");
  }
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(main->hwnd, dc);
}

TEST_F(SynthesisCommandTest, TypedPidAnsweredYesIsTheCascade) {
  bool seen = false;
  EditorForm* editor = Synthesize(u"-2*(s^2+s+1)", {IDYES}, {AnswerTimeForm(4.0, kModalOk, &seen)});
  ASSERT_TRUE(seen);
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(g_controllerTime, 4.0);
  EXPECT_EQ(Gains<blk::Proportional>(editor->scheme), (std::vector<double>{-0.25, 2.0}));
  EXPECT_EQ(Gains<blk::Integral>(editor->scheme), (std::vector<double>{2.0}));
  EXPECT_EQ(Gains<blk::Differential>(editor->scheme), (std::vector<double>{-1.0, -1.0, 2.0}));
  EXPECT_EQ(BlocksOf<blk::Substractor>(editor->scheme).size(), 2u);
}

TEST_F(SynthesisCommandTest, HelpOpensItsTopicAndAsksAgain) {
  EditorForm* editor = Synthesize(u"-2*(s^2+s+1)", {IDYES, IDNO}, {AnswerTimeForm(3.0, kControllerHelpResult)});
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(dialogs.messages.size(), 2u) << "the question asked again";
  ASSERT_EQ(dialogs.helpTopics.size(), 1u);
  EXPECT_EQ(dialogs.helpTopics[0], std::u16string(g_helpFilePath) + u"::/AskTctl.html");
  EXPECT_EQ(g_controllerTime, 3.0);
  EXPECT_TRUE(BlocksOf<blk::Substractor>(editor->scheme).empty()) << "No: a plain structure";
}

TEST_F(SynthesisCommandTest, CancelAndBadTextLeaveNoEditor) {
  EXPECT_EQ(Synthesize(u"-2*(s^2+s+1)", {IDCANCEL}), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1], u"Не удалось сгенерировать структуру!");
  EXPECT_TRUE(main->Children().empty());

  dialogs.messages.clear();
  EXPECT_EQ(Synthesize(u"s^0.5", {}), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"W(s): Невозможно возвести в указанную степень (введено \"s^0.5\")");
  EXPECT_TRUE(main->Children().empty());
  EXPECT_EQ(main->lastTransferFunctionText, u"s^0.5") << "kept after a bad text";

  // A text that stops inside its expression is refused, not read as 5*s.
  dialogs.messages.clear();
  EXPECT_EQ(Synthesize(u"5*(s+", {}), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"W(s): Не найдена \")\" (введено \"5*(s+\")");
  EXPECT_TRUE(main->Children().empty());

  // Nor is one with more after its end read as its start.
  dialogs.messages.clear();
  EXPECT_EQ(Synthesize(u"1/(s+1) abc", {}), nullptr);
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0], u"W(s): Неизвестная операция (введено \"1/(s+1) abc\")");
  EXPECT_TRUE(main->Children().empty());
}

// A W(s) typed with real keys may name only the variables of the active scheme: another name is
// refused with a message that names it and nothing is added to the scheme; W(s) = 1 needs no block
// and opens no scheme. It is read as arithmetic reads it: an operand missing, a grouping of the
// evaluator's own and a name that begins with a point are refused; a no-break space is a blank.
TEST_F(SynthesisCommandTest, TypedNamesMustBeVariablesOfTheActiveScheme) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* active = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(active, nullptr);
  ASSERT_TRUE(active->LoadFromFile(FixturePath("phase_portrait/oscillator_k.dalv").c_str()));
  SchemeVariable* k = active->scheme->variables->Find(u"k");
  ASSERT_NE(k, nullptr);
  k->value = 3;
  const int variablesBefore = active->scheme->variables->Count();
  auto typeIntoBox = [](const wchar_t* text) {
    return [text] {
      CQelForm* box = OpenForm<CQelForm>();
      HWND edit = GetFocus();
      if (!box || !edit || GetParent(edit) != box->hwnd) return false;
      for (const wchar_t* c = text; *c; ++c) SendTypedChar(*c);  // over the selected proposal
      user_keys::SendKey(VK_RETURN, false);
      user_keys::SendKey(VK_RETURN, true);
      return true;
    };
  };
  const std::u16string notHeld = u"\" не является ни числом, ни переменной активной схемы!";
  const std::u16string noBlock = u"W(s) = 1: для такой передаточной функции блоки не нужны.";
  struct Case {
    const wchar_t* typed;
    std::u16string message;  // empty: the structure is built
  } cases[] = {
      {L"k2/(s+1)", u"\"k2" + notHeld},
      {L"2*q", u"\"q" + notHeld},
      {L".5/(s+1)", u"W(s): число пишется с нулём перед точкой: 0.5 (введено \".5/(s+1)\")"},
      {L"10/(s+1)^*2", u"W(s): Неизвестная операция (введено \"10/(s+1)^*2\")"},
      {L"1/(*s+1)", u"W(s): Неизвестная операция (введено \"1/(*s+1)\")"},
      {L"1/(s+1)*2", u"W(s): \"1/(s+1)*2\" читается как 1/((s+1)*2); поставьте скобки: (1/(s+1))*2"},
      {L"1", noBlock},
      {L"s/s", noBlock},
      {L"2*k\u00A0/(s+1)", u""},
  };
  for (const Case& c : cases) {
    const std::string name = Utf8(AsU16(c.typed));
    dialogs.messages.clear();
    dialogs.answers = {IDNO};
    RunWithSteps(main, CMD_SYNTHESIZE_STRUCTURE, {typeIntoBox(c.typed)});
    PumpPending();
    EXPECT_EQ(main->lastTransferFunctionText, WithPlainBlanks(AsU16(c.typed))) << name;
    EXPECT_EQ(active->scheme->variables->Count(), variablesBefore) << name << ": no name brought in";
    if (!c.message.empty()) {
      EXPECT_EQ(dialogs.messages, std::vector<std::u16string>{c.message}) << name;
      EXPECT_EQ(main->Children().size(), 1u) << name << ": no new scheme";
      continue;
    }
    auto* built = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_TRUE(built && built != active) << name;
    std::vector<blk::Aperiodic*> lags = BlocksOf<blk::Aperiodic>(built->scheme);
    ASSERT_EQ(lags.size(), 1u) << name;
    EXPECT_EQ(lags[0]->k, 6.0) << name << ": k = 3 of the active scheme";
  }
}

// Pasted into the W(s) box (the clipboard, then Ctrl+V over the proposal) and OK clicked with the
// mouse: blanks alone are an empty box, which builds nothing, says nothing and keeps the proposal;
// a typographic minus is refused with the text to type; a sign before a bracketed sum is taken.
TEST_F(SynthesisCommandTest, PastedTextsAreReadByTheirCharacters) {
  DWORD pastedAt = 0;
  // The box's edit holds the proposal: it is selected whole with the keys and the text pasted over it.
  auto pasteAndClickOk = [&pastedAt](const char16_t* text) -> std::vector<std::function<bool()>> {
    return {
        [text, &pastedAt] {
          CQelForm* box = OpenForm<CQelForm>();
          HWND edit = GetFocus();
          if (!box || !edit || GetParent(edit) != box->hwnd) return false;
          if (!WriteClipboardText(box->hwnd, text, std::char_traits<char16_t>::length(text))) return false;
          UserPress(VK_END);
          UserPress(VK_HOME, {VK_SHIFT});
          UserPress('V', {VK_CONTROL});
          pastedAt = GetTickCount();
          return true;
        },
        // OK is clicked once the text is there, or after a while, so that a paste that went wrong
        // shows in what the command did rather than in a box left open.
        [text, &pastedAt] {
          CQelForm* box = OpenForm<CQelForm>();
          if (!box) return false;
          if (WindowText(GetFocus()) != text && GetTickCount() - pastedAt < 3000) return false;
          HWND ok = nullptr;
          for (HWND child = GetWindow(box->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            if (WindowText(child) == u"OK") ok = child;
          if (!ok) return false;
          RECT r;
          GetClientRect(ok, &r);
          user_mouse::MoveTo(ok, {r.right / 2, r.bottom / 2});
          user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
          return true;
        },
        [] {
          user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
          return true;
        },
    };
  };
  const struct {
    const char16_t* pasted;
    std::u16string message;  // empty: nothing said
    bool builds;
  } cases[] = {
      {u" \u00A0\u2009", u"", false},
      {u"1/(s\u22121)",
       u"W(s): символ \"\u2212\" (U+2212) не допускается в выражении; введите: 1/(s-1) (введено \"1/(s\u22121)\")",
       false},
      {u"-(2+3)*4/(s+1)", u"", true},
  };
  for (const auto& c : cases) {
    const std::string name = Utf8(c.pasted);
    CloseAllChildren();
    main->lastTransferFunctionText = u"1/(s+1)";
    dialogs.messages.clear();
    dialogs.answers = {IDNO};
    RunWithSteps(main, CMD_SYNTHESIZE_STRUCTURE, pasteAndClickOk(c.pasted));
    PumpPending();
    EXPECT_TRUE(ModalStepsDone()) << name;
    EXPECT_EQ(dialogs.messages, c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message})
        << name;
    auto* built = dynamic_cast<EditorForm*>(main->ActiveChild());
    if (!c.builds) {
      EXPECT_EQ(built, nullptr) << name;
      EXPECT_EQ(main->lastTransferFunctionText, c.message.empty() ? u"1/(s+1)" : c.pasted) << name;
      continue;
    }
    ASSERT_NE(built, nullptr) << name;
    std::vector<blk::Aperiodic*> lags = BlocksOf<blk::Aperiodic>(built->scheme);
    ASSERT_EQ(lags.size(), 1u) << name;
    EXPECT_EQ(lags[0]->k, -20.0) << name;
  }
}

TEST_F(SynthesisCommandTest, ControllerOfALagAndTheSimplification) {
  FrequencyScheme s(main);
  s.Chain({s.Add("Aperiodic", {u"3", u"2"})});
  RunWithSteps(main, CMD_SYNTHESIZE_CONTROLLER,
               {AnswerContour(u"a", u"b", [](CircuitDialog* d) { d->controllerTimeEdit->SetValue(1.0); })});
  auto* controller = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(controller, nullptr);
  ASSERT_NE(controller, s.editor);
  EXPECT_EQ(g_controllerTime, 1.0);
  EXPECT_EQ(BlocksOf<blk::Substractor>(controller->scheme).size(), 1u);
  std::vector<double> p = Gains<blk::Proportional>(controller->scheme);
  std::vector<double> i = Gains<blk::Integral>(controller->scheme);
  ASSERT_EQ(p.size(), 1u);
  ASSERT_EQ(i.size(), 1u);
  EXPECT_NEAR(p[0], 2.0 / 3, 1e-9);
  EXPECT_NEAR(i[0], 1.0 / 3, 1e-9);
  EXPECT_TRUE(controller->modified);

  s.editor->BringToFront();
  PumpPending();
  RunWithSteps(main, CMD_SIMPLIFY, {AnswerContour(u"a", u"b")});
  auto* simplified = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(simplified, nullptr);
  std::vector<blk::Aperiodic*> lag = BlocksOf<blk::Aperiodic>(simplified->scheme);
  ASSERT_EQ(lag.size(), 1u);
  EXPECT_NEAR(lag[0]->k, 3.0, 1e-9);
  EXPECT_NEAR(lag[0]->T, 2.0, 1e-9);
}

}  // namespace
