// One scheme file, one window: two files whose names differ only in letter case are two, each
// in its own window, and every other spelling of one of them is that one file.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"

namespace {

// The path in Wine's namespace of Linux paths: a file created there keeps its name's letter case
// even when another file's name differs from it only in case (the drive's path finds that one).
std::wstring LinuxNamespacePath(const std::wstring& path) {
  using UnixName = char* (*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return {};
  char* name = unixName(path.c_str());
  if (!name) return {};
  std::wstring translated(L"\\\\?\\unix");
  for (const char* c = name; *c; ++c)
    translated += *c == '/' ? L'\\' : static_cast<wchar_t>(static_cast<unsigned char>(*c));
  HeapFree(GetProcessHeap(), 0, name);
  return translated;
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
  const std::wstring linuxFolder = LinuxNamespacePath(folder);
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

}  // namespace
