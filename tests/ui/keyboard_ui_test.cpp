// Keyboard pre-translation on real controls: Tab cycling (never stuck on a disabled control),
// Tab left to controls that want it, Enter for the default button, and key reports to the owner.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/control.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"

namespace {

CQelControl* MakeSystemControl(CQelContainer* parent, const wchar_t* className, DWORD style, int x, int id) {
  auto* control = new CQelControl;
  control->Create(0, className, u"", WS_CHILD | WS_VISIBLE | style, MakePosition(x, 10), 60, 24, parent);
  SetWindowLongW(control->hwnd, GWL_ID, id);
  return control;
}

// Runs one key message through the pre-translation as a message loop would; true when it
// survived (its code is not 0) and was then dispatched.
bool PressKey(UINT keyMessage, WPARAM key) {
  MSG message = {GetFocus(), keyMessage, key, 0, 0, {0, 0}};
  PreTranslateKeyboard(&message);
  if (message.message == 0) return false;
  TranslateMessage(&message);
  DispatchMessageW(&message);
  return true;
}

void SetShift(bool down) {
  BYTE keys[256];
  GetKeyboardState(keys);
  keys[VK_SHIFT] = down ? 0x80 : 0;
  SetKeyboardState(keys);
}

TEST(Keyboard, TabCyclesForwardAndBackwardSkippingDisabledAndHidden) {
  RecordingForm* owner = MakeOwnerForm();
  CQelControl* a = MakeSystemControl(owner, L"EDIT", WS_TABSTOP | WS_BORDER, 0, 1);
  CQelControl* disabled = MakeSystemControl(owner, L"EDIT", WS_TABSTOP | WS_DISABLED, 70, 2);
  CQelControl* hidden = MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 140, 3);
  ShowWindow(hidden->hwnd, SW_HIDE);
  CQelControl* noStop = MakeSystemControl(owner, L"EDIT", 0, 210, 4);
  CQelControl* b = MakeSystemControl(owner, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 280, 5);
  (void)disabled;
  (void)noStop;
  SetFocus(a->hwnd);
  ASSERT_EQ(GetFocus(), a->hwnd);
  const HWND forward[] = {b->hwnd, a->hwnd, b->hwnd};
  for (HWND expected : forward) {
    EXPECT_FALSE(PressKey(WM_KEYDOWN, VK_TAB));  // the control never sees the Tab
    EXPECT_EQ(GetFocus(), expected);
  }
  SetShift(true);
  PressKey(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), a->hwnd);
  PressKey(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), b->hwnd);
  SetShift(false);
  delete owner;
}

TEST(Keyboard, TabStopsInsideNestedContainers) {
  RecordingForm* owner = MakeOwnerForm();
  auto* panel = new CQelContainer;
  panel->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, MakePosition(0, 50), 300, 60, owner);
  CQelControl* outer = MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 0, 1);
  CQelControl* inner = MakeSystemControl(panel, L"EDIT", WS_TABSTOP, 0, 2);
  SetFocus(inner->hwnd);
  PressKey(WM_KEYDOWN, VK_TAB);  // past the panel's last stop: climbs to the form, then wraps
  EXPECT_EQ(GetFocus(), outer->hwnd);
  PressKey(WM_KEYDOWN, VK_TAB);
  EXPECT_EQ(GetFocus(), inner->hwnd);
  delete owner;
}

// A multi-line edit that takes tabs as text.
class TabMemo : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    LRESULT result = CQelControl::WndProc(message, wParam, lParam);
    return message == WM_GETDLGCODE ? result | DLGC_WANTTAB : result;
  }
};

TEST(Keyboard, MultiLineEditThatWantsTabsKeepsIt) {
  RecordingForm* owner = MakeOwnerForm();
  auto* memo = new TabMemo;
  memo->Create(0, L"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_MULTILINE, MakePosition(0, 10), 60, 40, owner);
  MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 70, 2);
  SetFocus(memo->hwnd);
  EXPECT_TRUE(PressKey(WM_KEYDOWN, VK_TAB));
  PressKey(WM_CHAR, '\t');
  EXPECT_EQ(GetFocus(), memo->hwnd);
  wchar_t text[8] = {};
  GetWindowTextW(memo->hwnd, text, 8);
  EXPECT_EQ(text[0], L'\t');
  delete owner;
}

TEST(Keyboard, EnterPressesTheEnabledDefaultButtonOnly) {
  struct Case {
    const char* name;
    bool focusOnButton;    // focus on an ordinary push button instead of the edit
    bool defaultDisabled;
    bool expectCommand;
  } cases[] = {
      {"edit presses default", false, false, true},
      {"push button keeps its Enter", true, false, false},
      {"disabled default is not pressed", false, true, false},
  };
  for (const Case& c : cases) {
    RecordingForm* owner = MakeOwnerForm();
    CQelControl* edit = MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 0, 1);
    CQelControl* push = MakeSystemControl(owner, L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 70, 2);
    CQelControl* ok = MakeSystemControl(owner, L"BUTTON", WS_TABSTOP | BS_DEFPUSHBUTTON, 140, IDOK);
    if (c.defaultDisabled) EnableWindow(ok->hwnd, FALSE);
    SetFocus(c.focusOnButton ? push->hwnd : edit->hwnd);
    owner->log.clear();
    const bool dispatched = PressKey(WM_KEYDOWN, VK_RETURN);
    EXPECT_EQ(dispatched, !c.expectCommand) << c.name;
    bool pressedOk = false;
    for (const RecordedMessage& m : owner->log) {
      pressedOk |= m.message == WM_COMMAND && m.wParam == IDOK && m.lParam == reinterpret_cast<LPARAM>(ok->hwnd);
    }
    EXPECT_EQ(pressedOk, c.expectCommand) << c.name;
    delete owner;
  }
}

TEST(Keyboard, KeysAreReportedToTheOwnerButNotTab) {
  RecordingForm* owner = MakeOwnerForm();
  CQelControl* edit = MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 0, 1);
  MakeSystemControl(owner, L"EDIT", WS_TABSTOP, 70, 2);
  SetFocus(edit->hwnd);
  PressKey(WM_KEYDOWN, 'Q');
  PressKey(WM_KEYUP, 'Q');
  PressKey(WM_KEYDOWN, VK_TAB);
  PressKey(WM_KEYUP, VK_TAB);
  ASSERT_EQ(owner->Count(QM_KEYDOWN), 1);
  ASSERT_EQ(owner->Count(QM_KEYUP), 1);
  EXPECT_EQ(owner->Last(QM_KEYDOWN)->wParam, static_cast<WPARAM>('Q'));
  EXPECT_EQ(owner->Last(QM_KEYDOWN)->lParam, reinterpret_cast<LPARAM>(edit->hwnd));
  // A key addressed to the owner itself is not reported to it.
  owner->log.clear();
  MSG message = {owner->hwnd, WM_KEYDOWN, 'W', 0, 0, {0, 0}};
  PreTranslateKeyboard(&message);
  EXPECT_EQ(owner->Count(QM_KEYDOWN), 0);
  delete owner;
}

// An owner whose Ctrl+S acts as a shortcut that opens a modal window: the user lets go of Ctrl
// while it is open, so the key state after it is the one the character would be made from.
class ShortcutForm : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_KEYDOWN && wParam == 'S' && GetKeyState(VK_CONTROL) < 0) {
      ++saves;
      SetCtrlShift(false, false);
      return kKeyTaken;
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  int saves = 0;
};

TEST(Keyboard, AKeyTheOwnerTakesNeverReachesTheControlNorTypesItsLetter) {
  auto* owner = new ShortcutForm;
  owner->Create(nullptr, u"Shortcuts", MakePosition(100, 100), 400, 300, 0, false, false, true, true);
  ShowWindow(owner->hwnd, SW_SHOW);
  SetActiveWindow(owner->hwnd);
  CQelControl* edit = MakeSystemControl(owner, L"EDIT", WS_TABSTOP | ES_AUTOHSCROLL, 0, 1);
  SetFocus(edit->hwnd);
  SetCtrlShift(true, false);
  EXPECT_FALSE(PressKey(WM_KEYDOWN, 'S')) << "consumed";
  PressKey(WM_KEYUP, 'S');
  EXPECT_EQ(owner->saves, 1);
  EXPECT_TRUE(PressKey(WM_KEYDOWN, 'D')) << "a key no one takes goes on";
  PumpPending();
  wchar_t text[16] = {};
  GetWindowTextW(edit->hwnd, text, 16);
  EXPECT_STREQ(text, L"d") << "only the key no one took is typed";
  delete owner;
}

}  // namespace
