// The edits' paste, copy and cut with the clipboard held by another window: they wait for it, and
// say so when it is never let go; a single-line edit refuses a text of several lines with a word.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/wide.h"
#include "support/clipboard_holder_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/edits.h"

namespace {

const std::u16string kPasteRefused = u"Не удалось вставить: буфер обмена занят другой программой.";
const std::u16string kCopyRefused = u"Не удалось скопировать: буфер обмена занят другой программой.";

std::u16string ShownText(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return reinterpret_cast<const char16_t*>(buffer);
}

void SetShownText(CQelControl* edit, const wchar_t* text, int selectFrom, int selectTo) {
  edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
  edit->Send(EM_SETSEL, static_cast<WPARAM>(selectFrom), selectTo);
}

std::u16string ClipboardNow(HWND owner) {
  std::u16string text;
  ReadClipboardText(owner, text);
  return text;
}

// The ways a user pastes into an edit: the key Ctrl+V (the character it makes), Shift+Ins, and
// the command of a menu.
struct ClipboardWay {
  const char* name;
  std::function<void(CQelControl*)> press;
};
const ClipboardWay kClipboardPasteWays[] = {
    {"Ctrl+V", [](CQelControl* e) { e->Send(WM_CHAR, 0x16, 0); }},
    {"Shift+Ins",
     [](CQelControl* e) {
       SetCtrlShift(false, true);
       e->Send(WM_KEYDOWN, VK_INSERT, 0);
       SetCtrlShift(false, false);
     }},
    {"the menu", [](CQelControl* e) { e->Send(WM_PASTE); }},
};

TEST(Clipboard, EditsPasteOnceAnotherProgramLetsGoAndSaySoWhenItNeverDoes) {
  RecordingForm* form = MakeOwnerForm();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 150, 21, false, 0);
  auto* memo = new CQelMemo(form, 0, QEL_POS_AUTO, 150, 60, 0, true, false, true, 0, false);
  ASSERT_TRUE(WriteClipboardText(form->hwnd, u"one\r\ntwo", 8));
  for (const ClipboardWay& way : kClipboardPasteWays) {
    for (CQelControl* target : {static_cast<CQelControl*>(edit), static_cast<CQelControl*>(memo)}) {
      const bool single = target == edit;
      SetShownText(target, L"<>", 1, 1);
      g_recordingDialogs.messages.clear();
      {
        ClipboardHolder holder(kClipboardHeldAMoment);
        ASSERT_TRUE(holder.opened);
        way.press(target);
      }
      // A single-line edit takes no text of two lines, and says so: it never keeps a part.
      EXPECT_EQ(ShownText(target->hwnd), single ? u"<>" : u"<one\r\ntwo>") << way.name << (single ? ", edit" : ", memo");
      EXPECT_EQ(g_recordingDialogs.messages,
                single ? std::vector<std::u16string>{kSeveralLinesRefusal} : std::vector<std::u16string>{})
          << way.name;
    }
  }
  // One line copied with its line break is that line.
  ASSERT_TRUE(WriteClipboardText(form->hwnd, u"one\r\n", 5));
  SetShownText(edit, L"<>", 1, 1);
  g_recordingDialogs.messages.clear();
  kClipboardPasteWays[0].press(edit);
  EXPECT_EQ(ShownText(edit->hwnd), u"<one>");
  EXPECT_TRUE(g_recordingDialogs.messages.empty());
  // Held for good: nothing pasted, and the user is told why.
  SetShownText(edit, L"<>", 1, 1);
  g_recordingDialogs.messages.clear();
  {
    ClipboardHolder holder(kClipboardHeldForGood);
    kClipboardPasteWays[0].press(edit);
  }
  EXPECT_EQ(ShownText(edit->hwnd), u"<>");
  EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{kPasteRefused});
  delete form;
}

TEST(Clipboard, EditsCopyAndCutWaitTooAndACutThatCannotCopyKeepsItsText) {
  RecordingForm* form = MakeOwnerForm();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 150, 21, false, 0);
  const struct {
    ClipboardWay way;
    bool cuts;
  } cases[] = {
      {{"Ctrl+X", [](CQelControl* e) { e->Send(WM_CHAR, 0x18, 0); }}, true},
      {{"Shift+Del",
        [](CQelControl* e) {
          SetCtrlShift(false, true);
          e->Send(WM_KEYDOWN, VK_DELETE, 0);
          SetCtrlShift(false, false);
        }},
       true},
      {{"the menu's cut", [](CQelControl* e) { e->Send(WM_CUT); }}, true},
      {{"Ctrl+C", [](CQelControl* e) { e->Send(WM_CHAR, 0x03, 0); }}, false},
      {{"Ctrl+Ins",
        [](CQelControl* e) {
          SetCtrlShift(true, false);
          e->Send(WM_KEYDOWN, VK_INSERT, 0);
          SetCtrlShift(false, false);
        }},
       false},
  };
  for (const auto& c : cases) {
    WriteClipboardText(form->hwnd, u"old", 3);
    SetShownText(edit, L"abcd", 1, 3);
    g_recordingDialogs.messages.clear();
    {
      ClipboardHolder holder(kClipboardHeldAMoment);
      c.way.press(edit);
    }
    EXPECT_EQ(ClipboardNow(form->hwnd), u"bc") << c.way.name;
    EXPECT_EQ(ShownText(edit->hwnd), c.cuts ? u"ad" : u"abcd") << c.way.name;
    EXPECT_TRUE(g_recordingDialogs.messages.empty()) << c.way.name;
  }
  // Held for good: the cut neither copies nor removes, and says so.
  WriteClipboardText(form->hwnd, u"old", 3);
  SetShownText(edit, L"abcd", 1, 3);
  g_recordingDialogs.messages.clear();
  {
    ClipboardHolder holder(kClipboardHeldForGood);
    cases[0].way.press(edit);
  }
  EXPECT_EQ(ShownText(edit->hwnd), u"abcd") << "the text stays where it could not be copied from";
  EXPECT_EQ(ClipboardNow(form->hwnd), u"old");
  EXPECT_EQ(g_recordingDialogs.messages, std::vector<std::u16string>{kCopyRefused});
  delete form;
}

TEST(Clipboard, ReadOnlyEditCopiesButNeitherCutsNorPastes) {
  RecordingForm* form = MakeOwnerForm();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 150, 21, true, 0);
  WriteClipboardText(form->hwnd, u"new", 3);
  SetShownText(edit, L"abcd", 1, 3);
  edit->Send(WM_PASTE);
  edit->Send(WM_CUT);
  EXPECT_EQ(ShownText(edit->hwnd), u"abcd");
  EXPECT_EQ(ClipboardNow(form->hwnd), u"new");
  edit->Send(WM_COPY);
  EXPECT_EQ(ClipboardNow(form->hwnd), u"bc");
  delete form;
}

}  // namespace
