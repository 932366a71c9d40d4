// The contour dialog in the real main window: its OK cases, the harmonic-balance row, "Авто" run
// to its end, cancelled, closed under it, and a root that a run holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <typeinfo>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/hodograph_form.h"
#include "analysis/lfr_form.h"
#include "frequency_test_env.h"
#include "model/scheme_busy.h"
#include "platform/layout_math.h"
#include "ui/spin_edit.h"

namespace {

// A step: the open contour dialog gets the contour a - b and starts "Авто".
std::function<bool()> StartAuto() {
  // The step answers false while the dialog is not open yet, which leaves it to be tried again;
  // true hands over to the next step.
  return [] {
    CircuitDialog* d = OpenForm<CircuitDialog>();
    if (!d) return false;
    SelectNamed(d->fromList, u"a");
    SelectNamed(d->toList, u"b");
    // Posted, not sent: the step returns before the run starts, so the steps after it can act
    // while the run is going on.
    PostMessageW(d->hwnd, WM_COMMAND, kCircuitAutoCommand, 0);
    return true;
  };
}

// Holds one scheme per test in the shared main window. A test builds s first, then sends a command
// with steps that act inside the dialog's loop, and checks the captured values after the dialog
// has gone.
class CircuitDialogTest : public ::testing::Test {
 protected:
  // The main window and these globals outlive a test. The "Авто" tests leave g_harmonicBalance
  // set, one leaves 0.25 as the steady input, and the first leaves a and b remembered, so each
  // test starts by clearing them.
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_harmonicBalance = false;
    g_steadyInputValue = 0.0;
    main->lastFromPoint.clear();
    main->lastToPoint.clear();
  }
  // gtest calls TearDown before it destroys the fixture, so the child windows close while the
  // scheme in s still exists.
  void TearDown() override { CloseAllChildren(); }

  // generator -> a -> relay -> lag -> b, and a long side chain that makes a run of "Авто" last
  // long enough for a timer to act inside it.
  FrequencyScheme& RelayLoop() {
    s = std::make_unique<FrequencyScheme>(main);
    s->Chain({s->Add("Relay2"), s->Add("Aperiodic", {u"2", u"0.5"})});
    // The side chain starts at the generator and its last gain is linked to nothing, so it stays
    // off the path from a to b.
    blk::Block* previous = s->generator;
    for (int i = 0; i < kSideChain; ++i) {
      blk::Block* gain = s->Add("Proportional", {u"1"});
      FrequencyScheme::Link(previous, gain);
      previous = gain;
    }
    return *s;
  }
  // The lookup is by exact type, which is what makes the static_cast valid. A null result stays
  // null through the cast, so callers can test for it. s must be set before the call.
  LFRForm* Lfr() { return static_cast<LFRForm*>(main->FindChildForm(typeid(LFRForm), s->scheme)); }

  static constexpr int kSideChain = 1500;
  // Members are destroyed in reverse order, so the scheme in s goes before the notifier does.
  ScopedProgramNotifier notifier;
  MainForm* main = nullptr;
  std::unique_ptr<FrequencyScheme> s;
};

// A refused OK leaves the same dialog open, so four answers in a row go to one command: three are
// refused with a message each and the fourth is accepted.
TEST_F(CircuitDialogTest, OkRefusesUntilBothPointsDifferThenRemembersThem) {
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Aperiodic", {u"1", u"1"})});
  std::u16string title;
  // An empty name leaves that list as it was, so the choices add up: none and none, then a and
  // none, then a and a, then a and b.
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE,
               {AnswerContour(u"", u""),                         // nothing chosen
                AnswerContour(u"a", u""),                        // no end point
                AnswerContour(u"", u"a"),                        // the same point twice
                AnswerContour(u"", u"b", [&](CircuitDialog* d) { title = WindowText(d->hwnd); })});
  // An ASSERT, because the lines below index the first three messages and must not run on a
  // shorter list.
  ASSERT_EQ(g_appDialogs.messages.size(), 3u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Выберите точку начала контура!");
  EXPECT_EQ(g_appDialogs.messages[1], u"Выберите точку конца контура!");
  EXPECT_EQ(g_appDialogs.messages[2], u"Точки начала и конца должны быть разными точками!");
  EXPECT_EQ(title, u"Контур для построения ЛАЧХ/ФЧХ");
  EXPECT_EQ(main->lastFromPoint, u"a");
  EXPECT_EQ(main->lastToPoint, u"b");
  ASSERT_NE(Lfr(), nullptr);
  ASSERT_NE(Lfr()->plots, nullptr);
  EXPECT_EQ(std::u16string(Lfr()->plots->name), u"a - b");

  // The next dialog offers the remembered points; Escape changes nothing.
  std::u16string from, to;
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {[&] {
                 CircuitDialog* d = OpenForm<CircuitDialog>();
                 if (!d) return false;
                 // The texts are copied out inside the step, since the dialog and its lists are
                 // gone once the command returns.
                 from = GetItemSubText(d->fromList, GetSelectedItem(d->fromList), 0);
                 to = GetItemSubText(d->toList, GetSelectedItem(d->toList), 0);
                 PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
                 return true;
               }});
  EXPECT_EQ(from, u"a");
  EXPECT_EQ(to, u"b");
  // The one curve is from the accepted a - b above; the cancelled dialog added none.
  EXPECT_EQ(Lfr()->curveCount, 1);
}

// Whatever rows a caller asks for, the lists take the room they leave: the buttons end one row gap
// above the bottom, with no empty strip under them.
TEST_F(CircuitDialogTest, ButtonsEndOneGapAboveTheBottom) {
  // harmonicRowShown makes the first step click the box, which reveals the value field. A null
  // screenshot means that no picture is saved for that case.
  struct Case {
    const char* what;
    int command;
    bool harmonicRowShown;
    const char16_t* screenshot;
  };
  const Case kCases[] = {
      {"no option", CMD_FREQUENCY_RESPONSE, false, nullptr},
      {"harmonic balance", CMD_HODOGRAPH, true, nullptr},
      {"controller time", CMD_SYNTHESIZE_CONTROLLER, false, u"contour_controller_time.png"},
  };
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Aperiodic", {u"1", u"1"})});
  for (const Case& c : kCases) {
    // A value that is no real spacing: if the measuring step does not run, the comparison below
    // fails.
    int gap = -1;
    RunWithSteps(main, c.command,
                 {[&] {
                    CircuitDialog* d = OpenForm<CircuitDialog>();
                    if (!d) return false;
                    if (c.harmonicRowShown) d->harmonicBalanceCheck->Click();
                    return true;
                  },
                  [&] {
                    CircuitDialog* d = OpenForm<CircuitDialog>();
                    RECT client;
                    GetClientRect(d->hwnd, &client);
                    LONG lowest = 0;
                    // Walks the dialog's direct children to find the lowest bottom edge among the
                    // visible ones.
                    for (HWND child = GetWindow(d->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
                      // A hidden control still has a rectangle, so counting it could put the
                      // lowest edge under the last visible row.
                      if (!IsWindowVisible(child)) continue;
                      RECT r;
                      GetWindowRect(child, &r);
                      // GetWindowRect answers in screen coordinates. The RECT is passed as two
                      // points, so both corners are converted to the dialog's client area, where
                      // bottom can be compared with client.bottom.
                      MapWindowPoints(nullptr, d->hwnd, reinterpret_cast<POINT*>(&r), 2);
                      lowest = std::max(lowest, r.bottom);
                    }
                    // For example, a client height of 300 with the lowest control ending at 292
                    // gives a gap of 8.
                    gap = static_cast<int>(client.bottom - lowest);
                    const bool saved = !c.screenshot || SaveScreenshot(d->hwnd, c.screenshot);
                    EXPECT_TRUE(saved) << c.what;
                    PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
                    return true;
                  }});
    EXPECT_EQ(gap, layout::kFlowSpacing) << c.what;
  }
}

TEST_F(CircuitDialogTest, HarmonicRowShowsHidesAndStoresItsBox) {
  RelayLoop();
  // Each flag starts as the opposite of what is expected, so a step that did not run cannot pass.
  bool shownAtStart = true, shownChecked = false, shownUnchecked = true;
  RunWithSteps(main, CMD_HODOGRAPH, {[&] {
                 CircuitDialog* d = OpenForm<CircuitDialog>();
                 if (!d) return false;
                 shownAtStart = IsWindowVisible(d->steadyEdit->hwnd) != FALSE;
                 d->harmonicBalanceCheck->Click();
                 return true;
               },
                                     [&] {
                                       CircuitDialog* d = OpenForm<CircuitDialog>();
                                       shownChecked = IsWindowVisible(d->steadyEdit->hwnd) != FALSE;
                                       // The click itself stores the box in the global, while the
                                       // dialog is still open and without OK.
                                       EXPECT_TRUE(g_harmonicBalance);
                                       d->harmonicBalanceCheck->Click();
                                       return true;
                                     },
                                     [&] {
                                       CircuitDialog* d = OpenForm<CircuitDialog>();
                                       shownUnchecked = IsWindowVisible(d->steadyEdit->hwnd) != FALSE;
                                       PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
                                       return true;
                                     }});
  EXPECT_FALSE(shownAtStart);
  EXPECT_TRUE(shownChecked);
  EXPECT_FALSE(shownUnchecked);
  EXPECT_FALSE(g_harmonicBalance);
}

// "Авто" to its end gives the engine's value; every form is disabled meanwhile and restored after,
// the focus on the value.
TEST_F(CircuitDialogTest, AutoRunsToTheEngineValueWithEveryFormDisabled) {
  RelayLoop();
  g_harmonicBalance = true;
  double expected = 0;
  {
    // The expected value comes from the engine, called directly on the same scheme and points, so
    // the test holds no number of its own and checks that the dialog shows the same result.
    ContourRequest request;
    request.scheme = s->scheme;
    request.from = s->a;
    request.to = s->b;
    ContourResult result;
    ASSERT_EQ(ComputeSteadyInput(request, result, nullptr, &expected), ContourAnswer::kAccepted);
  }
  bool mainDisabled = false, dialogDisabled = false, waitSeen = false, focusOnValue = false, dialogEnabledAfter = false;
  double shown = -1;
  RunWithSteps(main, CMD_HODOGRAPH,
               {StartAuto(),
                [&] {
                  WaitingForm* wait = OpenForm<WaitingForm>();
                  if (!wait) return false;
                  waitSeen = true;
                  mainDisabled = !IsWindowEnabled(main->hwnd);
                  dialogDisabled = !IsWindowEnabled(OpenForm<CircuitDialog>()->hwnd);
                  return true;
                },
                [&] {
                  CircuitDialog* d = OpenForm<CircuitDialog>();
                  // The step before has already seen the waiting window, so "not computing" here
                  // means that the run has ended, not that it has yet to start.
                  if (!d || d->IsComputing()) return false;
                  shown = d->steadyEdit->GetValue();
                  focusOnValue = GetFocus() == d->steadyEdit->hwnd;
                  dialogEnabledAfter = IsWindowEnabled(d->hwnd) != FALSE;
                  PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
                  return true;
                }});
  EXPECT_TRUE(waitSeen);
  EXPECT_TRUE(mainDisabled);
  EXPECT_TRUE(dialogDisabled);
  EXPECT_DOUBLE_EQ(shown, expected);
  EXPECT_TRUE(focusOnValue);
  EXPECT_TRUE(dialogEnabledAfter);
  EXPECT_EQ(g_steadyInputValue, 0.0) << "only OK stores the value";
}

TEST_F(CircuitDialogTest, AutoCancelledKeepsTheOldValue) {
  RelayLoop();
  g_harmonicBalance = true;
  // The old value differs from the -1 that shown starts with, and 0.25 is exact in binary, so the
  // plain equality check below is enough.
  g_steadyInputValue = 0.25;
  double shown = -1;
  RunWithSteps(main, CMD_HODOGRAPH,
               {StartAuto(),
                [&] {
                  WaitingForm* wait = OpenForm<WaitingForm>();
                  if (!wait) return false;
                  wait->cancelButton->Click();
                  return true;
                },
                [&] {
                  CircuitDialog* d = OpenForm<CircuitDialog>();
                  if (!d || d->IsComputing()) return false;
                  shown = d->steadyEdit->GetValue();
                  PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
                  return true;
                }});
  EXPECT_EQ(shown, 0.25);
}

// A close of the dialog during "Авто" ends the run and then the dialog, which answers 0.
TEST_F(CircuitDialogTest, CloseDuringAutoEndsTheRunThenTheDialog) {
  RelayLoop();
  g_harmonicBalance = true;
  bool closedWhileRunning = false;
  RunWithSteps(main, CMD_HODOGRAPH,
               {StartAuto(),
                [&] {
                  if (!OpenForm<WaitingForm>()) return false;
                  CircuitDialog* d = OpenForm<CircuitDialog>();
                  // Sent, not posted, so the dialog has handled the close when the next line looks
                  // at it. It carries the OK result, yet the run's end must still turn the answer
                  // into 0.
                  SendMessageW(d->hwnd, WM_CLOSE, kModalOk, 0);
                  // Both must hold right after the close: the run is still going and the window
                  // still exists, so the close waits for the run.
                  closedWhileRunning = d->IsComputing() && IsWindow(d->hwnd);
                  return true;
                }});
  // Gives the dialog up to 50 turns of 10 ms to go away and stops as soon as it has. The limit
  // makes a dialog that stays open fail the checks below instead of hanging the test.
  for (int i = 0; i < 50 && OpenForm<CircuitDialog>(); ++i) {
    PumpPending();
    Sleep(10);
  }
  EXPECT_TRUE(closedWhileRunning);
  EXPECT_EQ(OpenForm<CircuitDialog>(), nullptr);
  EXPECT_EQ(OpenForm<WaitingForm>(), nullptr);
  EXPECT_EQ(main->FindChildForm(typeid(HodographForm), s->scheme), nullptr) << "result 0: nothing is drawn";
  EXPECT_TRUE(IsWindowEnabled(main->hwnd));
}

// While a run holds the root the contour commands are disabled and refuse: no dialog opens.
TEST_F(CircuitDialogTest, BusyRootRefusesTheContourCommands) {
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Aperiodic", {u"1", u"1"})});
  // The mark is a local, so it is released at the end of the test body, before TearDown closes the
  // windows and the scheme is destroyed.
  SchemeBusyMark busy(s->scheme);
  // Refreshes the buttons after the mark is set, as their enabled state is read below.
  main->UpdateCommands(true);
  for (int id : {CMD_FREQUENCY_RESPONSE, CMD_POPOV, CMD_HODOGRAPH, CMD_SIMPLIFY, CMD_SYNTHESIZE_CONTROLLER}) {
    bool opened = false;
    // Set up before the command is sent: a dialog that did open would hold SendMessageW in its
    // loop, and this step closes it so that the test fails rather than waits. It answers true
    // either way, since no dialog is the expected case.
    DriveModal({[&] {
      if (CircuitDialog* d = OpenForm<CircuitDialog>()) {
        opened = true;
        PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
      }
      return true;
    }});
    // Sent straight to the window, past the ribbon button, so the command's own refusal is tested
    // apart from the disabled button.
    SendMessageW(main->hwnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    PumpPending();
    EXPECT_FALSE(opened) << id;
    for (CQelRibbonButton* button : main->ribbonButtons)
      if (button->commandId == id) {
        EXPECT_FALSE(button->enabled) << id;
      }
  }
  // The transfer-function window reads the same blocks.
  SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSFER_FUNCTION, 0);
  PumpPending();
  // This command is checked by its window, looked up for this scheme, instead of by a contour
  // dialog.
  EXPECT_EQ(main->FindChildForm(typeid(WSForm), s->scheme), nullptr);
  for (CQelRibbonButton* button : main->ribbonButtons)
    if (button->commandId == CMD_TRANSFER_FUNCTION) {
      EXPECT_FALSE(button->enabled);
    }
}

}  // namespace
