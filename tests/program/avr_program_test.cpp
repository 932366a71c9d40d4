// The AVR block in the real program: a saved block double-clicked in its editor opens the AVR
// dialog with its model and package, and the dialog closes with its caption's button; a firmware
// file that does not load leaves the block as it was, and nothing asks about it afterwards; the
// clock and the supply refuse what they cannot hold.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commands.h"
#include "avr/avr_block.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/text.h"
#include "program_runner.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/stream_builder.h"

namespace {

// The texts of the dialog's combo boxes, in z-order.
std::vector<std::wstring> ComboTexts(HWND dialog) {
  std::vector<std::wstring> texts;
  EnumChildWindows(
      dialog,
      [](HWND window, LPARAM data) -> BOOL {
        wchar_t name[32] = {};
        GetClassNameW(window, name, 32);
        if (lstrcmpiW(name, L"ComboBox") != 0) return TRUE;
        // The selected entry's text: a drop-down list's window text does not cross processes.
        wchar_t text[64] = {};
        const LRESULT entry = SendMessageW(window, CB_GETCURSEL, 0, 0);
        if (entry >= 0 && SendMessageW(window, CB_GETLBTEXTLEN, static_cast<WPARAM>(entry), 0) < 64)
          SendMessageW(window, CB_GETLBTEXT, static_cast<WPARAM>(entry), reinterpret_cast<LPARAM>(text));
        reinterpret_cast<std::vector<std::wstring>*>(data)->push_back(text);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

// The hexPath of the first AVR block of a ".dalv" file; "<none>" when it does not load.
std::u16string SavedFirmwarePath(const std::string& bytes) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, bytes)) return u"<none>";
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* avr = dynamic_cast<blk::AVR*>(b)) return avr->hexPath ? avr->hexPath : u"";
  return u"<none>";
}

// Waits for what a double click on a block opens: the form of that title or a message box first;
// the form, or null when a box came.
HWND FormOrBox(Program& program, const wchar_t* title) {
  HWND form = nullptr;
  WaitUntil([&] {
    HWND found = FindWindowW(L"MainClass", title);
    if (found && IsWindowVisible(found)) form = found;
    return form || program.HasMessageBox();
  });
  return program.HasMessageBox() ? nullptr : form;
}

// "Загрузить прошивку" with a file that is not Intel HEX: its one message, answered with the mouse
// on OK; then reopening the dialog and a run ask nothing, and the saved scheme keeps the firmware
// path it had.
TEST_F(ProgramTest, RefusedFirmwareFileLeavesTheBlockAndAsksNothingLater) {
  const std::wstring folder = TempFolder();
  const std::wstring firmware = folder + L"dalv avr firmware.hex";
  const std::wstring refused = folder + L"dalv avr not firmware.hex";
  const std::wstring file = folder + L"dalv avr refused.dalv";
  WriteBytes(firmware, ReadFileBytes(FixturePath("avr/blink.hex")));
  WriteBytes(refused, "This is a note, not a firmware.\r\n");
  {
    BuildBlockPalette();
    BlockHarness h;
    auto* block = static_cast<blk::AVR*>(h.Create("AVR"));
    ASSERT_NE(block, nullptr);
    block->modelName = CopyString(u"ATmega328P");
    block->avr->packageName = CopyStringA("TQFP");
    ASSERT_TRUE(block->LoadPartDescription());
    block->avr->frequency = 1e6;
    block->hexPath = CopyString(reinterpret_cast<const char16_t*>(firmware.c_str()));
    ASSERT_TRUE(block->LoadHex(false));
    block->SetOutputCount(1);
    block->x = 100;
    block->y = 100;
    block->LayoutPorts();
    auto* point = h.Add<blk::Point>();
    point->SetName(u"A");
    point->x = 400;
    point->y = 100;
    BlockHarness::Connect(block, 0, point, 0);
    WriteBytes(file, SchemeFileBytes(h.scheme));
  }
  ASSERT_EQ(SavedFirmwarePath(ReadBytes(file)), reinterpret_cast<const char16_t*>(firmware.c_str()));
  const POINT blockMiddle = {150, 120};
  constexpr wchar_t kDialogTitle[] = L"Микропроцессор AVR";

  Program program(L"\"" + file + L"\"", {refused});
  ASSERT_TRUE(program.Started());
  HWND main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  UserDoubleClick(editor, blockMiddle);
  HWND dialog = FormOrBox(program, kDialogTitle);
  ASSERT_NE(dialog, nullptr) << "the dialog opens without a question";
  HWND button = ShownChildWithText(dialog, L"Загрузить прошивку");
  ASSERT_NE(button, nullptr);
  RECT r;
  GetClientRect(button, &r);
  UserClicks(button, POINT{r.right / 2, r.bottom / 2}, 1);  // the file box answers the refused file
  HWND box = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (box = program.FindBox()) != nullptr; }));
  wchar_t said[256] = {};
  GetDlgItemTextW(box, 0xFFFF, said, 256);
  EXPECT_EQ(std::wstring(said), L"Не удалось загрузить hex-файл!");
  HWND ok = GetDlgItem(box, IDOK);
  GetClientRect(ok, &r);
  UserClicks(ok, POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(box); }));
  program.Dump(main);  // after the dialog's activation that the box's end posted
  EXPECT_FALSE(program.HasMessageBox());
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  // Opened again: no question, neither while it opens nor at its activation.
  UserDoubleClick(editor, blockMiddle);
  dialog = FormOrBox(program, kDialogTitle);
  ASSERT_NE(dialog, nullptr) << Utf8(program.AnswerMessageBox(IDNO));
  program.Dump(main);
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox(IDNO));
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));

  // A run: no question at its reset, the window shows its curve.
  ASSERT_TRUE(ClickRibbonButton(program, main, CMD_TRANSIENT));
  HWND setup = FormOrBox(program, L"Настройка параметров переходного процесса");
  ASSERT_NE(setup, nullptr) << Utf8(program.AnswerMessageBox(IDNO));
  ASSERT_TRUE(WaitForFocus(setup));
  UserKey(VK_RETURN);  // its default button, OK
  bool idle = false;
  WaitUntil([&] {
    const std::vector<std::string> runs = Lines(program.Dump(main), "transient");
    idle = runs.size() == 1 && runs[0].compare(runs[0].find('\t'), 3, "\t1\t") == 0;
    return idle || program.HasMessageBox();
  });
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox(IDNO));
  EXPECT_TRUE(idle) << "the run ended";

  // The scheme saved from its editor keeps the firmware path; nothing else was changed.
  ASSERT_TRUE(ClickCaption(editor));
  ASSERT_TRUE(WaitForFocus(editor));
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  program.Dump(main);
  EXPECT_EQ(SavedFirmwarePath(ReadBytes(file)), reinterpret_cast<const char16_t*>(firmware.c_str()));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing unsaved: no question at the close";
  for (const std::wstring& path : {file, firmware, refused}) DeleteFileW(path.c_str());
}

// A ".dalv" file in the temporary folder of one AVR block, an ATmega328P in TQFP at 1 MHz and 5 V, at
// (100, 100); `middle` gets the block's middle, where a double click opens its dialog.
std::wstring AvrSchemeFile(const wchar_t* name, POINT& middle) {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::AVR*>(CreateBlock(&scheme, "AVR"));
  if (!block) {
    ADD_FAILURE() << "no AVR block";
    return L"";
  }
  block->modelName = CopyString(u"ATmega328P");
  block->avr->packageName = CopyStringA("TQFP");
  EXPECT_TRUE(block->LoadPartDescription());
  block->avr->frequency = 1e6;
  block->avr->vcc = 5;
  block->x = 100;
  block->y = 100;
  block->LayoutPorts();
  middle = {block->x + block->width / 2, block->y + block->height / 2};
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(scheme));
  return file;
}

// The AVR dialog of the block at `blockMiddle`, double-clicked in the editor of the started
// `program`, which `main` and `editor` get; null, the failure said, when any of them is missing.
HWND OpenAvrDialog(Program& program, POINT blockMiddle, HWND& main, HWND& editor) {
  main = program.Started() ? program.MainWindow() : nullptr;
  editor = main ? OpenedDocument(program) : nullptr;
  if (!editor) {
    ADD_FAILURE() << "the program and its editor";
    return nullptr;
  }
  UserDoubleClick(editor, blockMiddle);
  return FormOrBox(program, L"Микропроцессор AVR");
}

// The clock (Hz) and the supply (V) of the AVR block of a ".dalv" file; -1 for both when it does not load.
struct SavedAvrSettings {
  double frequency = -1, vcc = -1;
};
SavedAvrSettings SavedClockAndSupply(const std::string& bytes) {
  Scheme scheme;
  SavedAvrSettings saved;
  if (!LoadSchemeFileBytes(scheme, bytes)) return saved;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* avr = dynamic_cast<blk::AVR*>(b)) saved = {avr->avr->frequency, avr->avr->vcc};
  return saved;
}

// The clock and the supply reach the block as soon as they are taken: the dialog has no OK. A
// number they cannot hold (beyond a double, beyond their limits, nearer 0 than a double), typed
// with the real keys and left with Tab, is refused naming the limits; the field shows its value
// again and the block keeps it (the scheme is not even marked changed). A number they hold is taken.
TEST_F(ProgramTest, AvrClockAndSupplyRefuseWhatTheyCannotHold) {
  POINT blockMiddle;
  const std::wstring file = AvrSchemeFile(L"dalv program avr clock.dalv", blockMiddle);
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, editor = nullptr;
  HWND dialog = OpenAvrDialog(program, blockMiddle, main, editor);
  ASSERT_NE(dialog, nullptr);
  HWND clock = nullptr, supply = nullptr;
  for (HWND edit : Children(dialog, L"Edit")) {
    if (TextShownBy(edit) == L"1") clock = edit;
    if (TextShownBy(edit) == L"5") supply = edit;
  }
  ASSERT_TRUE(clock && supply);

  const std::wstring limits = L"Введено число вне пределов поля (от 0.01 до 40): ";
  const struct {
    HWND field;
    const wchar_t* typed;
    const wchar_t* shown;
  } cases[] = {
      {clock, L"1e400", L"1"}, {clock, L"100", L"1"},    {clock, L"-5", L"1"},        {clock, L"0.001", L"1"},
      {clock, L"1e-400", L"1"}, {supply, L"1e400", L"5"}, {supply, L"41", L"5"},       {supply, L"-5", L"5"},
      {supply, L"1e-400", L"5"},
  };
  for (const auto& c : cases) {
    const std::string name = Utf8(c.field == clock ? L"clock " : L"supply ") + Utf8(c.typed);
    UserTypeOverField(program, c.field, c.typed);
    EXPECT_EQ(program.AnswerMessageBox(), limits + L"\"" + c.typed + L"\"") << name;
    EXPECT_TRUE(WaitUntil([&] { return TextShownBy(c.field) == c.shown; })) << name << ": " << Utf8(TextShownBy(c.field));
  }
  const std::vector<std::string> children = Lines(program.Dump(main), "child");
  ASSERT_EQ(children.size(), 1u);
  // "index, kind, title, pristine, modified, blocks": not modified, one block.
  EXPECT_EQ(children[0].substr(children[0].rfind('\t', children[0].rfind('\t') - 1)), "\t0\t1") << children[0];

  // A clock the field holds is taken, the supply stays; both reach the saved scheme.
  UserTypeOverField(program, clock, L"16");
  EXPECT_TRUE(WaitUntil([&] { return TextShownBy(clock) == L"16"; }));
  EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
  ASSERT_TRUE(ClickCaptionButton(dialog, HTCLOSE));
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  ASSERT_TRUE(ClickCaption(editor));
  ASSERT_TRUE(WaitForFocus(editor));
  UserChord(VK_CONTROL, 'S');
  program.TakeInput();
  program.Dump(main);
  const SavedAvrSettings saved = SavedClockAndSupply(ReadBytes(file));
  EXPECT_EQ(saved.frequency, 16e6);
  EXPECT_EQ(saved.vcc, 5);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

TEST_F(ProgramTest, AvrDialogOpensOnTheSavedModelAndPackage) {
  POINT blockMiddle;
  const std::wstring file = AvrSchemeFile(L"dalv program avr.dalv", blockMiddle);
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, editor = nullptr;
  HWND dialog = OpenAvrDialog(program, blockMiddle, main, editor);
  ASSERT_NE(dialog, nullptr);
  RECT r;
  GetWindowRect(dialog, &r);
  EXPECT_EQ(r.right - r.left, 1100);
  EXPECT_EQ(r.bottom - r.top, 700);
  const std::vector<std::wstring> combos = ComboTexts(dialog);
  ASSERT_GE(combos.size(), 2u);
  EXPECT_EQ(combos[0], L"ATmega328P");
  EXPECT_EQ(combos[1], L"TQFP");
  program.Dump(main);  // painted
  EXPECT_TRUE(SaveScreenshot(dialog, u"avr_program_dialog.png"));
  PostMessageW(dialog, WM_CLOSE, 0, 0);
  for (DWORD until = GetTickCount() + kWaitMs; IsWindow(dialog) && GetTickCount() < until;) Sleep(20);
  EXPECT_FALSE(IsWindow(dialog));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing changed: no question at the close";
  DeleteFileW(file.c_str());
}

}  // namespace
