// The code window "Код программы" of the real program, driven by a user's clicks and keys: text
// typed into it shows " *" in its caption until it is saved (maximised, in the main window's drawn
// caption at once), and closing it by Ctrl+F4, by its caption's close button or with the program
// asks «Сохранить?» as a scheme's window does.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "program_runner.h"

namespace {

const std::wstring kQuestion = L"Файл \"Код программы\" не сохранен! Сохранить?";

void ClickButton(HWND form, const wchar_t* title) {
  HWND button = ButtonTitled(form, title);
  ASSERT_NE(button, nullptr) << Utf8(title);
  RECT r;
  GetClientRect(button, &r);
  UserClicks(button, POINT{r.right / 2, r.bottom / 2}, 1);
}

// The code windows' lines of the dump: "index<TAB>extension<TAB>length<TAB>text window".
std::vector<std::string> CodeLines(Program& program, HWND main) { return Lines(program.Dump(main), "code"); }

// The title of the document window at that index of the dump.
std::string ChildTitle(Program& program, HWND main, size_t index) {
  std::vector<std::string> children = Lines(program.Dump(main), "child");
  if (index >= children.size()) return "<no child " + std::to_string(index) + ">";
  const std::string& line = children[index];
  const size_t from = line.find('\t', line.find('\t') + 1) + 1;
  return line.substr(from, line.find('\t', from) - from);
}

// "Ген.программы" clicked; on the first call the contour A → B is chosen with clicks and End in the
// point lists (later calls find it remembered), "OK" clicked there and in the C/C++ options. The
// new code window's text, or null.
HWND GenerateCode(Program& program, HWND main, bool choosePoints) {
  const size_t before = CodeLines(program, main).size();
  if (!ClickRibbonButton(program, main, CMD_GENERATE_CODE)) return nullptr;
  HWND dialog = program.FindForm(L"Генератор кода программ");
  if (!dialog) return nullptr;
  if (choosePoints) {
    std::vector<HWND> lists = Children(dialog, L"SysListView32");
    if (lists.size() != 2) return nullptr;
    for (size_t i = 0; i < 2; ++i) {
      UserClicks(lists[i], POINT{20, 8}, 1);  // the first point
      program.TakeInput();
      if (i == 1) UserKey(VK_END);  // the last point
    }
  }
  ClickButton(dialog, L"OK");
  HWND options = program.FindForm(L"Опции C/C++");
  if (!options) return nullptr;
  ClickButton(options, L"OK");
  for (DWORD until = GetTickCount() + kWaitMs; GetTickCount() < until; Sleep(50)) {
    std::vector<std::string> code = CodeLines(program, main);
    if (code.size() == before + 1) return reinterpret_cast<HWND>(std::stoll(code[0].substr(code[0].rfind('\t') + 1)));
  }
  return nullptr;
}

// A user's click into the text and a line typed at its start.
void TypeLine(Program& program, HWND text, const wchar_t* typed) {
  UserClicks(text, POINT{40, 10}, 1);
  program.TakeInput();
  UserChord(VK_CONTROL, VK_HOME);
  UserType(typed);
  UserKey(VK_RETURN);
  program.TakeInput();
}

TEST_F(ProgramTest, CodeWindowAsksBeforeItDropsTypedText) {
  const std::wstring savedFirst = TempFolder() + L"dalv typed code 1.c";
  const std::wstring savedLast = TempFolder() + L"dalv typed code 2.c";
  for (const std::wstring& path : {savedFirst, savedLast}) DeleteFileW(path.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {savedFirst, savedLast});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);

  // Generated: no mark. Typed: " *". Ctrl+F4 asks; Cancel keeps the window, the close button asks
  // again and No drops the text with the window.
  HWND text = GenerateCode(program, main, true);
  ASSERT_NE(text, nullptr);
  HWND window = GetParent(text);
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы");
  TypeLine(program, text, L"// typed");
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы *");
  EXPECT_TRUE(SaveScreenshot(main, u"code_window_typed.png"));
  UserChord(VK_CONTROL, VK_F4);
  EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kQuestion);
  program.TakeInput();
  ASSERT_TRUE(IsWindow(window)) << "Cancel keeps it";
  ASSERT_TRUE(ClickCaptionButton(window, HTCLOSE));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), kQuestion);
  program.TakeInput();
  EXPECT_FALSE(IsWindow(window)) << "No closes it";
  EXPECT_TRUE(CodeLines(program, main).empty());

  // Saved with Ctrl+S: the mark goes, and the window closes unasked. Typed again, the program's
  // close asks; Yes saves the text where the (scripted) dialog says, and the program ends.
  text = GenerateCode(program, main, false);
  ASSERT_NE(text, nullptr);
  window = GetParent(text);
  TypeLine(program, text, L"// first");
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы");
  EXPECT_EQ(ReadBytes(savedFirst).rfind("// first\r\n", 0), 0u);
  TypeLine(program, text, L"// last");
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы *");
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDYES), kQuestion);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(ReadBytes(savedLast).rfind("// last\r\n// first\r\n", 0), 0u);
  for (const std::wstring& path : {savedFirst, savedLast}) DeleteFileW(path.c_str());
}

// Maximised, the window's mark shows in the main window's drawn caption as soon as typing brings it
// and as soon as Ctrl+S takes it away.
TEST_F(ProgramTest, CodeWindowMarkShowsInTheMaximisedCaptionAtOnce) {
  const std::wstring saved = TempFolder() + L"dalv typed code maximised.c";
  DeleteFileW(saved.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {saved});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND text = GenerateCode(program, main, true);
  ASSERT_NE(text, nullptr);
  const auto mainTitle = [main] {
    wchar_t title[256] = {};
    GetWindowTextW(main, title, 256);
    return std::wstring(title);
  };
  const CaptionTitleArea titleArea = CaptionTitleAreaOf(program, main);
  struct Step {
    const char* name;
    std::function<void()> act;
    const wchar_t* title;
  };
  const Step steps[] = {
      {"maximised", [&] { ASSERT_TRUE(ClickCaptionButton(GetParent(text), HTMAXBUTTON)); },
       L"Тавлек 2023 - [Код программы]"},
      {"typed", [&] { TypeLine(program, text, L"// typed"); }, L"Тавлек 2023 - [Код программы *]"},
      {"saved", [&] { UserChord(VK_CONTROL, 'S'); }, L"Тавлек 2023 - [Код программы]"},
  };
  for (const Step& step : steps) {
    const std::vector<uint32_t> before = CaptionTitlePixels(main, titleArea);
    step.act();
    ASSERT_TRUE(WaitUntil([&] { return mainTitle() == step.title; })) << step.name << ": " << Utf8(mainTitle());
    EXPECT_TRUE(WaitUntil([&] { return CaptionTitlePixels(main, titleArea) != before; })) << step.name;
    EXPECT_TRUE(CaptionTitleIsCurrent(main, titleArea)) << step.name;
  }
  EXPECT_EQ(ReadBytes(saved).rfind("// typed\r\n", 0), 0u);
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "saved: no question";
  DeleteFileW(saved.c_str());
}

}  // namespace
