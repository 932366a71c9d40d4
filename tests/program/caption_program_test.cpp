// The main window's own caption bar in the real program: with the document windows maximised, the
// title it draws follows the window's text at every change of it (an edit, a save, an undo, a
// rename, another document, a restore, an analysis window), keys and clicks sent as a user makes
// them.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"
#include "support/typed_char.h"

namespace {

// The test runs one program through a table of steps, each starting from the state the previous
// one left, so their order matters. For each step the loop takes the caption's pixels, acts, waits
// for the main window's text to equal the expected title, and then waits for the pixels to differ.
// The text shows that the program changed its title, the pixels that the bar was drawn again.
constexpr int kChildButtonWidth = 25, kChildButtonHeight = 20;
constexpr int kChildRestoreFromRight = 54;  // the frame's button that restores a maximised document

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  GetWindowTextW(window, text, 512);
  return text;
}

// An ASSERT inside act returns from that lambda only, so a failed action ends the test when the
// wait for the title fails.
struct CaptionStep {
  const char* name;
  std::function<void()> act;
  std::wstring title;                  // the main window's text after it
  const char16_t* screenshot = nullptr;  // the window's picture after it, when named
};

}  // namespace

TEST_F(ProgramTest, CaptionFollowsTheTitleWhileADocumentIsMaximised) {
  const std::wstring file = TempFolder() + L"dalv caption.dalv";
  const std::wstring renamed = TempFolder() + L"dalv caption renamed.dalv";
  // The program works on a copy because the steps save over the file they opened.
  WriteBytes(file, ReadBytes(DALV_PLOOP_PATH));
  // A file left by an earlier run could satisfy the byte comparison at the end without any save.
  DeleteFileW(renamed.c_str());
  Program program(L"\"" + file + L"\"", {renamed});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  const std::wstring programTitle = L"Тавлек 2023";
  ASSERT_EQ(TextOf(main), programTitle);

  const CaptionTitleArea titleArea = CaptionTitleAreaOf(program, main);
  RECT client;
  // Measured once and used later by the restore click, which holds because no step resizes the
  // main window.
  GetClientRect(main, &client);
  const std::vector<CaptionStep> steps = {
      {"maximised by its caption button",
       [&] { ASSERT_TRUE(ClickCaptionButton(scheme, HTMAXBUTTON)); },
       programTitle + L" - [dalv caption.dalv]"},
      {"changed (Ctrl+A and a move to the right)",
       [&] {
         // The keys go to whichever window has the keyboard, so the document must have it first.
         ASSERT_TRUE(WaitForFocus(scheme));
         UserChord(VK_CONTROL, 'A');
         UserKey(VK_RIGHT);
       },
       programTitle + L" - [dalv caption.dalv *]", u"caption_changed_maximised.png"},
      {"saved by Ctrl+S", [&] { UserChord(VK_CONTROL, 'S'); }, programTitle + L" - [dalv caption.dalv]"},
      {"undone by Ctrl+Z (an undo is a change)", [&] { UserChord(VK_CONTROL, 'Z'); },
       programTitle + L" - [dalv caption.dalv *]"},
      {"renamed by \"Сохранить как…\"",
       [&] {
         UserKey(VK_MENU);
         program.TakeInput();
         // The letter is the Cyrillic а, not the Latin one.
         SendTypedChar(L'а');
         UserKey(VK_RETURN);
       },
       programTitle + L" - [dalv caption renamed.dalv]"},
      {"a new document (Ctrl+N), at its own size", [&] { UserChord(VK_CONTROL, 'N'); }, programTitle},
      {"the new document maximised", [&] { ASSERT_TRUE(ClickCaptionButton(ActiveDocumentOf(main), HTMAXBUTTON)); },
       programTitle + L" - [<Без имени>]"},
      {"back to the scheme (Ctrl+F6)", [&] { UserChord(VK_CONTROL, VK_F6); },
       programTitle + L" - [dalv caption renamed.dalv]"},
      {"restored by the bar's document button",
       [&] {
         // The middle of the button: 54 - 25 / 2 = 42 pixels in from the right edge, and 10 below
         // the caption bar.
         UserClicks(main,
                    POINT{client.right - kChildRestoreFromRight + kChildButtonWidth / 2,
                          kCaptionBarHeight + kChildButtonHeight / 2},
                    1);
       },
       programTitle},
      {"maximised again", [&] { ASSERT_TRUE(ClickCaptionButton(ActiveDocumentOf(main), HTMAXBUTTON)); },
       programTitle + L" - [dalv caption renamed.dalv]"},
      {"an analysis window (the transient process), at its own size",
       [&] {
         ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSIENT));
         HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
         ASSERT_NE(setup, nullptr);
         ASSERT_TRUE(WaitForFocus(setup));
         UserKey(VK_RETURN);  // its default button, OK
       },
       programTitle},
      {"the analysis window maximised",
       [&] { ASSERT_TRUE(ClickCaptionButton(ActiveDocumentOf(main), HTMAXBUTTON)); },
       programTitle + L" - [Переходный процесс]", u"caption_analysis_maximised.png"},
  };
  for (const CaptionStep& step : steps) {
    SCOPED_TRACE(step.name);
    // Taken before the action, or a quick redraw would already be in it. Neighbouring steps need
    // different titles, as here, or the wait for changed pixels fails.
    const std::vector<uint32_t> before = CaptionTitlePixels(main, titleArea);
    step.act();
    ASSERT_TRUE(WaitUntil([&] { return TextOf(main) == step.title; })) << Utf8(TextOf(main));
    EXPECT_TRUE(WaitUntil([&] { return CaptionTitlePixels(main, titleArea) != before; }))
        << "the bar shows the new title";
    EXPECT_TRUE(CaptionTitleIsCurrent(main, titleArea));
    if (step.screenshot) {
      EXPECT_TRUE(SaveScreenshot(main, step.screenshot));
    }
  }
  EXPECT_FALSE(program.HasMessageBox());
  // Ctrl+S wrote the moved scheme to the first file; the undo came before the rename, so only the
  // renamed file matches the source.
  EXPECT_EQ(ReadBytes(renamed), ReadBytes(DALV_PLOOP_PATH)) << "the rename saved the scheme as undone";
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing unsaved: no question";
  DeleteFileW(file.c_str());
  DeleteFileW(renamed.c_str());
}
