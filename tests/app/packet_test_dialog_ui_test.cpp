// The packet test dialog on the real main window: cell texts and editor kinds, a test value typed
// for an input reaching the bytes (and the dump as soon as it is committed), pointing at a byte
// selecting its item's row, closing giving the inputs back their normal reading, a column of values
// pasted into the cells, and a long string argument cut in its bounded column with the whole text
// as the hint.
#include <windows.h>
// <windows.h> names a printer function SetPort; the packet item's own is meant here.
#undef SetPort

#include "comm/packet_test_dialog_ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/main_form.h"
#include "app_test_env.h"
#include "comm/uart.h"
#include "model/stream.h"
#include "support/block_harness.h"
#include "support/cell_escape_ui.h"
#include "support/clipboard_html_ui.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/user_steps_ui.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/clipboard_text.h"
#include "ui/grid.h"
#include "ui/hint_window.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"

namespace {

LRESULT Notify(DataPacketTestDialog* d, int code, int column, int row, const char16_t* text = nullptr) {
  GridNotifyRecord record = {};
  record.grid = d->grid;
  record.column = column;
  record.row = row;
  record.text = text;
  return SendMessageW(d->hwnd, QM_GRIDNOTIFY, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(&record));
}

std::u16string CellText(DataPacketTestDialog* d, int column, int row) {
  auto text = reinterpret_cast<const char16_t*>(Notify(d, kGridGetText, column, row));
  return text ? text : u"(none)";
}

// The user's click on the test value of the packet's second item; false when the grid shows no
// such cell.
bool ClickSecondTestValue(DataPacketTestDialog* d) {
  RECT r;
  if (!d->grid->GetCellRect(2, 2, &r)) return false;
  UserClick(d->grid->hwnd, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  user_mouse::RunLoopFor(50);  // the row's highlight repaints the dump
  return true;
}

// The step after a typed test value was committed: once the cell's editor has gone, the dump's
// bytes and the cell's text are read, and the dialog closed.
std::function<bool()> ReadCommittedAndClose(std::vector<uint8_t>& bytes, std::u16string& cell) {
  return [&bytes, &cell] {
    auto* d = OpenForm<DataPacketTestDialog>();
    if (!d || d->grid->editor) return false;
    user_mouse::RunLoopFor(50);
    bytes = d->shownBytes;
    cell = CellText(d, 2, 2);
    PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
    return true;
  };
}

// A send packet [UINT8 7E] then a UINT16 from each of the new inputs `names` of a transmitter.
DataPacket* PacketOfTestValues(BlockHarness& h, std::initializer_list<const char16_t*> names) {
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"p");
  DataPacket::Item* start = packet->AddItem();
  start->SetType(PACKET_UINT, 8);
  start->SetConstantInt(0x7E);
  for (const char16_t* name : names) {
    tx->AddDataInput(name, nullptr);
    DataPacket::Item* value = packet->AddItem();
    value->SetType(PACKET_UINT, 16);
    value->SetPort(tx->InputCount() - 1);
  }
  return packet;
}

// Shows the packet's test dialog modally, runs `step` in it, then reads the bytes and the second
// item's test value once its editor has gone and closes it; true when every step ran.
bool RunPacketTestDialog(DataPacket* packet, std::function<bool()> step, std::vector<uint8_t>& committed,
                         std::u16string& cell) {
  auto* dialog = new DataPacketTestDialog(TheMainForm(), packet);
  DriveModal({std::move(step), ReadCommittedAndClose(committed, cell)});
  dialog->ShowModal();
  PumpPending();
  return ModalStepsDone();
}

}  // namespace

TEST(PacketTestDialog, TestValuesBytesAndHover) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  tx->AddDataInput(u"x", nullptr);
  const int32_t port = tx->InputCount() - 1;
  DataPacket* packet = tx->AddPacket(true, u"p");
  DataPacket::Item* constant = packet->AddItem();
  constant->SetType(PACKET_UINT, 8);
  constant->SetConstantInt(0xAA);
  DataPacket::Item* value = packet->AddItem();
  value->SetType(PACKET_FLOAT, 32);
  value->SetPort(port);
  DataPacket::Item* text = packet->AddItem();
  text->SetType(PACKET_ANSI_STRING, 0);
  text->SetConstantText("0123456789abcde");  // 1 + 4 + 15 = 20 bytes on two rows

  auto* dialog = new DataPacketTestDialog(TheMainForm(), packet);
  EXPECT_EQ(tx->inputs[port]->directValue.get(), &dialog->testValues[static_cast<size_t>(port)]);
  DriveModal({
      [&] {
        auto* d = OpenForm<DataPacketTestDialog>();
        if (!d) return false;
        EXPECT_EQ(CellText(d, 2, 0), u"Тест.знач.");
        EXPECT_EQ(CellText(d, 0, 2), u"FLOAT32");
        EXPECT_EQ(CellText(d, 2, 1), u"(none)") << "a constant has no test value";
        EXPECT_EQ(CellText(d, 2, 2), u"0");
        EXPECT_EQ(Notify(d, kGridEditorKind, 2, 2), kEditorText);
        EXPECT_NE(Notify(d, kGridEditorKind, 2, 1), kEditorText);
        EXPECT_NE(Notify(d, kGridEditorKind, 1, 2), kEditorText);
        Notify(d, kGridSetText, 2, 2, u"1,5");
        EXPECT_EQ(CellText(d, 2, 2), u"1.5");
        CMemoryStream bytes;
        EXPECT_TRUE(packet->Encode(&bytes));
        EXPECT_EQ(bytes.GetSize(), 20);
        float encoded = 0;
        std::memcpy(&encoded, static_cast<const uint8_t*>(bytes.GetData()) + 1, sizeof encoded);
        EXPECT_EQ(encoded, 1.5f) << "the input reads its test value";

        UpdateWindow(d->dump->hwnd);  // the paint measures w
        const PacketDumpLayout& layout = d->layout;
        SendMessageW(d->hwnd, QM_MOUSEMOVE, reinterpret_cast<WPARAM>(d->dump->hwnd),
                     MAKELPARAM(layout.HexX(3) + 1, layout.RowY(0) + 2));
        EXPECT_EQ(d->highlighted, 1);
        EXPECT_EQ(d->grid->currentCell.row, 2) << "the item's row is selected";
        user_mouse::MoveTo(d->dump->hwnd, {layout.CharX(17) + 1, layout.RowY(1) + 2});  // the real mouse
        user_mouse::RunLoopFor(100);
        EXPECT_EQ(d->highlighted, 2) << "the character column of the second row";
        SaveScreenshot(d->hwnd, u"packet_test_dialog.png");  // for people to look at
        // Every text whole: a long type name in its column, the dump's last character column.
        RECT cell, dumpArea;
        EXPECT_TRUE(d->grid->GetCellRect(0, 3, &cell));
        HDC dc = GetDC(d->grid->hwnd);
        HGDIOBJ old = SelectObject(dc, d->grid->font->handle);
        SIZE name = {};
        GetTextExtentPoint32W(dc, L"ANSI_STRING", 11, &name);
        SelectObject(dc, old);
        ReleaseDC(d->grid->hwnd, dc);
        EXPECT_GT(cell.right - cell.left, name.cx) << "the type column";
        GetClientRect(d->dump->hwnd, &dumpArea);
        EXPECT_LE(layout.CharX(PacketDumpLayout::kBytesPerRow - 1) + layout.w, dumpArea.right) << "the character column";
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  dialog->ShowModal();
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_EQ(tx->inputs[port]->directValue.get(), nullptr) << "the input reads its link again";
}

// A user clicks the "Тест.знач." cell, types 5 and commits it with Enter or Tab: the dump shows
// the new bytes at once, without another row being clicked. The commit key goes to the dialog's
// own modal loop, which pre-translates keys as the program's loops do (Tab moves the focus).
// A typed test value is read as every typed number is: a text that is not one number, or an
// emptied cell, or a number no double holds, keeps the value and says why.
TEST(PacketTestDialog, CommittedValueReachesTheDumpAtOnce) {
  struct Case {
    const char* name;
    WORD key;
    const wchar_t* typed;
    std::u16string cell;
    uint8_t low;
    std::u16string message;  // empty: none
  } cases[] = {{"Enter", VK_RETURN, L"5", u"5", 0x05, u""},
               {"Tab", VK_TAB, L"5", u"5", 0x05, u""},
               {"letters after the number", VK_RETURN, L"5x", u"0", 0x00, u"Введено не число: \"5x\""},
               {"two numbers", VK_TAB, L"2 3", u"0", 0x00, u"Введено не число: \"2 3\""},
               {"emptied", VK_RETURN, L"", u"0", 0x00, u"Поле пусто: введите число"},
               // A value no double holds is refused, not made the largest double or 0.
               {"beyond a double", VK_RETURN, L"1e400", u"0", 0x00, u"Введено не конечное число: \"1e400\""},
               {"nearer 0 than a double", VK_TAB, L"-1e-400", u"0", 0x00,
                u"Введено число, слишком малое для поля (оно стало бы 0): \"-1e-400\""}};
  for (const Case& c : cases) {
    InstalledAppDialogs dialogs;
    BlockHarness h;
    DataPacket* packet = PacketOfTestValues(h, {u"x"});
    std::vector<uint8_t> before, whileTyping, committed;
    std::u16string cell;
    const bool ran = RunPacketTestDialog(
        packet,
        [&] {
          auto* d = OpenForm<DataPacketTestDialog>();
          if (!d) return false;
          UpdateWindow(d->dump->hwnd);
          before = d->shownBytes;
          if (!ClickSecondTestValue(d)) return true;
          UserPress(VK_END);
          UserPress(VK_BACK);
          UserType(c.typed);
          whileTyping = d->shownBytes;
          user_keys::SendKey(c.key, false);
          user_keys::SendKey(c.key, true);
          return true;
        },
        committed, cell);
    EXPECT_TRUE(ran) << c.name;
    EXPECT_EQ(cell, c.cell) << c.name;
    EXPECT_EQ(before, (std::vector<uint8_t>{0x7E, 0x00, 0x00})) << c.name;
    EXPECT_EQ(whileTyping, before) << c.name << ": the value is taken when it is committed";
    EXPECT_EQ(committed, (std::vector<uint8_t>{0x7E, c.low, 0x00})) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(dialogs.messages.empty()) << c.name;
    } else {
      ASSERT_EQ(dialogs.messages.size(), 1u) << c.name;
      EXPECT_EQ(dialogs.messages[0], c.message) << c.name;
    }
  }
}

// A column of test values copied from a spreadsheet and pasted into a "Тест.знач." cell (a real
// click, a real Ctrl+V) fills the cells from it, one line a row, as a web page's column alone on the
// clipboard does; a column that runs past the rows taking test values changes nothing and says
// where, and one number (thousands and all) is the cell's own.
TEST(PacketTestDialog, APastedColumnFillsTheTestValuesDownwards) {
  struct Case {
    const char* name;
    std::u16string clipboard;
    std::vector<uint8_t> committed;  // the dump once the paste (and Enter) is done
    std::u16string message;          // empty: none
    const char* webTable = nullptr;  // the clipboard's "HTML Format" alone instead of `clipboard`
    HtmlBlockLength web = HtmlBlockLength::kOdd;
  } cases[] = {
      {"two lines, decimal comma", u"5\r\n7,0\r\n", {0x7E, 0x05, 0x00, 0x07, 0x00}, u""},
      {"one line with its break", u"9\r\n", {0x7E, 0x09, 0x00, 0x00, 0x00}, u""},
      {"one number, no-break thousands", u"1\u00A0000\r\n", {0x7E, 0xE8, 0x03, 0x00, 0x00}, u""},
      {"one number, plain-space thousands", u"1 000\r\n", {0x7E, 0xE8, 0x03, 0x00, 0x00}, u""},
      {"a column of grouped numbers", u"1 000\r\n2 000\r\n", {0x7E, 0xE8, 0x03, 0xD0, 0x07}, u""},
      {"a web page's column alone (odd block)", u"", {0x7E, 0x05, 0x00, 0x07, 0x00}, u"",
       "<table><tr><td>5</td></tr><tr><td>7</td></tr></table>"},
      {"a web page's column alone (even block)", u"", {0x7E, 0x05, 0x00, 0x07, 0x00}, u"",
       "<table><tr><td>5</td></tr><tr><td>7</td></tr></table>", HtmlBlockLength::kEven},
      {"three lines for two cells", u"5\r\n7\r\n8\r\n", {0x7E, 0x00, 0x00, 0x00, 0x00},
       u"Не удалось вставить текст из буфера обмена: строка 3, столбец 1: в таблице нет строки для этого числа"},
  };
  for (const Case& c : cases) {
    InstalledAppDialogs dialogs;
    BlockHarness h;
    DataPacket* packet = PacketOfTestValues(h, {u"x", u"y"});
    std::vector<uint8_t> committed;
    std::u16string cell;
    const bool ran = RunPacketTestDialog(
        packet,
        [&] {
          auto* d = OpenForm<DataPacketTestDialog>();
          if (!d) return false;
          if (c.webTable) {
            EXPECT_TRUE(PutHtmlOnlyOnClipboard(d->hwnd, c.webTable, c.web)) << c.name;
          } else {
            EXPECT_TRUE(WriteClipboardText(d->hwnd, c.clipboard.c_str(), c.clipboard.size())) << c.name;
          }
          if (!ClickSecondTestValue(d)) return true;
          UserPress(VK_END);
          UserPress(VK_HOME, {VK_SHIFT});  // the cell's "0" selected: a pasted value replaces it
          UserPress('V', {VK_CONTROL});
          user_mouse::RunLoopFor(50);  // the pasted table is taken after the editor's own message
          if (d->grid->editor) UserPress(VK_RETURN);
          return true;
        },
        committed, cell);
    EXPECT_TRUE(ran) << c.name;
    EXPECT_EQ(committed, c.committed) << c.name;
    EXPECT_EQ(dialogs.messages, c.message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{c.message})
        << c.name;
  }
}

// Escape in a test value's editor (a real click, a typed value, a real Escape in the dialog's own
// loop) ends the edit alone, the typed value committed as Enter commits it; the dialog stays, and
// the next Escape closes it.
TEST(PacketTestDialog, EscapeInATestValueEndsTheEditAlone) {
  InstalledAppDialogs dialogs;
  BlockHarness h;
  DataPacket* packet = PacketOfTestValues(h, {u"x", u"y"});
  CellEscapeSeen seen;
  auto* dialog = new DataPacketTestDialog(TheMainForm(), packet);
  DriveModal(EscapeInCellSteps(
      []() -> CQelGrid* {
        auto* d = OpenForm<DataPacketTestDialog>();
        return d ? d->grid : nullptr;
      },
      2, 2, L"7", seen, true));
  dialog->ShowModal();
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_TRUE(seen.editorOpened);
  EXPECT_TRUE(seen.dialogOpen) << "Escape in the editor left the dialog open";
  EXPECT_TRUE(seen.editorClosed);
  EXPECT_EQ(seen.cellText, u"7");
  EXPECT_EQ(OpenForm<DataPacketTestDialog>(), nullptr) << "the next Escape closed it";
  EXPECT_TRUE(dialogs.messages.empty());
}

// The packet [UINT8 A5][INT16 from a port][UINT16 CRC16 MODBUS], for a packet the block receives as
// for one it sends: the dump shows the value in "Тест.знач." (for a received one, what its output
// holds after a run) with its checksum, and a value the user types into the cell (a real click,
// keys and Enter) reaches the dump with the checksum of the new bytes.
TEST(PacketTestDialog, TheDumpEncodesTheValueTheGridShows) {
  struct Case {
    const char* name;
    bool send;
    double held;  // the port's value as the dialog opens
    std::u16string cell;
    std::vector<uint8_t> bytes;
  } cases[] = {{"receive", false, 1234, u"1234", {0xA5, 0xD2, 0x04, 0x3C, 0x80}},
               {"send", true, 0, u"0", {0xA5, 0x00, 0x00, 0x61, 0xE3}}};
  const std::vector<uint8_t> typedBytes = {0xA5, 0xE8, 0x03, 0x6F, 0xE2};  // 1000 with its CRC
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BlockHarness h;
    auto* tx = h.Add<blk::UARTTransmitter>();
    auto* rx = h.Add<blk::UARTReceiver>();
    tx->AddDataInput(u"V", nullptr);
    rx->AddDataOutput(u"V", nullptr);
    DataPacket* packet = c.send ? tx->AddPacket(true, u"p") : rx->AddPacket(false, u"p");
    DataPacket::Item* start = packet->AddItem();
    start->SetType(PACKET_UINT, 8);
    start->SetConstantInt(0xA5);
    DataPacket::Item* value = packet->AddItem();
    value->SetType(PACKET_INT, 16);
    value->SetPort(c.send ? tx->InputCount() - 1 : rx->OutputCount() - 1);
    DataPacket::Item* sum = packet->AddItem();
    sum->SetType(PACKET_UINT, 16);
    ChecksumParams crc;
    crc.kind = CHECKSUM_CRC16_MODBUS;
    sum->SetChecksum(crc);
    if (!c.send) rx->outputs[rx->OutputCount() - 1]->value = c.held;  // as a run left it

    std::u16string cellBefore, cellAfter;
    std::vector<uint8_t> before, after;
    auto* dialog = new DataPacketTestDialog(TheMainForm(), packet);
    DriveModal({
        [&] {
          auto* d = OpenForm<DataPacketTestDialog>();
          if (!d) return false;
          UpdateWindow(d->dump->hwnd);
          before = d->shownBytes;
          cellBefore = CellText(d, 2, 2);
          if (!ClickSecondTestValue(d)) return true;
          UserPress(VK_END);
          UserPress(VK_HOME, {VK_SHIFT});
          UserType(L"1000");
          user_keys::SendKey(VK_RETURN, false);
          user_keys::SendKey(VK_RETURN, true);
          return true;
        },
        ReadCommittedAndClose(after, cellAfter),
    });
    dialog->ShowModal();
    PumpPending();
    EXPECT_TRUE(ModalStepsDone());
    EXPECT_EQ(cellBefore, c.cell);
    EXPECT_EQ(before, c.bytes) << "the dump shows the grid's value";
    EXPECT_EQ(cellAfter, u"1000");
    EXPECT_EQ(after, typedBytes) << "the typed value, with its checksum";
  }
}

// A constant string of 300 characters: the argument column keeps a bounded width with the text
// cut, the dump keeps its columns whole (maximised too), and the mouse resting on the cut cell
// shows the whole text as a hint, in lines that fit on the screen.
TEST(PacketTestDialog, LongArgumentIsCutAndTheDumpKeepsItsRoom) {
  BlockHarness h;
  auto* tx = h.Add<blk::UARTTransmitter>();
  DataPacket* packet = tx->AddPacket(true, u"p");
  DataPacket::Item* start = packet->AddItem();
  start->SetType(PACKET_UINT, 8);
  start->SetConstantInt(0x7E);
  DataPacket::Item* text = packet->AddItem();
  text->SetType(PACKET_ANSI_STRING, 0);
  std::string words;
  while (words.size() < 300) words += "long packet text ";
  words.resize(300);
  text->SetConstantText(words);
  const std::u16string whole = text->GetValueText();

  const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
  int windowWidth = 0, gridWidth = 0, maximisedGridWidth = 0;
  bool dumpWhole = false, maximisedDumpWhole = false, cut = false, shot = false;
  std::u16string hinted;
  RECT hintRect = {};
  auto dumpHoldsItsColumns = [](DataPacketTestDialog* d) {
    UpdateWindow(d->dump->hwnd);  // the paint measures w
    RECT area;
    GetClientRect(d->dump->hwnd, &area);
    return d->layout.CharX(PacketDumpLayout::kBytesPerRow - 1) + d->layout.w <= area.right;
  };
  auto* dialog = new DataPacketTestDialog(TheMainForm(), packet);
  DriveModal({
      [&] {
        auto* d = OpenForm<DataPacketTestDialog>();
        if (!d) return false;
        RECT r;
        GetWindowRect(d->hwnd, &r);
        windowWidth = r.right - r.left;
        GetWindowRect(d->grid->hwnd, &r);
        gridWidth = r.right - r.left;
        dumpWhole = dumpHoldsItsColumns(d);
        RECT cell;
        if (!d->grid->GetCellRect(1, 2, &cell)) return true;
        HDC dc = GetDC(d->grid->hwnd);
        HGDIOBJ old = SelectObject(dc, d->grid->font->handle);
        SIZE extent = {};
        GetTextExtentPoint32W(dc, AsWide(whole.c_str()), static_cast<int>(whole.size()), &extent);
        SelectObject(dc, old);
        ReleaseDC(d->grid->hwnd, dc);
        cut = extent.cx > cell.right - cell.left;
        g_hintsEnabled = true;
        user_mouse::MoveTo(d->hwnd, {5, 5});  // the hover must see the mouse arrive
        user_mouse::RunLoopFor(2 * kHoverTimerPeriod);
        user_mouse::MoveTo(d->grid->hwnd, {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2});
        return true;
      },
      [&] {  // the hint, once the mouse has rested; taken for people to look at
        if (!g_hintWindow || !g_hintWindow->text || !IsWindowVisible(g_hintWindow->hwnd)) return false;
        hinted = g_hintWindow->text;
        GetWindowRect(g_hintWindow->hwnd, &hintRect);
        auto* d = OpenForm<DataPacketTestDialog>();
        shot = d && SaveScreenshot(d->hwnd, u"packet_test_long_string.png");
        return true;
      },
      [&] {
        g_hintsEnabled = false;
        delete g_hintWindow;
        auto* d = OpenForm<DataPacketTestDialog>();
        if (!d) return true;
        ShowWindow(d->hwnd, SW_MAXIMIZE);
        user_mouse::RunLoopFor(100);
        RECT r;
        GetWindowRect(d->grid->hwnd, &r);
        maximisedGridWidth = r.right - r.left;
        maximisedDumpWhole = dumpHoldsItsColumns(d);
        PostMessageW(d->hwnd, WM_CLOSE, 0, 0);
        return true;
      },
  });
  dialog->ShowModal();
  FinishModalSteps();
  g_hintsEnabled = false;
  EXPECT_LE(windowWidth, screenWidth) << "the dialog fits on the screen";
  EXPECT_LT(gridWidth, screenWidth / 2) << "the argument column keeps a bounded width";
  EXPECT_TRUE(dumpWhole) << "the dump's character column";
  EXPECT_TRUE(cut) << "the string is cut in its cell";
  EXPECT_EQ(hinted, whole) << "the hint tells the whole text";
  EXPECT_GE(hintRect.left, 0);
  EXPECT_LE(hintRect.right, screenWidth) << "the hint's lines fit on the screen";
  EXPECT_TRUE(shot);
  EXPECT_EQ(maximisedGridWidth, gridWidth);
  EXPECT_TRUE(maximisedDumpWhole) << "maximised, the dump keeps its columns";
}
