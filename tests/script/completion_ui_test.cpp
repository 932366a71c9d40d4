// Completion in the script editor as the user meets it: the list by the timer and by Ctrl+Space,
// Up, Enter and undo, the argument hint with its current argument, list counter and closing, and
// popups that never take activation; with screenshots of both.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "script/completion_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/image_list.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

namespace {

std::u16string ItemText(CQelListView* list, int index) {
  wchar_t buffer[128] = {};
  LVITEMW item = {};
  item.pszText = buffer;
  item.cchTextMax = 128;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  return std::u16string(buffer, buffer + wcslen(buffer));
}

class CompletionUiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeOwnerForm(560, 420);
    editor = new CodeEditor(owner, MakePosition(10, 10), 520, 360);
    images = new CQelImageList(16, 16);
    for (int id : {255, 254, 256, 126, 242, 243}) images->AddResourceImage(id);
    AttachCompletion(*editor, images, nullptr);
    editor->SetPortIdentifiers({u"вход1"}, {u"Ёмкость"});
    UpdateWindow(editor->hwnd);
    SetFocus(editor->hwnd);
    PumpPending();
  }
  void TearDown() override {
    SetCtrlShift(false, false);
    delete owner;
    PumpPending();
  }
  void Type(const char16_t* text) {
    for (; *text; ++text) editor->Send(WM_CHAR, *text, 1);
  }
  void Key(int key, bool ctrl = false) {
    SetCtrlShift(ctrl, false);
    editor->Send(WM_KEYDOWN, key, 1);
    SetCtrlShift(false, false);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) editor->Send(WM_TIMER, CODE_EDITOR_TIMER_ID, 0);
  }
  void WaitCompletionDelay() { Ticks(kCodeCompletionDelay / kCodeTimerPeriod); }
  std::vector<std::u16string> Items() {
    std::vector<std::u16string> out;
    CQelListView* list = editor->completionWindow->list;
    const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
    for (int i = 0; i < count; ++i) out.push_back(ItemText(list, i));
    return out;
  }
  // Neither popup is active, focused or foreground: the owner keeps them and the editor the keys.
  void ExpectNoActivation(HWND popup) {
    EXPECT_TRUE(GetWindowLongW(popup, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
    EXPECT_TRUE(IsWindowVisible(popup));
    EXPECT_EQ(GetFocus(), editor->hwnd);
    EXPECT_EQ(GetActiveWindow(), owner->hwnd);
    EXPECT_NE(GetForegroundWindow(), popup);
  }

  RecordingForm* owner = nullptr;
  CodeEditor* editor = nullptr;
  CQelImageList* images = nullptr;
};

}  // namespace

TEST_F(CompletionUiTest, ListComesByTheTimerAndCtrlSpaceWithoutActivation) {
  Type(u"x = ar");
  Ticks(kCodeCompletionDelay / kCodeTimerPeriod - 1);
  EXPECT_EQ(editor->completionWindow, nullptr);  // not before half a second
  Ticks(1);
  ASSERT_NE(editor->completionWindow, nullptr);
  std::vector<std::u16string> items = Items();
  ASSERT_LE(items.size(), 32u);
  const auto at = [&](const char16_t* name) { return std::find(items.begin(), items.end(), name) - items.begin(); };
  EXPECT_LT(at(u"array_push"), at(u"bin_to_array"));
  EXPECT_LT(at(u"bin_to_array"), static_cast<ptrdiff_t>(items.size()));
  ExpectNoActivation(editor->completionWindow->hwnd);
  // The description of the selected entry shows below the list.
  wchar_t info[256] = {};
  GetWindowTextW(editor->completionWindow->infoBox->hwnd, info, 256);
  EXPECT_STRNE(info, L"");
  // Ctrl+Space: at once, on a Cyrillic name in another case.
  Key(VK_ESCAPE);
  EXPECT_EQ(editor->completionWindow, nullptr);
  Type(u" + ё");
  Key(VK_SPACE, true);
  ASSERT_NE(editor->completionWindow, nullptr);
  EXPECT_EQ(Items(), std::vector<std::u16string>{u"Ёмкость"});
  // A word starting with a digit offers nothing.
  Type(u" + 1a");
  Key(VK_SPACE, true);
  EXPECT_EQ(editor->completionWindow, nullptr);
}

TEST_F(CompletionUiTest, UpMovesTheSelectionEnterAcceptsAndUndoRestores) {
  editor->SetText(u"\r\nx = sq");
  editor->SetCaret(6, 1);
  Key(VK_SPACE, true);
  ASSERT_NE(editor->completionWindow, nullptr);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"sqr", u"sqrt"}));
  Key(VK_DOWN);
  Key(VK_DOWN);  // clamped at the last item
  EXPECT_EQ(editor->caretLine, 1);  // the popup took the keys
  Key(VK_UP);
  EXPECT_EQ(editor->completionWindow->SelectedIndex(), 0);
  Key(VK_DOWN);
  editor->undoGroupCountdown = 0;
  editor->Send(WM_CHAR, u'\r', 1);
  EXPECT_EQ(editor->GetText(), u"\r\nx = sqrt");
  EXPECT_EQ(editor->caretColumn, 8);
  EXPECT_EQ(editor->completionWindow, nullptr);
  PumpPending();
  // Undo brings the typed word back; Enter without a popup breaks the line.
  Key('Z', true);
  EXPECT_EQ(editor->GetText(), u"\r\nx = sq");
  editor->SetCaret(6, 1);
  editor->Send(WM_CHAR, u'\r', 1);
  EXPECT_EQ(editor->lineCount, 3);
}

TEST_F(CompletionUiTest, DoubleClickInTheListAccepts) {
  editor->SetText(u"x = sq");
  editor->SetCaret(6, 0);
  Key(VK_SPACE, true);
  ASSERT_NE(editor->completionWindow, nullptr);
  editor->completionWindow->MoveSelection(1);
  CQelListView* list = editor->completionWindow->list;
  RECT item = {LVIR_LABEL, 0, 0, 0};
  list->Send(LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  list->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM((item.left + item.right) / 2, (item.top + item.bottom) / 2));
  EXPECT_EQ(editor->GetText(), u"x = sqrt");
  EXPECT_EQ(editor->completionWindow, nullptr);
  EXPECT_EQ(GetFocus(), editor->hwnd);
}

TEST_F(CompletionUiTest, HintFollowsTheArgumentsAndClosesWithTheCall) {
  Type(u"y = sin(");
  WaitCompletionDelay();
  CodeArgumentWindow* hint = editor->argumentWindow;
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->identifier->name, u"sin");
  EXPECT_EQ(hint->argumentIndex, 0);
  ExpectNoActivation(hint->hwnd);
  EXPECT_EQ(editor->completionWindow, nullptr);
  editor->SetText(u"y = atan2(");
  editor->SetCaret(10, 0);
  Key(VK_SPACE, true);
  hint = editor->argumentWindow;
  ASSERT_NE(hint, nullptr);
  Type(u"f(a, b");
  EXPECT_EQ(hint->argumentIndex, 0);  // a nested comma
  Type(u"), ");
  EXPECT_EQ(hint->argumentIndex, 1);
  RECT before;
  GetWindowRect(hint->hwnd, &before);
  EXPECT_GE(before.right - before.left, 200);
  // Left and Right keep the hint; typing the call's ')' closes it.
  Key(VK_LEFT);
  Key(VK_RIGHT);
  EXPECT_EQ(editor->argumentWindow, hint);
  const HWND hintWindow = hint->hwnd;
  Type(u"x)");
  EXPECT_EQ(editor->argumentWindow, nullptr);
  EXPECT_FALSE(IsWindowVisible(hintWindow));
  PumpPending();
  EXPECT_FALSE(IsWindow(hintWindow));
}

TEST_F(CompletionUiTest, HintDrawsTheCurrentArgumentInBold) {
  Type(u"y = sin(");
  Key(VK_SPACE, true);
  CodeArgumentWindow* hint = editor->argumentWindow;
  ASSERT_NE(hint, nullptr);
  constexpr int kWidth = 600, kHeight = 200, kBand = 16;
  // Without a current argument the hint ends with the call line: its top is the height less a line.
  hint->argumentIndex = 5;
  Canvas plain(kWidth, kHeight);
  hint->Draw(plain.dc);
  const int callLine = hint->measuredHeight - 20;
  hint->argumentIndex = 0;
  Canvas bold(kWidth, kHeight);
  hint->Draw(bold.dc);
  EXPECT_GT(hint->measuredHeight, callLine + 20);  // the argument's own line follows
  // The same call line "sin(x)" has more dark pixels with x in bold.
  const auto dark = [&](Canvas& canvas) {
    int n = 0;
    for (int y = callLine; y < callLine + kBand; ++y)
      for (int x = 0; x < kWidth; ++x) {
        const COLORREF c = canvas.At(x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 300) ++n;
      }
    return n;
  };
  EXPECT_GT(dark(bold), dark(plain));
}

TEST_F(CompletionUiTest, SeveralListsSwitchWithDownAndLeftBeforeTheParenthesisCloses) {
  Type(u"s = substring(");
  Key(VK_SPACE, true);
  CodeArgumentWindow* hint = editor->argumentWindow;
  ASSERT_NE(hint, nullptr);
  EXPECT_EQ(hint->listIndex, 0);
  const int heightOfFirst = hint->measuredHeight;
  Key(VK_DOWN);
  EXPECT_EQ(hint->listIndex, 1);
  EXPECT_EQ(editor->caretLine, 0);
  Key(VK_DOWN);
  EXPECT_EQ(hint->listIndex, 1);  // clamped
  EXPECT_GT(hint->measuredWidth, 0);
  EXPECT_GT(heightOfFirst, 0);
  Key(VK_LEFT);  // before the '('
  EXPECT_EQ(editor->argumentWindow, nullptr);
  // With one list, Down moves the caret as usual and closes the hint.
  editor->SetText(u"sin(\r\n");
  editor->SetCaret(4, 0);
  Key(VK_SPACE, true);
  ASSERT_NE(editor->argumentWindow, nullptr);
  Key(VK_DOWN);
  EXPECT_EQ(editor->caretLine, 1);
  EXPECT_EQ(editor->argumentWindow, nullptr);
}

TEST_F(CompletionUiTest, ScreenshotsOfTheListAndTheHint) {
  SetWindowPos(owner->hwnd, nullptr, 0, 0, 800, 420, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  editor->SetText(u"// Пример\r\nvar s = 0;\r\nfor (var i = 0; i < 10; i++) {\r\n\ts = s + ");
  editor->SetCaret(9, 3);
  Type(u"ar");
  Key(VK_SPACE, true);
  ASSERT_NE(editor->completionWindow, nullptr);
  PumpPending();
  CImage shot;
  EXPECT_TRUE(CaptureWindowPng(owner->hwnd, u"completion_list.png", &shot));
  Key(VK_ESCAPE);
  editor->SetText(u"// Чтение с устройства\r\nvar dev = OpenUART(\"in1\", \"out1\");\r\nx = Read(");
  editor->SetCaret(9, 2);
  Key(VK_SPACE, true);
  ASSERT_NE(editor->argumentWindow, nullptr);
  Key(VK_DOWN);
  Type(u"dev, ");
  EXPECT_EQ(editor->argumentWindow->argumentIndex, 1);
  PumpPending();
  EXPECT_TRUE(CaptureWindowPng(owner->hwnd, u"completion_hint.png", &shot));
}
