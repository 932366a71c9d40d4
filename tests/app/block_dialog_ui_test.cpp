// The standard parameter dialog on the real main window: its size, the enabling of a field by a
// check box, expressions kept as text, refused values, the change callback of every way out of
// the modal loop, the help page, and a screenshot of the integrating link's dialog.
#include <windows.h>

#include "app/block_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app_test_env.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/variables.h"
#include "platform/wide.h"
#include "support/recording_notifier.h"
#include "support/test_blocks.h"
#include "support/user_steps_ui.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/spin_edit.h"

namespace {

std::u16string Text(HWND window) {
  wchar_t text[300] = {};
  GetWindowTextW(window, text, 300);
  return AsU16(text);
}

int WindowHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

CQelButton* ButtonNamed(HWND form, const char16_t* text) {
  for (HWND w = GetWindow(form, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* b = dynamic_cast<CQelButton*>(GetQelObject(w)); b && Text(w) == text) return b;
  return nullptr;
}

// A block with one switch; and one with one double 0..10 ("Коэффициент").
class SwitchBlock : public PlainBlock {
 public:
  explicit SwitchBlock(Scheme* scheme) : PlainBlock(scheme, 0, 0) { blk::Parameter::InitBool(this, u"Вход & выход", &on); }
  bool on = false;
};
class GainBlock : public PlainBlock {
 public:
  explicit GainBlock(Scheme* scheme) : PlainBlock(scheme, 0, 0) {
    blk::Parameter::InitDouble(this, u"Коэффициент", &gain, 0, 10, 2);
    displayName = u"Усилитель";
  }
  double gain = 0.5;
};

// Runs the block's dialog; a one-shot thread timer acts on it from inside the modal loop, and a
// dialog the action left open is cancelled. Returns the modal result.
// The button's click as the system reports it to the dialog.
void PressOk(StdPropertyDialog* d) {
  SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(d->okButton->hwnd));
}

std::function<void(StdPropertyDialog*)> g_act;
void CALLBACK ActOnDialog(HWND, UINT, UINT_PTR timer, DWORD) {
  KillTimer(nullptr, timer);
  auto* dialog = dynamic_cast<StdPropertyDialog*>(GetQelObject(GetActiveWindow()));
  if (!dialog) return;
  g_act(dialog);
  if (IsWindow(dialog->hwnd) && !dialog->accepted && !dialog->closing) PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
}
int RunDialog(blk::Block* block, blk::ChangeCallback onChange, void* user, std::function<void(StdPropertyDialog*)> act) {
  g_act = std::move(act);
  SetTimer(nullptr, 0, 10, ActOnDialog);
  const int result = block->PropertyDialog(onChange, user);
  PumpPending();
  return result;
}

void CountCall(void* count) { ++*static_cast<int*>(count); }

class StdPropertyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_appDialogs.messages.clear();
    g_appDialogs.helpTopics.clear();
  }
  // The standard dialog of `block`, built but not run; deleted with its window at the end.
  StdPropertyDialog* Open(blk::Block* block) {
    dialogs_.push_back(new StdPropertyDialog(block, &CountCall, &calls));
    return dialogs_.back();
  }
  void TearDown() override {
    for (StdPropertyDialog* d : dialogs_) {
      d->ReleaseParameters();
      DestroyWindow(d->hwnd);
    }
    PumpPending();
  }
  CQelSpinEdit* Number(StdPropertyDialog* d, size_t i) { return d->fields.at(i).number; }
  void Type(CQelSpinEdit* field, const char16_t* text) {
    field->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(AsWide(text)));
    field->Send(EM_SETMODIFY, TRUE);
  }

  RecordingNotifier notifier;
  Scheme scheme;
  int calls = 0;
  std::vector<StdPropertyDialog*> dialogs_;
};

TEST_F(StdPropertyDialogTest, HeightsTitleAndControlsOfRealDialogs) {
  StdPropertyDialog* one = Open(new SwitchBlock(&scheme));
  EXPECT_EQ(WindowHeight(one->hwnd), 116) << "one check box, no hint";
  ASSERT_EQ(one->fields.size(), 1u);
  ASSERT_NE(one->fields[0].check, nullptr);
  EXPECT_EQ(Text(one->fields[0].check->hwnd), u"Вход && выход") << "the box shows the caption's '&' as written";
  StdPropertyDialog* gain = Open(new GainBlock(&scheme));
  EXPECT_EQ(WindowHeight(gain->hwnd), 206) << "one number field and the hint";
  EXPECT_EQ(Text(gain->hwnd), u"Усилитель");
  EXPECT_EQ(GetWindowLongW(gain->hwnd, GWL_STYLE) & 0x82C80000, 0x82C80000) << "popup, caption, system menu";
  RECT r;
  GetWindowRect(gain->hwnd, &r);
  EXPECT_EQ(r.right - r.left, 400);
  EXPECT_EQ(GetWindow(gain->hwnd, GW_OWNER), g_mainForm->hwnd);
  EXPECT_EQ(Text(Number(gain, 0)->hwnd), u"0.5");
  EXPECT_EQ(GetDlgCtrlID(Number(gain, 0)->hwnd), 819);

  // Choices: a drop-down list showing the value; the integer field 100 pixels wide.
  auto* all = new ParamBlock(&scheme);
  all->mode = 2;
  StdPropertyDialog* d = Open(all);
  ASSERT_EQ(d->fields.size(), 4u);
  ASSERT_NE(d->fields[1].choice, nullptr);
  EXPECT_EQ(d->fields[1].choice->Send(CB_GETCOUNT), 3);
  EXPECT_EQ(d->fields[1].choice->Send(CB_GETCURSEL), 2);
  EXPECT_EQ(WindowHeight(d->hwnd), StdPropertyDialogHeight(all));
  GetWindowRect(Number(d, 3)->hwnd, &r);
  EXPECT_EQ(r.right - r.left, 100);
}

TEST_F(StdPropertyDialogTest, IntegralTickingTheSwitchEnablesTheLimitAtOnce) {
  blk::Block* integral = CreateBlock(&scheme, "Integral");
  ASSERT_NE(integral, nullptr);
  StdPropertyDialog* d = Open(integral);
  ASSERT_EQ(d->fields.size(), 4u);
  CQelCheckBox* use = d->fields[2].check;
  ASSERT_NE(use, nullptr);
  HWND limit = Number(d, 3)->hwnd;
  EXPECT_FALSE(IsWindowEnabled(limit));
  use->Click();
  PumpPending();
  EXPECT_TRUE(IsWindowEnabled(limit)) << "before any OK";
  use->Click();
  PumpPending();
  EXPECT_FALSE(IsWindowEnabled(limit));
  // Every control lies inside the window, whatever the font.
  RECT client;
  GetClientRect(d->hwnd, &client);
  int index = 0;
  for (HWND w = GetWindow(d->hwnd, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT), ++index) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, d->hwnd, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_LE(r.bottom, client.bottom) << "child " << index;
    EXPECT_LE(r.right, client.right) << "child " << index;
  }
}

TEST_F(StdPropertyDialogTest, ExpressionStaysTextAndOkCreatesTheVariable) {
  auto* block = new GainBlock(&scheme);
  StdPropertyDialog* d = Open(block);
  Type(Number(d, 0), u"2*k");
  SetFocus(d->okButton->hwnd);  // the field loses the focus
  PumpPending();
  EXPECT_EQ(Text(Number(d, 0)->hwnd), u"2*k");
  PressOk(d);
  EXPECT_TRUE(d->accepted);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(std::u16string(block->firstParameter->text), u"2*k");
  EXPECT_EQ(block->gain, 2.0);
  SchemeVariable* k = scheme.variables->Find(u"k");
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->value, 1.0);
}

TEST_F(StdPropertyDialogTest, ValueOutOfRangeIsReportedAndTheDialogStaysOpen) {
  auto* block = new GainBlock(&scheme);
  StdPropertyDialog* d = Open(block);
  Type(Number(d, 0), u"12");
  PressOk(d);
  ASSERT_EQ(notifier.Messages().size(), 1u);
  EXPECT_EQ(notifier.Messages()[0], u"Параметр \"Коэффициент\" блока \"Усилитель\" не может быть больше 10!");
  EXPECT_FALSE(d->accepted) << "the dialog stays open";
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(block->gain, 0.5);
  EXPECT_EQ(std::u16string(block->firstParameter->text), u"0.5");
  EXPECT_EQ(Text(Number(d, 0)->hwnd), u"12") << "the field keeps what the user typed";
}

TEST_F(StdPropertyDialogTest, HelpOpensTheClassPage) {
  StdPropertyDialog* d = Open(CreateBlock(&scheme, "Integral"));
  ButtonNamed(d->hwnd, u"Помощь")->Click();
  PumpPending();
  ASSERT_EQ(g_appDialogs.helpTopics.size(), 1u);
  EXPECT_EQ(g_appDialogs.helpTopics[0], u"Z:\\dalv2023.chm::/Integral.html");
}

// Every way out of the modal loop: the callback's count, the modal result and the block after it.
TEST_F(StdPropertyDialogTest, ChangeCallbackRunsOnceAndOnlyForAnAcceptedOk) {
  auto ok = [](StdPropertyDialog* d) { PressOk(d); };
  auto type = [this](const char16_t* text) {
    return [this, text](StdPropertyDialog* d) { Type(Number(d, 0), text); };
  };
  auto cancel = [](StdPropertyDialog* d) { ButtonNamed(d->hwnd, u"Отмена")->Click(); };
  auto caption = [](StdPropertyDialog* d) { PostMessageW(d->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0); };
  using Step = std::function<void(StdPropertyDialog*)>;
  struct Case {
    const char* what;
    std::vector<Step> steps;
    int calls;
    int result;
    double gain;
  } cases[] = {
      {"OK with a valid value", {type(u"3"), ok}, 1, kModalOk, 3.0},
      {"two refused OKs, then Отмена", {type(u"-1"), ok, type(u"2,3"), ok, cancel}, 0, kModalCancel, 0.5},
      {"refused, then corrected", {type(u"20"), ok, type(u"4"), ok}, 1, kModalOk, 4.0},
      {"edit then the caption's close", {type(u"7"), caption}, 0, kModalClosed, 0.5},
  };
  for (const Case& c : cases) {
    auto* block = new GainBlock(&scheme);
    int count = 0;
    std::vector<double> gainsAfterSteps;
    bool focusOnField = false;
    const int result = RunDialog(block, &CountCall, &count, [&](StdPropertyDialog* d) {
      focusOnField = GetFocus() == Number(d, 0)->hwnd;
      for (const Step& step : c.steps) {
        step(d);
        gainsAfterSteps.push_back(block->gain);
      }
    });
    EXPECT_TRUE(focusOnField) << c.what << ": the first enabled field has the focus";
    EXPECT_EQ(count, c.calls) << c.what;
    EXPECT_EQ(result, c.result) << c.what;
    EXPECT_EQ(block->gain, c.gain) << c.what;
    if (c.calls == 0) {
      for (double g : gainsAfterSteps) EXPECT_EQ(g, 0.5) << c.what << ": the block unchanged after every step";
    }
    EXPECT_EQ(block->firstParameter->control, nullptr) << c.what;
    delete block;
  }
}

TEST_F(StdPropertyDialogTest, BlockWithoutParametersOpensNothing) {
  PlainBlock block(&scheme);
  EXPECT_EQ(block.PropertyDialog(&CountCall, &calls), kModalClosed);
  EXPECT_EQ(calls, 0);
}

// A plug-in's switch whose caption holds a '&', as the user meets it: the box shows the caption as
// written (pictured), a real click ticks it, the space bar unticks and ticks it again, and a real
// click on OK gives the block the ticked value.
TEST_F(StdPropertyDialogTest, ASwitchCaptionedWithAnAmpersandTicksByRealClicksAndKeys) {
  auto* block = new SwitchBlock(&scheme);
  std::vector<bool> ticks;
  bool saved = false;
  DriveModal({[&] {
    auto* d = OpenForm<StdPropertyDialog>();
    if (!d) return false;
    CQelCheckBox* box = d->fields.at(0).check;
    const auto ticked = [box] { return box->Send(BM_GETCHECK) == BST_CHECKED; };
    RECT r;
    GetClientRect(box->hwnd, &r);
    UserClick(box->hwnd, POINT{8, r.bottom / 2});
    ticks.push_back(ticked());
    UserPress(VK_SPACE);
    ticks.push_back(ticked());
    UserPress(VK_SPACE);
    ticks.push_back(ticked());
    saved = SaveScreenshot(d->hwnd, u"block_dialog_ampersand_switch.png");
    UserClickButtonReleasedInLoop(d->okButton->hwnd);
    return true;
  }});
  const int result = block->PropertyDialog(&CountCall, &calls);
  FinishModalSteps();
  EXPECT_EQ(ticks, (std::vector<bool>{true, false, true}));
  EXPECT_TRUE(saved);
  EXPECT_EQ(result, kModalOk);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(block->on);
  delete block;
}

// The integrating link's dialog as the user meets it, with the limit switched on.
TEST_F(StdPropertyDialogTest, ScreenshotOfTheIntegralDialog) {
  blk::Block* integral = CreateBlock(&scheme, "Integral");
  ASSERT_NE(integral, nullptr);
  *integral->firstParameter->next->next->BoolValue() = true;
  bool saved = false;
  RunDialog(integral, nullptr, nullptr, [&](StdPropertyDialog* d) {
    // Painted twice: the arrows of a field reach the screen a moment after their first paint.
    for (int pass = 0; pass < 2; ++pass) {
      RedrawWindow(d->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
      GdiFlush();
      Sleep(100);
    }
    saved = SaveScreenshot(d->hwnd, u"block_dialog_integral.png");
  });
  EXPECT_TRUE(saved);
}

}  // namespace
