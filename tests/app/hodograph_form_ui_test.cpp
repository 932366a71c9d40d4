// The hodograph window in the real main window: the harmonic balance of a relay loop, zooms and
// toggles, the Popov point and line, a curve far outside the picture, and one Popov window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <typeinfo>

#include "analysis/hodograph_form.h"
#include "frequency_test_env.h"
#include "support/fixtures.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/edits.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

// The window's picture painted into a bitmap of the paint box's size.
class Picture {
 public:
  explicit Picture(HodographForm* form) {
    RECT r;
    GetClientRect(form->paintBox->hwnd, &r);
    width = r.right;
    height = r.bottom;
    HDC screen = GetDC(nullptr);
    dc_ = CreateCompatibleDC(screen);
    bitmap_ = CreateCompatibleBitmap(screen, width, height);
    ReleaseDC(nullptr, screen);
    old_ = SelectObject(dc_, bitmap_);
    form->Paint(dc_, width, height);
  }
  ~Picture() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }
  int width = 0, height = 0;

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

class HodographFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_harmonicBalance = false;
    g_steadyInputValue = 0.0;
  }
  void TearDown() override { CloseAllChildren(); }

  HodographForm* Window() { return static_cast<HodographForm*>(main->FindChildForm(typeid(HodographForm), s->scheme)); }
  int WindowCount() {
    int n = 0;
    for (CustomMDIChild* child : main->Children())
      if (dynamic_cast<HodographForm*>(child) && child->scheme == s->scheme) ++n;
    return n;
  }
  // a -> ideal relay -> 1/(s(s+1)(s+2)) -> b
  void RelayLoop() {
    s = std::make_unique<FrequencyScheme>(main);
    s->Chain({s->Add("Relay2"), s->Add("Integral", {u"1"}), s->Add("Aperiodic", {u"1", u"1"}),
              s->Add("Aperiodic", {u"0.5", u"0.5"})});
  }
  // a -> wide limits around a gain k (the nonlinear part, of sector bound k) -> 1/(s+1)^3 -> b
  void PopovLoop(const char16_t* k) {
    s = std::make_unique<FrequencyScheme>(main);
    s->Chain({s->Add("LimitBlock", {u"1000", u"-1000"}), s->Add("Proportional", {k}),
              s->Add("LimitBlock", {u"1000", u"-1000"}), s->Add("Aperiodic", {u"1", u"1"}),
              s->Add("Aperiodic", {u"1", u"1"}), s->Add("Aperiodic", {u"1", u"1"})});
  }

  ScopedProgramNotifier notifier;
  MainForm* main = nullptr;
  std::unique_ptr<FrequencyScheme> s;
};

TEST_F(HodographFormTest, RelayLoopShowsBothCurvesAndItsOscillation) {
  RelayLoop();
  RunWithSteps(main, CMD_HODOGRAPH, {AnswerContour(u"a", u"b", [](CircuitDialog* d) {
                 if (!d->harmonicBalanceCheck->IsChecked()) d->harmonicBalanceCheck->Click();
               })});
  HodographForm* form = Window();
  ASSERT_NE(form, nullptr) << (g_appDialogs.messages.empty() ? "" : Utf8(g_appDialogs.messages[0]));
  EXPECT_EQ(WindowText(form->hwnd), u"Годограф");
  ASSERT_NE(form->plots, nullptr);
  auto* data = dynamic_cast<HodoCustomData*>(form->plots->data);
  ASSERT_NE(data, nullptr);
  EXPECT_GT(data->hodograph.count, 100);
  EXPECT_GT(data->ekku.count, 6000);
  EXPECT_TRUE(IsWindowEnabled(form->ekkuToggle->hwnd));
  EXPECT_TRUE(form->ekkuToggle->down);
  EXPECT_TRUE(IsWindowVisible(form->textPane->hwnd));
  // One stable oscillation near Octave's margin: ω = 1.414214 rad/s, A = 4/(6π) = 0.212207.
  const std::u16string text = WindowText(form->textPane->hwnd);
  const std::u16string head = u"График a - b: Устойчивые колебания: ω=";
  ASSERT_EQ(text.rfind(head, 0), 0u) << Utf8(text);
  const double omega = std::stod(Utf8(text.substr(head.size(), 4)));
  const size_t amplitudeAt = text.find(u"Ампл.=");
  ASSERT_NE(amplitudeAt, std::u16string::npos);
  const double amplitude = std::stod(Utf8(text.substr(amplitudeAt + 6, 6)));
  EXPECT_NEAR(omega, 1.414214, 0.025 * 1.414214);
  EXPECT_NEAR(amplitude, 0.212207, 0.025 * 0.212207);
  EXPECT_EQ(text.find(u"График", 1), std::u16string::npos) << "one crossing";
  EXPECT_EQ(form->textPane->Send(EM_GETFIRSTVISIBLELINE), 0) << "the conclusion in sight";
  RECT hodographToggle, ekkuToggle;
  GetWindowRect(form->hodographToggle->hwnd, &hodographToggle);
  GetWindowRect(form->ekkuToggle->hwnd, &ekkuToggle);
  EXPECT_GE(ekkuToggle.left, hodographToggle.right) << "the widened toggles side by side";
  EXPECT_EQ(form->view.plane.scale, 200.0) << "a new window keeps 200 pixels a unit";
  EXPECT_TRUE(SaveScreenshot(form->hwnd, u"hodograph_relay.png"));
}

// Ctrl+C typed after a click on the picture copies the window's table, as the ribbon's "Копировать"
// does there (it copied nothing); typed in the text pane it copies the pane's selected text.
TEST_F(HodographFormTest, CtrlCCopiesTheTableAndInTheTextPaneItsText) {
  RelayLoop();
  RunWithSteps(main, CMD_HODOGRAPH, {AnswerContour(u"a", u"b", [](CircuitDialog* d) {
                 if (!d->harmonicBalanceCheck->IsChecked()) d->harmonicBalanceCheck->Click();
               })});
  HodographForm* form = Window();
  ASSERT_NE(form, nullptr);
  ASSERT_TRUE(IsWindowVisible(form->textPane->hwnd));
  SetForegroundWindow(main->hwnd);
  RECT r;
  GetClientRect(form->paintBox->hwnd, &r);
  UserClick(form->paintBox->hwnd, {r.right - 5, 5});
  EmptyTheClipboard();
  UserPress('C', {VK_CONTROL});
  PumpPending();
  EXPECT_EQ(ClipboardText().substr(0, 13), u"a - b. Ампл.\t");
  GetClientRect(form->textPane->hwnd, &r);
  UserClick(form->textPane->hwnd, {r.right / 2, r.bottom / 2});
  UserPress('A', {VK_CONTROL});
  EmptyTheClipboard();
  UserPress('C', {VK_CONTROL});
  PumpPending();
  EXPECT_EQ(ClipboardText(), WindowText(form->textPane->hwnd));
}

TEST_F(HodographFormTest, ZoomsToggleAndRubberBand) {
  RelayLoop();
  RunWithSteps(main, CMD_HODOGRAPH, {AnswerContour(u"a", u"b")});
  HodographForm* form = Window();
  ASSERT_NE(form, nullptr);
  EXPECT_FALSE(IsWindowEnabled(form->ekkuToggle->hwnd)) << "no -1/Wнч(A) curve without the harmonic balance";
  const LPARAM box = reinterpret_cast<LPARAM>(form->paintBox->hwnd);
  SendMessageW(form->hwnd, QM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), box);
  EXPECT_DOUBLE_EQ(form->view.plane.scale, 300.0);
  EXPECT_TRUE(form->manualScale);
  // A toggle keeps a manual zoom ...
  form->hodographToggle->SetDown(false);
  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->hodographToggle->hwnd));
  EXPECT_DOUBLE_EQ(form->view.plane.scale, 300.0);
  // ... and rescales after "Авто масштаб": with nothing shown mx = my = 1.
  SendMessageW(form->hwnd, WM_COMMAND, kHodographAutoScaleCommand, 0);
  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->hodographToggle->hwnd));
  RECT client;
  GetClientRect(form->hwnd, &client);
  EXPECT_DOUBLE_EQ(form->view.plane.scale, std::min(client.right / 2.1, (client.bottom - 51) / 2.1));
  EXPECT_FALSE(form->manualScale);
  // Hovering finds nothing while the hodograph is hidden.
  SendMessageW(form->hwnd, QM_MOUSEMOVE, static_cast<WPARAM>(box), MAKELPARAM(10, 10));
  EXPECT_FALSE(form->markerShown);
  // A press moved 5 pixels is a click, not a rubber band.
  const double scale = form->view.plane.scale;
  SendMessageW(form->hwnd, QM_LBUTTONDOWN, static_cast<WPARAM>(box), MAKELPARAM(100, 100));
  SendMessageW(form->hwnd, QM_MOUSEMOVE, static_cast<WPARAM>(box), MAKELPARAM(105, 105));
  SendMessageW(form->hwnd, QM_LBUTTONUP, static_cast<WPARAM>(box), MAKELPARAM(105, 105));
  EXPECT_EQ(form->view.plane.scale, scale);
  EXPECT_FALSE(form->manualScale);
  // Zoom buttons.
  SendMessageW(form->hwnd, WM_COMMAND, kHodographZoomOutCommand, 0);
  EXPECT_DOUBLE_EQ(form->view.plane.scale, scale / 1.5);
}

// The Popov point is red without a line (k = 8.8), green with its line (k = 7.2).
TEST_F(HodographFormTest, PopovPointAndLine) {
  struct Case {
    const char16_t* k;
    double bound;
    COLORREF point;
    bool line;
  } const cases[] = {{u"8.8", 8.8, 0x0000FF, false}, {u"7.2", 7.2, 0x00CC00, true}};
  for (const Case& c : cases) {
    PopovLoop(c.k);
    RunWithSteps(main, CMD_POPOV, {AnswerContour(u"a", u"b")});
    HodographForm* form = Window();
    ASSERT_NE(form, nullptr) << Utf8(c.k) << (g_appDialogs.messages.empty() ? "" : Utf8(g_appDialogs.messages[0]));
    EXPECT_EQ(WindowText(form->hwnd), u"Критерий Попова");
    auto* data = dynamic_cast<HodoCustomData*>(form->plots->data);
    ASSERT_NE(data, nullptr);
    EXPECT_DOUBLE_EQ(data->popovBound, c.bound);
    Picture picture(form);
    const int x = picture.width / 2 + static_cast<int>(200.0 * (-1.0 / c.bound));
    const int y = picture.height / 2;
    EXPECT_EQ(picture.At(x, y), c.point) << Utf8(c.k);
    // The line passes 60 pixels from the point in one direction or the other.
    const double angle = data->popovLineAngle;
    bool lineSeen = false;
    for (int side : {-1, 1}) {
      const int px = x + static_cast<int>(side * 60 * std::cos(angle));
      const int py = y - static_cast<int>(side * 60 * std::sin(angle));
      lineSeen = lineSeen || picture.At(px, py) == 0x66CC00;
    }
    EXPECT_EQ(lineSeen, c.line) << Utf8(c.k);
    if (c.line) {
      EXPECT_TRUE(SaveScreenshot(form->hwnd, u"hodograph_popov.png"));
    }
    CloseAllChildren();
  }
}

TEST_F(HodographFormTest, PopovTwiceLeavesOneWindow) {
  PopovLoop(u"7.2");
  RunWithSteps(main, CMD_POPOV, {AnswerContour(u"a", u"b")});
  RunWithSteps(main, CMD_POPOV, {AnswerContour(u"a", u"b")});
  PumpPending();
  EXPECT_EQ(WindowCount(), 1);
  ASSERT_NE(Window(), nullptr);
  EXPECT_EQ(Window()->plots->next, nullptr) << "the new window holds only the new curve";
}

// 1/s² starts a million units to the left: it is drawn clipped, up to the picture's edge.
TEST_F(HodographFormTest, DoubleIntegratorIsClippedAtTheEdge) {
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Integral", {u"1"}), s->Add("Integral", {u"1"})});
  RunWithSteps(main, CMD_HODOGRAPH, {AnswerContour(u"a", u"b")});
  HodographForm* form = Window();
  ASSERT_NE(form, nullptr);
  Picture picture(form);
  EXPECT_EQ(picture.At(1, picture.height / 2), form->plots->colour);
  EXPECT_EQ(picture.At(picture.width / 4, picture.height / 2), form->plots->colour);
}

}  // namespace
