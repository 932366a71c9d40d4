// The log frequency responses window in the real main window: the cursor read-out, units, ranges,
// properties, a negative gain and a zero response, the table and the added curve.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <typeinfo>
#include <vector>

#include "analysis/lfr_form.h"
#include "frequency_test_env.h"
#include "support/cell_escape_ui.h"
#include "support/fixtures.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/grid.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"

namespace {

constexpr double kPi = 3.141592653589793;

std::u16string PartText(CQelStatusBar* bar, int part) {
  wchar_t text[512] = {};
  bar->Send(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  std::u16string shown = AsU16(text);
  while (!shown.empty() && shown[0] == u'\t') shown.erase(0, 1);
  return shown;
}

// Pixels of the colour in one picture of the window, painted into a bitmap.
int CountColour(LFRForm* form, bool phase, COLORREF colour) {
  RECT r;
  GetClientRect((phase ? form->phaseBox : form->amplitudeBox)->hwnd, &r);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right, r.bottom);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  form->PaintPicture(dc, r.right, r.bottom, phase);
  int n = 0;
  for (int y = 0; y < r.bottom; y += 1)
    for (int x = 0; x < r.right; x += 2) n += GetPixel(dc, x, y) == colour ? 1 : 0;
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return n;
}

class LfrFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_lfrFrequencyUnit = g_lfrAmplitudeUnit = g_lfrPhaseUnit = 0;
    EmptyTheClipboard();
  }
  void TearDown() override {
    CloseAllChildren();
    g_lfrFrequencyUnit = g_lfrAmplitudeUnit = g_lfrPhaseUnit = 0;
  }
  LFRForm* Window() { return static_cast<LFRForm*>(main->FindChildForm(typeid(LFRForm), s->scheme)); }
  LFRForm* Open(std::initializer_list<const char16_t*> lag) {
    s = std::make_unique<FrequencyScheme>(main);
    s->Chain({s->Add("Aperiodic", lag)});
    RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {AnswerContour(u"a", u"b")});
    return Window();
  }

  ScopedProgramNotifier notifier;
  MainForm* main = nullptr;
  std::unique_ptr<FrequencyScheme> s;
};

TEST_F(LfrFormTest, CursorAtOneRadianPerSecondOfALag) {
  LFRForm* form = Open({u"1", u"1"});
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(WindowText(form->hwnd), u"Амплитудно-частотная и фазово-частотная характеристики");
  RECT r;
  GetClientRect(form->amplitudeBox->hwnd, &r);
  // A view of two decades whose column i stands for ω = 1: (i + 0.5)·2/W + f0 = 0.
  const int column = r.right / 2;
  form->frequencyBar->low = -2.0 * (column + 0.5) / r.right;
  form->frequencyBar->high = form->frequencyBar->low + 2.0;
  SendMessageW(form->hwnd, WM_COMMAND, 0, reinterpret_cast<LPARAM>(form->frequencyBar->hwnd));
  SendMessageW(form->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(form->amplitudeBox->hwnd), MAKELPARAM(column, 20));
  EXPECT_EQ(form->cursorX, column);
  EXPECT_EQ(PartText(form->statusBar, 1), u"1 [рад/сек]");
  EXPECT_EQ(PartText(form->statusBar, 2), u"a - b:");
  EXPECT_EQ(PartText(form->statusBar, 3), u"-3.010 [дБ]/ -45.00 [°]");
  EXPECT_TRUE(SaveScreenshot(form->hwnd, u"lfr_lag_cursor.png"));

  // Hz: the read-out shows ω/2π.
  form->frequencyUnit->Send(CB_SETCURSEL, LFR_HERTZ);
  SendMessageW(form->hwnd, WM_COMMAND, MAKEWPARAM(kLfrFrequencyUnitId, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(form->frequencyUnit->hwnd));
  EXPECT_EQ(g_lfrFrequencyUnit, LFR_HERTZ);
  SendMessageW(form->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(form->amplitudeBox->hwnd), MAKELPARAM(column, 20));
  EXPECT_EQ(PartText(form->statusBar, 1), u"0.159155 [Гц]");
}

// A unit list opened by a click and the next unit highlighted with Down (the pictures follow it at
// once), then the list left by Escape or by a click on a picture: the box and the pictures show the
// unit in force again. (The box went back to it after the click, the pictures kept the highlighted
// unit; after Escape both kept it.)
TEST_F(LfrFormTest, AUnitListLeftWithoutAChoiceKeepsTheUnitInForce) {
  LFRForm* form = Open({u"1", u"1"});
  ASSERT_NE(form, nullptr);
  struct UnitList {
    CQelComboBox* box;
    const int* unit;
  };
  for (const UnitList& list : {UnitList{form->frequencyUnit, &form->units.frequency},
                               UnitList{form->amplitudeUnit, &form->units.amplitude},
                               UnitList{form->phaseUnit, &form->units.phase}}) {
    for (bool byEscape : {true, false}) {
      const int held = *list.unit;
      RECT r;
      GetClientRect(list.box->hwnd, &r);
      UserClick(list.box->hwnd, {r.right / 2 + (byEscape ? -10 : 10), r.bottom / 2});
      ASSERT_NE(list.box->Send(CB_GETDROPPEDSTATE), 0);
      UserPress(VK_DOWN);
      EXPECT_NE(*list.unit, held) << "the pictures follow the highlight";
      if (byEscape) {
        UserPress(VK_ESCAPE);
      } else {
        GetClientRect(form->amplitudeBox->hwnd, &r);
        UserClick(form->amplitudeBox->hwnd, {r.right / 2, r.bottom / 2});
      }
      EXPECT_EQ(list.box->Send(CB_GETDROPPEDSTATE), 0);
      EXPECT_EQ(list.box->Send(CB_GETCURSEL), held) << (byEscape ? "Escape" : "a click");
      EXPECT_EQ(*list.unit, held) << (byEscape ? "Escape" : "a click");
    }
  }
}

// Two schemes, a log-frequency window of each, a unit chosen by the keys in one window's list (in
// turn each list, each window): the other shows it in its list and draws on the value ranges the
// chooser has, a phase unit leaving them. (It drew «АЧХ [Ед]» on its old dB ranges while its list
// still read «дБ (20·lg(K))».)
TEST_F(LfrFormTest, AUnitChosenInOneWindowIsShownAndDrawnInTheOther) {
  LFRForm* first = Open({u"1", u"1"});
  const std::unique_ptr<FrequencyScheme> firstScheme = std::move(s);
  LFRForm* second = Open({u"1", u"1"});
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_NE(first, second);
  using Member = CQelComboBox* LFRForm::*;
  const struct {
    const char* name;
    Member box;
    int item;        // chosen with Down and Enter from the held 0
    bool ranges;     // the value ranges follow the unit
  } cases[] = {{"amplitude unit", &LFRForm::amplitudeUnit, 2, true},
               {"frequency unit", &LFRForm::frequencyUnit, 1, true},
               {"phase unit", &LFRForm::phaseUnit, 1, false}};
  auto rangesOf = [](LFRForm* form) {
    return std::vector<double>{form->amplitudeBar->low, form->amplitudeBar->high, form->phaseBar->low,
                               form->phaseBar->high};
  };
  int k = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LFRForm* chooser = k % 2 ? first : second;
    LFRForm* other = k++ % 2 ? second : first;
    const std::vector<double> before = rangesOf(other);
    chooser->BringToFront();
    PumpPending();
    CQelComboBox* box = chooser->*c.box;
    RECT r;
    GetClientRect(box->hwnd, &r);
    UserClick(box->hwnd, {r.right / 2, r.bottom / 2});
    ASSERT_NE(box->Send(CB_GETDROPPEDSTATE), 0);
    for (int i = 0; i < c.item; ++i) UserPress(VK_DOWN);
    UserPress(VK_RETURN);
    PumpPending();
    EXPECT_EQ((other->*c.box)->Send(CB_GETCURSEL), c.item) << "the other's list";
    EXPECT_TRUE(other->units == chooser->units) << "the other's units";
    EXPECT_TRUE(ProgramLfrUnits() == chooser->units) << "the program's units";
    EXPECT_EQ(rangesOf(other), c.ranges ? rangesOf(chooser) : before) << "the other's ranges";
  }
  // The other copies in the units it draws in.
  first->Copy();
  const std::vector<std::u16string> rows = SplitLines(ClipboardText());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], u"f [Гц]\tАмл. a - b [ед.]\tФаза a - b [рад]");
  first->BringToFront();
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(first->hwnd, u"lfr_units_of_another_window.png"));
}

// The tool bar's last box, "Ед.изм.фазы:", lies wholly in the window as it opens and after the
// frame is made narrower than the tool bar: the frame stops at the box's edge. (It was cut off in
// a window under some 800 pixels, and a narrower frame hid it whole.)
TEST_F(LfrFormTest, TheToolbarsLastBoxStaysInTheWindowHoweverNarrowTheFrame) {
  LFRForm* form = Open({u"1", u"1"});
  ASSERT_NE(form, nullptr);
  auto boxInside = [form] {
    RECT box, client;
    GetWindowRect(form->phaseUnit->hwnd, &box);
    MapWindowPoints(HWND_DESKTOP, form->hwnd, reinterpret_cast<POINT*>(&box), 2);
    GetClientRect(form->hwnd, &client);
    return box.right <= client.right;
  };
  EXPECT_TRUE(boxInside()) << "as opened";
  RECT frame;
  GetWindowRect(form->hwnd, &frame);
  SetWindowPos(form->hwnd, nullptr, 0, 0, 300, frame.bottom - frame.top, SWP_NOMOVE | SWP_NOZORDER);
  PumpPending();
  EXPECT_TRUE(boxInside()) << "narrowed";
  EXPECT_TRUE(SaveScreenshot(form->hwnd, u"lfr_narrowed.png"));
}

TEST_F(LfrFormTest, GainOfOneRangesAndTableRows) {
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Proportional", {u"1"})});
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {AnswerContour(u"a", u"b")});
  LFRForm* form = Window();
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(form->amplitudeBar->low, 0.0);
  EXPECT_EQ(form->amplitudeBar->high, 1.0);
  EXPECT_DOUBLE_EQ(form->phaseBar->low, -kPi / 2);
  EXPECT_EQ(form->phaseBar->high, 0.0);
  form->Copy();
  const std::vector<std::u16string> rows = SplitLines(ClipboardText());
  RECT r;
  GetClientRect(form->amplitudeBox->hwnd, &r);
  ASSERT_EQ(rows.size(), static_cast<size_t>(r.right) + 1) << "a header and a row a column";
  EXPECT_EQ(rows[0], u"f [рад/сек]\tАмл. a - b [дБ]\tФаза a - b [°]");
}

// A negative gain is drawn as |A| with the phase a half turn on; a zero response draws nothing
// and leaves its cells empty.
TEST_F(LfrFormTest, NegativeGainDrawnZeroResponseEmpty) {
  LFRForm* form = Open({u"-2", u"1"});
  ASSERT_NE(form, nullptr);
  EXPECT_GT(CountColour(form, false, form->plots->colour), 100);
  EXPECT_GT(CountColour(form, true, form->plots->colour), 100);
  EXPECT_NEAR(form->amplitudeBar->high, 20 * std::log10(2.0), 0.01) << "|A| of -2/(s+1) at ω = 0.01";
  ASSERT_TRUE(form->AddPlot(MakeLfrPlot(TransferFunction(0.0))));
  CircuitPlot* zero = form->plots->next;
  ASSERT_NE(zero, nullptr);
  zero->colour = 0x0000FF;
  EXPECT_EQ(CountColour(form, false, 0x0000FF), 0);
  EXPECT_EQ(CountColour(form, true, 0x0000FF), 0);
  form->Copy();
  const std::vector<std::u16string> rows = SplitLines(ClipboardText());
  ASSERT_GT(rows.size(), 2u);
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_GE(rows[i].size(), 2u);
    EXPECT_EQ(rows[i].substr(rows[i].size() - 2), u"\t\t") << i;
  }
}

TEST_F(LfrFormTest, AddedCurveAndPropertiesRelabel) {
  s = std::make_unique<FrequencyScheme>(main);
  s->Chain({s->Add("Aperiodic", {u"1", u"1"})});
  FrequencyScheme::Link(s->generator, s->AddPoint(u"c"));
  RunWithSteps(main, CMD_FREQUENCY_RESPONSE, {AnswerContour(u"a", u"b")});
  LFRForm* form = Window();
  ASSERT_NE(form, nullptr);
  // "Добавить" offers no points of its own: both are chosen.
  bool preselected = true;
  DriveModal({[&] {
                CircuitDialog* d = OpenForm<CircuitDialog>();
                if (!d) return false;
                preselected = GetSelectedItem(d->fromList) >= 0 || GetSelectedItem(d->toList) >= 0;
                return true;
              },
              AnswerContour(u"a", u"c")});
  SendMessageW(form->hwnd, WM_COMMAND, kLfrAddCommand, 0);
  PumpPending();
  EXPECT_FALSE(preselected);
  ASSERT_EQ(form->curveCount, 2) << (g_appDialogs.messages.empty() ? "" : Utf8(g_appDialogs.messages[0]));
  EXPECT_EQ(std::u16string(form->plots->next->name), u"a - c");
  EXPECT_EQ(PartText(form->statusBar, 4), u"a - c:");
  // "Свойства графиков": a curve's name is one line, so two lines pasted into it (a real click into
  // the name, a real Ctrl+V) are refused with a word and the name kept. The labels lose their colons.
  g_appDialogs.messages.clear();
  DriveModal({[] {
    CircuitPropertyDialog* d = OpenForm<CircuitPropertyDialog>();
    if (!d) return false;
    EXPECT_TRUE(WriteClipboardText(d->hwnd, u"один\r\nдва", 9));
    RECT cell;
    EXPECT_TRUE(d->grid->GetCellRect(1, 1, &cell));
    UserClick(d->grid->hwnd, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
    UserPress('V', {VK_CONTROL});
    UserPress(VK_RETURN);
    PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  SendMessageW(form->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  PumpPending();
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{kSeveralLinesRefusal});
  EXPECT_EQ(std::u16string(form->plots->name), u"a - b");
  EXPECT_EQ(PartText(form->statusBar, 2), u"a - b");
  EXPECT_EQ(PartText(form->statusBar, 4), u"a - c");

  // Escape in a name's editor (a real click, typing, a real Escape in the dialog's loop) ends the
  // edit alone, the typed name kept as Enter keeps it; the next Escape closes the dialog.
  CellEscapeSeen escaped;
  DriveModal(EscapeInCellSteps(
      []() -> CQelGrid* {
        CircuitPropertyDialog* d = OpenForm<CircuitPropertyDialog>();
        return d ? d->grid : nullptr;
      },
      1, 1, L"ab", escaped, true));
  SendMessageW(form->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  PumpPending();
  EXPECT_TRUE(escaped.editorOpened);
  EXPECT_TRUE(escaped.dialogOpen) << "Escape in the name's editor left the dialog open";
  EXPECT_TRUE(escaped.editorClosed);
  EXPECT_EQ(escaped.cellText, u"ab");
  EXPECT_EQ(OpenForm<CircuitPropertyDialog>(), nullptr) << "the next Escape closed it";
}

}  // namespace
