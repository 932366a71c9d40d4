// The ribbon's look as the screen shows it, while a modal dialog holds the main window off and
// after it has closed: under a dialog every button looks disabled whatever repaints the ribbon
// meanwhile (a run that ends or is stopped, the script console, a resize), and once the dialog has
// gone the buttons look usable again and none looks hot that the mouse is not over, also once the
// mouse has gone on into a document. The tool buttons of dialogs lose their hot look likewise when
// the mouse leaves them after a click that opened a modal box or form.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/opt_dialog.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app_test_env.h"
#include "fuzzy/fuzzy_dialog_ui.h"
#include "model/block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/console_ui.h"
#include "script/script_dialog_ui.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/opt_settings_guard.h"
#include "support/ploop_example.h"
#include "support/screen_pixels_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/framework.h"
#include "ui/hint_window.h"
#include "ui/ribbon.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

// ---- Reading the ribbon back from the screen.

// The screen's pixels of a rectangle of the window's client area, as COLORREF values, row by row.
std::vector<COLORREF> RibbonScreenPixels(HWND window, const RECT& client) {
  POINT origin = {client.left, client.top};
  ClientToScreen(window, &origin);
  const RECT area = {origin.x, origin.y, origin.x + client.right - client.left, origin.y + client.bottom - client.top};
  std::vector<COLORREF> pixels;
  for (const uint32_t rgb : ScreenPixels(area)) pixels.push_back(RGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
  return pixels;
}

// What the screen shows of one ribbon button.
struct ButtonOnScreen {
  int usableCaption = 0;  // pixels in the caption colour of a usable button
  int hotFrame = 0;       // pixels of the hot frame along its outline
};

ButtonOnScreen ReadRibbonButton(MainForm* main, const CQelRibbonButton* b) {
  const RECT& r = b->rect;
  const std::vector<COLORREF> pixels = RibbonScreenPixels(main->hwnd, r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  ButtonOnScreen seen;
  for (int y = 0; y < h && !pixels.empty(); ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = pixels[static_cast<size_t>(y * w + x)];
      seen.usableCaption += c == main->colors.buttonText;
      const bool outline = x == 0 || y == 0 || x == w - 1 || y == h - 1;
      seen.hotFrame += outline && c == main->colors.hotButtonFrame;
    }
  return seen;
}

std::string ButtonName(const CQelRibbonButton* b) {
  if (b->text) return Utf8(b->text);
  return b->hintText ? Utf8(b->hintText) : std::to_string(b->commandId);
}

// Every button the user sees: the quick-access bar's and those of the current tab.
std::vector<CQelRibbonButton*> VisibleRibbonButtons(MainForm* main) {
  std::vector<CQelRibbonButton*> shown;
  for (CQelRibbonButton* b : main->ribbonButtons) {
    const bool quick = b->panel == main->quickAccessPanel;
    const bool inWindow = b->rect.right <= main->GetClientWidth();
    if (inWindow && (quick || b->panel->category == main->currentCategory)) shown.push_back(b);
  }
  return shown;
}

// The ribbon as the user sees it: the captioned buttons that look usable and the buttons that
// look hot (the one under the mouse left out).
struct RibbonOnScreen {
  std::vector<std::string> usable, hot;
  bool Usable(const CQelRibbonButton* b) const {
    for (const std::string& name : usable)
      if (name == ButtonName(b)) return true;
    return false;
  }
};

// Other windows of the program are moved below the ribbon band, as a user drags a dialog aside.
void KeepWindowsOffTheRibbon(MainForm* main) {
  RECT band = {0, 0, main->GetClientWidth(), main->BandHeight()};
  MapWindowPoints(main->hwnd, nullptr, reinterpret_cast<POINT*>(&band), 2);
  struct Walk {
    HWND main;
    RECT band;
  } walk = {main->hwnd, band};
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) {
        const auto* w = reinterpret_cast<const Walk*>(data);
        RECT r, overlap;
        if (window == w->main || !IsWindowVisible(window) || !GetWindowRect(window, &r)) return TRUE;
        if (IntersectRect(&overlap, &r, &w->band))
          SetWindowPos(window, nullptr, r.left, w->band.bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&walk));
}

RibbonOnScreen ReadRibbon(MainForm* main) {
  KeepWindowsOffTheRibbon(main);
  // Only the paints that are due: what the program itself has asked to repaint.
  MSG paint;
  while (PeekMessageW(&paint, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&paint);
  POINT cursor;
  GetCursorPos(&cursor);
  ScreenToClient(main->hwnd, &cursor);
  RibbonOnScreen seen;
  for (CQelRibbonButton* b : VisibleRibbonButtons(main)) {
    const ButtonOnScreen pixels = ReadRibbonButton(main, b);
    if (b->text && pixels.usableCaption > 0) seen.usable.push_back(ButtonName(b));
    if (pixels.hotFrame > 0 && !PtInRect(&b->rect, cursor)) seen.hot.push_back(ButtonName(b));
  }
  return seen;
}

std::string JoinedNames(const std::vector<std::string>& names) {
  std::string all;
  for (const std::string& n : names) all += (all.empty() ? "" : ", ") + n;
  return all.empty() ? "none" : all;
}

// ---- Real input queued for the loop that runs next (a modal step must not run a loop itself).

void QueueClickAt(HWND window, POINT client) {
  ClientToScreen(window, &client);
  user_mouse::MoveScreen(client);
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
}

void QueueClickOnWindow(HWND control) {
  RECT r;
  GetClientRect(control, &r);
  QueueClickAt(control, {r.right / 2, r.bottom / 2});
}

void QueueKeyStroke(WORD key) {
  user_keys::SendKey(key, false);
  user_keys::SendKey(key, true);
}

// A point of the window's right border (screen coordinates), found by asking the window.
POINT RightBorderPoint(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  const int y = (r.top + r.bottom) / 2;
  int x = r.right - 1;
  while (x > r.right - 10 && SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTRIGHT) --x;
  return {x, y};
}

// A drag `dx` pixels to the right from where the mouse rests, with the real mouse. The system's
// sizing loop reads the moves and the release queued behind the press.
void QueueDragRight(POINT from, int dx) {
  user_mouse::SendButton(MOUSEEVENTF_LEFTDOWN);
  user_mouse::MoveScreen({from.x + dx / 2, from.y});
  user_mouse::MoveScreen({from.x + dx, from.y});
  user_mouse::SendButton(MOUSEEVENTF_LEFTUP);
}

HWND FindChildCaptioned(HWND parent, const wchar_t* text) {
  struct Search {
    const wchar_t* text;
    HWND found;
  } search = {text, nullptr};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) {
        auto* s = reinterpret_cast<Search*>(data);
        wchar_t caption[64] = {};
        GetWindowTextW(child, caption, 64);
        if (lstrcmpW(caption, s->text) != 0) return TRUE;
        s->found = child;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

void PumpUntilModalStepsDone(DWORD limit = 10000) {
  const DWORD start = GetTickCount();
  while (!ModalStepsDone() && GetTickCount() - start < limit) user_mouse::RunLoopFor(10);
  PumpPending();
}

class RibbonLookTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    g_appDialogs.messages.clear();
    // As wide as the screen, as the program shows it: the whole "Главная" tab in sight.
    GetWindowRect(main->hwnd, &placeBefore);
    SetWindowPos(main->hwnd, nullptr, 0, 0, GetSystemMetrics(SM_CXSCREEN), kMainHeight, SWP_NOZORDER);
    SetForegroundWindow(main->hwnd);
    PumpPending();
  }
  void TearDown() override {
    CloseAllChildren();
    if (CQelRibbonCategory* start = CategoryAtStart()) start->Select(true);
    SetWindowPos(main->hwnd, nullptr, placeBefore.left, placeBefore.top, placeBefore.right - placeBefore.left,
                 placeBefore.bottom - placeBefore.top, SWP_NOZORDER);
    SetCursorPos(0, 0);
    PumpPending();
  }
  static constexpr int kMainHeight = 700;
  RECT placeBefore = {};

  CQelRibbonButton* Button(int id) {
    for (CQelRibbonButton* b : main->ribbonButtons)
      if (b->commandId == id && b->panel != main->quickAccessPanel) return b;
    return nullptr;
  }
  static POINT Middle(const RECT& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // The user's click on the "Главная" tab.
  void ShowHomeTab() {
    UserClick(main->hwnd, Middle(main->firstCategory->TabRect()));
    ASSERT_EQ(main->currentCategory, main->firstCategory);
  }
  // An editor on a scheme with blocks of the classes, side by side; the last of them selected.
  EditorForm* EditorWith(std::initializer_list<const char*> classes) {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    if (!editor) return nullptr;
    blk::Block* last = nullptr;
    int x = 20;
    for (const char* name : classes) {
      last = CreateBlock(editor->scheme, name);
      if (!last) return nullptr;
      last->x = x, last->y = 60;
      x += 120;
    }
    if (last) last->flags |= blk::BLOCK_SELECTED;
    editor->UpdateCommandState();
    return editor;
  }
  // Everything the user sees on the ribbon looks disabled.
  void ExpectRibbonHeldOff(const char* when) {
    const RibbonOnScreen seen = ReadRibbon(main);
    EXPECT_TRUE(seen.usable.empty()) << when << ": usable-looking " << JoinedNames(seen.usable);
    EXPECT_TRUE(seen.hot.empty()) << when << ": hot-looking " << JoinedNames(seen.hot);
  }
  // A tool button of the selected block's dialog, clicked quickly with the mouse going on at once.
  void ExpectToolButtonPlainOnceLeft(const std::function<bool(CQelForm*&, CQelSpdBtn*&)>& click,
                                     const std::function<bool()>& back, const char16_t* screenshot);
  // The dialog has gone: the enabled buttons look usable again, none looks hot away from the mouse.
  void ExpectRibbonBack(const char* when) {
    const RibbonOnScreen seen = ReadRibbon(main);
    for (CQelRibbonButton* b : VisibleRibbonButtons(main)) {
      if (!b->text || !b->enabled) continue;
      EXPECT_TRUE(seen.Usable(b)) << when << ": " << ButtonName(b) << " looks disabled";
    }
    EXPECT_TRUE(seen.hot.empty()) << when << ": hot-looking " << JoinedNames(seen.hot);
  }

  MainForm* main = nullptr;
};

// "Синтез по W(s)", clicked by the user, asks for W(s): the whole ribbon looks disabled under the
// box, the mouse leaves the button for the box's "Отмена", and after it no button looks hot.
// Screenshot of the ribbon under the box.
TEST_F(RibbonLookTest, SynthesisBoxHoldsTheRibbonOffAndLeavesNoButtonHot) {
  ASSERT_NE(EditorWith({"Proportional"}), nullptr);
  ShowHomeTab();
  CQelRibbonButton* synthesis = Button(CMD_SYNTHESIZE_STRUCTURE);
  ASSERT_NE(synthesis, nullptr);
  user_mouse::MoveTo(main->hwnd, Middle(synthesis->rect));
  EXPECT_GT(ReadRibbonButton(main, synthesis).hotFrame, 0) << "the button under the mouse looks hot";
  bool boxSeen = false;
  DriveModal({[&] {
    CQelForm* box = OpenForm<CQelForm>();
    if (!box) return false;
    boxSeen = true;
    ExpectRibbonHeldOff("under the W(s) box");
    EXPECT_TRUE(SaveScreenshot(main->hwnd, u"ribbon_under_a_modal_box.png"));
    QueueClickOnWindow(FindChildCaptioned(box->hwnd, L"Отмена"));
    return true;
  }});
  UserClick(main->hwnd, Middle(synthesis->rect));
  PumpUntilModalStepsDone();
  ASSERT_TRUE(boxSeen);
  ExpectRibbonBack("after the W(s) box");
}

// A transient run started from the optimisation dialog repaints the ribbon as it ends, and when
// the user stops it with the dialog's "Стоп"; the ribbon still looks disabled each time.
TEST_F(RibbonLookTest, RunsFromTheOptimisationDialogLeaveTheRibbonHeldOff) {
  OptSettingsGuard settings;
  ProgramNotifier notifier;
  Notifier* previousNotifier = SetNotifier(&notifier);
  struct Case {
    const char* name;
    double period;
    bool stop;
  } const kCases[] = {{"a run that ends", 1.0, false}, {"a run stopped with \"Стоп\"", 100000.0, true}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->LoadFromFile(PLoopExamplePath().c_str()));
    Scheme* root = editor->scheme;
    ShowHomeTab();
    OptDialog* d = nullptr;
    HtForm* transient = nullptr;
    bool read = false;
    DriveModal({
        [&] {
          d = OpenForm<OptDialog>();
          if (!d) return false;
          PostMessageW(d->hwnd, WM_COMMAND, kOptTransientCommand, 0);
          return true;
        },
        [&] {
          HtSetupDialog* setup = OpenForm<HtSetupDialog>();
          if (!setup) return false;
          setup->stepEdit->SetValue(0.005);
          setup->periodEdit->SetValue(c.period);
          PostMessageW(setup->hwnd, WM_CLOSE, kModalOk, 0);
          return true;
        },
        [&] {
          transient = static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), root));
          if (!transient || transient->IsIdle() || transient->run.time < 0.1) return false;
          if (c.stop) QueueClickOnWindow(d->stopButton->hwnd);
          return true;
        },
        [&] {
          if (!transient->IsIdle() || d->Busy()) return false;
          ExpectRibbonHeldOff(c.name);
          read = true;
          PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    UserClick(main->hwnd, Middle(Button(CMD_OPTIMIZATION)->rect));
    PumpUntilModalStepsDone(20000);
    EXPECT_TRUE(read);
    ASSERT_NE(transient, nullptr);
    EXPECT_LT(transient->run.time, 1000.0);
    ExpectRibbonBack(c.name);
    CloseAllChildren();
  }
  SetNotifier(previousNotifier);
}

// In the script block's dialog the user opens the console with its button and closes it again,
// then widens the dialog by its border: the ribbon looks disabled after each.
TEST_F(RibbonLookTest, ScriptConsoleAndResizeLeaveTheRibbonHeldOff) {
  ASSERT_NE(EditorWith({"IScript"}), nullptr);
  ShowHomeTab();
  IScriptDialog* d = nullptr;
  RECT before = {};
  POINT border = {};
  int reads = 0;
  DriveModal({
      [&] {
        d = OpenForm<IScriptDialog>();
        if (!d) return false;
        QueueClickOnWindow(d->consoleButton->hwnd);
        return true;
      },
      [&] {
        if (!g_consoleWindow) return false;
        ExpectRibbonHeldOff("the console opened");
        ++reads;
        // The console aside, below the button, as the user drags it.
        RECT button;
        GetWindowRect(d->consoleButton->hwnd, &button);
        SetWindowPos(g_consoleWindow->hwnd, nullptr, button.left, button.bottom + 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"ribbon_under_the_script_console.png"));
        QueueClickOnWindow(d->consoleButton->hwnd);
        return true;
      },
      [&] {
        if (g_consoleWindow) return false;
        ExpectRibbonHeldOff("the console closed");
        ++reads;
        GetWindowRect(d->hwnd, &before);
        // The mouse comes to rest on the border before the press, as a user's does.
        border = RightBorderPoint(d->hwnd);
        user_mouse::MoveScreen(border);
        return true;
      },
      [&] {
        QueueDragRight(border, 60);
        return true;
      },
      [&] {
        RECT now;
        GetWindowRect(d->hwnd, &now);
        if (now.right - now.left == before.right - before.left) return false;
        ExpectRibbonHeldOff("the dialog widened");
        ++reads;
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  UserClick(main->hwnd, Middle(Button(CMD_PROPERTIES)->rect));
  PumpUntilModalStepsDone();
  EXPECT_EQ(reads, 3);
  ExpectRibbonBack("after the script dialog");
}

// F5 typed in the fuzzy dialog's rules runs the scheme: its end repaints the ribbon, which still
// looks disabled.
TEST_F(RibbonLookTest, FuzzyRunWithF5LeavesTheRibbonHeldOff) {
  EditorForm* editor = EditorWith({"IdentityGenerator", "Point", "Fuzzy"});
  ASSERT_NE(editor, nullptr);
  blk::Block* step = editor->scheme->firstBlock;
  blk::Block* point = step->next;
  blk::Block* fuzzy = point->next;
  fuzzy->OnInsert();  // the palette's new fuzzy block
  BlockHarness::Connect(step, 0, fuzzy, 0);
  BlockHarness::Connect(fuzzy, 0, point, 0);
  ShowHomeTab();
  FuzzyDialog* d = nullptr;
  bool read = false;
  DriveModal({
      [&] {
        d = OpenForm<FuzzyDialog>();
        if (!d || d->startupGuard) return false;
        d->ruleText->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"in==minus => out=back (1)\r\nin==plus => out=forward (1)"));
        SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, EN_CHANGE), reinterpret_cast<LPARAM>(d->ruleText->hwnd));
        QueueClickOnWindow(d->ruleText->hwnd);
        QueueKeyStroke(VK_F5);
        return true;
      },
      [&] {
        HtSetupDialog* setup = OpenForm<HtSetupDialog>();
        if (!setup) return false;
        setup->stepEdit->SetValue(0.1);
        setup->periodEdit->SetValue(1.0);
        PostMessageW(setup->hwnd, WM_CLOSE, kModalOk, 0);
        return true;
      },
      [&] {
        HtForm* window = d->RunWindow();
        if (!window || !window->IsIdle() || d->running || d->runsOnStack > 0) return false;
        ExpectRibbonHeldOff("after the run from F5");
        read = true;
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  UserClick(main->hwnd, Middle(Button(CMD_PROPERTIES)->rect));
  PumpUntilModalStepsDone();
  EXPECT_TRUE(read);
  ExpectRibbonBack("after the fuzzy dialog");
}

// The hover timer at work, as in the program (the test program keeps it quiet elsewhere).
class HoverTimerAtWork {
 public:
  HoverTimerAtWork() { g_hintsEnabled = true; }
  ~HoverTimerAtWork() {
    g_hintsEnabled = false;
    delete g_hintWindow;
  }
};

// "Переходный процесс" clicked, its setup dialog closed by Escape or by Enter (which runs the
// process), the mouse then moved on into the document area: the button does not stay hot.
TEST_F(RibbonLookTest, TransientButtonLosesItsHotLookWhenTheMouseMovesOnAfterItsDialog) {
  SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
  PumpPending();
  auto* editor = dynamic_cast<EditorForm*>(main->ActiveChild());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->LoadFromFile(PLoopExamplePath().c_str()));
  ShowHomeTab();
  CQelRibbonButton* transient = Button(CMD_TRANSIENT);
  ASSERT_NE(transient, nullptr);
  HoverTimerAtWork hover;
  constexpr DWORD kReadingTime = 500;  // longer than a tooltip's rest: the timer looks again meanwhile
  struct Case {
    const char* name;
    WORD key;
  } const kCases[] = {{"Escape", VK_ESCAPE}, {"Enter", VK_RETURN}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    DWORD shown = 0;
    DriveModal({[&] {
      HtSetupDialog* setup = OpenForm<HtSetupDialog>();
      if (!setup) return false;
      // The user reads the dialog a while, the mouse resting where it clicked.
      if (!shown) shown = GetTickCount();
      if (GetTickCount() - shown < kReadingTime) return false;
      setup->periodEdit->SetValue(1.0);
      QueueKeyStroke(c.key);
      return true;
    }});
    UserClick(main->hwnd, Middle(transient->rect));
    PumpUntilModalStepsDone();
    for (DWORD until = GetTickCount() + 5000; GetTickCount() < until;) {
      auto* window = static_cast<HtForm*>(main->FindChildForm(typeid(HtForm), editor->scheme));
      if (!window || window->IsIdle()) break;
      user_mouse::RunLoopFor(20);
    }
    user_mouse::RunLoopFor(100);  // the dialog has gone from under the resting mouse
    RECT area;
    GetClientRect(main->mdiClient, &area);
    user_mouse::MoveTo(main->mdiClient, {area.right / 2, area.bottom / 2});
    user_mouse::RunLoopFor(150);  // the hover timer's ticks
    EXPECT_EQ(main->hoveredItem, nullptr);
    EXPECT_EQ(ReadRibbonButton(main, transient).hotFrame, 0) << "the button looks hot";
  }
  EXPECT_TRUE(SaveScreenshot(main->hwnd, u"ribbon_after_the_transient_dialog.png"));
}

// ---- Tool buttons of dialogs.

// The border pixels of a speed button that the screen shows in its hot (or down) frame colour.
int SpeedButtonFramePixels(CQelSpdBtn* button) {
  RECT r;
  GetClientRect(button->hwnd, &r);
  const std::vector<COLORREF> pixels = RibbonScreenPixels(button->hwnd, r);
  const int w = r.right, h = r.bottom;
  int framed = 0;
  for (int y = 0; y < h && !pixels.empty(); ++y)
    for (int x = 0; x < w; ++x)
      framed += (x == 0 || y == 0 || x == w - 1 || y == h - 1) && pixels[static_cast<size_t>(y * w + x)] == button->hotColor;
  return framed;
}

// Real timed notices that close by themselves soon; message boxes and file dialogs as recorded.
class ShortRealNotices : public InstalledAppDialogs {
 public:
  int ShowTimedNotice(HWND owner, const char16_t* text, const char16_t* caption, UINT style, DWORD) override {
    ++shown;
    return UserDialogs::ShowTimedNotice(owner, text, caption, style, kNoticeMilliseconds);
  }
  static constexpr DWORD kNoticeMilliseconds = 300;
  int shown = 0;
};

// A quick click on a tool button, the mouse at once on to `away`: the button's command opens a
// modal box or form, which holds the dialog off while the mouse moves. Once the dialog takes the
// mouse again the button looks as it does with the mouse away.
void QueueQuickClickAndMoveAway(CQelSpdBtn* button, HWND away) {
  QueueClickOnWindow(button->hwnd);
  RECT r;
  GetClientRect(away, &r);
  POINT p = {r.right / 2, r.bottom / 2};
  ClientToScreen(away, &p);
  user_mouse::MoveScreen(p);
}

// The user's click on "Свойства" opens the selected block's dialog; `click` finds the dialog and
// its tool button and queues a quick click on the button with the mouse going on at once (false
// while the dialog is not there yet); `back` answers what the click opened and is true once the
// dialog has the mouse again. Then the button must look as it does with the mouse away.
void RibbonLookTest::ExpectToolButtonPlainOnceLeft(const std::function<bool(CQelForm*&, CQelSpdBtn*&)>& click,
                                                   const std::function<bool()>& back, const char16_t* screenshot) {
  HoverTimerAtWork hover;
  CQelForm* dialog = nullptr;
  CQelSpdBtn* button = nullptr;
  bool read = false;
  DriveModal({
      [&] { return click(dialog, button); },
      back,
      [&] {
        EXPECT_EQ(button->state, CQelSpdBtn::kNormal);
        EXPECT_EQ(SpeedButtonFramePixels(button), 0) << "the button looks hot";
        EXPECT_TRUE(SaveScreenshot(dialog->hwnd, screenshot));
        read = true;
        PostMessageW(dialog->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  UserClick(main->hwnd, Middle(Button(CMD_PROPERTIES)->rect));
  PumpUntilModalStepsDone();
  EXPECT_TRUE(read);
}

// "Компиляция" of the fuzzy dialog's rules tool bar: its notice "Ошибок нет" comes and goes.
TEST_F(RibbonLookTest, FuzzyCompileButtonLosesItsHotLookWhenTheMouseHasLeft) {
  EditorForm* editor = EditorWith({"Fuzzy"});
  ASSERT_NE(editor, nullptr);
  editor->scheme->firstBlock->OnInsert();  // the palette's new fuzzy block
  ShowHomeTab();
  ShortRealNotices notices;
  ExpectToolButtonPlainOnceLeft(
      [](CQelForm*& dialog, CQelSpdBtn*& button) {
        auto* d = OpenForm<FuzzyDialog>();
        if (!d || d->startupGuard) return false;
        dialog = d;
        button = d->ruleButtons.at(0);
        QueueQuickClickAndMoveAway(button, d->ruleText->hwnd);
        return true;
      },
      [&] { return notices.shown > 0 && !OpenMessageBox(); }, u"fuzzy_compile_after_the_mouse_left.png");
  EXPECT_EQ(notices.shown, 1);
}

// "Запуск/пауза" of the script dialog's tool bar: the transient setup dialog it opens is cancelled.
TEST_F(RibbonLookTest, ScriptToolButtonLosesItsHotLookWhenTheMouseHasLeft) {
  ASSERT_NE(EditorWith({"IdentityGenerator", "Point", "IScript"}), nullptr);
  ShowHomeTab();
  ExpectToolButtonPlainOnceLeft(
      [](CQelForm*& dialog, CQelSpdBtn*& button) {
        auto* d = OpenForm<IScriptDialog>();
        if (!d) return false;
        dialog = d;
        button = d->runButton;
        QueueQuickClickAndMoveAway(button, d->editor->hwnd);
        return true;
      },
      [cancelled = false]() mutable {
        HtSetupDialog* setup = OpenForm<HtSetupDialog>();
        if (setup && !cancelled) PostMessageW(setup->hwnd, WM_CLOSE, kModalCancel, 0);
        cancelled = cancelled || setup;
        return cancelled && !setup;
      },
      u"script_tool_button_after_the_mouse_left.png");
}

}  // namespace
