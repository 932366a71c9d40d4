// Starts the real Dalv2023.exe under Wine with DALV_TEST_DIR and drives it from outside: its
// main window found by class and title, commands and dump requests posted, message boxes read and
// answered, the registry read (saved before and restored after).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>

#include "comm/dll_block.h"
#include "comm/plugin.h"
#include "comm/uart.h"
#include "model/block.h"
#include "model/dalv_file.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "ui/image.h"
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

constexpr int kCmdOpen = 21546;
constexpr int kCmdTransient = 16288;
constexpr int kCmdCopy = 16810;
constexpr int kHtExport = 59255;
constexpr int kCmdVariableReferences = 13562;

TEST_F(ProgramTest, NoArgumentGivesOnePristineEditorThatOpenLoadsInto) {
  std::wstring file = TempFolder() + L"dalv program open.dalv";
  WriteBytes(file, kEmptyScheme);
  Program program(L"", {file});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(IsZoomed(main)) << "maximised";
  std::vector<std::string> dump = program.Dump(main);
  std::vector<std::string> children = Lines(dump, "child");
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], u8"0\tEditorForm\t<Без имени>\t1\t0\t0");
  EXPECT_EQ(Lines(dump, "category"), std::vector<std::string>{u8"Линейные"});

  PostMessageW(main, WM_COMMAND, kCmdOpen, 0);
  dump = program.Dump(main);
  children = Lines(dump, "child");
  ASSERT_EQ(children.size(), 1u) << "loaded into the pristine editor";
  EXPECT_EQ(children[0], u8"0\tEditorForm\tdalv program open.dalv\t0\t0\t0");
  EXPECT_EQ(Lines(dump, "recent"), std::vector<std::string>{Utf8(file)});
  EXPECT_EQ(Lines(dump, "category"), std::vector<std::string>{u8"Главная"});
  EXPECT_EQ(program.CloseAndWait(main), 0u);

  // All eight values are written, the ones past the list empty.
  bool present = false;
  std::vector<std::wstring> values = ReadRecentValues(&present);
  ASSERT_TRUE(present);
  EXPECT_EQ(values[0], file);
  for (int i = 1; i < kRecentValues; ++i) EXPECT_EQ(values[i], L"") << i;
}

// Started from another folder, the program makes its own folder the current one and reads the
// "config.txt" there, newest entry first.
TEST_F(ProgramTest, StartedElsewhereReadsItsOwnConfig) {
  const std::wstring base = TempFolder() + L"dalv_config_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                            std::to_wstring(GetTickCount());
  const std::wstring home = base + L"_program", elsewhere = base + L"_elsewhere";
  ASSERT_TRUE(CreateDirectoryW(home.c_str(), nullptr));
  ASSERT_TRUE(CreateDirectoryW(elsewhere.c_str(), nullptr));
  const std::wstring copy = home + L"\\Dalv2023.exe";
  ASSERT_TRUE(CopyFileW(DALV_PROGRAM_PATH, copy.c_str(), FALSE));
  WriteBytes(home + L"\\config.txt", "step = 0.01 \r\n; a comment\r\nx=1\r\nx=2\r\nonlyaword\r\n");
  WriteBytes(elsewhere + L"\\config.txt", "elsewhere=1\r\n");
  {
    Program program(L"", {}, copy, elsewhere.c_str());
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    std::vector<std::string> dump = program.Dump(main);
    EXPECT_EQ(Lines(dump, "config"), (std::vector<std::string>{"x\t2", "x\t1", "step\t0.01 "}));
    std::vector<std::string> folder = Lines(dump, "folder");
    ASSERT_EQ(folder.size(), 1u);
    EXPECT_EQ(CompareStringOrdinal(std::wstring(folder[0].begin(), folder[0].end()).c_str(), -1, home.c_str(), -1, TRUE),
              CSTR_EQUAL)
        << folder[0];
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
  for (const std::wstring& file : {copy, home + L"\\config.txt", elsewhere + L"\\config.txt"}) DeleteFileW(file.c_str());
  RemoveDirectoryW(home.c_str());
  RemoveDirectoryW(elsewhere.c_str());
}

TEST_F(ProgramTest, QuotedCyrillicPathWithBlanksOpens) {
  std::wstring file = TempFolder() + L"Схема с пробелами.dalv";
  WriteBytes(file, kEmptyScheme);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  std::vector<std::string> children = Lines(program.Dump(main), "child");
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], u8"0\tEditorForm\tСхема с пробелами.dalv\t0\t0\t0");
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

TEST_F(ProgramTest, SeededRecentFilesInOrder) {
  WriteRecentValues({L"C:\\a.dalv", L"", L"C:\\b.dalv"});
  Program program(L"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Lines(program.Dump(main), "recent"), (std::vector<std::string>{"C:\\a.dalv", "C:\\b.dalv"}));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

TEST_F(ProgramTest, BadFilesAreReportedAndTheProgramGoesOn) {
  std::wstring shortFile = TempFolder() + L"dalv_seven.dalv";
  std::wstring wrongFile = TempFolder() + L"dalv_wrong.dalv";
  WriteBytes(shortFile, "dalv202");
  WriteBytes(wrongFile, "dalv2024" + std::string(8, '\0'));
  std::wstring missing = TempFolder() + L"dalv_missing.dalv";
  struct Case {
    std::wstring path;
    std::wstring message;
  };
  const Case cases[] = {
      {missing, L"Невозможно открыть файл \"" + missing + L"\"!"},
      {shortFile, L"Не удалось прочитать сигнатуру файла \"" + shortFile + L"\"!"},
      {wrongFile, L"Неверная сигнатура файла \"" + wrongFile + L"\"!"},
  };
  for (const Case& c : cases) {
    Program program(L"\"" + c.path + L"\"");
    ASSERT_TRUE(program.Started());
    EXPECT_EQ(program.AnswerMessageBox(), c.message);
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    std::vector<std::string> children = Lines(program.Dump(main), "child");
    ASSERT_EQ(children.size(), 1u) << "the editor stays open";
    EXPECT_EQ(children[0], u8"0\tEditorForm\t<Без имени>\t0\t0\t0");
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
}

// Starts the program on a scheme, checks its editor opened, saves a screenshot of the main window
// beside the other screenshots and closes the program.
void ScreenshotOfScheme(const wchar_t* commandLine, const std::string& editorTitle, const char16_t* fileName) {
  Program program(commandLine);
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  std::vector<std::string> children = Lines(program.Dump(main), "child");
  ASSERT_EQ(children.size(), 1u);
  const std::string prefix = "0\tEditorForm\t" + editorTitle + "\t";
  EXPECT_EQ(children[0].substr(0, prefix.size()), prefix);
  EXPECT_TRUE(SaveScreenshot(main, fileName));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// Rows of a text table (TAB between cells, CR LF after each row).
std::vector<std::vector<std::string>> TableRows(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    std::vector<std::string> cells;
    std::string line = text.substr(start, end - start);
    for (size_t cell = 0;;) {
      size_t tab = line.find('\t', cell);
      cells.push_back(line.substr(cell, tab == std::string::npos ? std::string::npos : tab - cell));
      if (tab == std::string::npos) break;
      cell = tab + 1;
    }
    rows.push_back(cells);
    start = end + 2;
  }
  return rows;
}

// Same header, same row count, every number within 1e-9.
void ExpectSameTable(const std::string& actual, const std::string& expected, const char* what) {
  auto a = TableRows(actual), e = TableRows(expected);
  ASSERT_EQ(a.size(), e.size()) << what;
  ASSERT_FALSE(e.empty()) << what;
  EXPECT_EQ(a[0], e[0]) << what;
  for (size_t r = 1; r < e.size(); ++r) {
    ASSERT_EQ(a[r].size(), e[r].size()) << what << " row " << r;
    for (size_t c = 0; c < e[r].size(); ++c)
      ASSERT_NEAR(std::stod(a[r][c]), std::stod(e[r][c]), 1e-9) << what << " row " << r << " cell " << c;
  }
}

std::string Utf16ToUtf8(const std::string& bytes) {
  std::wstring wide(bytes.size() / 2, L'\0');
  for (size_t i = 0; i < wide.size(); ++i)
    wide[i] = static_cast<wchar_t>(static_cast<uint8_t>(bytes[2 * i]) | static_cast<uint8_t>(bytes[2 * i + 1]) << 8);
  return Utf8(wide);
}

// The transient process through the real program: run, clipboard table, export, screenshot.
TEST_F(ProgramTest, TransientProcessSlice) {
  const std::wstring exportPath = TempFolder() + L"dalv переходный процесс.xls";
  DeleteFileW(exportPath.c_str());
  Program program(L"\"" DALV_TRANSIENT_FIXTURE L"\"", {exportPath});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Lines(program.Dump(main), "child").size(), 1u);
  PostMessageW(main, WM_COMMAND, kCmdTransient, 0);
  HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr);
  HWND ok = FindWindowExW(setup, nullptr, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  // "transient" lines: child index, idle, curves, window handle.
  std::vector<std::string> fields;
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    std::vector<std::string> transient = Lines(program.Dump(main), "transient");
    if (transient.size() != 1) continue;
    fields = TableRows(transient[0])[0];
    if (fields.size() == 4 && fields[1] == "1") break;
  }
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[1], "1") << "idle after the run";
  EXPECT_EQ(fields[2], "1") << "one curve";
  HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(std::stoll(fields[3])));
  ASSERT_TRUE(IsWindow(window));

  // The clipboard copy is dalvrun's table of the same scheme.
  const std::string reference = ReadBytes(DALV_TRANSIENT_TABLE);
  ASSERT_FALSE(reference.empty());
  PostMessageW(main, WM_COMMAND, kCmdCopy, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  std::string copied = data ? static_cast<const char*>(GlobalLock(data)) : "";
  if (data) GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(copied.substr(0, 5), "t\ty\r\n");
  ExpectSameTable(copied, reference, "clipboard");

  // The export through the scripted save dialog: the mark, then the same table in UTF-16.
  PostMessageW(window, WM_COMMAND, kHtExport, 0);
  ASSERT_TRUE(TableTransfersEnded(program, main));
  std::string exported = ReadBytes(exportPath);
  ASSERT_GE(exported.size(), 2u);
  EXPECT_EQ(exported.substr(0, 2), "\xFF\xFE");
  ExpectSameTable(Utf16ToUtf8(exported.substr(2)), reference, "export");
  EXPECT_EQ(program.TestFile(L"shell.txt"), "excel \"" + Utf8(exportPath) + "\"\n");

  EXPECT_TRUE(SaveScreenshot(main, u"program_transient.png"));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(exportPath.c_str());
}

// The program as tools/run.sh starts it, in the Russian locale (its ctest entry sets it): a point
// named in Cyrillic copies from the transient window, Ctrl+C pressed there, as Cyrillic text that
// any other program reads (under the default locale its Windows-1251 bytes read as "âûõîä").
TEST_F(ProgramTest, CyrillicPointCopiesAsCyrillicInTheRussianLocale) {
  const std::wstring file = TempFolder() + L"dalv cyrillic point.dalv";
  {
    CMemoryStream bytes;
    ASSERT_TRUE(bytes.LoadFromFile(reinterpret_cast<const char16_t*>(DALV_TRANSIENT_FIXTURE)));
    Scheme scheme;
    ASSERT_EQ(ReadDalvSignature(&bytes), DalvFileResult::Ok);
    ASSERT_EQ(ReadDalvScheme(&bytes, &scheme), DalvFileResult::Ok);
    blk::Point* point = nullptr;
    for (blk::Block* b = scheme.firstBlock; b && !point; b = b->next) point = dynamic_cast<blk::Point*>(b);
    ASSERT_NE(point, nullptr);
    point->SetName(u"выход");
    ASSERT_EQ(SaveDalvFile(reinterpret_cast<const char16_t*>(file.c_str()), &scheme), DalvSaveResult::Ok);
  }
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_TRUE(IsWindow(RunTransientByUser(program, main)));
  std::vector<std::vector<std::string>> rows = Rows(CopyTransientTable(main));
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows[0], (std::vector<std::string>{"t", u8"выход"}));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, ScreenshotOfTheExample) {
  ScreenshotOfScheme(L"\"" DALV_EXAMPLE_PATH L"\"", "step_lag.dalv", u"program_main_window.png");
}

// Every standard block's picture in the real program, the scheme opened from the command line.
TEST_F(ProgramTest, ScreenshotOfEveryBlock) {
  ScreenshotOfScheme(L"\"" DALV_ALL_BLOCKS_PATH L"\"", "all_blocks.dalv", u"program_all_blocks.png");
}

// The example with a variable: its gain text names "k" (2.5); "spare" is used by no block.
std::string ExampleWithVariables() {
  std::string bytes = ReadBytes(DALV_EXAMPLE_PATH);
  const std::string gainText("\x01\0\0\0" "5\0", 6);
  size_t at = bytes.find(gainText, bytes.find("Aperiodic"));
  if (bytes.size() < 12 || at == std::string::npos) return {};
  bytes[at + 4] = 'k';
  auto variable = [](char name, double value) {
    std::string v("\x01\0\0\0", 4);
    v += name;
    v += '\0';
    v.append(reinterpret_cast<const char*>(&value), sizeof(value));
    return v;
  };
  bytes.insert(8, variable('k', 2.5) + variable('s', 4.0));
  return bytes;
}

TEST_F(ProgramTest, VariablesPanelAndReferencesInTheDump) {
  std::string bytes = ExampleWithVariables();
  ASSERT_FALSE(bytes.empty());
  std::wstring file = TempFolder() + L"dalv_variables.dalv";
  WriteBytes(file, bytes);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  std::vector<std::string> dump = program.Dump(main);
  EXPECT_EQ(Lines(dump, "variables"), (std::vector<std::string>{"1"}));
  EXPECT_EQ(Lines(dump, "variable"), (std::vector<std::string>{"k\t2.5"})) << "the unused variable is purged";
  // The first item selected from the keyboard, then its references.
  HWND list = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
  ASSERT_NE(list, nullptr);
  PostMessageW(list, WM_KEYDOWN, VK_HOME, 0);
  PostMessageW(main, WM_COMMAND, kCmdVariableReferences, 0);
  EXPECT_EQ(Lines(program.Dump(main), "reference"), (std::vector<std::string>{u8"Апериодическое звено\tdalv_variables.dalv"}));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The example whose lag reads its gain from "k" (2.5) and its time constant from "o" (2), the two
// items of the variables panel in that order.
std::string ExampleWithTwoVariables() {
  std::string bytes = ExampleWithVariables();
  const std::string timeText("\x01\0\0\0" "2\0", 6);
  const size_t at = bytes.find(timeText, bytes.find("Aperiodic"));
  if (bytes.empty() || at == std::string::npos) return {};
  bytes[at + 4] = 'o';
  const size_t spare = bytes.find(std::string("\x01\0\0\0" "s\0", 6));
  if (spare == std::string::npos || spare > 40) return {};
  bytes[spare + 4] = 'o';
  const double time = 2.0;
  bytes.replace(spare + 6, sizeof(time), reinterpret_cast<const char*>(&time), sizeof(time));
  return bytes;
}

// The main window's menu shortcuts typed while the variables panel has the keyboard: Ctrl+O opens
// its (scripted) dialog, cancelled, and the key types nothing after it: as a letter "o" the panel
// would have taken it to choose its item "o".
TEST_F(ProgramTest, MenuShortcutTypedInTheVariablesPanelTypesNoLetter) {
  const std::string bytes = ExampleWithTwoVariables();
  ASSERT_FALSE(bytes.empty());
  const std::wstring file = TempFolder() + L"dalv two variables.dalv";
  WriteBytes(file, bytes);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(Lines(program.Dump(main), "variable"), (std::vector<std::string>{"k\t2.5", "o\t2"}));
  HWND list = FindWindowExW(main, nullptr, WC_LISTVIEWW, nullptr);
  ASSERT_NE(list, nullptr);
  UserClicks(list, POINT{30, 40}, 1);
  ASSERT_TRUE(WaitForFocus(list));
  UserKey(VK_HOME);
  auto selected = [list] { return SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED); };
  ASSERT_TRUE(WaitUntil([&] { return selected() == 0; }));
  UserChord(VK_CONTROL, 'O');
  program.TakeInput();
  program.Dump(main);
  EXPECT_EQ(selected(), 0) << "\"k\" stays chosen, not \"o\" by a typed letter";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// The editor window of the program's only document.
constexpr int kCmdSave = 16666;
constexpr int kCmdSelectAll = 30890;

TEST_F(ProgramTest, LoadThenSaveGivesTheInputBytes) {
  const std::string original = ReadBytes(DALV_EXAMPLE_PATH);
  ASSERT_GT(original.size(), 8u);
  std::wstring file = TempFolder() + L"dalv program save.dalv";
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  WriteBytes(file, "replaced after the load");  // by another program: the save asks first
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  EXPECT_EQ(program.AnswerMessageBox(IDYES), L"Файл \"" + file + L"\" изменен другой программой. Перезаписать?");
  program.Dump(main);
  EXPECT_EQ(ReadBytes(file), original);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

constexpr int kCmdPaste = 16812;

// Waits until the dump shows the transient window idle after its run; its fields (child index,
// idle, curves, window handle), empty when it never came.
std::vector<std::string> IdleTransientWindow(Program& program, HWND main) {
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    std::vector<std::string> transient = Lines(program.Dump(main), "transient");
    if (transient.size() != 1) continue;
    std::vector<std::string> fields = TableRows(transient[0])[0];
    if (fields.size() == 4 && fields[1] == "1") return fields;
  }
  return {};
}

// Every example in examples/ opens without a message, runs its transient process with the setup
// dialog's defaults, and saves back to its own bytes.
TEST_F(ProgramTest, EveryExampleLoadsRunsItsTransientAndSavesItsOwnBytes) {
  std::wstring folder = DALV_EXAMPLE_PATH;
  folder.erase(folder.find_last_of(L"\\/") + 1);
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found = {};
  HANDLE search = FindFirstFileW((folder + L"*.dalv").c_str(), &found);
  ASSERT_NE(search, INVALID_HANDLE_VALUE);
  do {
    names.push_back(found.cFileName);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  EXPECT_GE(names.size(), 2u);
  for (const std::wstring& name : names) {
    SCOPED_TRACE(Utf8(name));
    const std::string original = ReadBytes(folder + name);
    ASSERT_GT(original.size(), 8u);
    const std::wstring file = TempFolder() + L"dalv example " + name;
    WriteBytes(file, original);
    Program program(L"\"" + file + L"\"");
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    program.Dump(main);
    ASSERT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    HWND editor = EditorWindow(main);
    ASSERT_NE(editor, nullptr);
    PostMessageW(main, WM_COMMAND, kCmdTransient, 0);
    HWND setup = program.FindForm(L"Настройка параметров переходного процесса");
    ASSERT_NE(setup, nullptr) << Utf8(program.HasMessageBox() ? program.AnswerMessageBox() : L"");
    HWND ok = FindWindowExW(setup, nullptr, L"Button", L"OK");
    ASSERT_NE(ok, nullptr);
    PostMessageW(ok, BM_CLICK, 0, 0);
    std::vector<std::string> fields = IdleTransientWindow(program, main);
    ASSERT_EQ(fields.size(), 4u) << Utf8(program.HasMessageBox() ? program.AnswerMessageBox() : L"");
    EXPECT_NE(fields[2], "0") << "curves";
    EXPECT_FALSE(program.HasMessageBox());
    // The editor again, then its save.
    PostMessageW(FindWindowExW(main, nullptr, L"MDICLIENT", nullptr), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor), 0);
    WriteBytes(file, "replaced after the load");  // by another program: the save asks first
    PostMessageW(main, WM_COMMAND, kCmdSave, 0);
    EXPECT_EQ(program.AnswerMessageBox(IDYES), L"Файл \"" + file + L"\" изменен другой программой. Перезаписать?");
    program.Dump(main);
    EXPECT_TRUE(ReadBytes(file) == original) << "saved bytes differ";
    EXPECT_FALSE(program.HasMessageBox());
    EXPECT_EQ(program.CloseAndWait(main), 0u);
    DeleteFileW(file.c_str());
  }
}

// Three pastes of the example at one place land at three places (8, 16 and 24 pixels on), and
// their view points take three new names: a run reads three curves of their own.
TEST_F(ProgramTest, ThreePastesLandApartWithTheirOwnPointNames) {
  const std::string original = ReadBytes(DALV_EXAMPLE_PATH);
  ASSERT_GT(original.size(), 8u);
  const std::wstring file = TempFolder() + L"dalv three pastes.dalv";
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  PostMessageW(editor, WM_COMMAND, kCmdSelectAll, 0);
  PostMessageW(main, WM_COMMAND, kCmdCopy, 0);
  for (int i = 0; i < 3; ++i) PostMessageW(main, WM_COMMAND, kCmdPaste, 0);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);

  BuildBlockPalette();
  Scheme before, after;
  ASSERT_TRUE(LoadSchemeFileBytes(before, original));
  ASSERT_TRUE(LoadSchemeFileBytes(after, ReadBytes(file)));
  const int n = static_cast<int>(before.CountBlocks());
  ASSERT_EQ(after.CountBlocks(), 4 * n);
  std::vector<blk::Block*> blocks;
  for (blk::Block* b = after.firstBlock; b; b = b->next) blocks.push_back(b);
  int i = 0;
  for (blk::Block* b = before.firstBlock; b; b = b->next, ++i)
    for (int paste = 1; paste <= 3; ++paste) {
      const blk::Block* copy = blocks[static_cast<size_t>(paste * n + i)];
      EXPECT_EQ(copy->x, b->x + 8 * paste) << "block " << i << ", paste " << paste;
      EXPECT_EQ(copy->y, b->y + 8 * paste) << "block " << i << ", paste " << paste;
    }
  ArrayOf<blk::Point*> points;
  after.CollectPoints(points);
  ASSERT_EQ(points.count, 4);
  std::set<std::u16string> names;
  for (int64_t k = 0; k < points.count; ++k) names.insert(points.items[k]->name ? points.items[k]->name : u"");
  EXPECT_EQ(names.size(), 4u) << "every point has a name of its own";
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, SelectAllAndCopyPlaceThreeFormats) {
  Program program(L"\"" DALV_EXAMPLE_PATH L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  PostMessageW(editor, WM_COMMAND, kCmdSelectAll, 0);
  PostMessageW(main, WM_COMMAND, kCmdCopy, 0);
  program.Dump(main);

  const UINT format = RegisterClipboardFormatW(L"DALV2023_SCHEMA");
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(format);
  ASSERT_NE(data, nullptr);
  BuildBlockPalette();
  CMemoryStream stream;
  stream.AttachReadOnly(GlobalLock(data), static_cast<int64_t>(GlobalSize(data)));
  Scheme copied;
  EXPECT_TRUE(copied.Load(&stream));
  GlobalUnlock(data);
  Scheme example;
  ASSERT_TRUE(LoadSchemeFileBytes(example, ReadBytes(DALV_EXAMPLE_PATH)));
  EXPECT_EQ(copied.CountBlocks(), example.CountBlocks());
  BITMAP picture = {};
  EXPECT_NE(GetObjectW(GetClipboardData(CF_BITMAP), sizeof picture, &picture), 0);
  EXPECT_GT(picture.bmWidth, 20);
  wchar_t description[32] = {};
  GetEnhMetaFileDescriptionW(static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE)), 32, description);
  EXPECT_EQ(std::wstring(description), L"Схема");
  CloseClipboard();
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "a copy changes nothing: no question";
}

}  // namespace

namespace {

constexpr int kCmdUndo = 20764;

// A saved text parameter as the scheme stream holds it: the length, then UTF-16 units.
std::string SavedText(const std::wstring& text) {
  std::string bytes;
  const uint32_t n = static_cast<uint32_t>(text.size());
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>((n >> (8 * i)) & 0xFF);
  for (wchar_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>((c >> 8) & 0xFF);
  }
  return bytes;
}

// The example's first-order lag (its gain "5") double-clicked in the program: the dialog's gain
// field edited and confirmed, the scheme saved with the typed text, then undone and saved again.
TEST_F(ProgramTest, BlockDialogEditSavesTheTypedTextAndUndoRestoresIt) {
  const std::string original = ReadBytes(DALV_EXAMPLE_PATH);
  ASSERT_GT(original.size(), 8u);
  BuildBlockPalette();
  Scheme example;
  ASSERT_TRUE(LoadSchemeFileBytes(example, ReadBytes(DALV_EXAMPLE_PATH)));
  blk::Block* lag = example.firstBlock;
  while (lag && std::string(lag->GetClassName()) != "Aperiodic") lag = lag->next;
  ASSERT_NE(lag, nullptr);
  const size_t gainAt = original.find(SavedText(L"5"), original.find("Aperiodic"));
  ASSERT_NE(gainAt, std::string::npos);
  std::string edited = original;
  edited.replace(gainAt, SavedText(L"5").size(), SavedText(L"7.25*2"));
  // The block record's length, after its class name, grows by the five more characters.
  const size_t lengthAt = original.find("Aperiodic") + 9;
  ASSERT_LT(lengthAt, gainAt);
  edited[lengthAt] = static_cast<char>(static_cast<uint8_t>(edited[lengthAt]) + 10);

  std::wstring file = TempFolder() + L"dalv program dialog.dalv";
  WriteBytes(file, original);
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  const LPARAM at = MAKELPARAM(lag->x + lag->width / 2, lag->y + lag->height / 2);
  PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(editor, WM_LBUTTONUP, 0, at);
  PostMessageW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  HWND dialog = program.FindForm(L"Апериодическое звено");
  ASSERT_NE(dialog, nullptr);
  HWND gain = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
  ASSERT_NE(gain, nullptr);
  wchar_t shown[64] = {};
  SendMessageW(gain, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(shown));
  EXPECT_EQ(std::wstring(shown), L"5");
  SendMessageW(gain, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"7.25*2"));
  HWND ok = FindWindowExW(dialog, nullptr, L"Button", L"OK");
  ASSERT_NE(ok, nullptr);
  PostMessageW(ok, BM_CLICK, 0, 0);
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
  EXPECT_FALSE(IsWindow(dialog));
  std::vector<std::string> children = Lines(program.Dump(main), "child");
  ASSERT_EQ(children.size(), 1u);
  EXPECT_EQ(children[0], u8"0\tEditorForm\tdalv program dialog.dalv *\t0\t1\t" + std::to_string(example.CountBlocks()))
      << "modified";

  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(ReadBytes(file), edited) << "the typed text, the rest unchanged";
  PostMessageW(main, WM_COMMAND, kCmdUndo, 0);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  EXPECT_EQ(ReadBytes(file), original) << "undo restores the old text";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// ---- The UART blocks in the program ------------------------------------------------------------

// A constant 165 (its line seen by the point "Вход") into a transmitter whose line feeds a
// receiver, whose data output the point "Байт" sees; each end as placed, at 9600 baud, 0 and 5 V.
std::string UartLinkScheme() {
  BuildBlockPalette();
  Scheme scheme;
  blk::Block* source = CreateBlock(&scheme, "IdentityGenerator");
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&scheme, "UARTTransmitter"));
  auto* rx = static_cast<blk::UARTReceiver*>(CreateBlock(&scheme, "UARTReceiver"));
  auto* in = static_cast<blk::Point*>(CreateBlock(&scheme, "Point"));
  auto* out = static_cast<blk::Point*>(CreateBlock(&scheme, "Point"));
  source->firstParameter->SetText(u"165");
  tx->AddDefaultPortsAndPacket();
  rx->AddDefaultPortsAndPacket();
  in->SetName(u"Вход");
  out->SetName(u"Байт");
  const std::pair<blk::Block*, SchemePoint> places[] = {
      {source, {40, 40}}, {tx, {140, 40}}, {rx, {440, 40}}, {in, {140, 140}}, {out, {740, 40}}};
  for (const auto& place : places) {
    place.first->x = place.second.x;
    place.first->y = place.second.y;
    place.first->LayoutPorts();
  }
  tx->inputs[0]->connected = source->outputs[0];
  in->inputs[0]->connected = source->outputs[0];
  rx->inputs[0]->connected = tx->outputs[0];
  out->inputs[0]->connected = rx->outputs[0];
  return SchemeFileBytes(scheme);
}

// The UART line settings of the two ends in a saved file, in list order.
std::vector<blk::UartLine> SavedLines(const std::wstring& file) {
  std::vector<blk::UartLine> lines;
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return lines;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* uart = dynamic_cast<blk::UartBlock*>(b)) lines.push_back(uart->line);
  return lines;
}

// A function the library exports, as its type.
template <typename Function>
Function Export(HMODULE library, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// The byte the receiver delivers within 20 ms, run through DalvLib at ten steps a bit of `baud`.
double DeliveredThroughTheLibrary(const std::wstring& file, double baud) {
  HMODULE library = LoadLibraryW(DALV_LIBRARY_PATH);
  if (!library) return -1;
  using Load = void*(__cdecl*)(const wchar_t*);
  using Reset = bool(__cdecl*)(void*, double);
  using Tick = void(__cdecl*)(void*, double);
  using GetPoint = void*(__cdecl*)(void*, const wchar_t*);
  using GetValue = double(__cdecl*)(void*);
  using SetValue = bool(__cdecl*)(void*, double);
  using Free = void(__cdecl*)(void*);
  auto load = Export<Load>(library, "LoadDalvSchemeW");
  auto reset = Export<Reset>(library, "ResetDalvScheme");
  auto tick = Export<Tick>(library, "TickDalvScheme");
  auto point = Export<GetPoint>(library, "GetDalvPointW");
  auto value = Export<GetValue>(library, "GetDalvPointValue");
  auto force = Export<SetValue>(library, "SetDalvPointValue");
  auto release = Export<Free>(library, "FreeDalvScheme");
  double delivered = -1;
  void* scheme = load && reset && tick && point && value && force && release ? load(file.c_str()) : nullptr;
  const double dt = 1.0 / (baud * 10);
  if (scheme && reset(scheme, dt)) {
    void* in = point(scheme, L"Вход");
    void* out = point(scheme, L"Байт");
    if (in && out && force(in, 165)) {
      for (double t = 0; t < 0.02; t += dt) tick(scheme, dt);
      delivered = value(out);
    }
  }
  if (scheme) release(scheme);
  FreeLibrary(library);
  return delivered;
}

// Both UART ends set to 19200 baud and levels 0 / 3.3 in their dialogs, saved: the library delivers
// the byte at that rate; two undos bring back 9600 and 0 / 5.
TEST_F(ProgramTest, UartDialogsSetTheLineThatTheLibraryRuns) {
  std::wstring file = TempFolder() + L"dalv program uart.dalv";
  WriteBytes(file, UartLinkScheme());
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  program.Dump(main);
  HWND editor = EditorWindow(main);
  ASSERT_NE(editor, nullptr);
  const struct End {
    SchemePoint at;
    const wchar_t* title;
  } ends[] = {{{240, 50}, L"UART-передатчик"}, {{540, 50}, L"UART-приемник"}};
  for (const End& end : ends) {
    const LPARAM at = MAKELPARAM(end.at.x, end.at.y);
    PostMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(editor, WM_LBUTTONUP, 0, at);
    PostMessageW(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    HWND dialog = program.FindForm(end.title);
    ASSERT_NE(dialog, nullptr) << Utf8(end.title);
    std::vector<HWND> lists = ChildWindowsOfClass(dialog, L"ComboBox");
    ASSERT_EQ(lists.size(), 4u);
    SendMessageW(lists[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"19200"));
    std::vector<HWND> levels;
    for (HWND edit : ChildWindowsOfClass(dialog, L"Edit"))
      if (GetParent(edit) != lists[0]) levels.push_back(edit);
    ASSERT_EQ(levels.size(), 2u);
    for (int i = 0; i < 2; ++i) {
      SendMessageW(levels[i], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(i == 0 ? L"0" : L"3.3"));
      SendMessageW(levels[i], EM_SETMODIFY, TRUE, 0);
    }
    HWND ok = nullptr;
    for (HWND button : ChildWindowsOfClass(dialog, L"Button")) {
      wchar_t text[16] = {};
      GetWindowTextW(button, text, 16);
      if (std::wstring(text) == L"OK") ok = button;
    }
    ASSERT_NE(ok, nullptr);
    PostMessageW(ok, BM_CLICK, 0, 0);
    for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
    ASSERT_FALSE(IsWindow(dialog));
  }
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  std::vector<blk::UartLine> lines = SavedLines(file);
  ASSERT_EQ(lines.size(), 2u);
  for (const blk::UartLine& line : lines) {
    EXPECT_EQ(line.baud, 19200);
    EXPECT_EQ(line.level0, 0.0);
    EXPECT_EQ(line.level1, 3.3);
  }
  EXPECT_EQ(DeliveredThroughTheLibrary(file, 19200), 165.0);

  PostMessageW(main, WM_COMMAND, kCmdUndo, 0);
  PostMessageW(main, WM_COMMAND, kCmdUndo, 0);
  PostMessageW(main, WM_COMMAND, kCmdSave, 0);
  program.Dump(main);
  lines = SavedLines(file);
  ASSERT_EQ(lines.size(), 2u);
  for (const blk::UartLine& line : lines) {
    EXPECT_EQ(line.baud, 9600);
    EXPECT_EQ(line.level0, 0.0);
    EXPECT_EQ(line.level1, 5.0);
  }
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

}  // namespace

namespace {

// A scheme with one plug-in block of the test plug-in's kind "ramp", made by the project's own
// code with the plug-in loaded from `pluginPath`, saved at `schemePath`.
void SavePluginScheme(const std::wstring& pluginPath, const std::wstring& schemePath) {
  Scheme scheme;
  auto* block = new blk::DLLBlock(&scheme);
  block->x = 120;
  block->y = 80;
  PluginLibrary* library = LoadPlugin(reinterpret_cast<const char16_t*>(pluginPath.c_str()));
  ASSERT_NE(library, nullptr);
  block->SetLibrary(library);
  ASSERT_TRUE(block->CreatePluginBlock(*library->FindKind("ramp")));
  block->FitToPortNames();
  ASSERT_EQ(SaveDalvFile(reinterpret_cast<const char16_t*>(schemePath.c_str()), &scheme), DalvSaveResult::Ok);
  scheme.Clear();  // the block's reference goes: the copy unloads
}

// Pixels of the plug-in block's caption colour in the window as the screen shows it.
int CaptionGreenPixels(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  CImage shot;
  if (!shot.Create(r.right - r.left, r.bottom - r.top, 32)) return 0;
  HDC screen = GetDC(nullptr);
  BitBlt(shot.GetDC(), 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  shot.ReleaseDC();
  ReleaseDC(nullptr, screen);
  int count = 0;
  for (int y = 0; y < r.bottom - r.top; ++y)
    for (int x = 0; x < r.right - r.left; ++x) count += shot.GetPixel(x, y) == RGB(0, 204, 0);
  return count;
}

}  // namespace

// The stored path of the plug-in no longer exists: the program finds a DLL of that name beside
// itself, or says that it found none, names the block it could not read, and goes on.
TEST_F(ProgramTest, PluginBlockSchemesOpenWithTheDllBesideTheProgram) {
  const std::wstring programFolder = std::wstring(DALV_PROGRAM_PATH).substr(0, std::wstring(DALV_PROGRAM_PATH).find_last_of(L"/\\") + 1);
  const std::wstring folder = TempFolder() + L"dalv_plugin_" + std::to_wstring(GetTickCount()) + L"\\";
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring found = folder + L"test_plugin.dll", gone = folder + L"dalv_gone_plugin.dll";
  ASSERT_TRUE(CopyFileW((programFolder + L"test_plugin.dll").c_str(), found.c_str(), FALSE));
  ASSERT_TRUE(CopyFileW((programFolder + L"test_plugin.dll").c_str(), gone.c_str(), FALSE));
  const std::wstring foundScheme = folder + L"plugin.dalv", goneScheme = folder + L"gone.dalv";
  SavePluginScheme(found, foundScheme);
  SavePluginScheme(gone, goneScheme);
  DeleteFileW(found.c_str());
  DeleteFileW(gone.c_str());
  {
    Program program(L"\"" + foundScheme + L"\"");
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    std::vector<std::string> children = Lines(program.Dump(main), "child");
    EXPECT_FALSE(program.HasMessageBox());
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0].substr(0, 24), "0\tEditorForm\tplugin.dalv");
    EXPECT_TRUE(WaitUntil([&] { return CaptionGreenPixels(EditorWindow(main)) > 20; })) << "the block's caption in green";
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
  Program program(L"\"" + goneScheme + L"\"");
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(program.AnswerMessageBox(), L"Файл плагина \"dalv_gone_plugin.dll\" нигде не найден!");
  EXPECT_EQ(program.AnswerMessageBox(), L"Ошибка чтения файла \"" + goneScheme +
                                            L"\"!\nНе удалось прочитать запись блока \"DLL-плагин\" (1-й блок схемы).");
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(Lines(program.Dump(main), "child").size(), 1u) << "the program goes on";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

namespace {

constexpr int kCmdGenerateCode = 29669;
constexpr int kCodeWindowPolls = 200;  // dumps asked while waiting for the code window (50 ms apart)

// A drop-down list's entry chosen as the list itself reports a choice to its form.
void ChooseEntry(HWND form, HWND combo, int entry) {
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(entry), 0);
  SendMessageW(form, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELENDOK), reinterpret_cast<LPARAM>(combo));
}

// One generation of the example's A → B contour driven from outside with pointer-free messages;
// the code window's text saved with Ctrl+S. The saved bytes, or "<...>" naming what went wrong.
std::string GenerateAndSave(int language) {
  const std::wstring saved = TempFolder() + L"dalv codegen " + std::to_wstring(language) + L".txt";
  DeleteFileW(saved.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {saved});
  if (!program.Started()) return "<not started>";
  HWND main = program.MainWindow();
  if (!main) return "<no main window>";
  PostMessageW(main, WM_COMMAND, kCmdGenerateCode, 0);
  HWND dialog = program.FindForm(L"Генератор кода программ");
  if (!dialog) return "<no language dialog>";
  std::vector<HWND> combos = ChildWindowsOfClass(dialog, L"ComboBox");
  std::vector<HWND> lists = ChildWindowsOfClass(dialog, WC_LISTVIEWW);
  std::vector<HWND> edits = ChildWindowsOfClass(dialog, L"Edit");
  if (combos.size() != 1 || lists.size() != 2 || edits.size() != 1) return "<dialog controls>";
  ChooseEntry(dialog, combos[0], language);
  PostMessageW(lists[0], WM_KEYDOWN, VK_HOME, 0);  // A, the first point
  PostMessageW(lists[1], WM_KEYDOWN, VK_END, 0);   // B, the last
  SendMessageW(edits[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"0,05"));
  PostMessageW(ButtonTitled(dialog, L"OK"), BM_CLICK, 0, 0);

  static const wchar_t* const kOptionTitles[] = {L"Опции C/C++", L"Опции C#", nullptr, L"Опции AVR-ассемблера"};
  if (const wchar_t* title = kOptionTitles[language]) {
    HWND options = program.FindForm(title);
    if (!options) return "<no options dialog>";
    std::vector<HWND> optionLists = ChildWindowsOfClass(options, L"ComboBox");
    if (optionLists.size() != 1) return "<options controls>";
    static const int kEntries[] = {18, 0, 0, 1};  // "double", "float", -, "16 бит"
    ChooseEntry(options, optionLists[0], kEntries[language]);
    if (language == 3)
      for (const wchar_t* name : {L"r2", L"r3", L"r4", L"r5"}) SendMessageW(ButtonTitled(options, name), BM_CLICK, 0, 0);
    PostMessageW(ButtonTitled(options, L"OK"), BM_CLICK, 0, 0);
  }
  HWND text = nullptr;
  for (int i = 0; i < kCodeWindowPolls && !text; ++i, Sleep(50)) {
    std::vector<std::string> code = Lines(program.Dump(main), "code");
    if (code.size() != 1) continue;
    // "index, extension, text length, text window"
    static const char* const kExtensions[] = {"\tc\t", "\tcs\t", "\ti\t", "\tasm\t"};
    if (code[0].find(kExtensions[language]) == std::string::npos) return "<code line " + code[0] + ">";
    text = reinterpret_cast<HWND>(std::stoll(code[0].substr(code[0].rfind('\t') + 1)));
  }
  if (!text) return "<no code window>";
  // Ctrl+S typed into the focused text of the program in front.
  SetForegroundWindow(main);
  UserChord(VK_CONTROL, 'S');
  // The save is written whole before the program takes a dump asked once the file is there.
  WaitUntil([&] { return GetFileAttributesW(saved.c_str()) != INVALID_FILE_ATTRIBUTES; });
  program.Dump(main);
  std::string bytes = ReadBytes(saved);
  if (GetFileAttributesW(saved.c_str()) == INVALID_FILE_ATTRIBUTES) bytes = "<not saved>";
  program.CloseAndWait(main);
  DeleteFileW(saved.c_str());
  return bytes;
}

// Each language's saved file is, byte for byte, what the generator makes for the example with the
// same choices (the golden files of codegen_checks). The file is in the ANSI code page, which Wine
// takes from the locale it starts in (the program inherits ours): with LC_ALL=ru_RU.UTF-8 (the
// ctest entry program_tests_codegen_win64) that is Windows-1251; under the default locale it is
// 1252, which keeps the ASCII bytes and gives '?' for every Cyrillic letter (checked on the C file
// only: the rule is the same for every language).
TEST_F(ProgramTest, GeneratedCodeSavesTheGeneratorsBytes) {
  static const wchar_t* const kGolden[] = {L"example_loop.c", L"example_loop.cs", L"example_loop.i",
                                           L"example_loop.asm"};
  const bool cyrillic = GetACP() == 1251;
  for (int language = 0; language < (cyrillic ? 4 : 1); ++language) {
    std::string expected = ReadBytes(std::wstring(DALV_CODEGEN_FIXTURES L"/") + kGolden[language]);
    ASSERT_NE(expected.find('\xE4'), std::string::npos) << language << ": the golden file holds Cyrillic";
    if (!cyrillic)
      for (char& c : expected)
        if (static_cast<unsigned char>(c) >= 0x80) c = '?';
    EXPECT_EQ(GenerateAndSave(language), expected) << "language " << language << ", code page " << GetACP();
  }
}

}  // namespace
