// Names typed into the real program that look like a name the scheme has: a user on a Russian
// keyboard layout types a Cyrillic "К" into a block's parameter beside the scheme's Latin "K"; a
// view point renamed with a blank after the name, or with a letter that stands for another's; a
// UART block's input named as another; and names stored alike, renamed at the open so that the
// scheme computes what the file did.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/script.h"
#include "comm/uart.h"
#include "model/block.h"
#include "model/registry.h"
#include "model/parameter.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/variables.h"
#include "program_runner.h"
#include "support/alike_schemes.h"
#include "support/stream_builder.h"

namespace {

constexpr wchar_t kGainDialogTitle[] = L"Пропорциональное звено";

// A scheme with the variable K = 4 and one gain block whose text is "K", placed at (100, 100).
std::string GainOfKScheme(blk::Block*& gain, Scheme& scheme) {
  BuildBlockPalette();
  scheme.variables->Append(u"K", 4.0);
  gain = CreateBlock(&scheme, "Proportional");
  gain->firstParameter->SetText(u"K");
  gain->x = 100;
  gain->y = 100;
  gain->LayoutPorts();
  return SchemeFileBytes(scheme);
}

// The started program's main window and the document of the file it opened; false when one is
// missing.
bool TypedNamesMainAndDocument(Program& program, HWND& main, HWND& editor) {
  main = program.Started() ? program.MainWindow() : nullptr;
  editor = main ? OpenedDocument(program) : nullptr;
  return editor != nullptr;
}

}  // namespace

// The gain's field typed over with "К+1" (Cyrillic К) and OK clicked: the program refuses it naming
// both letters and the text to type, keeps the dialog open, and the panel still shows K alone (it
// took it as 2 and showed a new variable "К 1" beside "K 4"). The text it offers, typed with real
// keys, is taken: OK closes the dialog with no word and no new variable.
TEST_F(ProgramTest, ACyrillicLetterLikeAVariableIsRefusedInAParameter) {
  Scheme scheme;
  blk::Block* gain = nullptr;
  const std::wstring file = TempFolder() + L"dalv look-alike name.dalv";
  WriteBytes(file, GainOfKScheme(gain, scheme));
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, editor = nullptr;
  ASSERT_TRUE(TypedNamesMainAndDocument(program, main, editor));
  EXPECT_EQ(Lines(program.Dump(main), "variable"), std::vector<std::string>{"K\t4"});

  UserDoubleClick(editor, POINT{gain->x + gain->width / 2, gain->y + gain->height / 2});
  HWND dialog = program.FindForm(kGainDialogTitle);
  ASSERT_NE(dialog, nullptr) << "the gain's dialog";
  HWND field = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  HWND ok = ButtonTitled(dialog, L"OK");
  ASSERT_NE(ok, nullptr);
  // The user clicks into the field, types the text over what it shows and clicks "OK".
  auto typeAndConfirm = [&](const wchar_t* text) {
    RECT r;
    GetClientRect(field, &r);
    UserClicks(field, POINT{r.right / 2, r.bottom / 2}, 1);
    ASSERT_TRUE(WaitForFocus(field));
    UserKey(VK_HOME);
    UserChord(VK_SHIFT, VK_END);
    UserType(text);
    GetClientRect(ok, &r);
    UserClicks(ok, POINT{r.right / 2, r.bottom / 2}, 1);
  };
  ASSERT_NO_FATAL_FAILURE(typeAndConfirm(L"\u041A+1"));
  EXPECT_EQ(Utf8(program.AnswerMessageBox()),
            Utf8(L"Параметр \"Коэффициент усиления\": новая переменная \"\u041A\" (кириллица) похожа на переменную "
                 L"\"K\" (латиница); введите: K+1 (введено \"\u041A+1\")"));
  EXPECT_TRUE(IsWindow(dialog)) << "the dialog waits for another text";
  EXPECT_EQ(Lines(program.Dump(main), "variable"), std::vector<std::string>{"K\t4"}) << "no new variable";
  ASSERT_NO_FATAL_FAILURE(typeAndConfirm(L"K+1"));
  EXPECT_TRUE(WaitUntil([&] { return !IsWindow(dialog); })) << "the offered text is taken";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(Lines(program.Dump(main), "variable"), std::vector<std::string>{"K\t4"});
  // And kept: Ctrl+S writes the gain's text as typed.
  ASSERT_TRUE(ClickCaption(editor));
  UserChord(VK_CONTROL, 'S');
  const std::string typed("K\0+\0" "1\0", 6);
  EXPECT_TRUE(WaitUntil([&] { return ReadBytes(file).find(typed) != std::string::npos; })) << "K+1 saved";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

namespace {

// A scheme of the view points "keep", "\u03AB" (Greek Ϋ) and "note" with the Braille blank after it
// (kept so by a scheme of an older program), and one more, "B", at (100, 100).
std::string FourPointsScheme(blk::Point*& renamed) {
  BuildBlockPalette();
  Scheme scheme;
  int x = 100;
  for (const char16_t* name : {u"B", u"keep", u"\u03AB", u"note\u2800"}) {
    auto* point = static_cast<blk::Point*>(CreateBlock(&scheme, "Point"));
    point->SetName(name);
    point->x = x;
    point->y = 100;
    x += 150;
    if (!renamed) renamed = point;
  }
  return SchemeFileBytes(scheme);
}

}  // namespace

// The point "B" renamed in its dialog with real keys: "keep" and a blank typed after it is "keep",
// which another point has; "\u03D4" (ϔ, a form of Ϋ) looks like the other's "\u03AB" and is refused
// naming both; "keep" and the Braille blank, or the object replacement character, each drawn as
// nothing, is refused naming that character, and "note" looks like the stored "note" and Braille
// blank (each was taken before: two points nobody tells apart in the lists). The dialog stays open
// after each; cancelled, the scheme is as it was.
TEST_F(ProgramTest, AViewPointNameLikeAnotherIsRefusedNamingBoth) {
  blk::Point* renamed = nullptr;
  const std::wstring file = TempFolder() + L"dalv look-alike point.dalv";
  WriteBytes(file, FourPointsScheme(renamed));
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, editor = nullptr;
  ASSERT_TRUE(TypedNamesMainAndDocument(program, main, editor));

  UserDoubleClick(editor, POINT{renamed->x + 12, renamed->y + renamed->height / 2});
  HWND dialog = program.FindForm(L"Точка");
  ASSERT_NE(dialog, nullptr) << "the point's dialog";
  HWND field = FindWindowExW(dialog, nullptr, L"Edit", nullptr);
  ASSERT_NE(field, nullptr);
  const struct {
    const wchar_t* typed;
    const wchar_t* refusal;
  } cases[] = {
      {L"keep ", L"Точка с таким названием уже существует!"},
      {L"\u03D4", L"Название \"\u03D4\" (греческий алфавит) похоже на название точки \"\u03AB\" (греческий алфавит)!"},
      {L"keep\u2800", L"Название точки не может содержать невидимый символ U+2800!"},
      {L"keep\uFFFC", L"Название точки не может содержать невидимый символ U+FFFC!"},
      {L"note", L"Название \"note\" (латиница) похоже на название точки \"note\u2800\" (латиница; U+2800)!"},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(WaitForFocus(field)) << Utf8(c.typed);
    UserKey(VK_HOME);
    UserChord(VK_SHIFT, VK_END);
    UserType(c.typed);
    UserKey(VK_RETURN);
    EXPECT_EQ(Utf8(program.AnswerMessageBox()), Utf8(c.refusal)) << Utf8(c.typed);
    ASSERT_TRUE(IsWindow(dialog)) << Utf8(c.typed) << ": the dialog waits for another name";
  }
  HWND cancel = ButtonTitled(dialog, L"Отмена");
  ASSERT_NE(cancel, nullptr);
  RECT r;
  GetClientRect(cancel, &r);
  UserClicks(cancel, POINT{r.right / 2, r.bottom / 2}, 1);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(dialog); }));
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "nothing changed: no question at the close";
  DeleteFileW(file.c_str());
}

namespace {

// The view point names of a scheme file, in the tree's order; "<unread>" when it does not load.
std::vector<std::u16string> PointNamesOfFile(const std::wstring& file) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return {u"<unread>"};
  ArrayOf<blk::Point*> points;
  scheme.CollectPoints(points);
  std::vector<std::u16string> names;
  for (int32_t i = 0; i < points.count; ++i) names.push_back(points.items[i]->name ? points.items[i]->name : u"");
  return names;
}

}  // namespace

// A scheme file that holds "keep", then "keep" with the Braille blank, and inside a macro block
// "keep" with the object replacement character (shown as "keep" three times) opens with the later
// points renamed as a paste renames them, and a word naming each beside the first; the document
// shows as changed, and Ctrl+S writes the new names. Ctrl+Z brings the stored names back, and
// Ctrl+S writes them again.
TEST_F(ProgramTest, StoredViewPointsAlikeOpenWithTheLaterRenamedAndUndoBringsThemBack) {
  BuildBlockPalette();
  Scheme stored;
  blk::Block* macro = CreateBlock(&stored, "Macro");
  macro->x = 100;
  macro->y = 200;
  const struct {
    const char16_t* name;
    Scheme* owner;
  } points[] = {{u"keep", &stored}, {u"keep\u2800", &stored}, {u"keep\uFFFC", macro->GetInnerScheme()}};
  int x = 100;
  for (const auto& p : points) {
    auto* point = static_cast<blk::Point*>(CreateBlock(p.owner, "Point"));
    point->SetName(p.name);
    point->x = x;
    point->y = 100;
    x += 150;
  }
  const std::wstring file = TempFolder() + L"dalv alike points.dalv";
  WriteBytes(file, SchemeFileBytes(stored));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  EXPECT_EQ(Utf8(program.AnswerMessageBox()),
            Utf8(L"Названия точек схемы, которые не отличить от других, заменены: \"keep\u2800\" (латиница; U+2800) "
                 L"рядом с \"keep\" (латиница) на \"A\", \"keep\uFFFC\" (латиница; U+FFFC) рядом с \"keep\" "
                 L"(латиница) на \"B\"!"));
  HWND main = nullptr, editor = nullptr;
  ASSERT_TRUE(TypedNamesMainAndDocument(program, main, editor));
  EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{"0\tEditorForm\tdalv alike points.dalv *\t0\t1\t3"})
      << "changed";

  ASSERT_TRUE(ClickCaption(editor));
  UserChord(VK_CONTROL, 'S');
  const std::vector<std::u16string> renamed = {u"keep", u"A", u"B"};
  EXPECT_TRUE(WaitUntil([&] { return PointNamesOfFile(file) == renamed; })) << "the new names saved";
  UserChord(VK_CONTROL, 'Z');
  UserChord(VK_CONTROL, 'S');
  const std::vector<std::u16string> back = {u"keep", u"keep\u2800", u"keep\uFFFC"};
  EXPECT_TRUE(WaitUntil([&] { return PointNamesOfFile(file) == back; })) << "Ctrl+Z brought the stored names back";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "saved: no question at the close";
  DeleteFileW(file.c_str());
}

namespace {

// A UART transmitter at (100, 100) with the data inputs "V", "U" and "V" (kept so by a scheme of an
// older program), whose packet sends the first; and a script block at (100, 300) with the inputs
// "x" and "x" with the object replacement character.
std::string AlikePortsScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&scheme, "UARTTransmitter"));
  for (const char16_t* name : {u"V", u"U", u"V"}) tx->AddDataInput(name, u"Вход данных");
  tx->AddBytePacket(true, u"Отправка байта", 0.01, 0);
  tx->x = 100;
  tx->y = 100;
  auto* script = static_cast<blk::IScript*>(CreateBlock(&scheme, "IScript"));
  script->SetInputCount(2);
  script->inputs[0]->SetName(u"x");
  script->inputs[1]->SetName(u"x\uFFFC");
  script->x = 100;
  script->y = 300;
  return SchemeFileBytes(scheme);
}

// The data inputs' names of the UART transmitter of a scheme file; "<unread>" when it does not load.
std::vector<std::u16string> UartInputNamesOfFile(const std::wstring& file) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return {u"<unread>"};
  std::vector<std::u16string> names;
  for (const blk::Input* input : scheme.firstBlock->inputs) names.push_back(input->name ? input->name : u"");
  return names;
}

// The texts of a drop-down list's items.
std::vector<std::wstring> DropDownItems(HWND box) {
  std::vector<std::wstring> items;
  const LRESULT count = SendMessageW(box, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t text[64] = {};
    if (SendMessageW(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0) < 64)
      SendMessageW(box, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    items.push_back(text);
  }
  return items;
}

// Clicks along the tabs' row of the UART dialog from the left until `shown` shows.
bool ClickUartTabsUntil(Program& program, HWND uart, HWND shown) {
  for (int x = 8; x < 400 && !IsWindowVisible(shown); x += 16) {
    UserClicks(uart, POINT{x, 10}, 1);
    program.TakeInput();
  }
  return IsWindowVisible(shown);
}

// A form's button clicked, and the form gone.
bool CloseFormBy(HWND form, const wchar_t* button) {
  HWND b = ButtonTitled(form, button);
  if (!b) return false;
  RECT r;
  GetClientRect(b, &r);
  UserClicks(b, POINT{r.right / 2, r.bottom / 2}, 1);
  return WaitUntil([&] { return !IsWindow(form); });
}

}  // namespace

// A scheme file whose UART transmitter holds the inputs "V", "U", "V" and whose script block holds
// "x" and "x" with the object replacement character opens with the later of each pair renamed and
// a word naming them (it showed two "V" and two "x"; the packet's list offered "V", "U", "V"). The
// input "U" renamed with real keys (F2, "V", Enter) is refused naming both, and the packet item's
// "Вход:" list offers "V", "U", "V_2". Ctrl+S writes the new names; Ctrl+Z brings the stored ones
// back.
TEST_F(ProgramTest, PortsStoredAlikeOpenRenamedAndAUartInputNamedAsAnotherIsRefused) {
  const std::wstring file = TempFolder() + L"dalv alike ports.dalv";
  WriteBytes(file, AlikePortsScheme());
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND word = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (word = program.FindBox()) != nullptr; }));
  EXPECT_TRUE(SaveScreenshot(word, u"ports_renamed_at_open.png"));
  EXPECT_EQ(Utf8(program.AnswerMessageBox()),
            Utf8(L"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                 L"заменены: вход \"V\" (латиница) рядом с входом \"V\" (латиница) на \"V_2\" в блоке "
                 L"\"UART-передатчик\" (1-й блок схемы), вход \"x\uFFFC\" (латиница; U+FFFC) рядом с входом \"x\" "
                 L"(латиница) на \"x_2\" в блоке \"Блок на основе iScript\" (2-й блок схемы)!"));
  HWND main = nullptr, editor = nullptr;
  ASSERT_TRUE(TypedNamesMainAndDocument(program, main, editor));
  EXPECT_EQ(Lines(program.Dump(main), "child"), std::vector<std::string>{"0\tEditorForm\tdalv alike ports.dalv *\t0\t1\t2"})
      << "changed";

  UserDoubleClick(editor, POINT{120, 120});
  HWND uart = program.FindForm(L"UART-передатчик");
  ASSERT_NE(uart, nullptr);
  const std::vector<HWND> lists = Children(uart, L"SysListView32");  // the ports', the packets'
  ASSERT_EQ(lists.size(), 2u);
  ASSERT_TRUE(ClickUartTabsUntil(program, uart, lists[0])) << "the page of the data inputs";
  UserClicksListRow(lists[0], 1, 1);
  ASSERT_TRUE(WaitUntil(
      [&] { return SendMessageW(lists[0], LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED) == 1; }))
      << "the row of \"U\" selected";
  UserKey(VK_F2);
  // Under load the name's editor opens a while after F2; a letter typed before it went to the list.
  ASSERT_TRUE(WaitUntil([&] { return SendMessageW(lists[0], LVM_GETEDITCONTROL, 0, 0) != 0; }))
      << "the name's editor open";
  UserType(L"V");
  UserKey(VK_RETURN);
  HWND refusal = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (refusal = program.FindBox()) != nullptr; }));
  EXPECT_TRUE(SaveScreenshot(refusal, u"uart_input_name_refused.png"));
  EXPECT_EQ(Utf8(program.AnswerMessageBox()), Utf8(L"Вход с названием \"V\" (латиница) уже существует!"));

  ASSERT_TRUE(ClickUartTabsUntil(program, uart, lists[1])) << "the page \"Протокол\"";
  UserClicksListRow(lists[1], 0, 2);
  HWND packetDialog = program.FindForm(L"Редактор пакета данных");
  ASSERT_NE(packetDialog, nullptr);
  const std::vector<HWND> items = Children(packetDialog, L"SysListView32");
  ASSERT_EQ(items.size(), 1u);
  UserClicksListRow(items[0], 0, 2);
  HWND itemDialog = program.FindForm(L"Правка элемента пакета данных");
  ASSERT_NE(itemDialog, nullptr);
  std::vector<std::wstring> offered;
  for (HWND box : Children(itemDialog, L"ComboBox"))
    if (IsWindowVisible(box) && DropDownItems(box).size() == 3) offered = DropDownItems(box);
  EXPECT_EQ(offered, (std::vector<std::wstring>{L"V", L"U", L"V_2"})) << "the \"Вход:\" list";
  EXPECT_TRUE(SaveScreenshot(itemDialog, u"packet_item_ports_apart.png"));
  for (HWND form : {itemDialog, packetDialog, uart}) ASSERT_TRUE(CloseFormBy(form, L"Отмена"));

  ASSERT_TRUE(ClickCaption(editor));
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitUntil([&] { return UartInputNamesOfFile(file) == std::vector<std::u16string>{u"V", u"U", u"V_2"}; }))
      << "the new names saved, \"U\" kept";
  UserChord(VK_CONTROL, 'Z');
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitUntil([&] { return UartInputNamesOfFile(file) == std::vector<std::u16string>{u"V", u"U", u"V"}; }))
      << "Ctrl+Z brought the stored names back";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "saved: no question at the close";
  DeleteFileW(file.c_str());
}

namespace {

// A text table of 8-bit ASCII text (dalvrun's) as the UTF-16 bytes of a copy.
std::string AsciiAsUtf16(const std::string& text) {
  std::string utf16;
  for (char c : text) utf16 += std::string{c, '\0'};
  return utf16;
}

// The names of the first script block's inputs in a scheme file; "<unread>" when it does not load.
std::vector<std::u16string> ScriptInputNamesOfFile(const std::wstring& file) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return {u"<unread>"};
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (dynamic_cast<blk::IScript*>(b)) return {b->inputs[0]->name, b->inputs[1]->name};
  return {u"<no script>"};
}

// A copied table's rows after its header.
std::vector<std::vector<std::string>> BodyRows(std::vector<std::vector<std::string>> rows) {
  if (!rows.empty()) rows.erase(rows.begin());
  return rows;
}

}  // namespace

// The scheme file of a script block whose two inputs are both "x" (a sine, then the constant 5)
// under "a = x * 2 + 1; b = x_2 * 10 - x", and of the view points "y" on 1, "y" on 2 and Cyrillic
// "у" on 3, opens with a word naming the earlier "x" renamed "x_3" (the script reads the later; its
// text reads "x_2", which would then be the sine) and the later points renamed "A" and "B". The
// transient process, started by a click on the ribbon and Enter, copies by Ctrl+C to dalvrun's
// table of the same file: a = 11, b = -5 and each point its own constant, as the engine and the
// library read the file as stored. Ctrl+S writes the new names, and the engine reads the file saved
// to the same numbers. Ctrl+Z brings the stored names back (Ctrl+S writes them): a new run, the
// window closed by Ctrl+F4 and the script's console by Alt+F4 first, copies the same numbers under
// the stored names.
TEST_F(ProgramTest, AScriptsTwoInputsXOpenRenamedAndComputeAsTheFileDid) {
  const std::wstring file = TempFolder() + L"dalv alike names.dalv";
  WriteBytes(file, ReadBytes(DALV_ALIKE_FIXTURE));
  Program program(L"\"" + file + L"\"");
  ASSERT_TRUE(program.Started());
  HWND word = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (word = program.FindBox()) != nullptr; }));
  EXPECT_TRUE(SaveScreenshot(word, u"script_inputs_renamed_at_open.png"));
  EXPECT_EQ(Utf8(program.AnswerMessageBox()),
            Utf8(L"Названия точек схемы, которые не отличить от других, заменены: \"y\" (латиница) рядом с \"y\" "
                 L"(латиница) на \"A\", \"у\" (кириллица) рядом с \"y\" (латиница) на \"B\"!\n"
                 L"Названия входов и выходов блоков, которые не отличить от других входов и выходов того же блока, "
                 L"заменены: вход \"x\" (латиница) рядом с входом \"x\" (латиница) на \"x_3\" в блоке "
                 L"\"Блок на основе iScript\" (3-й блок схемы)!"));
  HWND main = nullptr, editor = nullptr;
  ASSERT_TRUE(TypedNamesMainAndDocument(program, main, editor));

  HWND transient = RunTransientByUser(program, main);
  ASSERT_TRUE(IsWindow(transient));
  EXPECT_TRUE(SaveScreenshot(main, u"alike_names_transient.png"));
  const std::vector<std::vector<std::string>> copied = Rows(CopyTransientTable(main));
  const std::vector<std::vector<std::string>> dalvrun = Rows(AsciiAsUtf16(ReadBytes(DALV_ALIKE_TABLE)));
  ASSERT_EQ(copied.size(), dalvrun.size());
  EXPECT_EQ(copied[0], (std::vector<std::string>{"t", "a", "b", "y", "A", "B"}));
  EXPECT_TRUE(copied == dalvrun) << "the copy is dalvrun's table";
  EXPECT_EQ(copied.back(), (std::vector<std::string>{"9.998", "11", "-5", "1", "2", "3"}));
  UserChord(VK_CONTROL, VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(transient); })) << "Ctrl+F4 closed the run's window";
  // The script's console, which shows its word of the undefined "x_2" (under a window manager
  // over the ribbon), clicked and closed by Alt+F4.
  HWND console = program.FindForm(L"Dalv 2023 консоль");
  ASSERT_NE(console, nullptr);
  RECT area;
  GetClientRect(console, &area);
  UserClicks(console, POINT{area.right / 2, area.bottom / 2}, 1);
  ASSERT_TRUE(WaitUntil([&] { return GetForegroundWindow() == console; })) << "the console in front";
  UserChord(VK_MENU, VK_F4);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(console) || !IsWindowVisible(console); })) << "the console closed";
  ASSERT_TRUE(IsWindow(main));

  const auto fileComputes = [&](const std::vector<std::u16string>& inputs) {
    Scheme saved;
    if (ScriptInputNamesOfFile(file) != inputs || !LoadSchemeFileBytes(saved, ReadBytes(file))) return false;
    const std::vector<std::vector<double>> rows = PointRows(saved);
    return !rows.empty() && rows.back() == std::vector<double>{11, -5, 1, 2, 3};
  };
  ASSERT_TRUE(ClickCaption(editor));
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitUntil([&] { return fileComputes({u"x_3", u"x"}); })) << "the new names saved, a, b, y, A, B as before";
  UserChord(VK_CONTROL, 'Z');
  UserChord(VK_CONTROL, 'S');
  EXPECT_TRUE(WaitUntil([&] { return fileComputes({u"x", u"x"}); })) << "Ctrl+Z brought the stored names back";

  transient = RunTransientByUser(program, main);
  ASSERT_TRUE(IsWindow(transient));
  const std::vector<std::vector<std::string>> stored = Rows(CopyTransientTable(main));
  ASSERT_FALSE(stored.empty());
  EXPECT_EQ(stored[0], (std::vector<std::string>{"t", "a", "b", "y", "y", u8"у"}));
  EXPECT_TRUE(BodyRows(stored) == BodyRows(dalvrun)) << "the stored names compute the same numbers";
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u) << "saved: no question at the close";
  DeleteFileW(file.c_str());
}
