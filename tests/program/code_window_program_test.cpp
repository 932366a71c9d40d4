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
#include "display_keys.h"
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

// The started program's main window, and its text of a code window generated there with the
// contour A → B chosen; null when either did not come.
HWND CodeWindowOfAStartedProgram(Program& program, HWND& main) {
  main = program.Started() ? program.MainWindow() : nullptr;
  return main ? GenerateCode(program, main, true) : nullptr;
}

// The code window's text as it stands: asked of the edit itself (GetWindowTextW reads only the
// title the system keeps for a window of another process).
std::wstring TextOf(HWND text) {
  std::wstring shown(static_cast<size_t>(SendMessageW(text, WM_GETTEXTLENGTH, 0, 0)) + 1, L'\0');
  shown.resize(static_cast<size_t>(
      SendMessageW(text, WM_GETTEXT, shown.size(), reinterpret_cast<LPARAM>(&shown[0]))));
  return shown;
}

// Where the text differs from the one expected, shortly ("" when it is the same).
std::string Difference(const std::wstring& text, const std::wstring& expected) {
  if (text == expected) return "";
  size_t at = 0;
  while (at < text.size() && at < expected.size() && text[at] == expected[at]) ++at;
  return "at " + std::to_string(at) + ": \"" + Utf8(text.substr(at, 10)) + "\" for \"" + Utf8(expected.substr(at, 10)) +
         "\"";
}

// The bytes a save of that text writes: the text in the ANSI code page of the program's locale.
std::string AnsiBytes(const std::wstring& text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(n), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), &bytes[0], n, nullptr, nullptr);
  return bytes;
}

// Waits until the code window's caption is the plain title and the file holds the text's bytes: the
// save has ended. A key the program still had queued then has reached its window by the dump.
bool WaitForSave(Program& program, HWND main, const std::wstring& file, const std::wstring& text) {
  const bool saved = WaitUntil(
      [&] { return ReadBytes(file) == AnsiBytes(text) && ChildTitle(program, main, 0) == u8"Код программы"; });
  program.Dump(main);
  return saved;
}

// A user's click into the text and a line typed at its start; false when the text does not come
// to begin with it.
bool TypeLine(HWND text, const wchar_t* typed) {
  UserClicks(text, POINT{40, 10}, 1);
  if (!WaitForFocus(text)) return false;
  UserChord(VK_CONTROL, VK_HOME);
  UserType(typed);
  UserKey(VK_RETURN);
  const std::wstring line = std::wstring(typed) + L"\r\n";
  return WaitUntil([&] { return TextOf(text).rfind(line, 0) == 0; });
}

// Waits until the code window at that index of the dump shows that caption.
bool WaitForTitle(Program& program, HWND main, size_t index, const std::string& title) {
  return WaitUntil([&] { return ChildTitle(program, main, index) == title; });
}

// The display's click in the middle of the window (a button, a list row), as a user's.
bool DisplayClickOn(HWND window, POINT client = {-1, -1}) {
  RECT r;
  GetClientRect(window, &r);
  if (client.x < 0) client = {r.right / 2, r.bottom / 2};
  ClientToScreen(window, &client);
  return DisplayClick(client);
}

TEST_F(ProgramTest, CodeWindowAsksBeforeItDropsTypedText) {
  const std::wstring savedFirst = TempFolder() + L"dalv typed code 1.c";
  const std::wstring savedLast = TempFolder() + L"dalv typed code 2.c";
  for (const std::wstring& path : {savedFirst, savedLast}) DeleteFileW(path.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {savedFirst, savedLast});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);

  // Generated: no mark. Typed: " *". Ctrl+F4 asks; Cancel keeps the window with the keyboard in
  // its text, the close button asks again and No drops the text with the window.
  HWND text = GenerateCode(program, main, true);
  ASSERT_NE(text, nullptr);
  HWND window = GetParent(text);
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы");
  ASSERT_TRUE(TypeLine(text, L"// typed"));
  EXPECT_TRUE(WaitForTitle(program, main, 0, u8"Код программы *"));
  EXPECT_TRUE(SaveScreenshot(main, u"code_window_typed.png"));
  UserChord(VK_CONTROL, VK_F4);
  EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kQuestion);
  program.TakeInput();
  ASSERT_TRUE(IsWindow(window)) << "Cancel keeps it";
  EXPECT_TRUE(WaitForFocus(text)) << "the keyboard is back in the text";
  UserType(L"!");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(text).rfind(L"// typed\r\n!", 0) == 0; })) << "typed at the caret";
  ASSERT_TRUE(ClickCaptionButton(window, HTCLOSE));
  EXPECT_EQ(program.AnswerMessageBox(IDNO), kQuestion);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "No closes it";
  EXPECT_TRUE(CodeLines(program, main).empty());

  // Saved with Ctrl+S: the mark goes, and the window closes unasked. Typed again, the program's
  // close asks; Yes saves the text where the (scripted) dialog says, and the program ends.
  text = GenerateCode(program, main, false);
  ASSERT_NE(text, nullptr);
  window = GetParent(text);
  ASSERT_TRUE(TypeLine(text, L"// first"));
  const std::wstring first = TextOf(text);
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitForSave(program, main, savedFirst, first));
  ASSERT_TRUE(TypeLine(text, L"// last"));
  EXPECT_TRUE(WaitForTitle(program, main, 0, u8"Код программы *"));
  const std::wstring last = TextOf(text);
  ASSERT_TRUE(ClickCloseButton(main));
  EXPECT_EQ(program.AnswerMessageBox(IDYES), kQuestion);
  EXPECT_EQ(program.ExitCode(), 0u);
  EXPECT_EQ(ReadBytes(savedLast), AnsiBytes(last));
  EXPECT_EQ(ReadBytes(savedLast).rfind("// last\r\n// first\r\n", 0), 0u);
  for (const std::wstring& path : {savedFirst, savedLast}) DeleteFileW(path.c_str());
}

// Ctrl+S of the code window onto a scheme another running program shows is refused with the words
// of "Сохранить как…": the scheme keeps its bytes and the text its mark.
TEST_F(ProgramTest, CodeWindowSaveRefusesASchemeAnotherProgramShows) {
  const std::wstring shown = TempFolder() + L"dalv code saved over.dalv";
  const std::string ploop = ReadBytes(DALV_PLOOP_PATH);
  WriteBytes(shown, ploop);
  Program other(L"\"" + shown + L"\"");
  ASSERT_TRUE(other.Started());
  HWND otherMain = other.MainWindow();
  ASSERT_NE(otherMain, nullptr);
  ASSERT_NE(DocumentTitled(otherMain, L"dalv code saved over.dalv"), nullptr);
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {shown});
  HWND main = nullptr;
  HWND text = CodeWindowOfAStartedProgram(program, main);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(TypeLine(text, L"// typed"));
  UserChord(VK_CONTROL, 'S');
  EXPECT_EQ(program.AnswerMessageBox(),
            L"Файл \"" + shown + L"\" открыт в другом окне! Закройте его или выберите другое имя.");
  const std::string after = ReadBytes(shown);
  EXPECT_TRUE(after == ploop) << "unchanged byte for byte: " << after.size() << " bytes for " << ploop.size();
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы *") << "still unsaved";
  EXPECT_EQ(other.CloseAndWait(otherMain), 0u);
  DeleteFileW(shown.c_str());
}

// Maximised, the window's mark shows in the main window's drawn caption as soon as typing brings it
// and as soon as Ctrl+S takes it away.
TEST_F(ProgramTest, CodeWindowMarkShowsInTheMaximisedCaptionAtOnce) {
  const std::wstring saved = TempFolder() + L"dalv typed code maximised.c";
  DeleteFileW(saved.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {saved});
  HWND main = nullptr;
  HWND text = CodeWindowOfAStartedProgram(program, main);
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
      {"typed", [&] { ASSERT_TRUE(TypeLine(text, L"// typed")); }, L"Тавлек 2023 - [Код программы *]"},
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

// Ctrl+S in the text saves it and types nothing: the letter of the shortcut never lands at the
// caret (after the modal save dialog the Ctrl key is up) nor replaces the selection of Ctrl+A, so
// the text stays as saved and the caption without " *".
TEST_F(ProgramTest, CtrlSInTheCodeWindowSavesWithoutTypingItsLetter) {
  const std::wstring atCaret = TempFolder() + L"dalv ctrl s at the caret.c";
  const std::wstring overSelection = TempFolder() + L"dalv ctrl s over the selection.c";
  for (const std::wstring& path : {atCaret, overSelection}) DeleteFileW(path.c_str());
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"", {atCaret, overSelection});
  HWND main = nullptr;
  HWND text = CodeWindowOfAStartedProgram(program, main);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(TypeLine(text, L"// typed"));
  const std::wstring typed = TextOf(text);

  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitForSave(program, main, atCaret, typed));
  EXPECT_EQ(Difference(TextOf(text), typed), "") << "nothing typed at the caret";
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы");

  UserChord(VK_CONTROL, 'A');
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitForSave(program, main, overSelection, typed));
  EXPECT_EQ(Difference(TextOf(text), typed), "") << "the selection kept";
  EXPECT_EQ(ChildTitle(program, main, 0), u8"Код программы");
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing left unsaved to ask about";
  for (const std::wstring& path : {atCaret, overSelection}) DeleteFileW(path.c_str());
}

// Ctrl+F4 on the changed code window minimised by its caption button: asks about the typed text,
// and asks again after Cancel, however the icon became the active document: minimised as the one
// document (its text had the keyboard), then by Ctrl+F6 from a scheme and by the window list. The
// icon keeps the keyboard: a letter typed at it changes no text; restored, the text has it again.
// At the last, No closes it.
TEST_F(ProgramTest, CtrlF4ClosesAMinimisedCodeWindowHoweverItBecameActive) {
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"");
  ASSERT_TRUE(program.Started());
  HWND loop = OpenedDocument(program);
  ASSERT_NE(loop, nullptr);
  HWND main = program.MainWindow();
  HWND text = GenerateCode(program, main, true);
  ASSERT_NE(text, nullptr);
  HWND window = GetParent(text);
  HWND client = GetParent(window);
  auto active = [client] { return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)); };
  ASSERT_TRUE(ClickCaption(loop));
  ASSERT_TRUE(WaitForFocus(loop));
  UserChord(VK_CONTROL, VK_F4);  // unchanged: closes unasked
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(loop); }));
  ASSERT_TRUE(TypeLine(text, L"// typed"));
  const std::wstring typed = TextOf(text);
  ASSERT_TRUE(ClickMinimiseButton(window));
  ASSERT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }));

  HWND scheme = nullptr;
  for (const char* way : {"the one document", "Ctrl+F6", "the window list"}) {
    SCOPED_TRACE(way);
    const std::string how = way;
    if (how == "Ctrl+F6") {
      UserChord(VK_CONTROL, 'N');  // a scheme to come from
      ASSERT_TRUE(WaitUntil([&] { return active() != window; }));
      scheme = active();
      ASSERT_TRUE(WaitForFocus(scheme));
      UserChord(VK_CONTROL, VK_F6);
    } else if (how == "the window list") {
      ASSERT_TRUE(ClickCaption(scheme));
      ASSERT_TRUE(WaitForFocus(scheme));
      ASSERT_TRUE(ClickRibbonButton(program, main, CMD_WINDOW_LIST));
      HWND list = program.FindForm(L"Выберите окно");
      ASSERT_NE(list, nullptr);
      UserKey(VK_HOME);  // the windows' order: the scheme in front, the icon after it
      UserKey(VK_DOWN);
      UserKey(VK_RETURN);
      ASSERT_TRUE(WaitUntil([&] { return !IsWindow(list); }));
    }
    ASSERT_TRUE(WaitUntil([&] { return active() == window; }));
    ASSERT_TRUE(IsIconic(window));
    program.TakeInput();
    UserChord(VK_CONTROL, VK_F4);
    EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kQuestion);
    UserType(L"x");
    program.TakeInput();
    EXPECT_EQ(Difference(TextOf(text), typed), "") << "the icon's text";
    UserChord(VK_CONTROL, VK_F4);
    EXPECT_EQ(program.AnswerMessageBox(IDCANCEL), kQuestion) << "asked again";
  }
  // Restored by a double click on its bar: the keyboard is in the text again.
  RECT icon;
  GetWindowRect(window, &icon);
  UserClicksAtScreen(POINT{(icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2}, 2);
  ASSERT_TRUE(WaitUntil([&] { return !IsIconic(window); }));
  EXPECT_TRUE(WaitForFocus(text));
  UserType(L"!");
  EXPECT_TRUE(WaitUntil([&] { return TextOf(text).size() == typed.size() + 1; })) << "typed into the text";
  UserChord(VK_CONTROL, VK_F4);
  EXPECT_EQ(program.AnswerMessageBox(IDNO), kQuestion);
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(window); })) << "No closes it";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
}

// The number of blocks of the scheme window at that index of the dump, or -1.
int BlockCount(Program& program, HWND main, size_t index) {
  std::vector<std::string> children = Lines(program.Dump(main), "child");
  if (index >= children.size()) return -1;
  return std::stoi(children[index].substr(children[index].rfind('\t') + 1));
}

const std::wstring kPasteRefused = L"Не удалось вставить: буфер обмена занят другой программой.";
constexpr DWORD kHeldAMoment = 400;  // well inside the program's wait for the clipboard

// The clipboard held by this test (another program to Dalv2023) while a user presses Ctrl+V: held
// a moment, the paste waits and then comes; held until the program says it cannot paste, nothing
// comes. For the code window's text and for the scheme's blocks copied with Ctrl+C.
TEST_F(ProgramTest, PastesWaitForTheClipboardAnotherProgramHoldsAndSaySoWhenItNeverLetsGo) {
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"");
  ASSERT_TRUE(program.Started());
  HWND scheme = OpenedDocument(program);
  ASSERT_NE(scheme, nullptr);
  HWND main = program.MainWindow();
  HWND text = GenerateCode(program, main, true);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(TypeLine(text, L"// typed"));
  const std::wstring typed = TextOf(text);
  HWND client = GetParent(GetParent(text));
  auto active = [client] { return reinterpret_cast<HWND>(SendMessageW(client, WM_MDIGETACTIVE, 0, 0)); };
  const wchar_t pasted[] = L"/*pasted*/";

  // The code window: the text at the start of the first line.
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof(pasted));
  memcpy(GlobalLock(block), pasted, sizeof(pasted));
  GlobalUnlock(block);
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, block), nullptr);
  UserChord(VK_CONTROL, VK_HOME);
  UserChord(VK_CONTROL, 'V');
  Sleep(kHeldAMoment);
  CloseClipboard();
  EXPECT_TRUE(WaitUntil([&] { return TextOf(text) == pasted + typed; })) << "pasted once let go";
  ASSERT_TRUE(OpenClipboard(nullptr));
  UserChord(VK_CONTROL, 'V');
  EXPECT_EQ(program.AnswerMessageBox(), kPasteRefused);
  CloseClipboard();
  program.Dump(main);
  EXPECT_EQ(Difference(TextOf(text), pasted + typed), "") << "nothing pasted while held";

  // The scheme: its blocks copied by Ctrl+A and Ctrl+C, then pasted.
  ASSERT_TRUE(ClickCaption(scheme));
  ASSERT_TRUE(WaitUntil([&] { return active() == scheme; }));
  ASSERT_TRUE(WaitForFocus(scheme));
  const int blocks = BlockCount(program, main, 0);
  ASSERT_GT(blocks, 0);
  UserChord(VK_CONTROL, 'A');
  UserChord(VK_CONTROL, 'C');
  ASSERT_TRUE(WaitUntil([] { return IsClipboardFormatAvailable(RegisterClipboardFormatW(L"DALV2023_SCHEMA")); }));
  UserChord(VK_CONTROL, 'V');
  EXPECT_TRUE(WaitUntil([&] { return BlockCount(program, main, 0) == 2 * blocks; })) << "Ctrl+V after Ctrl+C";
  ASSERT_TRUE(OpenClipboard(nullptr));
  UserChord(VK_CONTROL, 'V');
  Sleep(kHeldAMoment);
  CloseClipboard();
  EXPECT_TRUE(WaitUntil([&] { return BlockCount(program, main, 0) == 3 * blocks; })) << "pasted once let go";
  ASSERT_TRUE(OpenClipboard(nullptr));
  UserChord(VK_CONTROL, 'V');
  EXPECT_EQ(program.AnswerMessageBox(), kPasteRefused);
  CloseClipboard();
  EXPECT_EQ(BlockCount(program, main, 0), 3 * blocks) << "nothing pasted while held";
  EXPECT_FALSE(program.HasMessageBox());
}

// Two generations in a row by the user's clicks and keys on the display, as at a desktop: C/C++ with
// the contour A → B chosen in the point lists, then, back in the scheme (Ctrl+F6), C# chosen by the
// keys in the language list. Each new code window has the display's keyboard, where Ctrl+A and typed
// text replace its text. (Under a window manager the second window showed its caret while the
// keyboard was on the manager's own window.)
TEST_F(ProgramTest, TheCodeWindowTakesTheKeysAfterTwoGenerationsInARow) {
  Program program(L"\"" DALV_CODEGEN_FIXTURES L"/example_loop.dalv\"");
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  ASSERT_NE(OpenedDocument(program), nullptr);
  ASSERT_TRUE(WaitForDisplayFocus(main));
  RECT button;
  ASSERT_TRUE(DumpedRect(program.Dump(main), "button", CMD_GENERATE_CODE, button));
  const POINT generate = {(button.left + button.right) / 2, (button.top + button.bottom) / 2};
  const wchar_t* const options[] = {L"Опции C/C++", L"Опции C#"};
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "C/C++" : "C#, the second generation");
    const size_t before = CodeLines(program, main).size();
    ASSERT_TRUE(DisplayClickOn(main, generate));
    HWND dialog = program.FindForm(L"Генератор кода программ");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(dialog));
    if (round == 0) {
      const std::vector<HWND> lists = Children(dialog, L"SysListView32");
      ASSERT_EQ(lists.size(), 2u);
      ASSERT_TRUE(DisplayClickOn(lists[0], {20, 8}));  // A, the first point
      ASSERT_TRUE(DisplayClickOn(lists[1], {20, 8}));
      ASSERT_TRUE(DisplayKeys("End"));  // B, the last
    } else {
      const std::vector<HWND> combos = Children(dialog, L"ComboBox");
      ASSERT_EQ(combos.size(), 1u);
      ASSERT_TRUE(DisplayClickOn(combos[0]));  // "Язык программирования:" opens its list
      ASSERT_TRUE(DisplayKeys("Down Return"));  // C#
    }
    ASSERT_TRUE(DisplayClickOn(ButtonTitled(dialog, L"OK")));
    HWND form = program.FindForm(options[round]);
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(form));
    ASSERT_TRUE(DisplayClickOn(ButtonTitled(form, L"OK")));
    HWND text = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
      const std::vector<std::string> code = CodeLines(program, main);
      if (code.size() != before + 1) return false;
      text = reinterpret_cast<HWND>(std::stoll(code[0].substr(code[0].rfind('\t') + 1)));
      return true;
    })) << "a new code window";
    if (!WaitForDisplayFocus(text)) {
      ADD_FAILURE() << "the display's keyboard in the code window; " << DescribeDisplayFocus();
    }
    ASSERT_TRUE(DisplayKeys("ctrl+a x y"));
    EXPECT_TRUE(WaitUntil([&] { return TextOf(text) == L"xy"; })) << "the keys replaced the text; " << DescribeDisplayFocus();
    if (round == 0) {
      ASSERT_TRUE(DisplayKeys("ctrl+F6"));  // back to the scheme
    }
  }
  PostMessageW(main, WM_CLOSE, 0, 0);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(program.AnswerMessageBox(IDNO), kQuestion);
  EXPECT_EQ(program.ExitCode(), 0u);
}


}  // namespace
