// The script editor as a window: typing and keys by real messages (modifiers by the keyboard
// state), the timer, wheel, drag and gutter, the clipboard with a second process and hostile
// blocks, the find and replace dialog, the colours of the layers, and screenshots.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "script/code_editor.h"
#include "support/clipboard_holder_ui.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/caption_fit.h"
#include "ui/clipboard_text.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

namespace {

// Places units on the clipboard as they are: no terminator is added, the block has their size.
void PutClipboardBlock(HWND owner, const void* bytes, size_t size) {
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, size);
  ASSERT_NE(global, nullptr);
  std::memcpy(GlobalLock(global), bytes, size);
  GlobalUnlock(global);
  ASSERT_TRUE(OpenClipboard(owner));
  EmptyClipboard();
  if (!SetClipboardData(CF_UNICODETEXT, global)) GlobalFree(global);
  CloseClipboard();
}

// Starts this test program again for the peer test below, with `units` in its environment under
// `variable`; its exit code (0: the peer's checks passed).
DWORD RunClipboardPeer(const wchar_t* variable, const std::u16string& units) {
  SetEnvironmentVariableW(variable, AsWide(units.c_str()));
  wchar_t path[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring command = std::wstring(L"\"") + path + L"\" --gtest_filter=CodeEditorClipboardPeer.Run";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  DWORD code = 999;
  if (CreateProcessW(path, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Messages are pumped meanwhile: the peer may ask this process's clipboard window for data.
    while (MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 30000, QS_ALLINPUT) == WAIT_OBJECT_0 + 1)
      PumpPending();
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  SetEnvironmentVariableW(variable, nullptr);
  return code;
}

// A press of a dialog's button as the button reports it.
void Press(CQelForm* dialog, CQelControl* button) {
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(button->hwnd));
}

// The dialog layer of these tests: records the texts and answers Yes to questions.
class AnsweringDialogs : public ScopedDialogLog {
 public:
  int ShowMessage(HWND owner, const char16_t* text, const char16_t* caption, UINT style) override {
    ScopedDialogLog::ShowMessage(owner, text, caption, style);
    captions.push_back(caption ? caption : u"");
    return (style & MB_YESNO) ? IDYES : IDOK;
  }
  std::vector<std::u16string> captions;
};

class CodeEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    owner = MakeOwnerForm(520, 420);
    editor = new CodeEditor(owner, MakePosition(10, 10), 480, 360);
    UpdateWindow(editor->hwnd);  // the first paint measures the font
    PumpPending();
    owner->log.clear();
  }
  void TearDown() override {
    SetCtrlShift(false, false);
    delete owner;
    PumpPending();
  }
  void Type(const char16_t* text) {
    for (; *text; ++text) editor->Send(WM_CHAR, *text, 1);
  }
  void Key(int key, bool ctrl = false, bool shift = false) {
    SetCtrlShift(ctrl, shift);
    editor->Send(WM_KEYDOWN, key, 1);
    SetCtrlShift(false, false);
  }
  void Ticks(int count) {
    for (int i = 0; i < count; ++i) editor->Send(WM_TIMER, CODE_EDITOR_TIMER_ID, 0);
  }
  int Notifications(uint16_t code) const {
    int n = 0;
    for (const RecordedMessage& m : owner->log)
      if (m.message == WM_COMMAND && HIWORD(m.wParam) == code && m.lParam == reinterpret_cast<LPARAM>(editor->hwnd)) ++n;
    return n;
  }
  // Client point at the left edge of a column, in the middle of its line height.
  LPARAM At(int column, int line) const {
    return MAKELPARAM(kCodeTextLeft + column * editor->charWidth - editor->scrollX,
                      line * editor->lineHeight + editor->lineHeight / 2 - editor->scrollY);
  }
  std::u16string Text() const { return editor->GetText(); }

  RecordingForm* owner = nullptr;
  CodeEditor* editor = nullptr;
};

}  // namespace

TEST_F(CodeEditorTest, FontIsMonospacedAndMeasuredAtTheFirstPaint) {
  HDC dc = GetDC(editor->hwnd);
  HGDIOBJ old = SelectObject(dc, editor->font->handle);
  SIZE narrow = {}, wide = {};
  GetTextExtentPoint32W(dc, L"i", 1, &narrow);
  GetTextExtentPoint32W(dc, L"W", 1, &wide);
  SelectObject(dc, old);
  ReleaseDC(editor->hwnd, dc);
  EXPECT_EQ(narrow.cx, wide.cx);  // "Courier New" is replaced by a monospaced face
  EXPECT_EQ(editor->charWidth, wide.cx);
  EXPECT_EQ(editor->lineHeight, wide.cy);
  EXPECT_EQ(editor->Send(WM_GETDLGCODE), 0x87);
}

TEST_F(CodeEditorTest, TypingNotifiesAndUndoGroupsByTheTimer) {
  editor->SetText(u"x");
  editor->SetCaret(1, 0);
  Type(u"ab");
  EXPECT_EQ(Text(), u"xab");
  EXPECT_EQ(Notifications(kCodeChangeNotification), 2);
  EXPECT_TRUE(editor->modified);
  Ticks(kCodeUndoGroupTime / kCodeTimerPeriod);  // the group ends
  Type(u"c");
  Key('Z', true);
  EXPECT_EQ(Text(), u"xab");
  Key('Z', true);
  EXPECT_EQ(Text(), u"x");
  Key('Y', true);
  EXPECT_EQ(Text(), u"xab");
  // Ctrl held: characters are not typed; Tab indents a selection and Shift+Tab takes it back.
  SetCtrlShift(true, false);
  Type(u"q");
  SetCtrlShift(false, false);
  EXPECT_EQ(Text(), u"xab");
  Key('A', true);
  EXPECT_GT(Notifications(kCodeSelectionNotification), 0);
  editor->Send(WM_CHAR, u'\t', 1);
  EXPECT_EQ(Text(), u"\txab");
  SetCtrlShift(false, true);
  editor->Send(WM_CHAR, u'\t', 1);
  SetCtrlShift(false, false);
  EXPECT_EQ(Text(), u"xab");
  // WM_UNICHAR answers the probe and types otherwise.
  EXPECT_EQ(editor->Send(WM_UNICHAR, UNICODE_NOCHAR, 0), 1);
}

TEST_F(CodeEditorTest, CaretBlinksWithTheTimerOnlyWithFocus) {
  editor->SetText(u"ab");
  SetFocus(editor->hwnd);
  Key(VK_END);
  const int x = kCodeTextLeft + 2 * editor->charWidth, y = editor->lineHeight / 2;
  auto pixel = [&] {
    RedrawWindow(editor->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = GetDC(editor->hwnd);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(editor->hwnd, dc);
    return c;
  };
  EXPECT_EQ(pixel(), 0x000000u);
  Ticks(kCodeBlinkPeriod / 2 / kCodeTimerPeriod);
  EXPECT_EQ(pixel(), 0xFFFFFFu);
  Ticks(kCodeBlinkPeriod / 2 / kCodeTimerPeriod);
  EXPECT_EQ(pixel(), 0x000000u);
  SetFocus(owner->hwnd);
  EXPECT_EQ(pixel(), 0xFFFFFFu);
}

TEST_F(CodeEditorTest, ReadOnlyKeepsTheTextButTogglesBreakpoints) {
  editor->SetText(u"abc\r\ndef");
  editor->readOnly = true;
  Type(u"z\b\t\r");
  Key(VK_DELETE);
  Key('V', true);
  Key('X', true);
  Key('Z', true);
  EXPECT_EQ(Text(), u"abc\r\ndef");
  EXPECT_EQ(Notifications(kCodeChangeNotification), 0);
  Key(VK_DOWN);
  Key(VK_F9);
  EXPECT_TRUE(editor->HasBreakpoint(1));
  // Ctrl+H opens nothing while read-only (a dialog would be closed and noted by the step).
  bool opened = false;
  DriveModal({[&] {
    if (auto* dialog = OpenForm<FindReplaceDialog>()) {
      opened = true;
      PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    }
    return true;
  }});
  Key('H', true);
  PumpFor(100);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_FALSE(opened);
}

TEST_F(CodeEditorTest, WheelDragGutterAndDoubleClick) {
  std::u16string lines;
  for (int i = 0; i < 100; ++i) lines += u"line\r\n";
  editor->SetText(lines.c_str());
  editor->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  const int step = std::max(editor->clientHeight / 10, kCodeWheelLeastStep);
  EXPECT_EQ(editor->scrollY, step);
  EXPECT_EQ(GetScrollPos(editor->hwnd, SB_VERT), step);
  editor->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  editor->Send(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(editor->scrollY, 0);

  editor->SetText(u"abcdef\r\nghijkl");
  editor->Send(WM_LBUTTONDOWN, MK_LBUTTON, At(1, 0));
  editor->Send(WM_MOUSEMOVE, MK_LBUTTON, At(3, 1));
  editor->Send(WM_LBUTTONUP, 0, At(3, 1));
  EXPECT_EQ(editor->GetSelectedText(), u"bcdef\r\nghi");
  EXPECT_EQ(editor->caretColumn, 3);
  EXPECT_EQ(GetFocus(), editor->hwnd);

  // A press in the gutter toggles the line's breakpoint and puts the caret at its start.
  editor->Send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, editor->lineHeight + 2));
  editor->Send(WM_LBUTTONUP, 0, MAKELPARAM(5, editor->lineHeight + 2));
  EXPECT_TRUE(editor->HasBreakpoint(1));
  EXPECT_EQ(editor->caretLine, 1);
  EXPECT_EQ(editor->caretColumn, 0);
  EXPECT_FALSE(editor->HasSelection());
  // The second press of a double click moves nothing.
  editor->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, At(4, 0));
  EXPECT_EQ(editor->caretLine, 1);
}

// The second process of the clipboard tests, selected by them with its task in the environment:
// DALV_CLIPBOARD_PUT places those units, DALV_CLIPBOARD_EXPECT checks the clipboard holds them.
TEST(CodeEditorClipboardPeer, Run) {
  wchar_t put[1024] = {}, expect[1024] = {};
  const DWORD putLength = GetEnvironmentVariableW(L"DALV_CLIPBOARD_PUT", put, 1024);
  const DWORD expectLength = GetEnvironmentVariableW(L"DALV_CLIPBOARD_EXPECT", expect, 1024);
  if (!putLength && !expectLength) GTEST_SKIP() << "run by the clipboard tests only";
  HWND window = CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
  if (putLength) {
    EXPECT_TRUE(WriteClipboardText(window, AsU16(put), putLength));
  }
  if (expectLength) {
    std::u16string text;
    EXPECT_EQ(ReadClipboardText(window, text), ClipboardRead::kText);
    EXPECT_TRUE(text == AsU16(expect));
  }
  DestroyWindow(window);
}

TEST_F(CodeEditorTest, ClipboardRoundTripsWithAnotherProcess) {
  editor->SetText(u"первая\r\nвторая");
  editor->SetSelection(2, 0, 3, 1);
  Key('C', true);
  EXPECT_EQ(RunClipboardPeer(L"DALV_CLIPBOARD_EXPECT", u"рвая\r\nвто"), 0u) << "copied text seen outside";

  ASSERT_EQ(RunClipboardPeer(L"DALV_CLIPBOARD_PUT", u"из\r\nдругой"), 0u);
  editor->SetSelection(-1, -1, -1, -1);
  editor->SetCaret(0, 0);
  Key('V', true);
  EXPECT_EQ(Text(), u"из\r\nдругойпервая\r\nвторая");
  EXPECT_EQ(editor->GetSelectedText(), u"из\r\nдругой");
  // After Paste the clipboard is free for others.
  EXPECT_EQ(RunClipboardPeer(L"DALV_CLIPBOARD_EXPECT", u"из\r\nдругой"), 0u);

  // Cut puts the text out and removes it; undo brings it back.
  editor->SetSelection(0, 0, 2, 0);
  Key(VK_DELETE, false, true);
  EXPECT_EQ(Text(), u"\r\nдругойпервая\r\nвторая");
  Key('Z', true);
  EXPECT_EQ(Text(), u"из\r\nдругойпервая\r\nвторая");
}

// Another program holding the clipboard: a cut that cannot copy leaves its text and says so; held
// a moment, the cut waits and is made.
TEST_F(CodeEditorTest, CutKeepsItsTextUntilTheClipboardTakesIt) {
  editor->SetText(u"abcd");
  editor->SetSelection(1, 0, 3, 0);
  g_recordingDialogs.messages.clear();
  {
    ClipboardHolder holder(kClipboardHeldForGood);
    Key('X', true);
  }
  EXPECT_EQ(Text(), u"abcd");
  EXPECT_EQ(g_recordingDialogs.messages.size(), 1u);
  {
    ClipboardHolder holder(kClipboardHeldAMoment);
    Key('X', true);
  }
  EXPECT_EQ(Text(), u"ad");
  std::u16string copied;
  EXPECT_EQ(ReadClipboardText(editor->hwnd, copied), ClipboardRead::kText);
  EXPECT_EQ(copied, u"bc");
}

TEST_F(CodeEditorTest, PasteNeverReadsPastTheClipboardBlock) {
  const struct {
    const char* name;
    std::u16string units;
    size_t bytes;  // the block's size
    std::u16string pasted;
  } cases[] = {
      {"an odd byte after the text", u"abc", 7, u"abc"},
      {"a block larger than its text", std::u16string(u"xy") + u'\0' + u"zz", 10, u"xy"},
      {"text only after a zero unit", std::u16string(1, u'\0') + u"zz", 6, u""},
  };
  for (const auto& c : cases) {
    editor->SetText(nullptr);
    std::u16string block = c.units;
    block.resize((c.bytes + 1) / 2, u'\0');
    PutClipboardBlock(editor->hwnd, block.data(), c.bytes);
    Key('V', true);
    EXPECT_EQ(Text(), c.pasted) << c.name;
    std::u16string read;
    EXPECT_EQ(ReadClipboardText(editor->hwnd, read), ClipboardRead::kText) << c.name;
    EXPECT_EQ(read, c.pasted) << c.name;
  }
  // Blocks the system would not pass on as they are (Wine writes a terminator into the last
  // unit of a block that lacks one) go to the reader's core directly.
  const struct {
    const char* name;
    std::string bytes;
    std::u16string text;
  } blocks[] = {
      {"no terminator", std::string("a\0b\0c\0", 6), u"abc"},
      {"an odd byte", std::string("a\0b\0c", 5), u"ab"},
      {"one byte", std::string("a", 1), u""},
      {"a zero unit inside", std::string("a\0\0\0c\0", 6), u"a"},
      {"nothing", std::string(), u""},
  };
  for (const auto& b : blocks) {
    EXPECT_TRUE(ClipboardBlockText(reinterpret_cast<const unsigned char*>(b.bytes.data()), b.bytes.size()) == b.text)
        << b.name;
  }
  // No text on the clipboard: nothing happens, not even an undo snapshot.
  OpenClipboard(editor->hwnd);
  EmptyClipboard();
  CloseClipboard();
  editor->SetText(u"keep");
  const int32_t snapshots = editor->undoCount;
  Key('V', true);
  EXPECT_EQ(Text(), u"keep");
  EXPECT_EQ(editor->undoCount, snapshots);
}

TEST_F(CodeEditorTest, FindDialogKeepsHistoryAndOptionsAcrossOpenings) {
  editor->SetText(u"alpha beta\r\nbeta_x beta");
  AnsweringDialogs dialogs;
  std::u16string firstCaption;
  DriveModal({[&] {
                auto* dialog = OpenForm<FindReplaceDialog>();
                if (!dialog) return false;
                firstCaption = WindowText(dialog->hwnd) + (dialog->replaceBox ? u"+" : u"");
                Press(dialog, dialog->findButton);  // an empty text is refused
                SetWindowTextW(dialog->findBox->hwnd, L"beta");
                dialog->wholeWordBox->Click();
                for (int i = 0; i < 3; ++i) Press(dialog, dialog->findButton);
                CImage shot;
                EXPECT_TRUE(CaptureWindowPng(dialog->hwnd, u"code_editor_find.png", &shot));
                PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                return true;
              }});
  Key('F', true);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(firstCaption, u"Поиск");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0], u"Введите текст для поиска!");
  EXPECT_EQ(dialogs.captions[0], u"Ошибка");
  EXPECT_EQ(dialogs.messages[1], u"Больше не найдено!");  // "beta_x" is no whole word
  EXPECT_EQ(dialogs.captions[1], u"Поиск");
  EXPECT_EQ(editor->GetSelectedText(), u"beta");
  EXPECT_EQ(editor->caretLine, 1);
  EXPECT_EQ(editor->caretColumn, 7);
  EXPECT_EQ(g_findOptions, kFindDown | kFindWholeWord);

  // The second opening offers the text at the top of the list and the options chosen before.
  std::u16string offered;
  bool wholeWord = false;
  int direction = -1;
  DriveModal({[&] {
    auto* dialog = OpenForm<FindReplaceDialog>();
    if (!dialog) return false;
    wchar_t item[64] = {};
    dialog->findBox->Send(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    offered = AsU16(item) + std::u16string(u"|") + WindowText(dialog->findBox->hwnd);
    wholeWord = dialog->wholeWordBox->IsChecked();
    direction = dialog->directionGroup->GetItemIndex();
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  Key('F', true);
  EXPECT_EQ(offered, u"beta|beta");
  EXPECT_TRUE(wholeWord);
  EXPECT_EQ(direction, 1);
  EXPECT_EQ(GetFocus(), editor->hwnd);
}

// The search text's box: a text typed that no earlier search holds, the list of earlier texts
// opened by a click, one highlighted with Down, the list left by Escape and then by Tab: the box
// shows the text typed again, and "Найти" looks for it.
TEST_F(CodeEditorTest, FindBoxLeftWithoutAChoiceKeepsTheTextTyped) {
  editor->SetText(u"alpha beta gamma");
  AnsweringDialogs dialogs;
  std::vector<std::u16string> shown;
  const auto openTheList = [](FindReplaceDialog* dialog, int x) {
    RECT r;
    GetClientRect(dialog->findBox->hwnd, &r);
    UserClick(dialog->findBox->hwnd, {r.right - x, r.bottom / 2});
    user_keys::SendKey(VK_DOWN, false);
    user_keys::SendKey(VK_DOWN, true);
  };
  const auto leave = [](WORD key) {
    user_keys::SendKey(key, false);
    user_keys::SendKey(key, true);
  };
  FindReplaceDialog* dialog = nullptr;
  DriveModal({[&] {
                dialog = OpenForm<FindReplaceDialog>();
                if (!dialog) return false;
                SetWindowTextW(dialog->findBox->hwnd, L"beta");
                Press(dialog, dialog->findButton);  // "beta" goes into the list
                SetWindowTextW(dialog->findBox->hwnd, L"");
                SetFocus(dialog->findBox->hwnd);
                UserType(L"gamma");
                openTheList(dialog, 8);
                return true;
              },
              [&] {
                shown.push_back(WindowText(dialog->findBox->hwnd));  // the highlighted text
                leave(VK_ESCAPE);
                return true;
              },
              [&] {
                shown.push_back(WindowText(dialog->findBox->hwnd));
                openTheList(dialog, 4);
                return true;
              },
              [&] {
                leave(VK_TAB);
                return true;
              },
              [&] {
                shown.push_back(WindowText(dialog->findBox->hwnd));
                Press(dialog, dialog->findButton);
                PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                return true;
              }});
  Key('F', true);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(shown, (std::vector<std::u16string>{u"beta", u"gamma", u"gamma"}));
  EXPECT_EQ(editor->GetSelectedText(), u"gamma");
}

// Enter over the open list of earlier texts takes the one highlighted into the box, as a click on
// it does, and looks for nothing: the dialog stays, the list closed, and only the next Enter looks.
// (Enter pressed "Найти" past the list, with the list left open.)
TEST_F(CodeEditorTest, EnterOverTheFindBoxsOpenListTakesTheTextHighlighted) {
  editor->SetText(u"alpha beta gamma");
  while (g_findHistory.count > 0) {  // the list holds this test's search alone
    std::free(g_findHistory.items[0]);
    g_findHistory.RemoveAt(0);
  }
  AnsweringDialogs dialogs;
  FindReplaceDialog* dialog = nullptr;
  bool dropped = true;
  std::u16string shown, selected;
  const auto press = [](WORD key) {
    user_keys::SendKey(key, false);
    user_keys::SendKey(key, true);
  };
  DriveModal({[&] {
                dialog = OpenForm<FindReplaceDialog>();
                if (!dialog) return false;
                SetCtrlShift(false, false);  // Ctrl+F's Ctrl let go: a plain Enter follows
                SetWindowTextW(dialog->findBox->hwnd, L"beta");
                Press(dialog, dialog->findButton);  // "beta" goes into the list, and is found
                SetWindowTextW(dialog->findBox->hwnd, L"");
                SetFocus(dialog->findBox->hwnd);
                UserType(L"gamma");
                RECT r;
                GetClientRect(dialog->findBox->hwnd, &r);
                UserClick(dialog->findBox->hwnd, {r.right - 8, r.bottom / 2});
                press(VK_DOWN);  // "beta"
                return true;
              },
              [&] {
                if (WindowText(dialog->findBox->hwnd) != u"beta") return false;  // the highlight shown
                press(VK_RETURN);
                return true;
              },
              [&, since = GetTickCount()]() mutable {
                dropped = dialog->findBox->Send(CB_GETDROPPEDSTATE) != 0;
                if (dropped && GetTickCount() - since < 2000) return false;
                shown = WindowText(dialog->findBox->hwnd);
                selected = editor->GetSelectedText();
                PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                return true;
              }});
  Key('F', true);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_FALSE(dropped);
  EXPECT_EQ(shown, u"beta");
  EXPECT_EQ(selected, u"beta") << "the first search's find, no other";
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(CodeEditorTest, ReplaceDialogReplacesOneOrAll) {
  editor->SetText(u"a1 a2 a3\r\nb");
  AnsweringDialogs dialogs;
  DriveModal({[&] {
    auto* dialog = OpenForm<FindReplaceDialog>();
    if (!dialog) return false;
    EXPECT_EQ(WindowText(dialog->hwnd), u"Замена");
    SetWindowTextW(dialog->findBox->hwnd, L"a");
    SetWindowTextW(dialog->replaceBox->hwnd, L"Ж");
    if (dialog->wholeWordBox->IsChecked()) dialog->wholeWordBox->Click();
    Press(dialog, dialog->findButton);  // answered Yes: the first one is replaced
    Press(dialog, dialog->replaceAllButton);
    CImage shot;
    EXPECT_TRUE(CaptureWindowPng(dialog->hwnd, u"code_editor_replace.png", &shot));
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  Key('H', true);
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(Text(), u"Ж1 Ж2 Ж3\r\nb");
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[0], u"Заменить данное вхождение?");
  EXPECT_EQ(dialogs.messages[1], u"Произведено 2 замены");
  EXPECT_EQ(dialogs.captions[1], u"Замена");
  EXPECT_EQ(g_replaceHistory.count > 0 ? std::u16string(g_replaceHistory.items[0]) : u"", u"Ж");
  EXPECT_TRUE(editor->modified);
  Key('Z', true);  // back to the state before replace all
  EXPECT_EQ(Text(), u"a1 Ж2 a3\r\nb");
}

// In "Замена" the two text rows line up: both combo boxes start and end at one x, right of their
// captions, which show whole in the dialog's font (the caption fit widens none of them).
TEST_F(CodeEditorTest, ReplaceDialogRowsLineUp) {
  SetForegroundWindow(owner->hwnd);
  SetFocus(editor->hwnd);
  PumpPending();
  bool checked = false;
  DriveModal({[&] {
    auto* dialog = OpenForm<FindReplaceDialog>();
    if (!dialog) return false;
    const RECT find = RectInParent(dialog->findBox->hwnd), replace = RectInParent(dialog->replaceBox->hwnd);
    EXPECT_EQ(find.left, replace.left) << "the boxes start at one x";
    EXPECT_EQ(find.right, replace.right) << "and end at one x";
    int captions = 0;
    for (HWND child = GetWindow(dialog->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!dynamic_cast<CQelLabel*>(GetQelObject(child))) continue;
      const std::u16string text = WindowText(child);
      if (text != u"Искать:" && text != u"Заменить на:") continue;
      ++captions;
      RECT client;
      GetClientRect(child, &client);
      EXPECT_GE(client.right, CaptionWidthNeeded(child)) << Utf8(text) << ": shown whole";
      EXPECT_LE(RectInParent(child).right, find.left) << Utf8(text) << ": left of the boxes";
    }
    EXPECT_EQ(captions, 2);
    CImage shot;
    EXPECT_TRUE(CaptureWindowPng(dialog->hwnd, u"code_editor_replace_rows.png", &shot));
    checked = true;
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  UserPress('H', {VK_CONTROL});
  EXPECT_TRUE(checked);
}

TEST_F(CodeEditorTest, LayersHaveTheirColours) {
  static const char16_t* const kKeywords[] = {u"if", u"else", u"for", u"while", u"do", u"break", u"continue",
                                              u"return", u"function", u"var", u"this", u"true", u"false"};
  editor->keywords = kKeywords;
  editor->keywordCount = 13;
  editor->SetText(
      u"if (x) { // note\r\n\ts = \"text\";\r\n\tbreak;\r\n\ty = (a * b);\r\n\tz = 'open\r\n}\r\n/* all\r\nof it */");
  editor->ToggleBreakpoint(1);
  editor->executionLine = 2;
  editor->errorLine = 3;
  editor->SetSelection(0, 0, 2, 0);
  editor->SetCaret(5, 3);  // on the '(' of line 3: it and its partner are highlighted
  editor->UpdateBracketMatch();
  editor->Repaint(false);
  CImage shot;
  ASSERT_TRUE(CaptureWindowPng(editor->hwnd, u"code_editor_layers.png", &shot));
  RECT window;
  GetWindowRect(editor->hwnd, &window);
  POINT origin = {0, 0};
  ClientToScreen(editor->hwnd, &origin);
  const int dx = origin.x - window.left, dy = origin.y - window.top;
  const int cw = editor->charWidth, lh = editor->lineHeight, right = editor->clientWidth - 4;
  auto at = [&](int x, int y) { return shot.GetPixel(x + dx, y + dy); };
  // Whether the rectangle of the columns of a line holds a pixel of exactly that colour.
  auto holds = [&](int line, int fromColumn, int toColumn, COLORREF colour) {
    for (int y = line * lh; y < (line + 1) * lh; ++y)
      for (int x = kCodeTextLeft + fromColumn * cw; x < kCodeTextLeft + toColumn * cw; ++x)
        if (at(x, y) == colour) return true;
    return false;
  };
  EXPECT_EQ(at(3, 2), 0xE0E0E0u) << "gutter";
  EXPECT_EQ(at(7, lh + lh / 2), 0x000099u) << "breakpoint";
  EXPECT_EQ(at(right, 0), 0xFFFFFFu) << "text background";
  EXPECT_EQ(at(right, 2 * lh + 1), 0xCCEECCu) << "execution line";
  EXPECT_EQ(at(right, 3 * lh + 1), 0x9999FFu) << "error line";
  EXPECT_EQ(at(right, 5 * lh + 1), 0xCCCCEEu) << "after the unclosed literal";
  EXPECT_EQ(at(kCodeTextLeft + 1, 0), 0xFFCC99u) << "selection";
  EXPECT_EQ(at(kCodeTextLeft + 8 * cw, 3 * lh), 0xDDDDDDu) << "bracket cell";
  EXPECT_TRUE(holds(0, 0, 2, 0xFF0000)) << "keyword";
  EXPECT_TRUE(holds(0, 9, 16, 0x009900)) << "line comment";
  EXPECT_TRUE(holds(1, 8, 14, 0x0000BB)) << "string";
  EXPECT_TRUE(holds(7, 0, 8, 0x009900)) << "block comment on its second line";
  EXPECT_FALSE(holds(1, 4, 7, 0xFF0000)) << "plain text";
}
