// Object binding, the base message handling and its reports to the owner form, owner lookup,
// the cursor table and the bounded pump, on real windows.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <stdexcept>

#include "model/text.h"
#include "platform/system.h"
#include "platform/wide.h"
#include "support/fixtures.h"
#include "tests/ui/ui_test_support.h"
#include "ui/control.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

namespace {

// A control that counts its destruction and can throw from its handling.
class ProbeControl : public CQelControl {
 public:
  explicit ProbeControl(int* destroyed) : destroyedCount(destroyed) {}
  ~ProbeControl() override { ++*destroyedCount; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_USER + 7) throw std::runtime_error("thrown inside a window procedure");
    if (message == WM_USER + 8) ++clicks;
    if (message == WM_CREATE && refuseCreate) return -1;
    return CQelControl::WndProc(message, wParam, lParam);
  }
  void Click() override {
    ++clicks;
    CQelControl::Click();
  }
  int* destroyedCount;
  int clicks = 0;
  bool refuseCreate = false;
};

ProbeControl* MakeChild(CQelContainer* parent, int* destroyed, uint32_t position = MakePosition(10, 10)) {
  auto* control = new ProbeControl(destroyed);
  control->Create(0, nullptr, u"", WS_CHILD | WS_VISIBLE, position, 50, 20, parent);
  return control;
}

TEST(Framework, PropertyNameCarriesTheProcessId) {
  char16_t expected[16];
  FormatText(expected, 16, u"QelUI%08X", static_cast<unsigned>(GetCurrentProcessId()));
  EXPECT_EQ(std::u16string(g_windowPropName), std::u16string(expected));
}

TEST(Framework, HelpFileBesideTheProgram) {
  char16_t saved[kHelpPathLength];
  FormatText(saved, kHelpPathLength, u"%s", g_helpFilePath);
  SetDefaultHelpFilePath();
  const std::u16string path = g_helpFilePath;
  EXPECT_EQ(path, GetProgramFolder() + u"\\dalv2023.chm");
  FormatText(g_helpFilePath, kHelpPathLength, u"%s", saved);
}

TEST(Framework, BindingAndUnbindingBothWays) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* first = MakeChild(owner, &destroyed);
  HWND window = first->hwnd;
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(GetQelObject(window), first);
  EXPECT_EQ(GetPropW(window, AsWide(g_windowPropName)), first);
  EXPECT_EQ(GetDlgCtrlID(window), 0);  // controls are created with id 0

  // The window owns the object: destroying the window deletes it.
  DestroyWindow(window);
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(IsWindow(window));

  // Deleting the object destroys its window.
  ProbeControl* second = MakeChild(owner, &destroyed);
  window = second->hwnd;
  delete second;
  EXPECT_EQ(destroyed, 2);
  EXPECT_FALSE(IsWindow(window));

  // A subclassed system control is bound too and gets its procedure back on deletion.
  auto* button = new CQelControl;
  button->Create(0, L"BUTTON", u"Кнопка", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, MakePosition(5, 40), 80, 24, owner);
  ASSERT_NE(button->hwnd, nullptr);
  EXPECT_EQ(GetQelObject(button->hwnd), button);
  EXPECT_NE(button->prevWndProc, nullptr);
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrW(button->hwnd, GWLP_WNDPROC)), QelWndProc);

  // Children die with their parent.
  ProbeControl* child = MakeChild(owner, &destroyed);
  (void)child;
  delete owner;
  EXPECT_EQ(destroyed, 3);
}

TEST(Framework, ExceptionInsideHandlingIsSwallowed) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  EXPECT_EQ(SendMessageW(control->hwnd, WM_USER + 7, 0, 0), 0);
  EXPECT_TRUE(IsWindow(control->hwnd));
  delete owner;
}

// A window that fails after it was bound is torn down inside CreateWindowEx; the object, whose
// constructor may still be running, survives with no window and its creator deletes it.
TEST(Framework, FailedCreationLeavesTheObjectToItsCreator) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  auto* control = new ProbeControl(&destroyed);
  control->refuseCreate = true;
  control->Create(0, nullptr, u"", WS_CHILD | WS_VISIBLE, MakePosition(10, 10), 50, 20, owner);
  EXPECT_EQ(control->hwnd, nullptr);
  EXPECT_EQ(destroyed, 0);
  delete control;
  EXPECT_EQ(destroyed, 1);
  delete owner;
}

TEST(Framework, OwnerLookup) {
  RecordingForm* owner = MakeOwnerForm();
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 200, 100, owner);
  int destroyed = 0;
  ProbeControl* inner = MakeChild(panel, &destroyed);
  EXPECT_EQ(GetOwnerForm(inner->hwnd), owner->hwnd);
  EXPECT_EQ(GetOwnerForm(owner->hwnd), owner->hwnd);  // a form asking about itself gets itself
  EXPECT_EQ(GetOwnerForm(nullptr), nullptr);
  panel->isOwner = true;  // a child container acting as owner of its children
  EXPECT_EQ(GetOwnerForm(inner->hwnd), panel->hwnd);
  delete owner;
}

// Each row: a message sent to a child control and the report its owner must receive.
struct ReportCase {
  const char* name;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  UINT report;            // 0: no report expected
  bool windowInWParam;    // the reporting control comes in wParam (mouse forms) or lParam
};

TEST(Framework, ControlsReportToTheirOwner) {
  const ReportCase cases[] = {
      {"move", WM_MOUSEMOVE, 0, MAKELPARAM(3, 4), QM_MOUSEMOVE, true},
      {"left down", WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6), QM_LBUTTONDOWN, true},
      {"left up after down", WM_LBUTTONUP, 0, MAKELPARAM(5, 6), QM_LBUTTONUP, true},
      {"right down", WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2), QM_RBUTTONDOWN, true},
      {"right up", WM_RBUTTONUP, 0, MAKELPARAM(1, 2), QM_RBUTTONUP, true},
      {"middle down", WM_MBUTTONDOWN, MK_MBUTTON, MAKELPARAM(7, 8), QM_MBUTTONDOWN, true},
      {"middle up", WM_MBUTTONUP, 0, MAKELPARAM(7, 8), QM_MBUTTONUP, true},
      {"wheel", WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, QM_MOUSEWHEEL, false},
      {"size", WM_SIZE, 0, MAKELPARAM(50, 20), QM_SIZE, false},
      {"horizontal scroll", WM_HSCROLL, SB_LINEDOWN, 0, QM_HSCROLL, false},
      {"vertical scroll", WM_VSCROLL, SB_PAGEUP, 0, QM_VSCROLL, false},
  };
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  const WPARAM self = reinterpret_cast<WPARAM>(control->hwnd);
  for (const ReportCase& c : cases) {
    owner->log.clear();
    SendMessageW(control->hwnd, c.message, c.wParam, c.lParam);
    // The first report is the control's (an unhandled wheel then climbs to the form itself).
    const RecordedMessage* report = nullptr;
    for (const RecordedMessage& m : owner->log) {
      if (m.message == c.report && !report) report = &m;
    }
    ASSERT_NE(report, nullptr) << c.name;
    if (c.windowInWParam) {
      EXPECT_EQ(report->wParam, self) << c.name;
      EXPECT_EQ(report->lParam, c.lParam) << c.name;
    } else {
      EXPECT_EQ(static_cast<WPARAM>(report->lParam), self) << c.name;
      EXPECT_EQ(report->wParam, c.message == WM_SIZE ? 0 : c.wParam) << c.name;
    }
  }
  delete owner;
}

TEST(Framework, ButtonUpWithoutCaptureSendsNothingAndClickNeedsTheInside) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  SetWindowLongW(control->hwnd, GWL_ID, 77);
  SendMessageW(control->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(owner->Count(QM_LBUTTONUP), 0);
  EXPECT_EQ(control->clicks, 0);

  SendMessageW(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  EXPECT_EQ(GetCapture(), control->hwnd);
  SendMessageW(control->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(500, 5));  // released outside
  EXPECT_EQ(owner->Count(QM_LBUTTONUP), 1);
  EXPECT_EQ(control->clicks, 0);

  SendMessageW(control->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  SendMessageW(control->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  EXPECT_EQ(control->clicks, 1);
  PumpPending();  // Click posts WM_COMMAND(id, control) to the owner
  const RecordedMessage* command = owner->Last(WM_COMMAND);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->wParam, 77u);
  EXPECT_EQ(command->lParam, reinterpret_cast<LPARAM>(control->hwnd));
  delete owner;
}

TEST(Framework, DoubleClickReachesTheOwnerAsNotify) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  SendMessageW(control->hwnd, WM_LBUTTONDBLCLK, 0, MAKELPARAM(2, 2));
  const RecordedMessage* notify = owner->Last(WM_NOTIFY);
  ASSERT_NE(notify, nullptr);
  EXPECT_EQ(notify->wParam, reinterpret_cast<WPARAM>(control->hwnd));  // the window, not the id
  EXPECT_EQ(notify->notifyCode, NM_DBLCLK);
  EXPECT_EQ(owner->Count(QM_NOTIFY), 1);  // the owner's own base handling passes it on
  delete owner;
}

TEST(Framework, CommandsAreReflectedThenForwardedButNotFromTheFormItself) {
  RecordingForm* owner = MakeOwnerForm();
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 200, 100, owner);
  int destroyed = 0;
  ProbeControl* control = MakeChild(panel, &destroyed);
  SendMessageW(panel->hwnd, WM_COMMAND, 12, reinterpret_cast<LPARAM>(control->hwnd));
  ASSERT_EQ(owner->Count(WM_COMMAND), 1);
  EXPECT_EQ(owner->Last(WM_COMMAND)->wParam, 12u);

  // A WM_COMMAND at the form goes nowhere else and answers 0.
  owner->log.clear();
  EXPECT_EQ(SendMessageW(owner->hwnd, WM_COMMAND, 13, 0), 0);
  EXPECT_EQ(owner->Count(WM_COMMAND), 1);
  delete owner;
}

// A child that answers the reflected messages.
class ReflectingChild : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_CTLCOLOR) return reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH));
    if (message == QM_COMMAND && handleCommands) return 1;
    if (message == QM_NOTIFYREFLECT) return 42;
    return CQelControl::WndProc(message, wParam, lParam);
  }
  bool handleCommands = false;
};

TEST(Framework, ReflectedMessagesAnsweredByTheChild) {
  RecordingForm* owner = MakeOwnerForm();
  auto* child = new ReflectingChild;
  child->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 0), 20, 20, owner);
  const LPARAM from = reinterpret_cast<LPARAM>(child->hwnd);
  EXPECT_EQ(SendMessageW(owner->hwnd, WM_CTLCOLOREDIT, 0, from), reinterpret_cast<LRESULT>(GetStockObject(GRAY_BRUSH)));
  NMHDR header = {child->hwnd, 0, 0};
  EXPECT_EQ(SendMessageW(owner->hwnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&header)), 42);
  EXPECT_EQ(owner->Count(QM_NOTIFY), 0);  // answered by the child: the owner is not asked
  child->handleCommands = true;
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(30, 0), 20, 20, owner);
  SendMessageW(panel->hwnd, WM_COMMAND, 5, from);
  EXPECT_EQ(owner->Count(WM_COMMAND), 0);  // handled by the control: not passed on
  delete owner;
}

TEST(Framework, EraseBackgroundOfTransparentAndGradientControls) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 50, 20);
  SelectObject(dc, bitmap);
  RECT all = {0, 0, 50, 20};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  control->backColor = kTransparentColor;
  EXPECT_EQ(SendMessageW(control->hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  EXPECT_EQ(GetPixel(dc, 10, 10), 0x000000u);  // nothing painted

  control->backColor = 0x00FF00;
  SendMessageW(control->hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_EQ(GetPixel(dc, 10, 10), 0x00FF00u);

  control->gradient = true;
  control->backColor = 0xFFFFFF;
  control->gradientColor = 0x000000;
  SendMessageW(control->hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
  EXPECT_GT(GetPixel(dc, 10, 1) & 0xFF, GetPixel(dc, 10, 18) & 0xFF);  // lighter at the top

  DeleteDC(dc);
  DeleteObject(bitmap);
  ReleaseDC(nullptr, screen);
  delete owner;
}

TEST(Framework, CursorTableHoldsTheResourceCursors) {
  struct Case {
    int index;
    int hotX, hotY;
  } cases[] = {{2, 10, 10}, {9, 14, 12}, {10, 16, 14}, {13, 7, 1}, {14, 3, 2}, {15, 3, 2},
               {16, 0, 0},  {17, 0, 0},  {18, 1, 7},   {19, 20, 7}, {20, 7, 2}, {21, 7, 20}};
  for (const Case& c : cases) {
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(g_cursorTable[c.index], &info)) << c.index;
    EXPECT_EQ(static_cast<int>(info.xHotspot), c.hotX) << c.index;
    EXPECT_EQ(static_cast<int>(info.yHotspot), c.hotY) << c.index;
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
  }
  EXPECT_EQ(g_cursorTable[0], LoadCursorW(nullptr, IDC_ARROW));
  EXPECT_EQ(g_cursorTable[22], LoadCursorW(nullptr, IDC_IBEAM));
}

TEST(Framework, ManifestBringsCommonControlsSix) {
  // The version-6 library lives in the side-by-side store; without the manifest the system one loads
  // (Wine's reports version 5 either way, so the test looks at where it came from).
  HMODULE comctl = GetModuleHandleW(L"comctl32.dll");
  ASSERT_NE(comctl, nullptr);
  wchar_t name[MAX_PATH] = {};
  GetModuleFileNameW(comctl, name, MAX_PATH);
  const std::u16string path = AsU16(name);
  EXPECT_NE(path.find(u"common-controls_6595b64144ccf1df_6.0"), std::u16string::npos) << Utf8(path);
}

TEST(Framework, MessageBoxTimeoutIsLookedUp) {
  // Present in every user32 the program meets; the timed notice does not rely on its timeout.
  EXPECT_NE(g_messageBoxTimeout, nullptr);
}

TEST(Framework, PumpDispatchesAtMostFiftyOneAndKeepsTheQuit) {
  RecordingForm* owner = MakeOwnerForm();
  int destroyed = 0;
  ProbeControl* control = MakeChild(owner, &destroyed);
  PumpPending();
  for (int i = 0; i < 100; ++i) PostMessageW(control->hwnd, WM_USER + 8, 0, 0);
  PumpMessages();
  EXPECT_EQ(control->clicks, 51);
  PumpMessages();
  EXPECT_EQ(control->clicks, 100);

  PostQuitMessage(3);
  PumpMessages();
  MSG message;
  ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));  // posted again
  EXPECT_EQ(message.wParam, 3u);
  delete owner;
}

}  // namespace
