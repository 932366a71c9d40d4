// A grid's refusal in the real program, closed by the user's Enter or a click on its "OK": the keys
// go on where they went before it, in the cell's open editor or in the grid. The keys and clicks
// are the display's own, so the tests hold under a window manager as on a bare display.
#include <windows.h>
// <windows.h> names a printer function SetPort; the packet item's own is meant here.
#undef SetPort

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "comm/communication_block.h"
#include "comm/data_packet.h"
#include "display_keys.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

constexpr int kGridRowHeight = 23;  // a row of the grids, their header row as high

constexpr wchar_t kRunsIntoRefusal[] =
    L"Не удалось вставить текст из буфера обмена: строка 2, столбец 1: ячейка таблицы, куда пришлось это число, "
    L"не принимает чисел";
constexpr wchar_t kCellRefusal[] =
    L"Не удалось вставить текст из буфера обмена: выбранная ячейка таблицы не принимает чисел.";

// A UART block at (100, 100) whose packet reads (for a transmitter, sends) port A, port B, then the
// constant byte 0D: the test grid's rows 1 and 2 take numbers, row 3 none.
std::string TwoPortsAndAConstantScheme(bool send) {
  BuildBlockPalette();
  Scheme scheme;
  auto* block = static_cast<blk::CommunicationBlock*>(CreateBlock(&scheme, send ? "UARTTransmitter" : "UARTReceiver"));
  block->OnInsert();  // port A and its packet
  DataPacket* packet = block->Packets(send).items[0];
  DataPacket::Item* portB = packet->AddItem();
  portB->SetType(PACKET_UINT, 8);
  if (send) {
    block->AddDataInput(u"B", nullptr);
    portB->SetPort(block->InputCount() - 1);
  } else {
    block->AddDataOutput(u"B", nullptr);
    portB->SetPort(block->OutputCount() - 1);
  }
  DataPacket::Item* constant = packet->AddItem();
  constant->SetType(PACKET_UINT, 8);
  constant->SetConstantInt(0x0D);
  block->x = 100;
  block->y = 100;
  block->LayoutPorts();
  return SchemeFileBytes(scheme);
}

// The forms on the user's way to a packet's test dialog, the last one first.
struct PacketTestForms {
  HWND test = nullptr, packetDialog = nullptr, block = nullptr;
};

// The user's way to the packet's test dialog: the block's dialog, its page "Протокол", the packet,
// "Тест". Each form once it shows; null from the first that did not.
PacketTestForms OpenPacketTest(Program& program, bool send) {
  PacketTestForms forms;
  HWND editor = OpenedDocument(program);
  if (!editor) return forms;
  UserDoubleClick(editor, POINT{120, 120});
  forms.block = program.FindForm(send ? L"UART-передатчик" : L"UART-приемник");
  if (!forms.block) return forms;
  // The lists of the ports' page and of the "Протокол" page; the tabs' row is clicked from the
  // left until the second shows.
  const std::vector<HWND> lists = Children(forms.block, L"SysListView32");
  if (lists.size() != 2u) return forms;
  for (int x = 8; x < 400 && !IsWindowVisible(lists[1]); x += 16) {
    UserClicks(forms.block, POINT{x, 10}, 1);
    program.TakeInput();
  }
  UserClicksListRow(lists[1], 0, 2);
  forms.packetDialog = program.FindForm(L"Редактор пакета данных");
  HWND test = forms.packetDialog ? ShownChildWithText(forms.packetDialog, L"Тест") : nullptr;
  if (!test) return forms;
  UserClicksMiddle(test);
  forms.test = program.FindForm(send ? L"Тест пакета \"Отправка байта\"" : L"Тест пакета \"Прием байта\"");
  return forms;
}

// The open cell editor of a grid, or null.
HWND CellEditor(HWND grid) {
  HWND editor = FindWindowExW(grid, nullptr, L"Edit", nullptr);
  return editor && IsWindowVisible(editor) ? editor : nullptr;
}

// The display's click on a cell of the grid's last column (row 1 the first below the header).
bool ClickLastColumnCell(HWND grid, int row) {
  RECT r;
  GetClientRect(grid, &r);
  POINT screen = {r.right - 20, row * kGridRowHeight + kGridRowHeight / 2};
  ClientToScreen(grid, &screen);
  return DisplayClick(screen);
}

// The program's message box once it shows with the display's keyboard; its text in `text`.
HWND RefusalShown(Program& program, std::wstring& text) {
  HWND box = nullptr;
  if (!WaitUntil([&] { return (box = program.FindBox()) != nullptr; })) return nullptr;
  wchar_t shown[1024] = {};
  GetDlgItemTextW(box, 0xFFFF, shown, 1024);
  text = shown;
  return WaitForDisplayFocus(box) ? box : nullptr;
}

// The refusal closed as a user closes it: Enter, or a click on its "OK".
bool CloseRefusal(HWND box, bool byClick) {
  if (byClick) {
    RECT ok;
    if (!GetWindowRect(GetDlgItem(box, IDOK), &ok) ||
        !DisplayClick(POINT{(ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2}))
      return false;
  } else if (!DisplayKeys("Return")) {
    return false;
  }
  return WaitUntil([box] { return !IsWindow(box); });
}

// The keys pressed, then the refusal they bring closed by Enter or by a click; false where none
// came with that text.
::testing::AssertionResult RefusedAndClosed(Program& program, const char* keys, const wchar_t* refusal, bool byClick) {
  if (!DisplayKeys(keys)) return ::testing::AssertionFailure() << "no keys";
  std::wstring text;
  HWND box = RefusalShown(program, text);
  if (!box)
    return ::testing::AssertionFailure() << "no refusal with the display's keyboard; " << DescribeDisplayFocus();
  if (text != refusal) return ::testing::AssertionFailure() << "the refusal said " << Utf8(text);
  if (!CloseRefusal(box, byClick)) return ::testing::AssertionFailure() << "the refusal did not close";
  return ::testing::AssertionSuccess();
}

// The grid's current cell as Ctrl+C copies it (the display's keys).
std::wstring CopiedCell() {
  PutTextOnClipboard(L"-");
  if (!DisplayKeys("ctrl+c")) return L"<no keys>";
  WaitUntil([] { return ClipboardWideText() != L"-"; });
  return ClipboardWideText();
}

// The keyboard with the window in the program and on the display, as a user waits to see it.
::testing::AssertionResult KeyboardIn(HWND window) {
  if (!WaitForFocus(window)) return ::testing::AssertionFailure() << "the program's keyboard elsewhere";
  if (!WaitForDisplayFocus(window)) return ::testing::AssertionFailure() << DescribeDisplayFocus();
  return ::testing::AssertionSuccess();
}

}  // namespace

// A send packet's and a receive packet's test grid. In the grid Up moves (Ctrl+V pastes into port
// A), and Ctrl+V on the constant's value is refused: after Enter and after a click on its "OK" the
// keys move, copy and type in the grid. In the editor of port B's value (opened by Enter) a paste
// of two lines, whose second runs into the constant's row, is refused by Ctrl+V, Shift+Ins and the
// editor's menu: after each refusal, closed by Enter or a click, the editor has the keys (a digit
// types over the value); Escape then ends the edit alone, the typed value kept, and the next Escape
// closes the dialog. (The menu comes last: under a window manager the mouse takes no click after
// the system's menus yet.)
TEST_F(ProgramTest, ThePacketTestGridKeepsTheKeysAfterEachOfItsRefusals) {
  const std::wstring file = TempFolder() + L"dalv packet test refusals.dalv";
  for (const bool send : {true, false}) {
    SCOPED_TRACE(send ? "a send packet" : "a receive packet");
    WriteBytes(file, TwoPortsAndAConstantScheme(send));
    Program program(L"\"" + file + L"\"");
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    const PacketTestForms forms = OpenPacketTest(program, send);
    HWND test = forms.test;
    ASSERT_NE(test, nullptr);
    HWND grid = GetWindow(test, GW_CHILD);  // the dialog's first child
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(WaitForDisplayFocus(test)) << DescribeDisplayFocus();
    ASSERT_TRUE(ClickLastColumnCell(grid, 2));  // port B's value: its editor opens
    ASSERT_TRUE(WaitUntil([&] { return CellEditor(grid) != nullptr; })) << "port B's editor";
    ASSERT_TRUE(DisplayKeys("Escape"));
    ASSERT_TRUE(WaitUntil([&] { return CellEditor(grid) == nullptr; }));

    PutTextOnClipboard(L"5");
    ASSERT_TRUE(DisplayKeys("Up ctrl+v"));
    EXPECT_EQ(CopiedCell(), L"5") << "Up moved to port A, Ctrl+V pasted there";
    for (const bool byClick : {false, true}) {
      SCOPED_TRACE(byClick ? "closed by a click on \"OK\"" : "closed by Enter");
      PutTextOnClipboard(L"5");
      ASSERT_TRUE(RefusedAndClosed(program, byClick ? "Down ctrl+v" : "Down Down ctrl+v", kCellRefusal, byClick));
      EXPECT_TRUE(KeyboardIn(grid)) << "the grid";
      ASSERT_TRUE(DisplayKeys("Up"));
      EXPECT_EQ(CopiedCell(), byClick ? L"6" : L"0") << "port B's value, the grid's keys moving";
      if (!byClick) {
        ASSERT_TRUE(DisplayKeys("6 Return"));  // typed into port B, taken by Enter
      }
    }

    PutTextOnClipboard(L"1\r\n2\r\n");
    ASSERT_TRUE(DisplayKeys("Return"));
    HWND editor = nullptr;
    ASSERT_TRUE(WaitUntil([&] { return (editor = CellEditor(grid)) != nullptr; })) << "port B's editor";
    ASSERT_TRUE(KeyboardIn(editor));
    const struct {
      const char* door;
      const char* keys;
      // The keys choose in the editor's menu, opened by Shift+F10: its fourth item, past "Отменить",
      // "Вырезать" and "Копировать" (a letter key's Cyrillic letter the display may not have mapped).
      bool menu;
      bool byClick;
      const char* digit;
    } pastes[] = {{"Ctrl+V", "ctrl+v", false, false, "9"},
                  {"Shift+Ins", "shift+Insert", false, true, "8"},
                  {"the editor's menu \"Вставить\"", "Down Down Down Down Return", true, false, "4"}};
    for (const auto& paste : pastes) {
      SCOPED_TRACE(paste.door);
      if (paste.menu) {
        ASSERT_TRUE(DisplayKeys("shift+F10"));
        ASSERT_TRUE(WaitUntil([] { return IsWindowVisible(FindWindowExW(nullptr, nullptr, L"#32768", nullptr)); }))
            << "the editor's menu";
      }
      ASSERT_TRUE(RefusedAndClosed(program, paste.keys, kRunsIntoRefusal, paste.byClick));
      EXPECT_TRUE(KeyboardIn(editor)) << "the editor after the refusal";
      ASSERT_TRUE(DisplayKeys(paste.digit));
      const std::wstring digit(paste.digit, paste.digit + 1);
      EXPECT_TRUE(WaitUntil([&] { return TextShownBy(editor) == digit; })) << "typed: " << Utf8(TextShownBy(editor));
    }
    SaveScreenshot(test, send ? u"packet_test_typed_after_refusal.png" : u"packet_test_receive_after_refusal.png");
    ASSERT_TRUE(DisplayKeys("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(editor); })) << "Escape ended the edit";
    EXPECT_TRUE(IsWindowVisible(test)) << "and not the dialog";
    EXPECT_EQ(CopiedCell(), L"4") << "the value typed last";

    ASSERT_TRUE(DisplayKeys("Escape"));
    EXPECT_TRUE(WaitUntil([&] { return !IsWindow(test) || !IsWindowVisible(test); })) << "Escape closed the dialog";
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    for (HWND form : {forms.packetDialog, forms.block}) {
      PostMessageW(form, WM_CLOSE, 0, 0);
      EXPECT_TRUE(WaitUntil([form] { return !IsWindow(form) || !IsWindowVisible(form); }));
    }
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
  DeleteFileW(file.c_str());
}

namespace {

// What a click on a grid's cell opens.
enum class CellOpens { kTextEditor, kList, kNothing };

// A grid as a user meets it: its dialog, the grid, and a cell of it (in the grid's client area),
// with what a click on that cell opens.
struct GridShown {
  HWND dialog = nullptr, grid = nullptr;
  POINT cell = {};
  CellOpens opens = CellOpens::kTextEditor;
};

// A point a row's height down into the grid's first row below its header, `fromRight` pixels left
// of the grid's right edge.
POINT FirstRowCell(HWND grid, int fromRight) {
  RECT r;
  GetClientRect(grid, &r);
  return {r.right - fromRight, kGridRowHeight + kGridRowHeight / 2};
}

// A scheme file with a table characteristic at (100, 100), or a table generator there.
std::wstring WriteTableBlockScheme(const wchar_t* name, bool generator) {
  BuildBlockPalette();
  Scheme scheme;
  blk::Block* block = CreateBlock(&scheme, generator ? "TabletGenerator" : "TabletNonlinear");
  block->x = 100;
  block->y = 100;
  block->OnInsert();  // its default table
  const std::wstring file = TempFolder() + name;
  WriteBytes(file, SchemeFileBytes(scheme));
  return file;
}

// The child of the dialog with the largest client area.
HWND LargestChild(HWND dialog) {
  HWND largest = nullptr;
  LONG area = 0;
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    RECT r;
    GetClientRect(child, &r);
    if (r.right * r.bottom > area) {
      area = r.right * r.bottom;
      largest = child;
    }
  }
  return largest;
}

// A table dialog's grid, its first point's "Выход" cell ("Значение" in the generator's).
GridShown TableDialogGrid(Program& program, bool generator) {
  GridShown shown;
  HWND editor = OpenedDocument(program);
  if (!editor) return shown;
  UserDoubleClick(editor, generator ? POINT{125, 125} : POINT{150, 130});
  shown.dialog = program.FindForm(generator ? L"Табличный генератор" : L"Табличная нелинейность");
  if (!shown.dialog) return shown;
  shown.grid = LargestChild(shown.dialog);
  shown.cell = FirstRowCell(shown.grid, 40);
  return shown;
}

// The display's click on the table dialog's "Импорт из файла", the last of its toolbar's buttons.
bool ClickTableImport(const GridShown& shown) {
  HWND import = nullptr;
  for (HWND b = GetWindow(GetWindow(shown.dialog, GW_CHILD), GW_CHILD); b; b = GetWindow(b, GW_HWNDNEXT)) {
    RECT r;
    GetClientRect(b, &r);
    if (r.right == 25 && r.bottom == 25) import = b;
  }
  RECT r;
  return import && GetWindowRect(import, &r) && DisplayClick(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

// The optimisation's ranges grid on the P loop (one variable, K), reached by "Далее »": K's "от".
GridShown OptimisationRangesGrid(Program& program, HWND main) {
  GridShown shown;
  PostMessageW(main, WM_COMMAND, CMD_OPTIMIZATION, 0);
  shown.dialog = program.FindForm(L"Параметрическая оптимизация");
  HWND next = shown.dialog ? ShownChildWithText(shown.dialog, L"Далее »") : nullptr;
  if (!next) return shown;
  UserClicksMiddle(next);
  shown.grid = DumpedHandle(NamedDumpField(program.Dump(main), "opt_control", "grid"));
  WaitUntil([&] { return IsWindowVisible(shown.grid) != FALSE; });
  for (const std::string& cell : Lines(program.Dump(main), "opt_cell")) {
    const std::vector<std::string> f = DumpFields(cell);  // row, column, left, top, right, bottom
    if (f.size() == 6 && f[0] == "1" && f[1] == "2")
      shown.cell = {(std::stoi(f[2]) + std::stoi(f[4])) / 2, (std::stoi(f[3]) + std::stoi(f[5])) / 2};
  }
  return shown;
}

// "Свойства графиков" of an analysis window, by its toolbar button: the grid, its first child.
GridShown CurvePropertiesGrid(Program& program, HWND window, CellOpens opens) {
  GridShown shown;
  HWND properties = ToolbarButton(window, CMD_PROPERTIES);
  if (!properties) return shown;
  UserClicksMiddle(properties);
  shown.dialog = program.FindForm(L"Свойства графиков");
  if (!shown.dialog) return shown;
  shown.grid = GetWindow(shown.dialog, GW_CHILD);
  shown.cell = FirstRowCell(shown.grid, 40);
  shown.opens = opens;
  return shown;
}

// The P loop's log frequency window ("in" to "out"), its first curve's name.
GridShown CurveNamesGrid(Program& program, HWND main) {
  if (!ContourInToOutByUser(program, main, CMD_FREQUENCY_RESPONSE, kLfrContourCaption)) return {};
  const std::vector<std::string> lfr = Lines(program.Dump(main), "lfr");
  if (lfr.empty()) return {};
  return CurvePropertiesGrid(program, DumpedHandle(DumpFields(lfr[0]).at(1)), CellOpens::kTextEditor);
}

// The P loop's phase portrait of "out", its first trajectory's label, which opens nothing.
GridShown TrajectoryLabelsGrid(Program& program, HWND main) {
  PhasePortraitOfOut(program, main);
  const std::vector<std::string> portrait = Lines(program.Dump(main), "portrait");
  if (portrait.empty()) return {};
  return CurvePropertiesGrid(program, DumpedHandle(portrait[0]), CellOpens::kNothing);
}

// The transient run's setup ("Переходный процесс"): its first curve's scale, whose editor is a list.
GridShown TransientCurvesGrid(Program& program, HWND main) {
  GridShown shown;
  if (!ClickRibbonButton(program, main, CMD_TRANSIENT)) return shown;
  shown.dialog = program.FindForm(L"Настройка параметров переходного процесса");
  if (!shown.dialog) return shown;
  for (HWND child = GetWindow(shown.dialog, GW_CHILD); child && !shown.grid; child = GetWindow(child, GW_HWNDNEXT))
    if (GetWindowLongW(child, GWL_STYLE) & WS_TABSTOP) shown.grid = child;  // the first that takes the keyboard
  shown.cell = FirstRowCell(shown.grid, 20);
  shown.opens = CellOpens::kList;
  return shown;
}

// A door to a grid's refusal: the program's start, the way to the grid, what the clipboard holds,
// and what the user does after the click on the cell.
struct RefusalDoor {
  const char* name;
  std::wstring scheme;
  std::vector<std::wstring> answers;  // of the scripted file dialogs
  std::function<GridShown(Program&, HWND main)> open;
  const wchar_t* pasted;
  std::function<bool(const GridShown&)> refuse;
};

std::function<bool(const GridShown&)> KeysRefused(const char* keys) {
  return [keys](const GridShown&) { return DisplayKeys(keys); };
}

}  // namespace

// The other grids' refusals, each closed by Enter. Over a cell's open editor (a paste of a text
// that is no table of numbers in both table dialogs, by Ctrl+V and by Shift+Ins; of lines beyond the
// optimisation ranges' last row; of two lines for a curve's name) the editor keeps the keys: a digit
// types, and Escape ends the edit alone. Where the refusal ended the edit first (a file import, a
// row command over a typed text no cell takes) or came on the grid itself (a paste onto a transient
// curve's scale or a trajectory's label, which take no number) the grid has the keys: Ctrl+C copies.
TEST_F(ProgramTest, EveryGridKeepsTheKeysAfterItsRefusals) {
  const std::wstring imported = TempFolder() + L"dalv grid refusal import.txt";
  WriteBytes(imported, "x\ty\r\n0\ta\r\n");
  const std::wstring table = WriteTableBlockScheme(L"dalv grid refusal table.dalv", false);
  const RefusalDoor doors[] = {
      {"a paste in the table characteristic's editor", table, {},
       [](Program& p, HWND) { return TableDialogGrid(p, false); }, L"a\r\nb\r\n", KeysRefused("ctrl+v")},
      {"a paste in the table generator's editor", WriteTableBlockScheme(L"dalv grid refusal generator.dalv", true), {},
       [](Program& p, HWND) { return TableDialogGrid(p, true); }, L"a\r\nb\r\n", KeysRefused("shift+Insert")},
      {"the table's import", table, {imported}, [](Program& p, HWND) { return TableDialogGrid(p, false); }, L"",
       ClickTableImport},
      {"the table's row command", table, {}, [](Program& p, HWND) { return TableDialogGrid(p, false); }, L"",
       KeysRefused("1 plus ctrl+Down")},
      {"a paste in the optimisation ranges' editor", DALV_PLOOP_PATH, {}, OptimisationRangesGrid, L"1\r\n2\r\n",
       KeysRefused("ctrl+v")},
      {"a paste in a curve name's editor", DALV_PLOOP_PATH, {}, CurveNamesGrid, L"a\r\nb\r\n", KeysRefused("ctrl+v")},
      {"a paste on a transient curve", DALV_PLOOP_PATH, {}, TransientCurvesGrid, L"1", KeysRefused("ctrl+v")},
      {"a paste on a trajectory", DALV_PLOOP_PATH, {}, TrajectoryLabelsGrid, L"1", KeysRefused("ctrl+v")},
  };
  for (const RefusalDoor& door : doors) {
    SCOPED_TRACE(door.name);
    Program program(L"\"" + door.scheme + L"\"", door.answers);
    ASSERT_TRUE(program.Started());
    HWND main = program.MainWindow();
    ASSERT_NE(main, nullptr);
    const GridShown shown = door.open(program, main);
    ASSERT_NE(shown.dialog, nullptr);
    ASSERT_TRUE(shown.grid && IsWindowVisible(shown.grid));
    ASSERT_TRUE(WaitForDisplayFocus(shown.dialog)) << DescribeDisplayFocus();
    PutTextOnClipboard(door.pasted);
    POINT screen = shown.cell;
    ClientToScreen(shown.grid, &screen);
    ASSERT_TRUE(DisplayClick(screen));
    HWND editor = nullptr;
    if (shown.opens == CellOpens::kTextEditor) {
      ASSERT_TRUE(WaitUntil([&] { return (editor = CellEditor(shown.grid)) != nullptr; })) << "the cell's editor";
    } else if (shown.opens == CellOpens::kList) {
      ASSERT_TRUE(WaitUntil([&] { return FindWindowExW(shown.grid, nullptr, L"ComboBox", nullptr) != nullptr; }));
      ASSERT_TRUE(DisplayKeys("Escape"));
      ASSERT_TRUE(WaitUntil([&] { return FindWindowExW(shown.grid, nullptr, L"ComboBox", nullptr) == nullptr; }));
    }
    ASSERT_TRUE(KeyboardIn(editor ? editor : shown.grid));
    ASSERT_TRUE(door.refuse(shown));
    std::wstring text;
    HWND box = RefusalShown(program, text);
    ASSERT_NE(box, nullptr) << "refused with the display's keyboard; " << DescribeDisplayFocus();
    ASSERT_TRUE(CloseRefusal(box, false)) << Utf8(text);
    const bool editorKeeps = editor && IsWindow(editor);
    EXPECT_TRUE(KeyboardIn(editorKeeps ? editor : shown.grid)) << Utf8(text);
    if (editorKeeps) {
      ASSERT_TRUE(DisplayKeys("7"));
      EXPECT_TRUE(WaitUntil([&] { return TextShownBy(editor) == L"7"; })) << "typed: " << Utf8(TextShownBy(editor));
      ASSERT_TRUE(DisplayKeys("Escape"));
      EXPECT_TRUE(WaitUntil([&] { return !IsWindow(editor) || !IsWindowVisible(editor); })) << "Escape ended the edit";
      EXPECT_TRUE(IsWindowVisible(shown.dialog)) << "and not the dialog";
    } else {
      EXPECT_NE(CopiedCell(), L"-") << "Ctrl+C in the grid";
    }
    PostMessageW(shown.dialog, WM_CLOSE, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(shown.dialog) || !IsWindowVisible(shown.dialog); }));
    EXPECT_FALSE(program.HasMessageBox()) << Utf8(program.AnswerMessageBox());
    EXPECT_EQ(program.CloseAndWait(main), 0u);
  }
  DeleteFileW(imported.c_str());
  DeleteFileW(table.c_str());
}
