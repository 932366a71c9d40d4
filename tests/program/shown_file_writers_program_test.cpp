// Writers other than "Сохранить как…" over a scheme a window shows, driven by a user's clicks and
// keys: "Экспорт в Excel" from the transient window, the system's own file dialog and its
// overwrite question answered, is refused with the words of "Сохранить как…", whether this program
// or another running one shows the scheme, and whichever mount point of its file system names it;
// the scheme file keeps every byte.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"
#include "support/scratch_file_system.h"

namespace {

constexpr int kTransientExportCommand = 59255;

struct ProgramDialog {
  HWND window = nullptr;
  std::wstring text;  // of a message box: its message
};

// A dialog window of the program other than `except` (waits for one), with its message.
ProgramDialog WaitForProgramDialog(Program& program, HWND except) {
  ProgramDialog found;
  if (!WaitUntil([&] { return (found.window = program.FindBox(except)) != nullptr; })) return found;
  wchar_t text[1024] = {};
  GetDlgItemTextW(found.window, 0xFFFF, text, 1024);
  found.text = text;
  return found;
}

// "Экспорт в Excel" clicked in the transient window; the path typed into the system's save dialog
// and Enter pressed; its question whether to replace the existing file answered "Да" by a click.
// The program's message then, or "<…>" saying what did not come.
std::wstring ExportOnto(Program& program, HWND transient, const std::wstring& path) {
  HWND button = ToolbarButton(transient, kTransientExportCommand);
  if (!button) return L"<no export button>";
  RECT r;
  GetClientRect(button, &r);
  // The program's window in front of the other program's, as its task bar button brings it.
  POINT middle = {r.right / 2, r.bottom / 2}, screen = middle;
  ClientToScreen(button, &screen);
  const HWND main = GetAncestor(transient, GA_ROOT);
  if (!WaitUntil([&] {
        if (GetForegroundWindow() != main) SetForegroundWindow(main);
        SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        return WindowFromPoint(screen) == button;
      }))
    return L"<the export button is covered>";
  UserClicks(button, middle, 1);
  const ProgramDialog save = WaitForProgramDialog(program, nullptr);
  if (!save.window) {
    const std::string click = DescribeLastUserClick();
    return L"<no save dialog: " + std::wstring(click.begin(), click.end()) + L">";
  }
  wchar_t title[64] = {};
  GetWindowTextW(save.window, title, 64);
  if (std::wstring(title) != L"Экспорт в Excel") return L"<a dialog titled " + std::wstring(title) + L">";
  if (!WaitForFocus(save.window)) return L"<no focus in the save dialog>";
  UserType(path.c_str());
  UserKey(VK_RETURN);
  const ProgramDialog replace = WaitForProgramDialog(program, save.window);
  if (!replace.window) return L"<no question whether to replace the file>";
  if (!GetDlgItem(replace.window, IDYES)) return L"<not a question: " + replace.text + L">";
  ClickDialogButton(replace.window, IDYES);
  if (!WaitUntil([&] { return !IsWindow(save.window) && !IsWindow(replace.window); })) return L"<the dialog stays>";
  const ProgramDialog box = WaitForProgramDialog(program, nullptr);
  if (!box.window) return L"<no message>";
  ClickDialogButton(box.window, IDOK);
  if (!WaitUntil([&] { return !IsWindow(box.window); })) return L"<the message stays>";
  return box.text;
}

std::wstring ShownRefusal(const std::wstring& path) {
  return L"Файл \"" + path + L"\" открыт в другом окне! Закройте его или выберите другое имя.";
}

// Program 1 shows first.dalv and runs its transient process; program 2 shows second.dalv. The
// export onto either file (in the Russian locale, as a user of the program meets Wine's question)
// is refused with the words of "Сохранить как…", and each file keeps its bytes.
TEST_F(ProgramTest, TableExportRefusesASchemeAWindowShowsInTheRussianLocale) {
  const std::wstring first = TempFolder() + L"dalv exported over first.dalv";
  const std::wstring second = TempFolder() + L"dalv exported over second.dalv";
  const std::string transientScheme = ReadBytes(DALV_TRANSIENT_FIXTURE), ploop = ReadBytes(DALV_PLOOP_PATH);
  WriteBytes(first, transientScheme);
  WriteBytes(second, ploop);
  Program one(L"\"" + first + L"\"", {L"*", L"*"});
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  ASSERT_NE(DocumentTitled(mainOne, L"dalv exported over first.dalv"), nullptr);
  ASSERT_TRUE(ClickRibbonButton(one, mainOne, CMD_TRANSIENT));
  HWND setup = one.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  SetForegroundWindow(setup);
  UserKey(VK_RETURN);  // the default button, OK
  HWND transient = WaitForIdleTransientWindow(one, mainOne);
  ASSERT_TRUE(IsWindow(transient));
  Program two(L"\"" + second + L"\"");
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  ASSERT_NE(DocumentTitled(mainTwo, L"dalv exported over second.dalv"), nullptr);

  struct Case {
    const char* what;
    const std::wstring& path;
    const std::string& bytes;
  };
  const Case cases[] = {{"shown in this program", first, transientScheme}, {"shown by another program", second, ploop}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ExportOnto(one, transient, c.path), ShownRefusal(c.path));
    const std::string after = ReadBytes(c.path);
    EXPECT_TRUE(after == c.bytes) << "unchanged byte for byte: " << after.size() << " bytes for " << c.bytes.size();
    EXPECT_EQ(GetFileAttributesW((c.path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
  }
  EXPECT_TRUE(one.TestFile(L"shell.txt").empty()) << "nothing was opened in Excel";
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);
  EXPECT_EQ(one.CloseAndWait(mainOne), 0u);
  DeleteFileW(first.c_str());
  DeleteFileW(second.c_str());
}

// One file system mounted at two folders of the test (a bind mount, as a user mounts one file system
// twice), and program 1 shows the scheme by the first folder. By the second: program 2's
// "Сохранить как…" and "Экспорт в Excel" onto the scheme are refused, and the file keeps every byte;
// a start naming it ends handed over to program 1; program 1's Ctrl+O of it brings its window to
// the front, the untitled document it would have loaded into untouched. Opened by the second
// folder later, it stands once among the recent files.
TEST_F(ProgramTest, ASchemeByTwoMountPointsOfOneFileSystemIsOneFile) {
  const std::wstring temp = TempFolder();
  const std::u16string once = std::u16string(temp.begin(), temp.end()) + u"dalv mounted once";
  ScratchFileSystem system(once);
  if (!system.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
  ScratchFileSystem again(std::u16string(temp.begin(), temp.end()) + u"dalv mounted again", once);
  ASSERT_TRUE(again.Mounted()) << "a bind mount of it";
  const std::u16string byOnce = system.Folder() + u"dalv mounted.dalv", byAgain = again.Folder() + u"dalv mounted.dalv";
  const std::wstring first(byOnce.begin(), byOnce.end()), second(byAgain.begin(), byAgain.end());
  const std::string ploop = ReadBytes(DALV_PLOOP_PATH);
  WriteBytes(first, ploop);
  ASSERT_EQ(ReadBytes(second), ploop) << "one file by either folder";
  const std::wstring own = TempFolder() + L"dalv exporting.dalv";
  WriteBytes(own, ReadBytes(DALV_TRANSIENT_FIXTURE));

  Program one(L"\"" + first + L"\"", {second});
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  HWND shownWindow = DocumentTitled(mainOne, L"dalv mounted.dalv");
  ASSERT_NE(shownWindow, nullptr);
  const std::string shown = u8"\tEditorForm\tdalv mounted.dalv\t0\t0\t7";
  ASSERT_EQ(Lines(one.Dump(mainOne), "child"), std::vector<std::string>{"0" + shown});

  Program two(L"\"" + own + L"\"", {second, L"*"});
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  HWND document = DocumentTitled(mainTwo, L"dalv exporting.dalv");
  ASSERT_NE(document, nullptr);
  ASSERT_TRUE(ClickCaption(document));
  two.TakeInput();
  ChooseSaveAsByKeys();
  EXPECT_EQ(two.AnswerMessageBox(IDOK), ShownRefusal(second));
  EXPECT_EQ(ReadBytes(first), ploop) << "the refused save wrote nothing";
  HWND transient = RunTransientByUser(two, mainTwo);
  ASSERT_TRUE(IsWindow(transient));
  EXPECT_EQ(ExportOnto(two, transient, second), ShownRefusal(second));
  EXPECT_EQ(ReadBytes(first), ploop) << "the refused export wrote nothing";
  EXPECT_TRUE(two.TestFile(L"shell.txt").empty()) << "nothing was opened in Excel";
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);

  {
    Program start(L"\"" + second + L"\"");
    ASSERT_TRUE(start.Started());
    EXPECT_EQ(start.ExitCode(), 0u) << "handed over";
  }
  ASSERT_TRUE(ClickCaption(shownWindow));
  one.TakeInput();
  UserChord(VK_CONTROL, 'N');
  one.TakeInput();
  const std::string untitled = u8"\tEditorForm\t<Без имени>\t1\t0\t0";
  ASSERT_EQ(Lines(one.Dump(mainOne), "child"), (std::vector<std::string>{"0" + untitled, "1" + shown}));
  UserChord(VK_CONTROL, 'O');
  one.TakeInput();
  EXPECT_EQ(Lines(one.Dump(mainOne), "child"), (std::vector<std::string>{"0" + shown, "1" + untitled}))
      << "its window in front, and no second one";
  EXPECT_EQ(one.CloseAndWait(mainOne), 0u);

  Program three(L"\"" + second + L"\"");
  ASSERT_TRUE(three.Started());
  HWND mainThree = three.MainWindow();
  ASSERT_NE(mainThree, nullptr);
  ASSERT_NE(DocumentTitled(mainThree, L"dalv mounted.dalv"), nullptr);
  // Program 1 wrote its list last: the scheme by the first folder, which it showed.
  EXPECT_EQ(Lines(three.Dump(mainThree), "recent"), std::vector<std::string>{Utf8(second)}) << "the scheme once";
  EXPECT_EQ(three.CloseAndWait(mainThree), 0u);
  DeleteFileW(own.c_str());
}

}  // namespace
