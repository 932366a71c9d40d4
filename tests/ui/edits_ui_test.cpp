// Edits and memos: Enter, select-all on focus, dialog codes, characters shown to the owner, text copies.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edits.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"

namespace {

// Sends keyboard, mouse and focus messages straight to real edit windows and checks the resulting
// text, selection and owner notifications. The controls are created on an owner form, which
// records what they report to it, and Send drives them without a message loop. TextOf reads a
// window's text back for comparison; its buffer cuts anything longer than 255 characters, and the
// cast relies on wchar_t being 16 bits wide on Windows.
std::u16string TextOf(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return reinterpret_cast<const char16_t*>(buffer);
}

TEST(Edits, EnterAndDialogCodesByKind) {
  RecordingForm* form = MakeOwnerForm();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 0);
  auto* plainMemo = new CQelMemo(form, 0, QEL_POS_AUTO, 100, 60, 0, true, false, false, 0, false);
  auto* returnMemo = new CQelMemo(form, 0, QEL_POS_AUTO, 100, 60, 0, false, false, true, 0, true);
  struct Case {
    const char* name;
    CQelControl* control;
    std::u16string afterEnter;
    bool wantAllKeys, wantTab;
  } cases[] = {
      {"single line", edit, u"ab", false, false},
      {"memo without want-return", plainMemo, u"ab", true, false},
      // A multi-line edit asks for all keys by itself.
      {"memo with want-return and want-tab", returnMemo, u"ab\r\n", true, true},
  };
  for (const Case& c : cases) {
    c.control->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"ab"));
    // Puts the caret behind "ab", so a line break that gets through shows up at the end of the
    // text.
    c.control->Send(EM_SETSEL, 2, 2);
    c.control->Send(WM_CHAR, VK_RETURN, 0);
    EXPECT_EQ(TextOf(c.control->hwnd), c.afterEnter) << c.name;
    // The dialog code is compared for the memos only.
    if (c.control != edit) {
      const LRESULT code = c.control->Send(WM_GETDLGCODE);
      EXPECT_EQ((code & DLGC_WANTALLKEYS) != 0, c.wantAllKeys) << c.name;
      EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.wantTab) << c.name;
    }
  }
  delete form;
}

TEST(Edits, SingleLineSelectsAllOnFocusAndCtrlASelectsAll) {
  RecordingForm* form = MakeOwnerForm();
  auto* other = new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 0);
  auto* memo = new CQelMemo(form, 0, QEL_POS_AUTO, 100, 60, 0, true, false, true, 0, false);
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 0);
  edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"значение"));
  // Focus goes to another edit first, so that the next SetFocus is a real change and the edit
  // receives WM_SETFOCUS.
  SetFocus(other->hwnd);
  SetFocus(edit->hwnd);
  DWORD start = 0, end = 0;
  edit->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 8u);

  memo->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"строка"));
  // An empty selection at 1 ensures that the range 0..6 found below can only come from Ctrl+A.
  memo->Send(EM_SETSEL, 1, 1);
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  // A sent WM_KEYDOWN does not say whether Ctrl is held, so the thread's key state table has to;
  // the high bit 0x80 means down. It is cleared right after the key, or later input on this thread
  // would still see Ctrl pressed.
  keys[VK_CONTROL] = 0x80;
  SetKeyboardState(keys);
  memo->Send(WM_KEYDOWN, 'A', 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  memo->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 6u);
  delete form;
}

// A double click selects the number under the pointer, as in any field, in a plain edit and in a
// spin edit alike: typed then, the new number replaces it. (The double click went to the owner
// alone, and the typing was appended: "0.0020.01".)
TEST(Edits, ADoubleClickSelectsTheNumberTypingReplaces) {
  RecordingForm* form = MakeOwnerForm();
  CQelCustomEdit* edits[] = {new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 0),
                             new CQelSpinEdit(form, 0, false, 0.0001, 100, 2, 0, 100)};
  for (CQelCustomEdit* edit : edits) {
    edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0.002"));
    SetFocus(edit->hwnd);
    edit->Send(EM_SETSEL, 3, 3);  // where the first press of the click put the caret
    edit->Send(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(20, 5));
    edit->Send(WM_LBUTTONUP, 0, MAKELPARAM(20, 5));
    DWORD start = 0, end = 0;
    edit->Send(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // The whole of "0.002", decimal point included, must be selected: 0..5, not just the digits on
    // one side of the point.
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, 5u);
    for (const wchar_t c : std::wstring(L"0.01")) edit->Send(WM_CHAR, c, 0);
    EXPECT_EQ(TextOf(edit->hwnd), u"0.01");
  }
  delete form;
}

// An owner that swallows the digit '7'.
class DigitFilterForm : public RecordingForm {
 public:
  // The base class still gets the '7', so the message is logged like the others; returning 1
  // afterwards is what tells the edit to drop the character.
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_EDITCHAR && wParam == '7') {
      RecordingForm::WndProc(message, wParam, lParam);
      return 1;
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
};

// The form is created by hand because MakeOwnerForm would not give the filtering class. Typing
// "172" leaves "12", yet the owner counts three QM_EDITCHAR messages, each sent before the edit
// takes the character; lParam names the edit it came from.
TEST(Edits, OwnerSeesEveryCharacterAndMaySwallowIt) {
  auto* form = new DigitFilterForm;
  form->Create(nullptr, u"Фильтр", MakePosition(100, 100), 300, 200, 0, true, true, true, true);
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 0);
  for (wchar_t c : std::wstring(L"172")) edit->Send(WM_CHAR, c, 0);
  EXPECT_EQ(TextOf(edit->hwnd), u"12");
  EXPECT_EQ(form->Count(QM_EDITCHAR), 3);
  EXPECT_EQ(form->Last(QM_EDITCHAR)->lParam, reinterpret_cast<LPARAM>(edit->hwnd));
  delete form;
}

TEST(Edits, GetTextCopiesAndAppendText) {
  RecordingForm* form = MakeOwnerForm();
  auto* memo = new CQelMemo(form, 0, QEL_POS_AUTO, 200, 60, 0, true, true, true, 0, false);
  // An empty memo gives null rather than an empty string, so callers must check before reading.
  EXPECT_EQ(memo->GetText(), nullptr);
  // Appending null is accepted and adds nothing, as the exact text compared below shows.
  memo->AppendText(nullptr);
  memo->AppendText(u"первая");
  memo->AppendText(u" вторая");
  char16_t* text = memo->GetText();
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::u16string(text), u"первая вторая");
  // GetText hands over a separate copy that the caller releases with free, not delete.
  std::free(text);
  // The last argument limits typed text to 3 characters, so the 'd' is refused and "abc" stays.
  auto* limited = new CQelEdit(form, 0, QEL_POS_AUTO, 100, 21, false, 3);
  limited->Send(WM_CHAR, 'a', 0);
  limited->Send(WM_CHAR, 'b', 0);
  limited->Send(WM_CHAR, 'c', 0);
  limited->Send(WM_CHAR, 'd', 0);
  EXPECT_EQ(TextOf(limited->hwnd), u"abc");
  delete form;
}

}  // namespace
