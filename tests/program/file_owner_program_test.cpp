// One scheme file, one window, across every running program, driven by a user's clicks and keys:
// an open of a file another program shows hands it over and a save under its name is refused;
// a save over a file another program changed asks first; two files whose names differ only in
// letter case are two; a file handed over or dropped while a dialog is open waits for the dialog;
// a program busy or asking its close questions keeps its file, and a start naming it waits; an
// open that waited ends with the keyboard in the opened file's window.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/commands.h"
#include "model/block.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/file.h"
#include "display_keys.h"
#include "program_runner.h"
#include "support/linux_commands.h"
#include "support/scratch_file_system.h"
#include "support/stream_builder.h"

namespace {

// The two programs' own copies of the example schemes.
struct OwnedFiles {
  std::wstring first = TempFolder() + L"dalv owned first.dalv";    // ploop: 7 blocks
  std::wstring second = TempFolder() + L"dalv owned second.dalv";  // step_lag: 3 blocks
  OwnedFiles() {
    WriteBytes(first, ReadBytes(DALV_PLOOP_PATH));
    WriteBytes(second, ReadBytes(DALV_EXAMPLE_PATH));
  }
  ~OwnedFiles() {
    DeleteFileW(first.c_str());
    DeleteFileW(second.c_str());
  }
};

// Whether the file holds a scheme other than `before`: a read while a save puts its new file in
// place may find none.
bool RewrittenScheme(const std::string& bytes, const std::string& before) {
  return bytes.compare(0, 8, "dalv2023") == 0 && bytes != before;
}

// The text of the program's message box once it shows (none: "<no message box>").
std::wstring ShownBoxText(Program& program) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) return L"<no message box>";
  wchar_t text[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, text, 1024);
  return text;
}

// A user's change of the scheme in that document window: every block selected and moved right.
void MoveEveryBlock(Program& program, HWND document) {
  ASSERT_TRUE(ClickCaption(document));
  program.TakeInput();
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_RIGHT);
  program.TakeInput();
}

// Program 1 shows first.dalv with a change; program 2, started on another file, opens first.dalv
// by Ctrl+O: program 1's window of it comes to the front and program 2 opens nothing. Program 2's
// "Сохранить как…" under that name is refused as inside one program; a third start naming
// program 2's file goes past program 1 to program 2. A save of program 1 over the file another
// program wrote meanwhile asks, and "Нет" keeps that program's bytes (Ctrl+S and the close
// question's "Да" alike); "Да" writes. A file replaced by another program asks too; a deleted one
// is written again without a question. Once program 1 has ended, program 2 opens the file itself.
TEST_F(ProgramTest, TwoProgramsNeverSaveOneFileOverEachOther) {
  OwnedFiles files;
  const std::string ploop = ReadBytes(files.first), other = ReadBytes(files.second);
  Program one(L"\"" + files.first + L"\"");
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  HWND first = DocumentTitled(mainOne, L"dalv owned first.dalv");
  ASSERT_NE(first, nullptr);
  MoveEveryBlock(one, first);
  UserChord(VK_CONTROL, 'N');
  one.TakeInput();
  const std::string changed = u8"\tEditorForm\tdalv owned first.dalv *\t0\t1\t7";
  const std::string untitled = u8"\tEditorForm\t<Без имени>\t1\t0\t0";
  ASSERT_EQ(Lines(one.Dump(mainOne), "child"), (std::vector<std::string>{"0" + untitled, "1" + changed}));

  Program two(L"\"" + files.second + L"\"", {files.first, files.first, files.first});
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  HWND second = DocumentTitled(mainTwo, L"dalv owned second.dalv");
  ASSERT_NE(second, nullptr);
  const std::vector<std::string> secondOnly = {u8"0\tEditorForm\tdalv owned second.dalv\t0\t0\t3"};
  ASSERT_TRUE(ClickCaption(second));
  two.TakeInput();
  UserChord(VK_CONTROL, 'O');
  // Its window was behind the new one: the order says the hand-over is done ("active" was 0 before).
  ASSERT_TRUE(WaitUntil([&] {
    return Lines(one.Dump(mainOne), "child") == std::vector<std::string>{"0" + changed, "1" + untitled};
  })) << "program 1's window of the file comes to the front";
  EXPECT_EQ(Lines(one.Dump(mainOne), "active"), std::vector<std::string>{"0"});
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainOne; }));
  two.TakeInput();
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), secondOnly) << "program 2 opened nothing";

  ASSERT_TRUE(ClickCaptionInFront(mainTwo, second));
  two.TakeInput();
  ChooseSaveAsByKeys();
  EXPECT_EQ(ShownBoxText(two),
            L"Файл \"" + files.first + L"\" открыт в другом окне! Закройте его или выберите другое имя.");
  HWND box = two.FindBox();
  ASSERT_NE(box, nullptr);
  HWND ok = GetDlgItem(box, IDOK);
  RECT r;
  GetClientRect(ok, &r);
  UserClicks(ok, POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); })) << "OK closes the box";
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), secondOnly);
  EXPECT_EQ(ReadBytes(files.first), ploop) << "the refused save wrote nothing";
  EXPECT_EQ(ReadBytes(files.second), other);

  // A third start names the file program 2 shows: program 1 has it not, program 2 shows it, in a
  // maximised window (whose name the main window's title then carries).
  ASSERT_TRUE(ClickCaptionButton(second, HTMAXBUTTON));
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(second) != FALSE; }));
  {
    Program third(L"\"" + files.second + L"\"");
    ASSERT_TRUE(third.Started());
    EXPECT_EQ(third.ExitCode(), 0u) << "handed over past program 1";
  }
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainTwo; }));
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), secondOnly);
  EXPECT_EQ(Lines(one.Dump(mainOne), "child").size(), 2u);
  SendMessageW(FindWindowExW(mainTwo, nullptr, L"MDICLIENT", nullptr), WM_MDIRESTORE, reinterpret_cast<WPARAM>(second), 0);

  // Another program writes first.dalv: program 1's Ctrl+S asks; "Нет" keeps what that program wrote.
  const std::wstring overwrite = L"Файл \"" + files.first + L"\" изменен другой программой. Перезаписать?";
  WriteBytes(files.first, other);
  ASSERT_TRUE(ClickCaptionInFront(mainOne, first));
  one.TakeInput();
  UserChord(VK_CONTROL, 'S');
  EXPECT_EQ(one.AnswerMessageBox(IDNO), overwrite);
  EXPECT_EQ(Lines(one.Dump(mainOne), "child")[0], "0" + changed) << "still unsaved";
  EXPECT_EQ(ReadBytes(files.first), other);
  UserChord(VK_CONTROL, 'S');
  EXPECT_EQ(one.AnswerMessageBox(IDNO), overwrite) << "asked again after a \"Нет\"";
  one.TakeInput();
  EXPECT_EQ(ReadBytes(files.first), other);
  UserChord(VK_CONTROL, 'S');
  EXPECT_EQ(one.AnswerMessageBox(IDYES), overwrite);
  std::string saved;
  EXPECT_TRUE(WaitUntil([&] { return RewrittenScheme(saved = ReadBytes(files.first), other); })) << "written";
  EXPECT_NE(saved, ploop) << "the moved blocks";
  const std::string unchanged = u8"0\tEditorForm\tdalv owned first.dalv\t0\t0\t7";
  EXPECT_EQ(Lines(one.Dump(mainOne), "child")[0], unchanged);
  UserChord(VK_CONTROL, 'S');
  one.TakeInput();
  EXPECT_FALSE(one.HasMessageBox()) << "its own file asks nothing";
  EXPECT_EQ(ReadBytes(files.first), saved);

  // Replaced by another program (a new file put in its place, as a safe save does): asks.
  const std::wstring replacement = files.first + L".new";
  WriteBytes(replacement, other);
  ASSERT_TRUE(MoveFileExW(replacement.c_str(), files.first.c_str(), MOVEFILE_REPLACE_EXISTING));
  MoveEveryBlock(one, first);
  UserChord(VK_CONTROL, 'S');
  EXPECT_EQ(one.AnswerMessageBox(IDYES), overwrite);
  std::string resaved;
  EXPECT_TRUE(WaitUntil([&] { return RewrittenScheme(resaved = ReadBytes(files.first), other); })) << "written";

  // Deleted by another program: nothing of its to keep, written again without a question. The
  // deletion comes once the program is done with its save: the bytes are in place a moment before
  // it lets go of the file, and a file held open cannot be deleted.
  one.TakeInput();
  ASSERT_TRUE(DeleteFileW(files.first.c_str()));
  MoveEveryBlock(one, first);
  UserChord(VK_CONTROL, 'S');
  one.TakeInput();
  EXPECT_FALSE(one.HasMessageBox());
  EXPECT_EQ(ReadBytes(files.first).compare(0, 8, "dalv2023"), 0);
  EXPECT_EQ(Lines(one.Dump(mainOne), "child")[0], unchanged);

  // The close question's "Да" checks too: "Нет" keeps the other program's bytes, the question
  // comes again, and "Нет" there closes without a save.
  MoveEveryBlock(one, first);
  WriteBytes(files.first, other);
  ASSERT_TRUE(ClickCloseButton(mainOne));
  EXPECT_EQ(one.AnswerMessageBox(IDYES), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(one.AnswerMessageBox(IDNO), overwrite);
  EXPECT_EQ(one.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(one.ExitCode(), 0u);
  EXPECT_EQ(ReadBytes(files.first), other);

  // Program 1 has ended: program 2's Ctrl+O now opens the file in a window of its own.
  ASSERT_TRUE(ClickCaptionInFront(mainTwo, second));
  two.TakeInput();
  UserChord(VK_CONTROL, 'O');
  EXPECT_TRUE(WaitUntil([&] { return Lines(two.Dump(mainTwo), "child").size() == 2; }));
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child")[0], u8"0\tEditorForm\tdalv owned first.dalv\t0\t0\t3");
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);
}

// Two files whose names differ only in letter case, in a Linux folder as Wine shows it: each opens
// in its own window (Ctrl+O, "Последние файлы", a second start), and each re-spelling of one of
// them ("/" for "\\", "..", the folder's short name, its letter case) still brings its one window to
// the front; the recent files list both.
TEST_F(ProgramTest, FilesWhoseNamesDifferOnlyInCaseAreTwo) {
  // A folder of its own: Windows' calls would take one file for the other.
  const std::wstring folder = TempFolder() + L"dalv letter case " + std::to_wstring(GetTickCount());
  ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
  const std::wstring lower = folder + L"\\dalv case.dalv", upper = folder + L"\\DALV CASE.dalv";
  WriteBytes(lower, ReadBytes(DALV_PLOOP_PATH));
  const std::u16string linuxFolder16 = LinuxNamespacePath(std::u16string(folder.begin(), folder.end()));
  const std::wstring linuxFolder(linuxFolder16.begin(), linuxFolder16.end());
  ASSERT_FALSE(linuxFolder.empty()) << "runs under Wine";
  HANDLE made =
      CreateFileW((linuxFolder + L"\\DALV CASE.dalv").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE) << "a second file beside the first, its name in capitals";
  const std::string stepLag = ReadBytes(DALV_EXAMPLE_PATH);
  DWORD written = 0;
  WriteFile(made, stepLag.data(), static_cast<DWORD>(stepLag.size()), &written, nullptr);
  CloseHandle(made);
  ASSERT_EQ(ReadBytes(upper), stepLag);
  ASSERT_EQ(ReadBytes(lower), ReadBytes(DALV_PLOOP_PATH)) << "two files";

  wchar_t shortFolder[MAX_PATH] = {};
  ASSERT_NE(GetShortPathNameW(folder.c_str(), shortFolder, MAX_PATH), 0u);
  std::wstring upperFolder = folder;
  for (wchar_t& c : upperFolder)
    if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
  std::wstring slashed = folder + L"\\..\\" + folder.substr(folder.find_last_of(L'\\') + 1) + L"\\dalv case.dalv";
  for (wchar_t& c : slashed)
    if (c == L'\\') c = L'/';
  const std::vector<std::wstring> spellings = {slashed, std::wstring(shortFolder) + L"\\dalv case.dalv",
                                               upperFolder + L"\\dalv case.dalv"};
  std::vector<std::wstring> answers = {upper};
  answers.insert(answers.end(), spellings.begin(), spellings.end());
  Program program(L"\"" + lower + L"\"", answers);
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND lowerWindow = DocumentTitled(main, L"dalv case.dalv");
  ASSERT_NE(lowerWindow, nullptr);
  const std::string lowerLine = u8"\tEditorForm\tdalv case.dalv\t0\t0\t7";
  const std::string upperLine = u8"\tEditorForm\tDALV CASE.dalv\t0\t0\t3";

  ASSERT_TRUE(ClickCaption(lowerWindow));
  UserChord(VK_CONTROL, 'O');
  program.TakeInput();
  std::vector<std::string> dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + upperLine, "1" + lowerLine})) << "a window of its own";
  EXPECT_EQ(Lines(dump, "recent"), (std::vector<std::string>{Utf8(upper), Utf8(lower)}));
  for (const std::wstring& spelling : spellings) {
    UserChord(VK_CONTROL, 'O');
    program.TakeInput();
    dump = program.Dump(main);
    EXPECT_EQ(Lines(dump, "child"), (std::vector<std::string>{"0" + lowerLine, "1" + upperLine})) << Utf8(spelling);
    UserChord(VK_CONTROL, VK_F6);  // the other file's window in front for the next one
    program.TakeInput();
  }
  EXPECT_EQ(Lines(program.Dump(main), "recent"), (std::vector<std::string>{Utf8(lower), Utf8(upper)}));

  // "Последние файлы": the capitals' entry brings its window, the other's the other.
  ASSERT_EQ(ActiveDocumentOf(main), DocumentTitled(main, L"DALV CASE.dalv"));
  UserChord(VK_CONTROL, VK_F6);
  program.TakeInput();
  ASSERT_EQ(ActiveDocumentOf(main), lowerWindow);
  UserKey(VK_MENU);
  program.TakeInput();
  ASSERT_TRUE(ClickMenuEntry(program, main, CMD_RECENT_FILE_FIRST + 1));
  program.TakeInput();
  EXPECT_EQ(Lines(program.Dump(main), "child"), (std::vector<std::string>{"0" + upperLine, "1" + lowerLine}));

  {
    Program second(L"\"" + slashed + L"\"");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ExitCode(), 0u) << "the second start ends by itself";
  }
  program.TakeInput();
  EXPECT_EQ(Lines(program.Dump(main), "child"), (std::vector<std::string>{"0" + lowerLine, "1" + upperLine}))
      << "a second start";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(upper.c_str());
  DeleteFileW(lower.c_str());
  RemoveDirectoryW(folder.c_str());
  EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "both files deleted";
}

// The dialog is what the user sees and types into: in front (its middle shows it, the main window
// stays disabled under it) with the keyboard focus.
void ExpectDialogInFront(HWND dialog, HWND main, const char* after) {
  RECT r;
  GetWindowRect(dialog, &r);
  const POINT middle = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  EXPECT_EQ(GetAncestor(WindowFromPoint(middle), GA_ROOT), dialog) << after << ": shown in front";
  EXPECT_EQ(GetForegroundWindow(), dialog) << after;
  EXPECT_TRUE(WaitForFocus(dialog)) << after << ": the keyboard focus";
  EXPECT_FALSE(IsWindowEnabled(main)) << after;
}

// The middle of the scheme file's first block of that class, in its editor's client area (which
// shows the scheme from its origin); {-1, -1} without one.
POINT BlockMiddle(const std::wstring& file, const char* className) {
  BuildBlockPalette();
  const std::string bytes = ReadBytes(file);
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, bytes)) return POINT{-1, -1};
  for (const blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (std::string(b->GetClassName()) == className) return POINT{b->x + b->width / 2, b->y + b->height / 2};
  return POINT{-1, -1};
}

// A user's click on the form's button of that title; false when it shows none.
bool ClickButtonTitled(HWND form, const wchar_t* title) {
  HWND button = ButtonTitled(form, title);
  if (!button) button = ChildWithText(form, L"Button", title);
  if (!button) return false;
  RECT r;
  GetClientRect(button, &r);
  UserClicks(button, POINT{r.right / 2, r.bottom / 2}, 1);
  return true;
}

// Whether the window answers a message within the wait: a program busy in a long operation does
// not.
bool AnswersWithin(HWND window, UINT milliseconds) {
  DWORD_PTR ignored = 0;
  return SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &ignored) != 0;
}

// Waits for the condition longer than WaitUntil does: a long operation of the program.
bool WaitLongUntil(const std::function<bool()>& reached) {
  constexpr DWORD kLongWaitMs = 180000;
  for (DWORD until = GetTickCount() + kLongWaitMs; GetTickCount() < until; Sleep(100))
    if (reached()) return true;
  return false;
}

// A program held in a long call on its windows' thread (a plug-in block's library, a driver): the
// thread stopped from outside, so that the program answers no message until Free(), as a busy
// program does.
class HeldProgram {
 public:
  explicit HeldProgram(HWND main)
      : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(main, nullptr))) {
    held_ = thread_ && SuspendThread(thread_) != static_cast<DWORD>(-1);
  }
  HeldProgram(const HeldProgram&) = delete;
  HeldProgram& operator=(const HeldProgram&) = delete;
  ~HeldProgram() {
    Free();
    if (thread_) CloseHandle(thread_);
  }
  bool Held() const { return held_; }
  void Free() {
    if (held_) ResumeThread(thread_);
    held_ = false;
  }

 private:
  HANDLE thread_;
  bool held_ = false;
};

// The text of the form's longest child window (a word's text, the longest of its lines).
std::wstring LongestChildText(HWND form) {
  std::wstring longest;
  EnumChildWindows(
      form,
      [](HWND child, LPARAM data) -> BOOL {
        auto* found = reinterpret_cast<std::wstring*>(data);
        wchar_t text[1024] = {};
        GetWindowTextW(child, text, 1024);
        if (std::wstring(text).size() > found->size()) *found = text;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&longest));
  return longest;
}

// Whether the program shows a main window now (none: it waits, or it ended).
bool ShowsMainWindow(DWORD process) {
  for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"MainClass", L"Тавлек 2023")) != nullptr;) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == process && IsWindowVisible(w)) return true;
  }
  return false;
}

// The word of a start that waits for the busy program that shows its file.
std::wstring WaitingWord(const std::wstring& path) {
  return L"Файл \"" + path + L"\" открыт в другой программе, которая сейчас занята. Он откроется, как только она "
         L"освободится.";
}
// The word of a start that waits while the program that shows its file asks its user a question.
std::wstring AskingWord(const std::wstring& path) {
  return L"Файл \"" + path + L"\" открыт в другой программе, которая ждет ответа на свой вопрос. Он откроется, "
         L"как только вы ответите.";
}

// Whether the word comes to read `text` within the wait: a first look that the owner, on a loaded
// machine, does not answer in time shows it busy, and the next look it answers says what it does.
bool WordComesToRead(HWND word, const std::wstring& text) {
  return WaitUntil([&] { return LongestChildText(word) == text; });
}

// While a modal window is open (in the tests' unmanaged Wine set-up) a second start names a file
// this program shows and a file is dropped on the main window: each time the modal window stays in
// front with the keyboard focus and nothing comes forward or opens under it; once the user has
// closed it, the handed-over file's window comes to the front and then the dropped file opens. An
// open popup menu closes instead, and both files come at once. During the program's own close
// question the file stays its own: another start waits for the answer, and is handed the file when
// the close is cancelled, or opens it itself once the program has gone.
TEST_F(ProgramTest, AFileHandedOverOrDroppedWaitsForTheWindowInFront) {
  OwnedFiles files;
  const std::wstring third = TempFolder() + L"dalv owned third.dalv";
  WriteBytes(third, ReadBytes(DALV_PLOOP_PATH));
  Program program(L"\"" + files.first + L"\"", {L"*"});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND first = DocumentTitled(main, L"dalv owned first.dalv");
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(ClickCaption(first));
  program.TakeInput();
  UserChord(VK_CONTROL, 'A');  // the scheme changed: its close asks
  UserKey(VK_RIGHT);
  UserClicks(first, POINT{600, 500}, 1);  // on no block: nothing selected
  program.TakeInput();
  program.Drop(main, {third});
  ASSERT_NE(DocumentTitled(main, L"dalv owned third.dalv"), nullptr);
  const std::string firstLine = u8"\tEditorForm\tdalv owned first.dalv *\t0\t1\t7";
  const std::string thirdLine = u8"\tEditorForm\tdalv owned third.dalv\t0\t0\t7";
  const std::string secondLine = u8"\tEditorForm\tdalv owned second.dalv\t0\t0\t3";
  const std::vector<std::string> before = {"0" + firstLine, "1" + thirdLine};
  const std::vector<std::string> after = {"0" + secondLine, "1" + thirdLine, "2" + firstLine};
  const POINT block = BlockMiddle(files.first, "Aperiodic");
  ASSERT_GE(block.x, 0);

  struct ModalCase {
    const char* what;
    std::function<void()> open;  // with the first scheme's window in front
    std::function<bool(HWND)> close;
  };
  auto escape = [](HWND) {
    UserKey(VK_ESCAPE);
    return true;
  };
  const ModalCase cases[] = {
      {"the open dialog", [] { UserChord(VK_CONTROL, 'O'); }, escape},
      {"a block dialog", [&] { UserDoubleClick(first, block); },
       [](HWND form) { return ClickButtonTitled(form, L"Отмена"); }},
      {"a message box",
       [&] {
         ASSERT_TRUE(ClickRibbonTab(program, main, u8"Системные"));
         program.TakeInput();
         ASSERT_TRUE(ClickRibbonButton(program, main, CMD_DELETE_ALL_POINTS));
       },
       [](HWND box) { return ClickButtonTitled(box, L"&No") || ClickButtonTitled(box, L"&Нет"); }},
      {"a modal form", [&] { ClickRibbonButton(program, main, CMD_SYNTHESIZE_STRUCTURE); },
       [](HWND form) { return ClickButtonTitled(form, L"Отмена"); }},
      {"the close question", [] { UserChord(VK_CONTROL, VK_F4); }, escape},
  };
  for (const ModalCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ClickCaption(first));
    program.TakeInput();
    ASSERT_EQ(Lines(program.Dump(main), "child"), before);
    c.open();
    HWND modal = ModalShown(main);
    ASSERT_NE(modal, nullptr);
    {
      Program second(L"\"" + third + L"\"");
      ASSERT_TRUE(second.Started());
      EXPECT_EQ(second.ExitCode(), 0u) << "handed over";
    }
    EXPECT_EQ(Lines(program.Dump(main), "child"), before) << "nothing comes forward under it";
    ExpectDialogInFront(modal, main, "the second start");
    if (&c == &cases[0]) {
      EXPECT_TRUE(SaveScreenshot(modal, u"open_dialog_after_hand_over.png"));
    }
    program.Drop(main, {files.second});
    EXPECT_EQ(Lines(program.Dump(main), "child"), before) << "nothing opens under it";
    ExpectDialogInFront(modal, main, "the drop");
    ASSERT_TRUE(c.close(modal));
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(modal) || !IsWindowVisible(modal); })) << "closed by the user";
    EXPECT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child") == after; }))
        << "then the handed-over file's window comes to the front and the dropped file opens";
    HWND opened = DocumentTitled(main, L"dalv owned second.dalv");
    ASSERT_NE(opened, nullptr);
    ASSERT_TRUE(ClickCaption(opened));
    UserChord(VK_CONTROL, VK_F4);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(opened); }));
  }

  // The application menu open: it closes, and the files come at once.
  ASSERT_TRUE(ClickCaption(first));
  UserKey(VK_MENU);
  ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr)); }));
  {
    Program second(L"\"" + third + L"\"");
    ASSERT_TRUE(second.Started());
    EXPECT_EQ(second.ExitCode(), 0u) << "handed over";
  }
  program.Drop(main, {files.second});
  EXPECT_TRUE(WaitUntil([&] { return Lines(program.Dump(main), "child") == after; }));
  EXPECT_FALSE(IsWindowVisible(FindWindowExW(nullptr, nullptr, L"menuBar2Class", nullptr))) << "the menu closed";

  // The program's close question: the file stays its own until its window has gone. A start
  // naming it waits with a word that says so, off the question; "Отмена" keeps the program, which
  // then shows the file.
  const std::wstring question = L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?";
  ASSERT_TRUE(ClickCloseButton(main));
  ASSERT_NE(ModalShown(main), nullptr);
  {
    Program second(L"\"" + third + L"\"");
    ASSERT_TRUE(second.Started());
    HWND word = second.FindForm(L"Открытие файла");
    ASSERT_NE(word, nullptr) << "it waits for the answer";
    EXPECT_TRUE(WordComesToRead(word, AskingWord(third))) << LongestChildText(word);
    EXPECT_FALSE(ShowsMainWindow(second.ProcessId()));
    EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), question);
    EXPECT_EQ(second.ExitCode(), 0u) << "handed over";
  }
  std::vector<std::string> shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown = Lines(program.Dump(main), "child");
    return shown.size() == 3 && shown[0] == "0" + thirdLine;
  })) << "one window of the file, in front: " << shown[0];
  // Its close goes on: the user clicks the question's "Нет", which the word leaves in sight, and
  // the start opens the file itself once the program has gone.
  ASSERT_TRUE(ClickCloseButton(main));
  HWND box = ModalShown(main);
  ASSERT_NE(box, nullptr);
  Program second(L"\"" + third + L"\"");
  ASSERT_TRUE(second.Started());
  HWND word = second.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr);
  RECT wordFrame, boxFrame, overlap;
  GetWindowRect(word, &wordFrame);
  GetWindowRect(box, &boxFrame);
  EXPECT_FALSE(IntersectRect(&overlap, &wordFrame, &boxFrame)) << "the word keeps off the question";
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"file_owner_wait_asking.png"));
  wchar_t boxText[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, boxText, 1024);
  EXPECT_EQ(boxText, question);
  // Where the user sees it: nothing brings the question forward first.
  HWND no = ButtonTitled(box, L"&Нет");
  if (!no) no = ButtonTitled(box, L"&No");
  ASSERT_NE(no, nullptr);
  RECT noFrame;
  GetWindowRect(no, &noFrame);
  UserClicksAtScreen(POINT{(noFrame.left + noFrame.right) / 2, (noFrame.top + noFrame.bottom) / 2}, 1);
  EXPECT_EQ(program.ExitCode(), 0u);
  HWND secondMain = second.MainWindow();
  ASSERT_NE(secondMain, nullptr) << "a program of its own";
  EXPECT_NE(DocumentTitled(secondMain, L"dalv owned third.dalv"), nullptr);
  EXPECT_EQ(second.CloseAndWait(secondMain), 0u);
  DeleteFileW(third.c_str());
}


// Another program's window laid over a place of the screen and in front, as a user brings another
// program forward: the test's own, on a thread of its own that answers its messages.
class CoveringWindow {
 public:
  explicit CoveringWindow(const RECT& place) : place_(place) {
    made_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &CoveringWindow::Run, this, 0, &threadId_);
    WaitForSingleObject(made_, kWaitMs);
  }
  ~CoveringWindow() {
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, kWaitMs);
    CloseHandle(thread_);
    CloseHandle(made_);
  }
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  HWND Window() const { return window_; }
  // In front again, as the task bar's button brings a program (without a window manager on the
  // tests' display a click on a window does not bring it over another program's).
  void ComeToFront() const {
    SetForegroundWindow(window_);
    SetWindowPos(window_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }

 private:
  static DWORD WINAPI Run(void* data) {
    auto* self = static_cast<CoveringWindow*>(data);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = L"DalvTestCoveringWindow";
    RegisterClassW(&windowClass);
    const RECT& r = self->place_;
    self->window_ = CreateWindowExW(0, windowClass.lpszClassName, L"Другая программа", WS_POPUP | WS_CAPTION, r.left,
                                    r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
    ShowWindow(self->window_, SW_SHOW);
    SetForegroundWindow(self->window_);
    SetEvent(self->made_);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) DispatchMessageW(&message);
    DestroyWindow(self->window_);
    return 0;
  }
  RECT place_;
  HWND window_ = nullptr;
  HANDLE made_ = nullptr, thread_ = nullptr;
  DWORD threadId_ = 0;
};

// The window's client area as the screen shows it: under Wine a window of another program may be
// in front on the screen while the system's order of windows still puts it behind.
std::vector<uint32_t> ShownClientPixels(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
  return StillScreenPixels(r, kWaitMs);
}

// Whether the question shows on the screen as it did when it was asked (`asked`: its client
// area then), in front with the keyboard.
bool QuestionInFront(HWND question, const std::vector<uint32_t>& asked) {
  GUITHREADINFO info = {};
  info.cbSize = sizeof info;
  return GetForegroundWindow() == question && GetGUIThreadInfo(GetWindowThreadProcessId(question, nullptr), &info) &&
         (info.hwndFocus == question || IsChild(question, info.hwndFocus)) &&
         ShareOfPixelsAlike(ShownClientPixels(question), asked) > 0.97;
}

// Whether another window lies over the question on the screen.
bool QuestionCovered(HWND question, const std::vector<uint32_t>& asked) {
  return ShareOfPixelsAlike(ShownClientPixels(question), asked) < 0.5;
}

// Whether the word keeps off the question: the user sees both.
bool KeepsOff(HWND word, HWND question) {
  RECT a, b, overlap;
  GetWindowRect(word, &a);
  GetWindowRect(question, &b);
  return !IntersectRect(&overlap, &a, &b);
}

// Program C, started on the first file, with the file changed by the user's keys and its close
// question asked (the program's, by its close button, or the file's window's own, by Ctrl+F4): C's
// main window, the file's window, and the question with its client area as the user first sees
// it; a null where C did not come so far.
struct AskedQuestion {
  HWND main = nullptr, document = nullptr, question = nullptr;
  std::vector<uint32_t> asked;
};

AskedQuestion AskCloseQuestion(Program& c, bool windowOnly = false) {
  AskedQuestion q;
  if (!c.Started() || !(q.main = c.MainWindow()) || !(q.document = DocumentTitled(q.main, L"dalv owned first.dalv")))
    return q;
  MoveEveryBlock(c, q.document);
  if (windowOnly) {
    if (!DisplayKeys("ctrl+F4")) return q;
  } else if (!ClickCloseButton(q.main)) {
    return q;
  }
  if ((q.question = ModalShown(q.main))) q.asked = ShownClientPixels(q.question);
  return q;
}

// The program asks its close question, and another program's window lies over it: program 2,
// maximised, where the user presses Ctrl+O for the program's file, and then a window laid over the
// question alone, when the program is started again with that file. Each wait shows its word, off
// the question, and the question comes in front with the keyboard; covered again, a click on the
// program's main window (which the question holds off) brings the question forward too. "Отмена"
// hands the file to program 2; "Нет" at the next close ends the program, and the start opens the
// file itself.
TEST_F(ProgramTest, AWaitForAnAnswerBringsTheCoveredQuestionForward) {
  OwnedFiles files;
  Program program(L"\"" + files.first + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND first = DocumentTitled(main, L"dalv owned first.dalv");
  ASSERT_NE(first, nullptr);
  MoveEveryBlock(program, first);
  Program two(L"\"" + files.second + L"\"", {files.first});
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  HWND second = DocumentTitled(mainTwo, L"dalv owned second.dalv");
  ASSERT_NE(second, nullptr);
  const auto front = [&] {
    return WindowOfWhom(GetForegroundWindow(), {{"the program", program.ProcessId()}, {"program 2", two.ProcessId()}});
  };
  // The question as the user sees it when it is asked, in front of everything.
  const auto ask = [&](std::vector<uint32_t>& asked) {
    ASSERT_TRUE(ClickCloseButton(main));
    HWND box = ModalShown(main);
    ASSERT_NE(box, nullptr);
    asked = ShownClientPixels(box);
  };

  ASSERT_TRUE(ClickCaptionInFront(main, first));
  std::vector<uint32_t> asked;
  ask(asked);
  HWND box = ModalShown(main);
  ASSERT_TRUE(ClickCaptionInFront(mainTwo, second));
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(box, asked); })) << "program 2 over the question";
  two.TakeInput();
  UserChord(VK_CONTROL, 'O');
  HWND ownWord = two.FindForm(L"Открытие файла");
  ASSERT_NE(ownWord, nullptr) << "program 2 waits";
  EXPECT_TRUE(WordComesToRead(ownWord, AskingWord(files.first))) << LongestChildText(ownWord);
  if (!WaitUntil([&] { return QuestionInFront(box, asked); })) {
    ADD_FAILURE() << "the question in front, not " << front();
    SaveScreenshot(GetDesktopWindow(), u"file_owner_question_not_forward.png");
  }
  EXPECT_TRUE(KeepsOff(ownWord, box));
  EXPECT_TRUE(ClickButtonTitled(box, L"Cancel") || ClickButtonTitled(box, L"Отмена"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(ownWord); })) << "the wait is over";
  std::vector<std::string> shown;
  EXPECT_TRUE(WaitUntil([&] {
    shown = Lines(program.Dump(main), "child");
    return !shown.empty() && shown[0] == u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t7";
  })) << "the program shows the file it was handed";
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), std::vector<std::string>{u8"0\tEditorForm\tdalv owned second.dalv\t0\t0\t3"});
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);

  ask(asked);
  box = ModalShown(main);
  RECT place;
  GetWindowRect(box, &place);
  InflateRect(&place, 40, 40);
  CoveringWindow cover(place);
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(box, asked); })) << "covered";
  Program start(L"\"" + files.first + L"\"");
  ASSERT_TRUE(start.Started());
  HWND word = start.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "the start waits";
  EXPECT_TRUE(WordComesToRead(word, AskingWord(files.first))) << LongestChildText(word);
  if (!WaitUntil([&] { return QuestionInFront(box, asked); })) {
    ADD_FAILURE() << "the question in front, not " << front();
    SaveScreenshot(GetDesktopWindow(), u"file_owner_question_not_forward.png");
  }
  EXPECT_TRUE(KeepsOff(word, box));
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"file_owner_wait_question_forward.png"));

  // The user brings the other program forward again (its task bar button, which the tests' display
  // has not): it covers the question. A click on the program's main window, where it shows, brings
  // the question back.
  cover.ComeToFront();
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(box, asked); })) << "covered again";
  RECT frame;
  GetWindowRect(main, &frame);
  const POINT onMain = {frame.left + 60, frame.bottom - 60};
  ASSERT_EQ(GetAncestor(WindowFromPoint(onMain), GA_ROOT), main) << "the main window shows there";
  UserClicksAtScreen(onMain, 1);
  if (!WaitUntil([&] { return QuestionInFront(box, asked); })) {
    ADD_FAILURE() << "the question in front after the click, not " << front();
    SaveScreenshot(GetDesktopWindow(), u"file_owner_question_not_forward_by_click.png");
  }
  EXPECT_TRUE(ClickButtonTitled(box, L"&No") || ClickButtonTitled(box, L"&Нет"));
  EXPECT_EQ(program.ExitCode(), 0u);
  HWND startMain = start.MainWindow();
  ASSERT_NE(startMain, nullptr) << "the start opens the file itself";
  EXPECT_NE(DocumentTitled(startMain, L"dalv owned first.dalv"), nullptr);
  EXPECT_EQ(start.CloseAndWait(startMain), 0u);
}

// A user's drag of the program's main window by its caption bar, `by` pixels along; true once the
// window has moved so.
bool DragMainWindowBy(HWND main, POINT by) {
  RECT before;
  GetWindowRect(main, &before);
  POINT from;
  if (!VisibleCaptionPoint(main, from)) return false;
  SendMouseMove(from);
  // The press starts the system's move loop, which reads the moves and the release queued after it.
  constexpr int kMoves = 4;
  std::vector<INPUT> drag = {AbsoluteMouseInput(from, MOUSEEVENTF_LEFTDOWN)};
  for (int i = 1; i <= kMoves; ++i)
    drag.push_back(AbsoluteMouseInput(POINT{from.x + by.x * i / kMoves, from.y + by.y * i / kMoves}, 0));
  drag.push_back(AbsoluteMouseInput(POINT{from.x + by.x, from.y + by.y}, MOUSEEVENTF_LEFTUP));
  SendInput(static_cast<UINT>(drag.size()), drag.data(), sizeof(INPUT));
  return WaitUntil([&] {
    RECT now;
    GetWindowRect(main, &now);
    return now.left == before.left + by.x && now.top == before.top + by.y;
  });
}

// Three programs, as the user had them: A minimised, B restored and moved, C asking its close
// question for its changed file, which a click on B covers. In B, Ctrl+O of C's file waits and
// brings the question forward; Tab and Enter answer "Нет": C ends, and B opens the file in front,
// with the keyboard in the file's window, where the user's keys change the scheme ("*"). The front
// C leaves goes to the window under it, another program's (laid there before C started) or A's
// minimised box: neither takes a key.
TEST_F(ProgramTest, AWaitingOpenEndsWithTheKeyboardInTheOpenedFile) {
  OwnedFiles files;
  Program a(L"");
  ASSERT_TRUE(a.Started());
  HWND mainA = MinimisedByUser(a);
  ASSERT_NE(mainA, nullptr);
  const std::vector<std::string> documentsA = Lines(a.Dump(mainA), "child");

  Program b(L"\"" + files.second + L"\"", {files.first});
  ASSERT_TRUE(b.Started());
  HWND mainB = b.MainWindow();
  ASSERT_NE(mainB, nullptr);
  HWND secondB = DocumentTitled(mainB, L"dalv owned second.dalv");
  ASSERT_NE(secondB, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return IsZoomed(mainB) != FALSE; }));
  const std::vector<HWND> captionButtons = MainCaptionButtons(mainB);
  ASSERT_GE(captionButtons.size(), 2u);
  RECT r;
  GetClientRect(captionButtons[1], &r);
  UserClicks(captionButtons[1], POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(WaitUntil([&] { return !IsZoomed(mainB); })) << "B restored";
  b.TakeInput();
  ASSERT_TRUE(DragMainWindowBy(mainB, POINT{160, 120})) << "B moved";
  const SIZE screen = ScreenSize();
  const int screenWidth = screen.cx, screenHeight = screen.cy;
  CoveringWindow other(RECT{screenWidth - 240, screenHeight - 180, screenWidth - 40, screenHeight - 40});

  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c);
  ASSERT_NE(asking.question, nullptr) << "C asks";
  HWND question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;
  ASSERT_TRUE(ClickCaptionInFront(mainB, secondB));
  b.TakeInput();

  UserChord(VK_CONTROL, 'O');
  HWND word = b.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "B waits";
  ASSERT_TRUE(WaitUntil([&] { return QuestionInFront(question, asked); })) << "the question in front";
  UserKey(VK_TAB);
  UserKey(VK_RETURN);
  EXPECT_EQ(c.ExitCode(), 0u) << "C ended without saving";
  HWND opened = DocumentTitled(mainB, L"dalv owned first.dalv");
  ASSERT_NE(opened, nullptr) << "B opened the file";
  const auto front = [&] {
    return GetForegroundWindow() == other.Window()
               ? std::string("the other program's window")
               : WindowOfWhom(GetForegroundWindow(), {{"A", a.ProcessId()}, {"B", b.ProcessId()}});
  };
  b.TakeUpNews(mainB);
  if (!WaitUntil([&] { return GetForegroundWindow() == mainB; })) {
    ADD_FAILURE() << "B in front, not " << front();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_not_in_front.png");
  }
  EXPECT_TRUE(WaitForFocus(opened)) << "the keyboard in the opened file's window";
  UserChord(VK_CONTROL, 'A');
  UserKey(VK_DELETE);
  b.TakeInput();
  EXPECT_EQ(Lines(b.Dump(mainB), "child"),
            (std::vector<std::string>{u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t0",
                                      u8"1\tEditorForm\tdalv owned second.dalv\t0\t0\t3"}))
      << "the keys changed the opened scheme";
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"waiting_open_keyboard.png"));
  EXPECT_TRUE(IsIconic(mainA)) << "A stays minimised";
  EXPECT_EQ(Lines(a.Dump(mainA), "child"), documentsA) << "A took no key";

  ASSERT_TRUE(ClickCloseButton(mainB));
  EXPECT_EQ(b.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(b.ExitCode(), 0u);
  EXPECT_EQ(a.CloseAndWait(mainA), 0u);
}

// Program B, started over program C's question, covers it with its scheme's window; `main` gets
// B's main window.
void ExpectStartedOverTheQuestion(Program& b, const AskedQuestion& asking, HWND* main) {
  ASSERT_TRUE(b.Started());
  *main = b.MainWindow();
  ASSERT_NE(*main, nullptr);
  ASSERT_NE(OpenedDocument(b), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(asking.question, asking.asked); })) << "B over the question";
}

// Program C's window of its changed file asks whether to save it, closed by Ctrl+F4, and program B,
// started since, covers it. In B, Ctrl+O of the file waits, the question comes in front with the
// keyboard, and a click answers "Нет": C closes the window and goes on, and B opens the file, in
// front with the keyboard, where a typed change marks it "*". (C answered that it showed the file,
// and once "Нет" had closed its window the file was opened nowhere, with no word; then, answered
// while the window was going, C opened it again itself; and a window manager that refused B the
// front just after the user's click left the keyboard in C.)
TEST_F(ProgramTest, AWaitingOpenOverAWindowsOwnQuestionOpensTheFileOnceTheWindowCloses) {
  OwnedFiles files;
  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c, true);
  ASSERT_NE(asking.question, nullptr) << "C's window asks";
  HWND mainC = asking.main, question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;

  Program b(L"", {files.first});
  HWND mainB = nullptr;
  ASSERT_NO_FATAL_FAILURE(ExpectStartedOverTheQuestion(b, asking, &mainB));
  b.TakeInput();
  ASSERT_TRUE(DisplayKeys("ctrl+o"));
  ASSERT_NE(b.FindForm(L"Открытие файла"), nullptr) << "B waits";
  EXPECT_TRUE(WaitUntil([&] { return QuestionInFront(question, asked); }))
      << "the question in front, not " << DescribeFront();
  EXPECT_TRUE(WaitForDisplayFocus(question)) << "the display's keyboard in the question";
  RECT no;
  ASSERT_TRUE(GetWindowRect(GetDlgItem(question, IDNO), &no));
  ASSERT_TRUE(DisplayClick(POINT{(no.left + no.right) / 2, (no.top + no.bottom) / 2}));
  const auto front = [&] {
    return WindowOfWhom(GetForegroundWindow(), {{"C", c.ProcessId()}, {"B", b.ProcessId()}});
  };
  if (!DocumentTitled(mainB, L"dalv owned first.dalv")) {
    ADD_FAILURE() << "B opened the file; in front: " << front()
                  << (IsWindow(question) ? "; the question still asks" : "; the question answered") << "; "
                  << DescribeDisplayFocus();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_over_a_windows_question_not_opened.png");
  }
  c.TakeUpNews(mainC);
  EXPECT_TRUE(Lines(c.Dump(mainC), "child").empty()) << "C closed its window and goes on";
  b.TakeUpNews(mainB);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainB; })) << "B in front, not " << front();
  if (!WaitForDisplayFocus(mainB)) {
    ADD_FAILURE() << "the display's keyboard in B, not in " << DescribeDisplayFocus();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_over_a_windows_question_keyboard_elsewhere.png");
  }
  ASSERT_TRUE(DisplayKeys("ctrl+a Delete"));
  EXPECT_TRUE(WaitUntil([&] {
    return Lines(b.Dump(mainB), "child") ==
           std::vector<std::string>{u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t0"};
  })) << "the keys changed the opened scheme in B";
  ASSERT_TRUE(ClickCloseButton(mainB));
  EXPECT_EQ(b.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(b.ExitCode(), 0u);
  EXPECT_EQ(c.CloseAndWait(mainC), 0u);
}

// Program C asks its close question for its changed file, and program B, started since, covers it
// whole, as a desktop has them. In B, Ctrl+O of C's file waits, and the question comes in front as
// the screen shows it, with the keyboard: Tab and Enter answer "Нет", C ends, and B opens the file
// with the keyboard in its window, where a typed change marks it "*".
TEST_F(ProgramTest, AWaitingOpenOverTheQuestionBringsItForwardWithTheKeyboard) {
  OwnedFiles files;
  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c);
  ASSERT_NE(asking.question, nullptr) << "C asks";
  HWND question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;

  Program b(L"", {files.first});
  HWND mainB = nullptr;
  ASSERT_NO_FATAL_FAILURE(ExpectStartedOverTheQuestion(b, asking, &mainB));
  b.TakeInput();
  ASSERT_TRUE(DisplayKeys("ctrl+o"));
  ASSERT_NE(b.FindForm(L"Открытие файла"), nullptr) << "B waits";
  if (!WaitUntil([&] { return QuestionInFront(question, asked); })) {
    ADD_FAILURE() << "the question in front, not " << DescribeFront();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_question_not_forward.png");
  }
  EXPECT_TRUE(WaitForDisplayFocus(question)) << "the display's keyboard in the question";
  ASSERT_TRUE(DisplayKeys("Tab Return"));
  EXPECT_EQ(c.ExitCode(), 0u) << "C ended without saving";
  HWND opened = DocumentTitled(mainB, L"dalv owned first.dalv");
  ASSERT_NE(opened, nullptr) << "B opened the file";
  b.TakeUpNews(mainB);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainB; })) << DescribeFront();
  EXPECT_TRUE(WaitForFocus(opened)) << "the keyboard in the opened file's window";
  if (!WaitForDisplayFocus(mainB)) {
    ADD_FAILURE() << "the display's keyboard in B, not in " << DescribeDisplayFocus();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_over_the_question_keyboard_elsewhere.png");
  }
  ASSERT_TRUE(DisplayKeys("ctrl+a Delete"));
  EXPECT_TRUE(WaitUntil([&] {
    return Lines(b.Dump(mainB), "child") ==
           std::vector<std::string>{u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t0"};
  })) << "the keys changed the opened scheme";
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"waiting_open_over_the_question.png"));
  ASSERT_TRUE(ClickCloseButton(mainB));
  EXPECT_EQ(b.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(b.ExitCode(), 0u);
}

// Program C asks its close question for its changed file, and program B, started since, covers it.
// In B, Ctrl+O of the file waits and the question comes in front; the user goes back to B's word
// and presses Escape: the open is cancelled, and the keyboard stays in B, where Ctrl+N acts, while
// C's question still waits. (Under a window manager the keyboard went to the question, focused
// last before the word, though the user had cancelled in B.)
TEST_F(ProgramTest, EscapeInTheWaitingWordOfAnOpenKeepsTheKeyboardInItsProgram) {
  OwnedFiles files;
  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c);
  ASSERT_NE(asking.question, nullptr) << "C asks";
  HWND question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;
  Program b(L"", {files.first});
  HWND mainB = nullptr;
  ASSERT_NO_FATAL_FAILURE(ExpectStartedOverTheQuestion(b, asking, &mainB));
  b.TakeInput();
  ASSERT_TRUE(DisplayKeys("ctrl+o"));
  HWND word = b.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "B waits";
  ASSERT_TRUE(WaitUntil([&] { return QuestionInFront(question, asked); })) << "the question in front";
  EXPECT_TRUE(WaitForDisplayFocus(question)) << "the display's keyboard in the question";
  if (DisplayHasWindowManager()) {
    ASSERT_TRUE(DisplayChoose(word));
  } else {
    RECT r;
    GetWindowRect(word, &r);
    ASSERT_TRUE(DisplayClick(POINT{(r.left + r.right) / 2, r.top + 40}));
  }
  ASSERT_TRUE(WaitForFocus(word)) << "the keyboard in the word; " << DescribeFront();
  EXPECT_TRUE(WaitForDisplayFocus(word)) << DescribeDisplayFocus();
  ASSERT_TRUE(DisplayKeys("Escape"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(word); })) << "Escape cancelled the open";
  b.TakeUpNews(mainB);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainB; })) << DescribeFront();
  if (!WaitForDisplayFocus(mainB)) {
    ADD_FAILURE() << "the display's keyboard in B, not in " << DescribeDisplayFocus();
    SaveScreenshot(GetDesktopWindow(), u"waiting_open_cancelled_keyboard_elsewhere.png");
  }
  ASSERT_TRUE(DisplayKeys("ctrl+n"));
  EXPECT_TRUE(WaitUntil([&] { return Lines(b.Dump(mainB), "child").size() == 2u; })) << "Ctrl+N acted in B";
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"waiting_open_cancelled.png"));
  EXPECT_TRUE(IsWindow(question)) << "C's question still waits";
  EXPECT_EQ(b.CloseAndWait(mainB), 0u);
  EXPECT_EQ(c.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(c.ExitCode(), 0u);
}

// Program C asks its close question for its changed file, and program B, started since, covers
// it. A start naming the file waits with its word, and the question comes in front with the
// display's keyboard: Escape answers it "Отмена", the start hands the file to C, and C is in front
// with its windows as they were and the keyboard in the file's window, where Ctrl+N acts.
TEST_F(ProgramTest, AWaitingStartBringsTheQuestionForwardWithTheKeyboard) {
  OwnedFiles files;
  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c);
  ASSERT_NE(asking.question, nullptr) << "C asks";
  HWND mainC = asking.main, firstC = asking.document, question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;
  const WindowPlaces places = PlacesOf(mainC, firstC);
  Program b(L"");
  ASSERT_TRUE(b.Started());
  HWND mainB = b.MainWindow();
  ASSERT_NE(mainB, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(question, asked); })) << "B over the question";
  const auto front = [&] {
    return WindowOfWhom(GetForegroundWindow(), {{"C", c.ProcessId()}, {"B", b.ProcessId()}}) +
           (IsIconic(mainC) ? "; C minimised" : "");
  };

  Program start(L"\"" + files.first + L"\"");
  ASSERT_TRUE(start.Started());
  ASSERT_NE(start.FindForm(L"Открытие файла"), nullptr) << "the start waits";
  if (!WaitUntil([&] { return QuestionInFront(question, asked); })) {
    ADD_FAILURE() << "the question in front, not " << front();
    SaveScreenshot(GetDesktopWindow(), u"waiting_start_question_not_forward.png");
  }
  EXPECT_TRUE(WaitForDisplayFocus(question)) << "the display's keyboard in the question";
  ASSERT_TRUE(DisplayKeys("Escape"));
  EXPECT_EQ(start.ExitCode(), 0u) << "the file handed to C";
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(question); }))
      << "Escape answered the question; " << front() << "; " << DescribeDisplayFocus();
  c.TakeUpNews(mainC);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainC; })) << front();
  EXPECT_TRUE(WaitForFocus(firstC)) << "the keyboard in the file's window";
  EXPECT_TRUE(PlacesOf(mainC, firstC) == places) << "C's windows where they were";
  EXPECT_TRUE(WaitForDisplayFocus(mainC)) << "the display's keyboard in C";
  ASSERT_TRUE(DisplayKeys("ctrl+n"));
  EXPECT_TRUE(WaitUntil([&] { return Lines(c.Dump(mainC), "child").size() == 2u; })) << "Ctrl+N acted in C";
  EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), u"waiting_start_answered.png"));
  EXPECT_EQ(Lines(b.Dump(mainB), "child").size(), 1u) << "B took no key";
  EXPECT_EQ(b.CloseAndWait(mainB), 0u);
  PostMessageW(mainC, WM_CLOSE, 0, 0);
  EXPECT_EQ(c.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(c.ExitCode(), 0u);
}

// A start naming the file a busy program shows waits with its word, which has the display's
// keyboard: Escape there, the key of its "Отмена", ends the start with nothing opened.
TEST_F(ProgramTest, EscapeInTheWaitingWordEndsTheStart) {
  OwnedFiles files;
  Program one(L"\"" + files.first + L"\"");
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  ASSERT_NE(DocumentTitled(mainOne, L"dalv owned first.dalv"), nullptr);
  HeldProgram held(mainOne);
  ASSERT_TRUE(held.Held()) << "program 1 busy";
  ASSERT_TRUE(WaitUntil([&] { return !AnswersWithin(mainOne, 200); }));
  Program start(L"\"" + files.first + L"\"");
  ASSERT_TRUE(start.Started());
  HWND word = start.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr);
  ASSERT_TRUE(WaitForFocus(word)) << "the keyboard in the word; " << DescribeFront();
  EXPECT_TRUE(WaitForDisplayFocus(word)) << "the display's keyboard in the word";
  ASSERT_TRUE(DisplayKeys("Escape"));
  EXPECT_EQ(start.ExitCode(), 0u) << "Escape ends the wait";
  EXPECT_FALSE(ShowsMainWindow(start.ProcessId())) << "nothing opened";
  held.Free();
  EXPECT_EQ(one.CloseAndWait(mainOne), 0u);
}

// Program C asks its close question for its changed file, program Z lies over it, and a start naming
// the file waits with its word. The user goes to the word and presses Escape: the start ends, and
// the keyboard goes to the question, which still waits for its answer (on a bare screen Z, the
// window over it, took it, and the Enter meant for the question brought Z forward): Escape there
// answers it "Отмена".
TEST_F(ProgramTest, EscapeInTheWaitingWordGivesTheKeyboardToTheQuestion) {
  OwnedFiles files;
  Program c(L"\"" + files.first + L"\"");
  const AskedQuestion asking = AskCloseQuestion(c);
  ASSERT_NE(asking.question, nullptr) << "C asks";
  HWND mainC = asking.main, question = asking.question;
  const std::vector<uint32_t>& asked = asking.asked;
  Program z(L"");
  ASSERT_TRUE(z.Started());
  HWND mainZ = z.MainWindow();
  ASSERT_NE(mainZ, nullptr);
  ASSERT_TRUE(WaitUntil([&] { return QuestionCovered(question, asked); })) << "Z over the question";

  Program start(L"\"" + files.first + L"\"");
  ASSERT_TRUE(start.Started());
  HWND word = start.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "the start waits";
  ASSERT_TRUE(WaitUntil([&] { return QuestionInFront(question, asked); })) << "the question in front";
  // The user reaches the word: by a click where the screen shows it, or under a window manager
  // through its list of windows, as the program whose question came forward fills the screen and
  // the manager keeps it over every window while it has the keyboard.
  if (DisplayHasWindowManager()) {
    ASSERT_TRUE(DisplayChoose(word));
  } else {
    RECT r;
    GetWindowRect(word, &r);
    ASSERT_TRUE(DisplayClick(POINT{(r.left + r.right) / 2, r.top + 40}));
  }
  ASSERT_TRUE(WaitForFocus(word)) << "the keyboard in the word; " << DescribeFront();
  EXPECT_TRUE(WaitForDisplayFocus(word)) << DescribeDisplayFocus();
  ASSERT_TRUE(DisplayKeys("Escape"));
  EXPECT_EQ(start.ExitCode(), 0u) << "Escape ends the wait";
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == question; })) << DescribeFront();
  EXPECT_TRUE(WaitForDisplayFocus(question)) << DescribeDisplayFocus();
  ASSERT_TRUE(DisplayKeys("Escape"));
  if (!WaitUntil([&] { return !IsWindow(question); })) {
    ADD_FAILURE() << "Escape answered the question; " << DescribeFront() << "; " << DescribeDisplayFocus();
    SaveScreenshot(GetDesktopWindow(), u"escape_in_the_waiting_word_question_left.png");
  }
  EXPECT_TRUE(IsWindow(mainC)) << "\"Отмена\" keeps C";
  EXPECT_EQ(z.CloseAndWait(mainZ), 0u);
  PostMessageW(mainC, WM_CLOSE, 0, 0);
  EXPECT_EQ(c.AnswerMessageBox(IDNO), L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?");
  EXPECT_EQ(c.ExitCode(), 0u);
}

// The program's "Сохранить как…" from its document window onto the file (the program's scripted
// answer) that a busy program shows: refused however busy that program is, the file's bytes as
// they were, and the program's windows too.
void ExpectSaveAsRefused(Program& program, HWND main, HWND document, const std::wstring& file,
                         const std::string& bytes) {
  const std::vector<std::string> before = Lines(program.Dump(main), "child");
  ASSERT_TRUE(ClickCaptionInFront(main, document));
  program.TakeInput();
  ChooseSaveAsByKeys();
  EXPECT_EQ(program.AnswerMessageBox(IDOK),
            L"Файл \"" + file + L"\" открыт в другом окне! Закройте его или выберите другое имя.");
  EXPECT_EQ(ReadBytes(file), bytes) << "the refused save wrote nothing";
  EXPECT_EQ(Lines(program.Dump(main), "child"), before);
}

// Program 1 shows first.dalv and its transient, and is busy (held in a long call):
// every other program still knows it shows the file. Program 2's "Сохранить как…" under its name
// is refused at once; a start naming it waits with a word and no window of its own: "Отмена" ends
// it with nothing opened. Program 2's Ctrl+O of it and a later start wait alike, and hand the file
// over once program 1 is free: program 1's window of it comes to the front, and nothing opens in
// the others.
TEST_F(ProgramTest, ABusyProgramKeepsTheFileItShows) {
  OwnedFiles files;
  const std::string ploop = ReadBytes(files.first), other = ReadBytes(files.second);
  Program two(L"\"" + files.second + L"\"", {files.first, files.first});
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  HWND second = DocumentTitled(mainTwo, L"dalv owned second.dalv");
  ASSERT_NE(second, nullptr);
  const std::vector<std::string> secondOnly = {u8"0\tEditorForm\tdalv owned second.dalv\t0\t0\t3"};
  Program one(L"\"" + files.first + L"\"");
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  HWND first = DocumentTitled(mainOne, L"dalv owned first.dalv");
  ASSERT_NE(first, nullptr);

  ASSERT_TRUE(ClickCaption(first));
  one.TakeInput();
  ASSERT_NE(RunTransientByUser(one, mainOne), nullptr);
  HeldProgram held(mainOne);
  ASSERT_TRUE(held.Held()) << "program 1 busy";
  ASSERT_TRUE(WaitUntil([&] { return !AnswersWithin(mainOne, 200); }));

  ExpectSaveAsRefused(two, mainTwo, second, files.first, ploop);

  {
    Program cancelled(L"\"" + files.first + L"\"");
    ASSERT_TRUE(cancelled.Started());
    HWND word = cancelled.FindForm(L"Открытие файла");
    ASSERT_NE(word, nullptr) << "a word while program 1 is busy";
    EXPECT_EQ(LongestChildText(word), WaitingWord(files.first));
    EXPECT_TRUE(SaveScreenshot(word, u"file_owner_wait.png"));
    EXPECT_FALSE(ShowsMainWindow(cancelled.ProcessId()));
    ASSERT_TRUE(ClickButtonTitled(word, L"Отмена"));
    EXPECT_EQ(cancelled.ExitCode(), 0u) << "ends with nothing opened";
  }
  {
    // Escape, the key of its "Отмена", in the word that has the keyboard.
    Program escaped(L"\"" + files.first + L"\"");
    ASSERT_TRUE(escaped.Started());
    HWND word = escaped.FindForm(L"Открытие файла");
    ASSERT_NE(word, nullptr);
    ASSERT_TRUE(WaitForFocus(word)) << "the keyboard in the word; " << DescribeFront();
    UserKey(VK_ESCAPE);
    EXPECT_EQ(escaped.ExitCode(), 0u) << "Escape ends the wait with nothing opened";
  }
  // Program 2's Ctrl+O of the file waits with the same word.
  ASSERT_TRUE(ClickCaptionInFront(mainTwo, second));
  two.TakeInput();
  UserChord(VK_CONTROL, 'O');
  HWND ownWord = two.FindForm(L"Открытие файла");
  ASSERT_NE(ownWord, nullptr) << "program 2 waits";
  EXPECT_EQ(LongestChildText(ownWord), WaitingWord(files.first));
  Program later(L"\"" + files.first + L"\"");
  ASSERT_TRUE(later.Started());
  HWND word = later.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr);
  ASSERT_FALSE(AnswersWithin(mainOne, 100)) << "program 1 still busy";
  EXPECT_FALSE(ShowsMainWindow(later.ProcessId())) << "no window of its own while it waits";
  held.Free();
  EXPECT_TRUE(WaitLongUntil([&] { return AnswersWithin(mainOne, 200); })) << "program 1 free again";
  // On a loaded machine the hand-over that follows the busy time may take longer than the usual
  // wait too: done once both words have gone.
  EXPECT_TRUE(WaitLongUntil([&] { return !IsWindow(word) && !IsWindow(ownWord); })) << "both waits are over";
  EXPECT_EQ(later.ExitCode(), 0u) << "handed over";
  const auto front = [&] {
    return WindowOfWhom(GetForegroundWindow(), {{"program 1", one.ProcessId()},
                                                {"program 2", two.ProcessId()},
                                                {"the later start", later.ProcessId()}});
  };
  // It comes forward once it is free.
  EXPECT_TRUE(WaitLongUntil([&] { return GetForegroundWindow() == mainOne; })) << "program 1 in front, not " << front();
  // And it is there once it has taken up what happened while it was busy: the other programs'
  // windows took the keyboard then, and closed.
  one.TakeUpNews(mainOne);
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainOne; }))
      << "program 1 still in front, not " << front();
  const std::vector<std::string> children = Lines(one.Dump(mainOne), "child");
  ASSERT_EQ(children.size(), 2u) << "the file and its transient";
  EXPECT_EQ(children[0], u8"0\tEditorForm\tdalv owned first.dalv\t0\t0\t7") << "in front";
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), secondOnly);
  EXPECT_EQ(ReadBytes(files.first), ploop);
  EXPECT_EQ(ReadBytes(files.second), other);
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);
  EXPECT_EQ(one.CloseAndWait(mainOne), 0u);
}

// Two files of two file systems that Wine numbers alike (one volume number and one index: each
// file system's first file), with the same bytes and times: program 1 shows the first and is free,
// program 3 shows the second and is busy. The second is program 3's: program 2's "Сохранить как…"
// onto it is refused and writes nothing, and a start naming it waits with a word until program 3
// is free, then is handed over; the first stays program 1's: a start naming it goes there at once.
// Once program 3 has ended, program 1's "Открыть" of the second opens it in a window of its own.
TEST_F(ProgramTest, FilesOfTwoFileSystemsWithOneIndexHaveAnOwnerEach) {
  const std::wstring temp = TempFolder();
  ScratchFileSystem systemOne(std::u16string(temp.begin(), temp.end()) + u"dalv file system one");
  ScratchFileSystem systemTwo(std::u16string(temp.begin(), temp.end()) + u"dalv file system two");
  if (!systemOne.Mounted() || !systemTwo.Mounted()) GTEST_SKIP() << "mounting a file system needs root";
  const std::u16string folderOne = systemOne.Folder(), folderTwo = systemTwo.Folder();
  const std::wstring first = std::wstring(folderOne.begin(), folderOne.end()) + L"dalv one index.dalv";
  const std::wstring second = std::wstring(folderTwo.begin(), folderTwo.end()) + L"dalv one index.dalv";
  const std::string ploop = ReadBytes(DALV_PLOOP_PATH);
  WriteBytes(first, ploop);
  WriteBytes(second, ploop);
  const std::u16string first16(first.begin(), first.end()), second16(second.begin(), second.end());
  ASSERT_TRUE(GiveSameTimes(first16, second16));
  FileIdentity identityOne, identityTwo;
  ASSERT_TRUE(GetFileIdentity(first16.c_str(), identityOne) && GetFileIdentity(second16.c_str(), identityTwo));
  ASSERT_TRUE(identityOne.volume == identityTwo.volume && identityOne.index == identityTwo.index)
      << "numbered alike";
  OwnedFiles files;  // program 2's own scheme

  Program one(L"\"" + first + L"\"", {second});
  ASSERT_TRUE(one.Started());
  HWND mainOne = one.MainWindow();
  ASSERT_NE(mainOne, nullptr);
  const std::string shown = u8"0\tEditorForm\tdalv one index.dalv\t0\t0\t7";
  ASSERT_EQ(Lines(one.Dump(mainOne), "child"), std::vector<std::string>{shown});
  Program two(L"\"" + files.second + L"\"", {second});
  ASSERT_TRUE(two.Started());
  HWND mainTwo = two.MainWindow();
  ASSERT_NE(mainTwo, nullptr);
  HWND twosWindow = DocumentTitled(mainTwo, L"dalv owned second.dalv");
  ASSERT_NE(twosWindow, nullptr);
  Program three(L"\"" + second + L"\"");
  ASSERT_TRUE(three.Started());
  HWND mainThree = three.MainWindow();
  ASSERT_NE(mainThree, nullptr) << "program 3 shows the second file";
  HWND secondWindow = DocumentTitled(mainThree, L"dalv one index.dalv");
  ASSERT_NE(secondWindow, nullptr);
  const std::vector<std::string> twosOnly = {u8"0\tEditorForm\tdalv owned second.dalv\t0\t0\t3"};

  ASSERT_TRUE(ClickCaptionInFront(mainThree, secondWindow));
  three.TakeInput();
  ASSERT_NE(RunTransientByUser(three, mainThree), nullptr);
  HeldProgram held(mainThree);
  ASSERT_TRUE(held.Held()) << "program 3 busy";
  ASSERT_TRUE(WaitUntil([&] { return !AnswersWithin(mainThree, 200); }));

  ExpectSaveAsRefused(two, mainTwo, twosWindow, second, ploop);

  Program waiting(L"\"" + second + L"\"");
  ASSERT_TRUE(waiting.Started());
  HWND word = waiting.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "a word while program 3 is busy";
  EXPECT_EQ(LongestChildText(word), WaitingWord(second));
  {
    Program firstAgain(L"\"" + first + L"\"");
    ASSERT_TRUE(firstAgain.Started());
    EXPECT_EQ(firstAgain.ExitCode(), 0u) << "handed to program 1 without waiting for program 3";
  }
  EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainOne; }))
      << "program 1 in front, not " << WindowOfWhom(GetForegroundWindow(), {{"program 2", two.ProcessId()},
                                                                             {"program 3", three.ProcessId()},
                                                                             {"the waiting start", waiting.ProcessId()}});
  ASSERT_FALSE(AnswersWithin(mainThree, 100)) << "program 3 still busy";
  held.Free();
  EXPECT_TRUE(WaitLongUntil([&] { return AnswersWithin(mainThree, 200); })) << "program 3 free again";
  EXPECT_TRUE(WaitLongUntil([&] { return !IsWindow(word); }));
  EXPECT_EQ(waiting.ExitCode(), 0u) << "handed to program 3";
  const std::vector<std::string> children = Lines(three.Dump(mainThree), "child");
  ASSERT_EQ(children.size(), 2u) << "the file and its transient";
  EXPECT_EQ(children[0], shown) << "in front";
  EXPECT_EQ(Lines(one.Dump(mainOne), "child"), std::vector<std::string>{shown});
  EXPECT_EQ(Lines(two.Dump(mainTwo), "child"), twosOnly);
  EXPECT_EQ(ReadBytes(second), ploop);
  EXPECT_EQ(two.CloseAndWait(mainTwo), 0u);
  EXPECT_EQ(three.CloseAndWait(mainThree), 0u);

  // Shown nowhere now: program 1 opens the second file beside the first.
  ASSERT_TRUE(ClickCaptionInFront(mainOne, DocumentTitled(mainOne, L"dalv one index.dalv")));
  one.TakeInput();
  UserChord(VK_CONTROL, 'O');
  EXPECT_TRUE(WaitUntil([&] { return Lines(one.Dump(mainOne), "child").size() == 2; })) << "a window of its own";
  EXPECT_EQ(Lines(one.Dump(mainOne), "recent"), (std::vector<std::string>{Utf8(second), Utf8(first)}));
  EXPECT_EQ(one.CloseAndWait(mainOne), 0u);
}

// The system's question of a log-off to the program (sent, as the system sends it, from a thread
// of its own: the program asks its questions before it answers).
struct SessionEndQuestion {
  HWND main;
  DWORD_PTR answer = 0;
  BOOL answered = FALSE;
  HANDLE thread = nullptr;
  explicit SessionEndQuestion(HWND window) : main(window) {
    thread = CreateThread(
        nullptr, 0,
        [](void* data) -> DWORD {
          auto* q = static_cast<SessionEndQuestion*>(data);
          q->answered = SendMessageTimeoutW(q->main, WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_NORMAL, 60000,
                                            &q->answer) != 0;
          return 0;
        },
        this, 0, nullptr);
  }
  // The program's answer: TRUE when it agreed to end.
  DWORD_PTR Answer() {
    WaitForSingleObject(thread, kWaitMs);
    return answered ? answer : static_cast<DWORD_PTR>(-1);
  }
  ~SessionEndQuestion() {
    WaitForSingleObject(thread, kWaitMs);
    CloseHandle(thread);
  }
};

// A log-off asks the program's questions: the file stays the program's while they are asked, and
// after "Нет" until the session really ends. A start naming it meanwhile waits with a word, and so
// does another program's "Последние файлы" entry of it (a drop there waits behind that word); once
// another program has kept the session (WM_ENDSESSION without its end) the file is handed over.
TEST_F(ProgramTest, ALogOffKeepsTheFileUntilItsWindowGoes) {
  OwnedFiles files;
  Program program(L"\"" + files.first + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND first = DocumentTitled(main, L"dalv owned first.dalv");
  ASSERT_NE(first, nullptr);
  MoveEveryBlock(program, first);
  // Another program, whose recent files list the file once it was opened.
  Program other(L"\"" + files.second + L"\"");
  ASSERT_TRUE(other.Started());
  HWND otherMain = other.MainWindow();
  ASSERT_NE(otherMain, nullptr);
  HWND otherDocument = DocumentTitled(otherMain, L"dalv owned second.dalv");
  ASSERT_NE(otherDocument, nullptr);
  const std::vector<std::string> secondOnly = {u8"0\tEditorForm\tdalv owned second.dalv\t0\t0\t3"};
  const std::string changed = u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t7";
  const std::wstring question = L"Файл \"dalv owned first.dalv\" не сохранен! Сохранить?";

  SessionEndQuestion session(main);
  ASSERT_NE(ModalShown(main), nullptr) << "the program asks";
  Program second(L"\"" + files.first + L"\"");
  ASSERT_TRUE(second.Started());
  HWND word = second.FindForm(L"Открытие файла");
  ASSERT_NE(word, nullptr) << "it waits for the answers";
  EXPECT_EQ(program.AnswerMessageBox(IDNO), question);
  EXPECT_EQ(session.Answer(), static_cast<DWORD_PTR>(TRUE)) << "agreed to end";
  ASSERT_TRUE(ClickCaptionInFront(otherMain, otherDocument));
  other.TakeInput();
  UserKey(VK_MENU);
  other.TakeInput();
  ASSERT_TRUE(ClickMenuEntry(other, otherMain, CMD_RECENT_FILE_FIRST + 1));
  HWND otherWord = other.FindForm(L"Открытие файла");
  ASSERT_NE(otherWord, nullptr) << "the recent file waits too";
  EXPECT_EQ(LongestChildText(otherWord), WaitingWord(files.first));
  other.Drop(otherMain, {files.first});
  Sleep(1500);  // several looks of the waiting start
  EXPECT_TRUE(IsWindowVisible(word)) << "it still waits: the program may end any moment";
  EXPECT_FALSE(ShowsMainWindow(second.ProcessId()));

  DWORD_PTR ignored = 0;
  ASSERT_TRUE(SendMessageTimeoutW(main, WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_NORMAL, kWaitMs, &ignored));
  EXPECT_EQ(second.ExitCode(), 0u) << "handed over once the session went on";
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(otherWord); }));
  EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{changed});
  EXPECT_EQ(Lines(other.Dump(otherMain), "child"), secondOnly) << "the recent file and the drop handed over";
  EXPECT_EQ(other.CloseAndWait(otherMain), 0u);
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), question);
  EXPECT_EQ(program.ExitCode(), 0u);
}

// Two exchanges in a row, as a desktop has them: program A minimised by its own button, program C
// asking its close question for its changed file, program B over the whole screen. A start naming
// the file waits, the question comes forward with the keyboard, and Tab and Enter answer "Нет": C
// ends and the start, W, shows the file with the keyboard. The user changes it there and W's close
// asks in turn; then a second start naming the file (or B's Ctrl+O of it) waits, and W's question
// comes forward again, not minimised, with the keyboard. Answered "Нет", the second start (or B)
// shows the file with the keyboard, where a typed change marks it "*"; answered "Отмена" (Escape),
// W keeps it, in front with the keyboard, where Ctrl+N acts. (Under a window manager the second
// exchange left W minimised with the waiting word swallowing the keys, and after "Отмена" the
// waiting program on top drawn inactive with the keys going nowhere.)
TEST_F(ProgramTest, ASecondExchangeBringsTheQuestionForwardAgain) {
  struct SecondExchange {
    const char* what;
    bool byOpen;  // B's Ctrl+O; else a second start
    bool no;      // "Нет"; else "Отмена"
  };
  const SecondExchange exchanges[] = {
      {"a waiting start answered \"Нет\"", false, true},
      {"a waiting start answered \"Отмена\"", false, false},
      {"a waiting open answered \"Нет\"", true, true},
      {"a waiting open answered \"Отмена\"", true, false},
  };
  for (const SecondExchange& exchange : exchanges) {
    // On a bare display the last program started covers the others whole: B is out of the user's
    // reach while W asks.
    if (exchange.byOpen && !DisplayHasWindowManager()) continue;
    SCOPED_TRACE(exchange.what);
    OwnedFiles files;
    Program a(L"");
    ASSERT_TRUE(a.Started());
    HWND mainA = a.MainWindow();
    ASSERT_NE(mainA, nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(mainA));
    const std::vector<HWND> buttonsA = MainCaptionButtons(mainA);  // close, maximise, minimise
    ASSERT_EQ(buttonsA.size(), 3u);
    RECT minimise;
    GetWindowRect(buttonsA[2], &minimise);
    ASSERT_TRUE(DisplayClick(POINT{(minimise.left + minimise.right) / 2, (minimise.top + minimise.bottom) / 2}));
    ASSERT_TRUE(WaitUntil([&] { return IsIconic(mainA) != FALSE; })) << "A minimised by its own button";
    Program c(L"\"" + files.first + L"\"");
    const AskedQuestion asking = AskCloseQuestion(c);
    ASSERT_NE(asking.question, nullptr) << "C asks";
    Program b(L"", {files.first});
    HWND mainB = nullptr;
    ASSERT_NO_FATAL_FAILURE(ExpectStartedOverTheQuestion(b, asking, &mainB));

    Program w(L"\"" + files.first + L"\"");
    ASSERT_TRUE(w.Started());
    ASSERT_NE(w.FindForm(L"Открытие файла"), nullptr) << "the first start waits";
    EXPECT_TRUE(WaitUntil([&] { return QuestionInFront(asking.question, asking.asked); })) << DescribeFront();
    EXPECT_TRUE(WaitForDisplayFocus(asking.question)) << "the display's keyboard in C's question";
    ASSERT_TRUE(DisplayKeys("Tab Return"));
    EXPECT_EQ(c.ExitCode(), 0u) << "C ended without saving";
    HWND mainW = w.MainWindow();
    ASSERT_NE(mainW, nullptr);
    HWND documentW = DocumentTitled(mainW, L"dalv owned first.dalv");
    ASSERT_NE(documentW, nullptr) << "W shows the file";
    ASSERT_TRUE(WaitForDisplayFocus(mainW)) << "with the display's keyboard; " << DescribeDisplayFocus();

    // The second exchange: W asks now.
    ASSERT_TRUE(DisplayKeys("ctrl+a Right"));
    ASSERT_TRUE(WaitUntil([&] {
      return Lines(w.Dump(mainW), "child") == std::vector<std::string>{u8"0\tEditorForm\tdalv owned first.dalv *\t0\t1\t7"};
    })) << "the keys changed W's scheme";
    ASSERT_TRUE(ClickCloseButton(mainW));
    HWND question = ModalShown(mainW);
    ASSERT_NE(question, nullptr) << "W asks";
    EXPECT_TRUE(WaitForDisplayFocus(question));
    std::unique_ptr<Program> second;
    if (exchange.byOpen) {
      ASSERT_TRUE(DisplayBringForward(mainB));
      ASSERT_TRUE(WaitForDisplayFocus(mainB)) << "the user went to B";
      ASSERT_TRUE(DisplayKeys("ctrl+o"));
      ASSERT_NE(b.FindForm(L"Открытие файла"), nullptr) << "B's open waits";
    } else {
      second = std::make_unique<Program>(L"\"" + files.first + L"\"");
      ASSERT_TRUE(second->Started());
      ASSERT_NE(second->FindForm(L"Открытие файла"), nullptr) << "the second start waits";
    }
    const auto front = [&] {
      return WindowOfWhom(GetForegroundWindow(), {{"W", w.ProcessId()}, {"B", b.ProcessId()}, {"A", a.ProcessId()}}) +
             (IsIconic(mainW) ? "; W minimised" : "") + "; " + DescribeDisplayFocus();
    };
    if (!WaitForDisplayFocus(question)) {
      ADD_FAILURE() << "the display's keyboard in W's question; " << front();
      SaveScreenshot(GetDesktopWindow(), u"second_exchange_question_not_forward.png");
    }
    EXPECT_FALSE(IsIconic(mainW)) << "W shown, not minimised";
    ASSERT_TRUE(DisplayKeys(exchange.no ? "Tab Return" : "Escape"));
    HWND mainTaker = exchange.no ? (exchange.byOpen ? mainB : nullptr) : mainW;
    Program& taker = exchange.no ? (exchange.byOpen ? b : *second) : w;
    if (exchange.no) {
      EXPECT_EQ(w.ExitCode(), 0u) << "W ended without saving";
      if (!exchange.byOpen) mainTaker = second->MainWindow();
      ASSERT_NE(mainTaker, nullptr);
      ASSERT_NE(DocumentTitled(mainTaker, L"dalv owned first.dalv"), nullptr) << "the file opened there";
    } else {
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(question); })) << "Escape answered the question";
    }
    taker.TakeUpNews(mainTaker);
    EXPECT_TRUE(WaitUntil([&] { return GetForegroundWindow() == mainTaker; })) << front();
    if (!WaitForDisplayFocus(mainTaker)) {
      ADD_FAILURE() << "the display's keyboard there; " << front();
      SaveScreenshot(GetDesktopWindow(), u"second_exchange_keyboard_elsewhere.png");
    }
    const size_t windows = Lines(taker.Dump(mainTaker), "child").size();
    ASSERT_TRUE(DisplayKeys("ctrl+n"));
    EXPECT_TRUE(WaitUntil([&] { return Lines(taker.Dump(mainTaker), "child").size() == windows + 1; }))
        << "Ctrl+N acted there; " << front();
    EXPECT_TRUE(SaveScreenshot(GetDesktopWindow(), exchange.no       ? u"second_exchange_answered.png"
                                                   : exchange.byOpen ? u"second_exchange_open_cancelled.png"
                                                                     : u"second_exchange_start_cancelled.png"));
    // The programs left end with the test's case, their changes unsaved.
  }
}

}  // namespace
