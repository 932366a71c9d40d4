// Input box driven by keys posted inside its modal loop: OK with typed text, Enter, Escape, empty answers.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/input_box.h"

namespace {

struct Script {
  const wchar_t* typed = nullptr;  // characters posted to the focused edit (null: none)
  UINT finalKey = VK_RETURN;       // VK_RETURN or VK_ESCAPE, posted as a key press
  // What the box showed when the timer fired.
  std::u16string initialShown;
  DWORD selectionStart = 99, selectionEnd = 99;
  std::u16string caption;
};
Script g_script;

void CALLBACK DriveInputBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND edit = GetFocus();
  wchar_t buffer[128] = {};
  GetWindowTextW(edit, buffer, 128);
  g_script.initialShown = reinterpret_cast<const char16_t*>(buffer);
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&g_script.selectionStart),
               reinterpret_cast<LPARAM>(&g_script.selectionEnd));
  GetWindowTextW(GetActiveWindow(), buffer, 128);
  g_script.caption = reinterpret_cast<const char16_t*>(buffer);
  if (g_script.typed) {
    for (const wchar_t* c = g_script.typed; *c; ++c) PostMessageW(edit, WM_CHAR, *c, 0);
  }
  PostMessageW(edit, WM_KEYDOWN, g_script.finalKey, 0);
  PostMessageW(edit, WM_KEYUP, g_script.finalKey, 0xC0000001);
}

TEST(InputBox, AnswersByPostedKeys) {
  RecordingForm* owner = MakeOwnerForm();
  struct Case {
    const char* name;
    const char16_t* initial;
    const wchar_t* typed;
    UINT key;
    const char16_t* expected;  // null: no answer
  } cases[] = {
      {"typed over the selected initial text", u"старое", L"новое", VK_RETURN, u"новое"},
      {"initial text kept", u"старое", nullptr, VK_RETURN, u"старое"},
      {"escape", u"старое", L"новое", VK_ESCAPE, nullptr},
      {"empty answer", nullptr, nullptr, VK_RETURN, nullptr},
  };
  for (const Case& c : cases) {
    g_script = Script();
    g_script.typed = c.typed;
    g_script.finalKey = c.key;
    SetTimer(nullptr, 0, 10, DriveInputBox);
    char16_t* answer = InputBox(owner, u"Имя", u"Введите имя:", c.initial);
    PumpPending();  // the box's window goes here
    EXPECT_EQ(g_script.caption, u"Имя") << c.name;
    EXPECT_EQ(g_script.initialShown, c.initial ? c.initial : u"") << c.name;
    // The whole initial text is selected in the focused edit.
    EXPECT_EQ(g_script.selectionStart, 0u) << c.name;
    EXPECT_EQ(g_script.selectionEnd, g_script.initialShown.size()) << c.name;
    if (c.expected) {
      ASSERT_NE(answer, nullptr) << c.name;
      EXPECT_EQ(std::u16string(answer), c.expected) << c.name;
    } else {
      EXPECT_EQ(answer, nullptr) << c.name;
    }
    std::free(answer);
  }
  delete owner;
}

}  // namespace
