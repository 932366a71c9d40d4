// The script console window in the program: opened by the first output of a running script block,
// its look, trimming, copies as printed, the news of its closing to every other form, and the
// dialog's console button.
#include <windows.h>

#include "script/console_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app_test_env.h"
#include "blocks/script.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "script/console.h"
#include "script/script_dialog_ui.h"
#include "script/script_text.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/clipboard_text.h"
#include "ui/edits.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

int ConsoleLines() {
  g_consoleWindow->ShowText();
  return static_cast<int>(g_consoleWindow->memo->Send(EM_GETLINECOUNT));
}

// Pumps until the repaint timer has handed every taken line to the memo (its wait grows to at most
// a second when the window is slow).
void WaitUntilShown() {
  const ULONGLONG start = GetTickCount64();
  while (g_consoleWindow->pendingAppends > 0 && GetTickCount64() - start < 3 * ConsoleWindow::kLongestInterval) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    PumpPending();
  }
}

std::u16string MemoText() {
  HWND memo = g_consoleWindow->memo->hwnd;
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(memo)) + 1, L'\0');
  GetWindowTextW(memo, &text[0], static_cast<int>(text.size()));
  text.resize(text.size() - 1);
  return AsU16(text.c_str());
}

std::u16string ShownConsoleText() {
  if (!g_consoleWindow) return u"";
  g_consoleWindow->ShowText();
  return MemoText();
}

void CloseConsole() {
  if (!g_consoleWindow) return;
  SendMessageW(g_consoleWindow->hwnd, WM_CLOSE, 2, 0);
  PumpPending();
}

// A form that records the console's news.
class ListeningForm : public CQelForm {
 public:
  ListeningForm() { Create(nullptr, u"listener", QEL_POS_AUTO, 100, 100, 0, false, false, true, true); }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_CONSOLE_CLOSED) ++heard;
    return CQelForm::WndProc(message, wParam, lParam);
  }
  int heard = 0;
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CloseConsole();
    InstallConsoleWindow();
  }
  void TearDown() override {
    CloseConsole();
    SetScriptConsole(nullptr);
  }
};

}  // namespace

TEST_F(ConsoleTest, TheFirstPrintOfARunningScriptOpensItBlackAndSilver) {
  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  const std::string text = WideToScriptText(u"print('Привет «мир»\\r\\n'); sync(); print('и ещё');");
  block->SetText(text.c_str());
  ASSERT_TRUE(block->Reset(0.01));
  EXPECT_EQ(g_consoleWindow, nullptr) << "nothing printed yet";
  block->Tick(0.01);  // the first print runs on the script's fiber
  ASSERT_NE(g_consoleWindow, nullptr);
  block->Tick(0.01);
  EXPECT_EQ(ShownConsoleText(), u"Привет «мир»\r\nи ещё");
  RECT r;
  GetWindowRect(g_consoleWindow->hwnd, &r);
  EXPECT_EQ(r.right - r.left, ConsoleWindow::kWidth);
  EXPECT_EQ(r.bottom - r.top, ConsoleWindow::kHeight);
  wchar_t title[64] = {};
  GetWindowTextW(g_consoleWindow->hwnd, title, 64);
  EXPECT_EQ(std::u16string(AsU16(title)), u"Dalv 2023 консоль");
  EXPECT_TRUE(IsWindowVisible(g_consoleWindow->hwnd));
  const LONG style = GetWindowLongW(g_consoleWindow->memo->hwnd, GWL_STYLE);
  EXPECT_EQ(style & (ES_MULTILINE | ES_READONLY | WS_VSCROLL | WS_HSCROLL), ES_MULTILINE | ES_READONLY | WS_VSCROLL);

  // The ground is black; the first line has silver text.
  UpdateWindow(g_consoleWindow->hwnd);
  HWND memo = g_consoleWindow->memo->hwnd;
  HDC dc = GetDC(memo);
  RECT client;
  GetClientRect(memo, &client);
  EXPECT_EQ(GetPixel(dc, client.right / 2, client.bottom - 10), RGB(0, 0, 0));
  int silver = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 120; ++x) silver += GetPixel(dc, x, y) == RGB(0xC0, 0xC0, 0xC0);
  ReleaseDC(memo, dc);
  EXPECT_GT(silver, 10) << "silver text";
  SaveScreenshot(g_consoleWindow->hwnd, u"script_console.png");
}

TEST_F(ConsoleTest, TrimsTheOldestLinesOncePerAppend) {
  ConsolePrintf("line %d", 0);
  // Hidden, a line costs Wine's edit a few milliseconds instead of tens; the lines are the same.
  ShowWindow(g_consoleWindow->hwnd, SW_HIDE);
  for (int i = 1; i < 257; ++i) ConsolePrintf("\nline %d", i);
  EXPECT_EQ(ConsoleLines(), 129) << "257 lines leave the last 129";
  EXPECT_EQ(ShownConsoleText().substr(0, 10), u"line 128\r\n");
  std::string many;
  for (int i = 0; i < 300; ++i) many += "\r\nmore";
  ConsolePuts(many.c_str());
  EXPECT_EQ(ConsoleLines(), 129 + 300 - 128) << "one append is cut once";
}

// Lines printed faster than the console repaints are all queued at once and reach the memo, in
// order and trimmed as one by one, within a repaint interval.
TEST_F(ConsoleTest, QuickLinesAreQueuedAndShownByTheTimer) {
  for (int i = 0; i < 300; ++i) ConsolePrintf("quick %d\r\n", i);
  WaitUntilShown();
  EXPECT_EQ(g_consoleWindow->pendingAppends, 0);
  EXPECT_EQ(ConsoleLines(), 300 - 128 + 1);
  EXPECT_EQ(ShownConsoleText().substr(0, 11), u"quick 128\r\n");
}

// A run's prints only go into the console's copy (the memo is not touched between the run's
// pumps); after the run every line is in the memo, in order, trimmed as one by one.
TEST_F(ConsoleTest, ARunsLinesAllArriveInOrderAfterIt) {
  ConsolePuts("");
  PumpPending();
  Sleep(2 * ConsoleWindow::kRepaintInterval);  // no hand-over is due to an old picture either
  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  block->SetText("var n = 0; while (true) { print('line ' + n + '\\r\\n'); n++; sync(); }");
  ASSERT_TRUE(block->Reset(0.01));
  for (int i = 0; i < 1000; ++i) {
    block->Tick(0.01);
    if (i == 98) {
      EXPECT_EQ(MemoText(), u"") << "99 prints, no pump: the memo is untouched";
    }
    if (i % 100 == 99) PumpPending();  // as the run loop pumps
  }
  WaitUntilShown();
  EXPECT_EQ(g_consoleWindow->pendingAppends, 0);
  // Trims after lines 256, 384, ..., 896 leave lines 768 to 999.
  std::u16string expected;
  for (int i = 768; i < 1000; ++i) expected += ScriptTextToWide(("line " + std::to_string(i) + "\r\n").c_str());
  EXPECT_EQ(MemoText(), expected);
}

// Lines are counted as printed, not as the window wraps them: a trim never cuts a line in two.
TEST_F(ConsoleTest, LongLinesAreTrimmedWhole) {
  const std::string tail(200, 'x');
  ConsolePrintf("line 0 %s", tail.c_str());
  for (int i = 1; i < 257; ++i) ConsolePrintf("\nline %d %s", i, tail.c_str());
  const std::u16string text = ShownConsoleText();
  EXPECT_GT(ConsoleLines(), 129) << "the lines wrap in the window";
  EXPECT_EQ(text.substr(0, 9), u"line 128 ");
  EXPECT_EQ(std::count(text.begin(), text.end(), u'\n'), 128);
  const std::u16string last = ScriptTextToWide(("\r\nline 256 " + tail).c_str());
  ASSERT_GT(text.size(), last.size());
  EXPECT_EQ(text.substr(text.size() - last.size()), last);
}

// A script printing without a line break: once the line is longer than the console's limit the
// console keeps its latest characters, so the last print shows. The line goes on on a new console
// line every ConsoleText::kMaxLineLength characters.
TEST_F(ConsoleTest, ALineLongerThanTheLimitKeepsItsLatestCharacters) {
  ConsolePuts("");
  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  block->SetText("var n = 0; while (n < 8000) { print('step ' + n + ', '); n++; sync(); } print('the end');");
  ASSERT_TRUE(block->Reset(0.01));
  std::string printed;
  for (int i = 0; i <= 8000; ++i) {
    block->Tick(0.01);
    if (i % 1000 == 999) PumpPending();  // as the run loop pumps
    if (i < 8000) printed += "step " + std::to_string(i) + ", ";
  }
  printed += "the end";
  ASSERT_GT(printed.size(), static_cast<size_t>(ConsoleWindow::kTextLimit));
  WaitUntilShown();
  const std::u16string shown = MemoText();
  EXPECT_LE(shown.size(), static_cast<size_t>(ConsoleWindow::kTextLimit));
  EXPECT_GE(shown.size() + ConsoleText::kLimitDrop + ConsoleText::kMaxLineLength + 2,
            static_cast<size_t>(ConsoleWindow::kTextLimit));
  std::u16string joined;  // without the breaks the console put in
  for (size_t i = 0; i < shown.size(); ++i)
    if (shown.compare(i, 2, u"\r\n") == 0) ++i;
    else joined += shown[i];
  ASSERT_LE(joined.size(), printed.size());
  EXPECT_TRUE(joined == ScriptTextToWide(printed.substr(printed.size() - joined.size()).c_str()))
      << Utf8(shown.substr(shown.size() - std::min<size_t>(shown.size(), 40)));
}

// Ctrl+A, Ctrl+C in the console copies a long printed line as it was printed: the lines the
// console made of it for speed are joined again, and the printed line breaks stay.
TEST_F(ConsoleTest, ACopyOfALongLineIsThePrintedText) {
  std::string line;
  for (int i = 0; line.size() < 3 * ConsoleText::kMaxLineLength; ++i) line += std::to_string(3.25 * i) + "; ";
  const std::string printed = "before\r\n" + line + "\r\nafter";
  ConsolePrintf("%s", printed.c_str());
  const std::u16string shown = ShownConsoleText();
  ASSERT_GT(shown.size(), printed.size()) << "the console broke the long line";
  SetForegroundWindow(g_consoleWindow->hwnd);
  RECT client;
  GetClientRect(g_consoleWindow->memo->hwnd, &client);
  UserClick(g_consoleWindow->memo->hwnd, {client.right / 2, client.bottom - 8});
  ASSERT_EQ(GetFocus(), g_consoleWindow->memo->hwnd);
  WriteClipboardText(g_consoleWindow->hwnd, u"old", 3);
  UserPress('A', {VK_CONTROL});
  UserPress('C', {VK_CONTROL});
  std::u16string copied;
  ASSERT_EQ(ReadClipboardText(g_consoleWindow->hwnd, copied), ClipboardRead::kText);
  EXPECT_TRUE(copied == ScriptTextToWide(printed.c_str())) << Utf8(copied);
}

TEST_F(ConsoleTest, NullFormatOpensNothingNullTextOpensItEmpty) {
  ConsolePrintf(nullptr);
  EXPECT_EQ(g_consoleWindow, nullptr);
  ConsolePuts(nullptr);
  ASSERT_NE(g_consoleWindow, nullptr);
  EXPECT_EQ(ShownConsoleText(), u"");
  ConsolePrintf("a\nb\r\nc");
  EXPECT_EQ(ShownConsoleText(), u"a\r\nb\r\nc");
}

TEST_F(ConsoleTest, AScriptErrorShowsWithItsPlace) {
  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  block->SetText("sync();\r\ny = ;\r\n");
  ASSERT_TRUE(block->Reset(0.01));
  block->Tick(0.01);
  block->Tick(0.01);
  ASSERT_NE(g_consoleWindow, nullptr);
  EXPECT_NE(ShownConsoleText().find(u"! File Основной, line 2\r\n"), std::u16string::npos) << Utf8(ShownConsoleText());
}

TEST_F(ConsoleTest, ClosingTellsEveryOtherFormAndTheButtonToggles) {
  auto* listener = new ListeningForm();
  ConsolePuts("x");
  HWND console = g_consoleWindow->hwnd;
  CloseConsole();
  EXPECT_FALSE(IsWindow(console));
  EXPECT_EQ(g_consoleWindow, nullptr);
  EXPECT_EQ(listener->heard, 1);
  ConsolePuts("y");
  EXPECT_EQ(ShownConsoleText(), u"y") << "the next output opens a new, empty console";

  Scheme scheme;
  auto* block = new blk::IScript(&scheme);
  bool ran = false;
  DriveModal({[&] {
    auto* d = OpenForm<IScriptDialog>();
    if (!d) return false;
    EXPECT_TRUE(d->consoleButton->down) << "the console was open when the dialog opened";
    CloseConsole();  // by the user: the button comes up
    EXPECT_FALSE(d->consoleButton->down);
    EXPECT_EQ(listener->heard, 2);
    // A click on the button opens the console, a second one closes it.
    for (bool open : {true, false}) {
      RECT r;
      GetClientRect(d->consoleButton->hwnd, &r);
      const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
      SendMessageW(d->consoleButton->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      SendMessageW(d->consoleButton->hwnd, WM_LBUTTONUP, 0, at);
      PumpPending();
      EXPECT_EQ(g_consoleWindow != nullptr, open);
      EXPECT_EQ(d->consoleButton->down, open);
    }
    ran = true;
    PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
    return true;
  }});
  block->PropertyDialog(nullptr, nullptr);
  PumpPending();
  EXPECT_TRUE(ran);
  SendMessageW(listener->hwnd, WM_CLOSE, 0, 0);
  PumpPending();
}
