// Starts the real Dalv2023.exe under Wine with DALV_TEST_DIR and drives it from outside: its
// main window found by class and title, commands and dump requests posted, message boxes read and
// answered, the registry read (saved before and restored after).
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <fstream>

#include "ui/image.h"
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr DWORD kWaitMs = 15000;
constexpr int kCmdOpen = 21546;
constexpr int kCmdVariableReferences = 13562;
constexpr wchar_t kSettingsKey[] = L"Software\\QelSoft\\Dalv2023";
constexpr int kRecentValues = 8;

std::wstring TempFolder() {
  wchar_t folder[MAX_PATH] = {};
  GetTempPathW(MAX_PATH, folder);
  return folder;
}

std::string Utf8(const std::wstring& text) {
  int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string out(n > 0 ? n - 1 : 0, '\0');
  if (n > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], n, nullptr, nullptr);
  return out;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

std::string ReadBytes(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof(chunk), &got, nullptr) && got > 0) bytes.append(chunk, got);
  CloseHandle(file);
  return bytes;
}

// Registry values "lastFile0".."lastFile7": read, written, removed.
std::vector<std::wstring> ReadRecentValues(bool* present) {
  std::vector<std::wstring> values;
  HKEY key = nullptr;
  *present = RegOpenKeyW(HKEY_CURRENT_USER, kSettingsKey, &key) == ERROR_SUCCESS;
  for (int i = 0; i < kRecentValues; ++i) {
    wchar_t buffer[1024] = {};
    DWORD size = sizeof(buffer) - sizeof(wchar_t), type = 0;
    std::wstring name = L"lastFile" + std::to_wstring(i);
    bool ok = *present && RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer),
                                           &size) == ERROR_SUCCESS;
    values.push_back(ok ? std::wstring(buffer) : std::wstring(L"<none>"));
  }
  if (key) RegCloseKey(key);
  return values;
}

void WriteRecentValues(const std::vector<std::wstring>& values) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyW(HKEY_CURRENT_USER, kSettingsKey, &key), ERROR_SUCCESS);
  for (int i = 0; i < kRecentValues; ++i) {
    std::wstring name = L"lastFile" + std::to_wstring(i);
    if (i < static_cast<int>(values.size()) && values[i] != L"<none>")
      RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(values[i].c_str()),
                     static_cast<DWORD>((values[i].size() + 1) * sizeof(wchar_t)));
    else
      RegDeleteValueW(key, name.c_str());
  }
  RegCloseKey(key);
}

// One run of the program in a fresh test folder.
class Program {
 public:
  Program(const std::wstring& arguments, const std::vector<std::wstring>& answers = {}) {
    static int runs = 0;
    folder_ = TempFolder() + L"dalv_program_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(++runs);
    CreateDirectoryW(folder_.c_str(), nullptr);
    std::string text;
    for (const std::wstring& a : answers) text += Utf8(a) + "\n";
    WriteBytes(folder_ + L"\\answers.txt", text);
    SetEnvironmentVariableW(L"DALV_TEST_DIR", folder_.c_str());
    std::wstring command = L"\"" DALV_PROGRAM_PATH L"\" " + arguments;
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    started_ = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process_);
    SetEnvironmentVariableW(L"DALV_TEST_DIR", nullptr);
    dumpMessage_ = RegisterWindowMessageW(L"DalvTestDump");
  }
  ~Program() {
    if (!started_) return;
    if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, kWaitMs);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
  }
  bool Started() const { return started_ != FALSE; }

  HWND MainWindow() {
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      HWND window = FindWindowW(L"MainClass", L"Тавлек 2023");
      DWORD pid = 0;
      if (window) GetWindowThreadProcessId(window, &pid);
      if (window && pid == process_.dwProcessId && IsWindowVisible(window)) return window;
    }
    return nullptr;
  }
  // The text of the program's message box (waits for it), answered with `button`.
  std::wstring AnswerMessageBox(int button = IDOK) {
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      HWND box = FindBox();
      if (!box) continue;
      wchar_t text[1024] = {};
      GetDlgItemTextW(box, 0xFFFF, text, 1024);
      PostMessageW(box, WM_COMMAND, button, 0);
      for (DWORD gone = GetTickCount() + kWaitMs; IsWindow(box) && GetTickCount() < gone;) Sleep(20);
      return text;
    }
    return L"<no message box>";
  }
  bool HasMessageBox() { return FindBox() != nullptr; }
  // Posts a dump request after everything posted so far and returns the dump's lines.
  std::vector<std::string> Dump(HWND main) {
    int n = ++dumps_;
    PostMessageW(main, dumpMessage_, n, 0);
    std::wstring path = folder_ + L"\\dump-" + std::to_wstring(n) + L".txt";
    for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
      if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      Sleep(50);
      std::vector<std::string> lines;
      std::istringstream in(ReadBytes(path));
      for (std::string line; std::getline(in, line);) lines.push_back(line);
      return lines;
    }
    return {"<no dump>"};
  }
  // Exit code after WM_CLOSE; STILL_ACTIVE when it did not end.
  DWORD CloseAndWait(HWND main) {
    PostMessageW(main, WM_CLOSE, 0, 0);
    WaitForSingleObject(process_.hProcess, kWaitMs);
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }

 private:
  HWND FindBox() {
    struct Search {
      DWORD pid;
      HWND found;
    } search = {process_.dwProcessId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
          auto* s = reinterpret_cast<Search*>(data);
          wchar_t className[32] = {};
          GetClassNameW(window, className, 32);
          DWORD pid = 0;
          GetWindowThreadProcessId(window, &pid);
          if (pid == s->pid && std::wstring(className) == L"#32770" && IsWindowVisible(window)) {
            s->found = window;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

  std::wstring folder_;
  PROCESS_INFORMATION process_ = {};
  BOOL started_ = FALSE;
  UINT dumpMessage_ = 0;
  int dumps_ = 0;
};

std::vector<std::string> Lines(const std::vector<std::string>& dump, const std::string& key) {
  std::vector<std::string> out;
  for (const std::string& line : dump)
    if (line.compare(0, key.size() + 1, key + "\t") == 0) out.push_back(line.substr(key.size() + 1));
  return out;
}

const std::string kEmptyScheme = std::string("dalv2023") + std::string(8, '\0');

class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = ReadRecentValues(&hadKey_);
    WriteRecentValues({});
  }
  void TearDown() override { WriteRecentValues(saved_); }
  std::vector<std::wstring> saved_;
  bool hadKey_ = false;
};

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
  Sleep(500);  // the last paints
  RECT r;
  GetWindowRect(main, &r);
  CImage shot;
  ASSERT_TRUE(shot.Create(r.right - r.left, r.bottom - r.top, 32));
  HDC screen = GetDC(nullptr);
  BitBlt(shot.GetDC(), 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  shot.ReleaseDC();
  ReleaseDC(nullptr, screen);
  GdiFlush();
  CreateDirectoryW(DALV_SCREENSHOT_DIR, nullptr);
  EXPECT_TRUE(shot.SavePng((std::u16string(u"" DALV_SCREENSHOT_DIR_U "/") + fileName).c_str()));
  EXPECT_EQ(program.CloseAndWait(main), 0u);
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

}  // namespace
