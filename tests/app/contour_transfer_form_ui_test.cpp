// The transfer-function window in the real main window: one window a root, "Вывести" and its
// refusals, the copy text and the factored form built once.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "analysis/contour_transfer_form.h"
#include "frequency_test_env.h"
#include "model/format.h"
#include "support/fixtures.h"
#include "ui/buttons.h"
#include "ui/group_boxes.h"

namespace {

// Clicks the radio button instead of setting a field, so the window's own reaction to the choice
// runs. Index 0 is the polynomial form, 1 the factored one.
void ChooseForm(WSForm* form, int index) {
  static_cast<CQelRadio*>(form->formChoice->items[static_cast<size_t>(index)])->Click();
  PumpPending();
}

// Each test gets a fresh scheme with one aperiodic block between points a and b. TearDown closes
// the child windows while the scheme helper still exists, as members are destroyed only after it.
class TransferFunctionWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    // The message list is global: the test that expects exactly one message needs it empty here.
    g_appDialogs.messages.clear();
    main->lastFromPoint.clear();
    main->lastToPoint.clear();
    // An empty clipboard at the start lets a test tell a refused copy from old text.
    EmptyTheClipboard();
    s = std::make_unique<FrequencyScheme>(main);
    s->Chain({s->Add("Aperiodic", {u"2", u"1"})});
  }
  void TearDown() override { CloseAllChildren(); }
  // The cast relies on the search by exact type; a null result stays null, so callers assert on it
  // first.
  WSForm* Window() { return static_cast<WSForm*>(main->FindChildForm(typeid(WSForm), s->scheme)); }
  // Counts these windows whatever scheme they belong to, so a duplicate can't be missed.
  int WindowCount() {
    int n = 0;
    for (CustomMDIChild* child : main->Children()) n += dynamic_cast<WSForm*>(child) ? 1 : 0;
    return n;
  }
  bool CalculateEnabled(WSForm* form) { return IsWindowEnabled(form->calculateButton->hwnd) != FALSE; }

  ScopedProgramNotifier notifier;
  MainForm* main = nullptr;
  std::unique_ptr<FrequencyScheme> s;
};

TEST_F(TransferFunctionWindowTest, OneWindowAndItsCopies) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSFER_FUNCTION, 0);
  PumpPending();
  // The editor takes the front first, so the later check of the active child shows that the second
  // command brought the existing window back.
  s->editor->BringToFront();
  PumpPending();
  SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSFER_FUNCTION, 0);
  PumpPending();
  EXPECT_EQ(WindowCount(), 1);
  WSForm* form = Window();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(main->ActiveChild(), form);
  EXPECT_FALSE(CalculateEnabled(form));
  EXPECT_FALSE(form->CanCopy());
  form->Copy();
  EXPECT_EQ(ClipboardText(), u"") << "nothing to copy before a result";

  SelectNamed(form->fromList, u"a");
  PumpPending();
  EXPECT_FALSE(CalculateEnabled(form));
  SelectNamed(form->toList, u"b");
  PumpPending();
  EXPECT_TRUE(CalculateEnabled(form));
  SendMessageW(form->hwnd, WM_COMMAND, kWsCalculateCommand, 0);
  ASSERT_TRUE(form->hasResult) << (g_appDialogs.messages.empty() ? "" : Utf8(g_appDialogs.messages[0]));
  EXPECT_EQ(main->lastFromPoint, u"a");
  form->Copy();
  // Numerator and denominator are both divided by 2: 2/(s + 1) becomes 1/(0.5s + 0.5).
  EXPECT_EQ(ClipboardText(), u"W(s) = 1 / (0.5* s + 0.5)") << "2/(s + 1) as the engine normalises it";
  EXPECT_TRUE(SaveScreenshot(form->hwnd, u"transfer_function_polynomials.png"));

  // The factored form is built when first chosen, once.
  ChooseForm(form, 1);
  EXPECT_TRUE(form->factoredReady);
  form->factored.delay = 123.0;  // a mark: a second build would copy the result's delay again
  ChooseForm(form, 0);
  ChooseForm(form, 1);
  EXPECT_EQ(form->factored.delay, 123.0);
  // The mark is taken out before the copy, so it can't affect the copied text.
  form->factored.delay = 0.0;
  form->Copy();
  // Only the beginning is compared: the factored form starts with the gain, 1/0.5 = 2.
  EXPECT_EQ(ClipboardText().rfind(u"W(s) = 2", 0), 0u) << Utf8(ClipboardText());
  EXPECT_TRUE(SaveScreenshot(form->hwnd, u"transfer_function_factors.png"));

  // "Обновить" drops both choices.
  SendMessageW(form->hwnd, WM_COMMAND, kWsRefreshCommand, 0);
  PumpPending();
  EXPECT_FALSE(CalculateEnabled(form));
}

TEST_F(TransferFunctionWindowTest, RenamedPointIsNotFound) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_TRANSFER_FUNCTION, 0);
  PumpPending();
  WSForm* form = Window();
  ASSERT_NE(form, nullptr);
  SelectNamed(form->fromList, u"a");
  SelectNamed(form->toList, u"b");
  // Renamed after the choice, so the window still asks for "a", a name the scheme no longer has.
  s->a->SetName(u"z");
  SendMessageW(form->hwnd, WM_COMMAND, kWsCalculateCommand, 0);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Точка \"a\" не найдена!");
  EXPECT_FALSE(form->hasResult);
  EXPECT_FALSE(form->CanCopy());
}

}  // namespace
