// The script block's dialog in the real program: a double click opens it, typed text with « » №
// goes into the block byte for byte when it closes, the scheme saves it, and undo in the scheme
// editor brings the old text back; a breakpoint's dot moves with its statement when a line is
// typed above it, the run stops there and F9 on the dot takes it away.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/script.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/stream_builder.h"

namespace {

constexpr int kCmdSave = 16666;
constexpr int kCmdUndo = 20764;
constexpr wchar_t kDialogTitle[] = L"Блок на основе iScript";
constexpr char kOldText[] = "sync();";

// A scheme file with one script block at (100, 100) holding kOldText.
std::string ScriptScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::IScript*>(CreateBlock(&scheme, "IScript"));
  block->x = 100;
  block->y = 100;
  block->SetText(kOldText);
  return SchemeFileBytes(scheme);
}

// The script text of the file's script block; "<none>" when it does not load.
std::string SavedScript(const std::string& bytes) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, bytes) || !scheme.firstBlock) return "<none>";
  const char* text = static_cast<blk::IScript*>(scheme.firstBlock)->scriptText;
  return text ? text : "";
}

// The dialog's code editor: its one child with a static edge.
HWND CodeEditorOf(HWND dialog) {
  HWND found = nullptr;
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        if (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_STATICEDGE) {
          *reinterpret_cast<HWND*>(data) = window;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

// The script block's dialog, opened by the user's double click on the block at (100, 100) of the
// scheme the program shows, with the keyboard in its code editor after a click on its first line.
struct ScriptDialog {
  HWND dialog = nullptr, code = nullptr;
};

ScriptDialog OpenScriptDialog(Program& program) {
  HWND editor = OpenedDocument(program);
  if (!editor) return {};
  UserDoubleClick(editor, POINT{110, 110});
  ScriptDialog opened;
  opened.dialog = program.FindForm(kDialogTitle);
  if (!opened.dialog) return {};
  opened.code = CodeEditorOf(opened.dialog);
  if (!opened.code) return {};
  RECT area;
  GetClientRect(opened.code, &area);
  UserClicks(opened.code, POINT{area.right / 2, 6}, 1);
  if (!WaitForFocus(opened.code)) return {};
  return opened;
}

// A scheme file with a script block at (100, 100) holding `text`, its output "y" read by the view
// point "A".
std::string ScriptSchemeWithPoint(const char* text) {
  BuildBlockPalette();
  BlockHarness h;
  auto* block = static_cast<blk::IScript*>(h.Create("IScript"));
  block->x = 100;
  block->y = 100;
  block->SetText(text);
  block->SetOutputCount(1);
  block->outputs[0]->SetName(u"y");
  auto* point = h.Add<blk::Point>();
  point->SetName(u"A");
  point->x = 300;
  point->y = 100;
  BlockHarness::Connect(block, 0, point, 0);
  return SchemeFileBytes(h.scheme);
}

// The code editor's client pixels as the screen shows them (0x00RRGGBB), row by row.
struct EditorPixels {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

EditorPixels CaptureEditor(HWND editor) {
  EditorPixels shot;
  RECT client;
  GetClientRect(editor, &client);
  MapWindowPoints(editor, nullptr, reinterpret_cast<POINT*>(&client), 2);
  shot.width = client.right - client.left;
  shot.height = client.bottom - client.top;
  shot.pixels = ScreenPixels(client);
  return shot;
}

constexpr uint32_t kDotPixel = 0x990000;        // the breakpoint dot, 0x00RRGGBB
constexpr uint32_t kExecutionPixel = 0xCCEECC;  // the band of the line the debugger stands on
constexpr int kDotColumn = 7;                   // through the middle of the gutter's dots

// The vertical middles of the breakpoint dots the gutter shows, top down.
std::vector<int> DotMiddles(const EditorPixels& shot) {
  std::vector<int> middles;
  for (int y = 0; y < shot.height;) {
    if (shot.At(kDotColumn, y) != kDotPixel) {
      ++y;
      continue;
    }
    const int top = y;
    while (y < shot.height && shot.At(kDotColumn, y) == kDotPixel) ++y;
    middles.push_back((top + y - 1) / 2);
  }
  return middles;
}

}  // namespace

// A breakpoint on a statement, then a line typed above it: the dot goes down with the statement,
// the run stops there (its band on the dot's line), and F9 there takes the dot and the breakpoint
// away, so the run goes on to its end.
TEST_F(ProgramTest, BreakpointDotMovesWithItsStatement) {
  // Line 0 holds no statement (its breakpoint never stops a run): the two dots measure the lines.
  const std::string scheme = ScriptSchemeWithPoint("// counter\r\nx = 0;\r\nwhile (1) {\r\n\tx = x + 1;\r\n"
                                                   "\ty = x;\r\n\tsync();\r\n}");
  const std::wstring file = TempFolder() + L"dalv script breakpoint.dalv";
  WriteBytes(file, scheme);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  const ScriptDialog opened = OpenScriptDialog(program);
  ASSERT_NE(opened.code, nullptr) << "the block's dialog, the keyboard in its code";
  HWND dialog = opened.dialog, code = opened.code;
  RECT area;
  GetClientRect(code, &area);
  // Breakpoints on line 0 and on "y = x;" (line 4).
  UserChord(VK_CONTROL, VK_HOME);
  UserKey(VK_F9);
  for (int i = 0; i < 4; ++i) UserKey(VK_DOWN);
  UserKey(VK_F9);
  std::vector<int> dots;
  ASSERT_TRUE(WaitUntil([&] { return (dots = DotMiddles(CaptureEditor(code))).size() == 2; }));
  const int lineHeight = (dots[1] - dots[0]) / 4;
  ASSERT_GT(lineHeight, 8);
  const auto lineMiddle = [&](int line) { return dots[0] + line * lineHeight; };

  // A line typed above it: the end of line 3, Enter, a statement.
  UserKey(VK_UP);
  UserKey(VK_END);
  UserKey(VK_RETURN);
  UserType(L"z = x;");
  program.TakeInput();
  EXPECT_TRUE(WaitUntil([&] { return DotMiddles(CaptureEditor(code)) == std::vector<int>{lineMiddle(0), lineMiddle(5)}; }))
      << "the dot goes down with \"y = x;\"";
  EXPECT_TRUE(SaveScreenshot(dialog, u"script_breakpoint_moved.png"));

  // F5 runs the scheme: the setup dialog's OK, then the pause at "y = x;", now line 5.
  UserKey(VK_F5);
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  ASSERT_TRUE(WaitForFocus(setup));
  UserKey(VK_RETURN);
  const int bandX = area.right - 8;
  ASSERT_TRUE(WaitUntil([&] { return CaptureEditor(code).At(bandX, lineMiddle(5)) == kExecutionPixel; }))
      << "the run stops at the statement";
  EXPECT_NE(CaptureEditor(code).At(bandX, lineMiddle(4)), kExecutionPixel);

  // F9 on the dot's line (a click in its text puts the caret there) takes the breakpoint away; F5
  // runs on to the period's end without another stop.
  UserClicks(code, POINT{area.right / 2, lineMiddle(5)}, 1);
  ASSERT_TRUE(WaitForFocus(code));
  UserKey(VK_F9);
  EXPECT_TRUE(WaitUntil([&] { return DotMiddles(CaptureEditor(code)) == std::vector<int>{lineMiddle(0)}; }))
      << "no dot left on the statement's line, none made on another";
  UserKey(VK_F5);
  EXPECT_TRUE(WaitUntil([&] {
    // "transient" lines: child index, idle, curves, window.
    const std::vector<std::string> runs = Lines(program.Dump(main), "transient");
    return runs.size() == 1 && runs[0].compare(runs[0].find('\t'), 3, "\t1\t") == 0;
  })) << "the run went on to its end";

  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(program.AnswerMessageBox(IDNO), L"Файл \"dalv script breakpoint.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(program.ExitCode(), 0u);
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, ScriptTypedInTheDialogIsSavedByteForByteAndUndone) {
  const std::string original = ScriptScheme();
  const std::wstring file = TempFolder() + L"dalv script dialog.dalv";
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  // The user clicks into the script, goes to its start and types.
  const ScriptDialog opened = OpenScriptDialog(program);
  ASSERT_NE(opened.code, nullptr) << "the keys go where the user sees the caret";
  HWND dialog = opened.dialog;
  UserChord(VK_CONTROL, VK_HOME);
  UserType(L"s = '« » №';");
  // Closed by its caption's button, as a user does: the click comes after the typed keys, however
  // long the program takes over them.
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
  ASSERT_FALSE(IsWindow(dialog));

  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), std::string("s = '\xAB \xBB \xB9';") + kOldText);
  PostMessageW(main, WM_COMMAND, kCmdUndo, 0);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), kOldText) << "undo restores the old text";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// The code editor's shortcuts that open a modal window, as a user presses them: Ctrl+F and Ctrl+H
// (the find and the replace dialog, a word typed and Escape) leave the script as it was, and so
// do F9 (a breakpoint) and F1.
TEST_F(ProgramTest, ScriptEditorShortcutsThatOpenDialogsTypeNothing) {
  const std::wstring file = TempFolder() + L"dalv script shortcuts.dalv";
  WriteBytes(file, ScriptScheme());
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  const ScriptDialog opened = OpenScriptDialog(program);
  ASSERT_NE(opened.code, nullptr) << "the block's dialog, the keyboard in its code";
  HWND dialog = opened.dialog, code = opened.code;
  for (const wchar_t* title : {L"Поиск", L"Замена"}) {
    UserChord(VK_CONTROL, title[0] == L'П' ? 'F' : 'H');
    HWND find = program.FindForm(title);
    ASSERT_NE(find, nullptr) << Utf8(title);
    ASSERT_TRUE(WaitForFocus(find));
    UserType(L"sync");
    UserKey(VK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(find); })) << Utf8(title);
    ASSERT_TRUE(WaitForFocus(code)) << Utf8(title);
  }
  UserKey(VK_F9);
  UserKey(VK_F1);
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(SavedScript(ReadBytes(file)), kOldText);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}
