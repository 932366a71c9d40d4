// The packet item dialog in the real program, reached as a user reaches it (the UART block, its
// "Протокол" page, the packet, the item): a number its hexadecimal view cannot keep is corrected
// when the field is left, and OK waits for a second click after such a correction; a type passed
// over in the open list changes nothing.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/data_packet.h"
#include "comm/uart.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "program_runner.h"
#include "support/stream_builder.h"

namespace {

constexpr int kSaveCommand = 16666;  // "Сохранить"

// A UART transmitter at (100, 100) whose packet's first item is the HEX2 constant 0x0A.
std::string HexItemScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&scheme, "UARTTransmitter"));
  tx->AddDefaultPortsAndPacket();
  DataPacket::Item* item = tx->Packets(true).items[0]->firstItem;
  item->SetType(PACKET_HEX, 2);
  item->SetConstantInt(0x0A);
  tx->x = 100;
  tx->y = 100;
  tx->LayoutPorts();
  return SchemeFileBytes(scheme);
}

// A UART transmitter at (100, 100) whose packet's first item is a UINT8 "CRC8: по полиному"
// checksum, initial value 1 and polynomial 31.
std::string ChecksumItemScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&scheme, "UARTTransmitter"));
  tx->AddDefaultPortsAndPacket();
  DataPacket::Item* item = tx->Packets(true).items[0]->firstItem;
  item->SetType(PACKET_UINT, 8);
  ChecksumParams params;
  params.kind = CHECKSUM_CRC8_POLY;
  params.initial = 1;
  params.polynomial = 0x31;
  item->SetChecksum(params);
  tx->x = 100;
  tx->y = 100;
  tx->LayoutPorts();
  return SchemeFileBytes(scheme);
}

// A UART transmitter at (100, 100) whose packet sends its input "V" as INT16, then a UINT16
// checksum by "CRC16: по полиному" (initial FFFF, polynomial 1021, bits reversed, from byte 1).
std::string PortAndChecksumScheme() {
  BuildBlockPalette();
  Scheme scheme;
  auto* tx = static_cast<blk::UARTTransmitter*>(CreateBlock(&scheme, "UARTTransmitter"));
  tx->AddDefaultPortsAndPacket();
  DataPacket* packet = tx->Packets(true).items[0];
  DataPacket::Item* port = packet->firstItem;
  port->SetType(PACKET_INT, 16);
  port->comment = u"V";
  DataPacket::Item* checksum = packet->AddItem();
  checksum->SetType(PACKET_UINT, 16);
  ChecksumParams params;
  params.kind = CHECKSUM_CRC16_POLY;
  params.initial = 0xFFFF;
  params.polynomial = 0x1021;
  params.flags = CHECKSUM_REFLECTED;
  params.startOffset = 1;
  checksum->SetChecksum(params);
  checksum->comment = u"CRC";
  tx->x = 100;
  tx->y = 100;
  tx->LayoutPorts();
  return SchemeFileBytes(scheme);
}

// The records of the first send packet's items of the scheme's UART transmitter, as a scheme stores
// each.
std::vector<std::string> PacketItemRecords(const std::string& schemeBytes) {
  std::vector<std::string> records;
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, schemeBytes)) return records;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* tx = dynamic_cast<blk::UARTTransmitter*>(b))
      for (const DataPacket::Item* item = tx->Packets(true).items[0]->firstItem; item; item = item->next) {
        CMemoryStream stream;
        item->Save(&stream);
        records.emplace_back(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
      }
  return records;
}

// The checksum of the first item of the first send packet of the scheme saved at `file`.
bool SavedFirstChecksum(const std::wstring& file, ChecksumParams& params) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return false;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* tx = dynamic_cast<blk::UARTTransmitter*>(b)) {
      const DataPacket::Item* item = tx->Packets(true).count ? tx->Packets(true).items[0]->firstItem : nullptr;
      if (!item || item->kind != PACKET_ARG_CHECKSUM) return false;
      params = item->GetChecksum();
      return true;
    }
  return false;
}

// The first item of the first send packet of the scheme's UART transmitter saved at `file`.
bool SavedFirstItem(const std::wstring& file, int32_t& type, int32_t& width, uint8_t& firstByte) {
  Scheme scheme;
  if (!LoadSchemeFileBytes(scheme, ReadBytes(file))) return false;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next)
    if (auto* tx = dynamic_cast<blk::UARTTransmitter*>(b)) {
      const DataPacket::Item* item = tx->Packets(true).count ? tx->Packets(true).items[0]->firstItem : nullptr;
      if (!item) return false;
      type = item->type;
      width = item->width;
      firstByte = item->value[0];
      return true;
    }
  return false;
}

// The user's double click on a row of a report list, below its header.
void DoubleClickListRow(HWND list, int row) { UserClicksListRow(list, row, 2); }
void DoubleClickFirstListRow(HWND list) { DoubleClickListRow(list, 0); }

// The user's click in the middle of a window.
void ClickMiddleOf(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  UserClicks(window, POINT{r.right / 2, r.bottom / 2}, 1);
}

std::wstring WindowTextOf(HWND window) {
  wchar_t text[256] = {};
  SendMessageW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text));
  return text;
}

// The visible one-line edit of the form that shows `text`.
HWND VisibleEditShowing(HWND form, const std::wstring& text) {
  for (HWND edit : Children(form, L"Edit"))
    if (IsWindowVisible(edit) && !(GetWindowLongW(edit, GWL_STYLE) & ES_MULTILINE) && WindowTextOf(edit) == text)
      return edit;
  return nullptr;
}

// The user's way to the first item of the UART block at (100, 100): the block's dialog, its page
// "Протокол", the first packet, the first item; the forms opened on the way in `uart`, `packetDialog`.
void OpenFirstPacketItem(Program& program, HWND editor, HWND& uart, HWND& packetDialog) {
  UserDoubleClick(editor, POINT{120, 120});
  uart = program.FindForm(L"UART-передатчик");
  ASSERT_NE(uart, nullptr);
  // The lists of the ports' page and of the "Протокол" page, in that order; the tabs' row is
  // clicked from the left until the second shows.
  const std::vector<HWND> lists = Children(uart, L"SysListView32");
  ASSERT_EQ(lists.size(), 2u);
  for (int x = 8; x < 400 && !IsWindowVisible(lists[1]); x += 16) {
    UserClicks(uart, POINT{x, 10}, 1);
    program.TakeInput();
  }
  ASSERT_TRUE(IsWindowVisible(lists[1])) << "the page \"Протокол\"";
  DoubleClickFirstListRow(lists[1]);
  packetDialog = program.FindForm(L"Редактор пакета данных");
  ASSERT_NE(packetDialog, nullptr);
  const std::vector<HWND> items = Children(packetDialog, L"SysListView32");
  ASSERT_EQ(items.size(), 1u);
  DoubleClickFirstListRow(items[0]);
}

// The program started on a scheme of the UART block at (100, 100), its main window, and the user's
// way from there to the first item of its first packet.
void OpenFirstPacketItemOfProgram(Program& program, HWND& main, HWND& uart, HWND& packetDialog) {
  ASSERT_TRUE(program.Started());
  main = program.MainWindow();
  ASSERT_NE(main, nullptr);
  HWND editor = OpenedDocument(program);
  ASSERT_NE(editor, nullptr);
  OpenFirstPacketItem(program, editor, uart, packetDialog);
}

// The user's way to replace a field's text: a click into it, End, Shift+Home, the text typed.
void TypePacketFieldOver(Program& program, HWND field, const wchar_t* text) {
  ClickMiddleOf(field);
  program.TakeInput();
  UserKey(VK_END);
  UserChord(VK_SHIFT, VK_HOME);
  UserType(text);
}

// "OK" clicked in the packet editor, then in the UART block's dialog, each gone before the next,
// and the scheme saved.
void ClosePacketFormsAndSave(Program& program, HWND main, HWND packetDialog, HWND uart) {
  for (HWND form : {packetDialog, uart}) {
    HWND close = ButtonTitled(form, L"OK");
    ASSERT_NE(close, nullptr);
    ClickMiddleOf(close);
    ASSERT_TRUE(WaitUntil([&] { return !IsWindow(form); }));
  }
  PostMessageW(main, WM_COMMAND, kSaveCommand, 0);
  program.Dump(main);
}

}  // namespace

// A HEX2 item's hexadecimal view: "-5" typed and "OK" clicked shows 00 (an unsigned item has no
// negative value) and the dialog stays open; "1FF" left by Tab shows FF; "OK" then takes FF, which
// the saved scheme holds.
TEST_F(ProgramTest, PacketHexViewCorrectsWhenLeftAndOkWaits) {
  const std::wstring file = TempFolder() + L"dalv program packet hex.dalv";
  WriteBytes(file, HexItemScheme());
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, uart = nullptr, packetDialog = nullptr;
  OpenFirstPacketItemOfProgram(program, main, uart, packetDialog);
  ASSERT_FALSE(HasFatalFailure());
  HWND itemDialog = program.FindForm(L"Правка элемента пакета данных");
  ASSERT_NE(itemDialog, nullptr);
  HWND hex = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (hex = VisibleEditShowing(itemDialog, L"0A")) != nullptr; }));
  HWND ok = ButtonTitled(itemDialog, L"OK");
  ASSERT_NE(ok, nullptr);

  TypePacketFieldOver(program, hex, L"-5");
  ClickMiddleOf(ok);
  program.TakeInput();
  program.Dump(main);
  EXPECT_EQ(WindowTextOf(hex), L"00");
  EXPECT_TRUE(IsWindow(itemDialog) && IsWindowVisible(itemDialog)) << "OK waits for a second click";
  EXPECT_FALSE(program.HasMessageBox());

  TypePacketFieldOver(program, hex, L"1FF");
  UserKey(VK_TAB);
  program.TakeInput();
  EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(hex) == L"FF"; })) << Utf8(WindowTextOf(hex));
  EXPECT_TRUE(IsWindow(itemDialog));
  ClickMiddleOf(ok);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(itemDialog); })) << "the second OK closes it";

  ClosePacketFormsAndSave(program, main, packetDialog, uart);
  ASSERT_FALSE(HasFatalFailure());
  int32_t type = -1, width = -1;
  uint8_t firstByte = 0;
  ASSERT_TRUE(SavedFirstItem(file, type, width, firstByte));
  EXPECT_EQ(type, PACKET_HEX);
  EXPECT_EQ(width, 2);
  EXPECT_EQ(firstByte, 0xFF);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// A "CRC8: по полиному" checksum's fields: "-5" typed into "Начальное значение (hex):" and "OK"
// clicked shows 0 (no two's complement FFFFFFFB) and the dialog stays open; "107" (CRC-8 written
// with its x^8 term) left by Tab in "Полином (hex):" shows the 7 a CRC8 computes with; "OK" then
// takes both, which the saved scheme holds.
TEST_F(ProgramTest, PacketChecksumFieldsCorrectWhenLeftAndOkWaits) {
  const std::wstring file = TempFolder() + L"dalv program packet checksum.dalv";
  WriteBytes(file, ChecksumItemScheme());
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, uart = nullptr, packetDialog = nullptr;
  OpenFirstPacketItemOfProgram(program, main, uart, packetDialog);
  ASSERT_FALSE(HasFatalFailure());
  HWND itemDialog = program.FindForm(L"Правка элемента пакета данных");
  ASSERT_NE(itemDialog, nullptr);
  HWND initial = nullptr, polynomial = nullptr;
  ASSERT_TRUE(WaitUntil([&] { return (initial = VisibleEditShowing(itemDialog, L"1")) != nullptr; }));
  polynomial = VisibleEditShowing(itemDialog, L"31");
  ASSERT_NE(polynomial, nullptr);
  HWND ok = ButtonTitled(itemDialog, L"OK");
  ASSERT_NE(ok, nullptr);

  TypePacketFieldOver(program, initial, L"-5");
  ClickMiddleOf(ok);
  program.TakeInput();
  program.Dump(main);
  EXPECT_EQ(WindowTextOf(initial), L"0");
  EXPECT_TRUE(IsWindow(itemDialog) && IsWindowVisible(itemDialog)) << "OK waits for a second click";
  EXPECT_FALSE(program.HasMessageBox());

  TypePacketFieldOver(program, polynomial, L"107");
  UserKey(VK_TAB);
  program.TakeInput();
  EXPECT_TRUE(WaitUntil([&] { return WindowTextOf(polynomial) == L"7"; })) << Utf8(WindowTextOf(polynomial));
  EXPECT_TRUE(IsWindow(itemDialog));
  ClickMiddleOf(ok);
  ASSERT_TRUE(WaitUntil([&] { return !IsWindow(itemDialog); })) << "the second OK closes it";

  ClosePacketFormsAndSave(program, main, packetDialog, uart);
  ASSERT_FALSE(HasFatalFailure());
  ChecksumParams params;
  ASSERT_TRUE(SavedFirstChecksum(file, params));
  EXPECT_EQ(params.kind, CHECKSUM_CRC8_POLY);
  EXPECT_EQ(params.initial, 0u);
  EXPECT_EQ(params.polynomial, 7u);
  EXPECT_FALSE(program.HasMessageBox());
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}

// The type list of a port item and of a checksum item opened by a click, Home or End highlighting
// CHAR or a text type (the dialog shows that type's panel), and the list left by Tab or Escape:
// "OK" keeps the item as it was, byte for byte in its record (the port item became the constant 0,
// the checksum lost its method).
TEST_F(ProgramTest, PacketItemTypesPassedOverChangeNothing) {
  const std::wstring file = TempFolder() + L"dalv program packet types passed over.dalv";
  const std::string stored = PortAndChecksumScheme();
  WriteBytes(file, stored);
  Program program(L"\"" + file + L"\"");
  HWND main = nullptr, uart = nullptr, packetDialog = nullptr;
  OpenFirstPacketItemOfProgram(program, main, uart, packetDialog);
  ASSERT_FALSE(HasFatalFailure());
  HWND items = Children(packetDialog, L"SysListView32")[0];
  bool first = true;
  for (int row : {0, 1})
    for (WORD highlight : {VK_HOME, VK_END})
      for (WORD leave : {VK_TAB, VK_ESCAPE}) {
        const std::string name = std::string(row == 0 ? "port item" : "checksum item") +
                                 (highlight == VK_HOME ? ", Home" : ", End") + (leave == VK_TAB ? ", Tab" : ", Escape");
        if (!first) DoubleClickListRow(items, row);
        first = false;
        HWND itemDialog = program.FindForm(L"Правка элемента пакета данных");
        ASSERT_NE(itemDialog, nullptr) << name;
        // The type list: the dialog's first list.
        const std::vector<HWND> lists = Children(itemDialog, L"ComboBox");
        ASSERT_FALSE(lists.empty()) << name;
        HWND typeBox = lists[0];
        RECT r;
        GetClientRect(typeBox, &r);
        UserClicks(typeBox, POINT{r.right - 8, r.bottom / 2}, 1);
        program.TakeInput();
        EXPECT_TRUE(WaitUntil([&] { return SendMessageW(typeBox, CB_GETDROPPEDSTATE, 0, 0) != 0; })) << name;
        UserKey(highlight);
        program.TakeInput();
        UserKey(leave);
        program.TakeInput();
        EXPECT_TRUE(WaitUntil([&] { return SendMessageW(typeBox, CB_GETDROPPEDSTATE, 0, 0) == 0; })) << name;
        EXPECT_TRUE(IsWindow(itemDialog)) << name << ": the dialog stays open";
        HWND ok = ButtonTitled(itemDialog, L"OK");
        ASSERT_NE(ok, nullptr) << name;
        ClickMiddleOf(ok);
        ASSERT_TRUE(WaitUntil([&] { return !IsWindow(itemDialog); })) << name;
        EXPECT_FALSE(program.HasMessageBox()) << name;
      }
  ClosePacketFormsAndSave(program, main, packetDialog, uart);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> before = PacketItemRecords(stored), after = PacketItemRecords(ReadBytes(file));
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(after, before) << "OK after every pass keeps both items";
  EXPECT_EQ(program.CloseAndWait(main), 0u);
  DeleteFileW(file.c_str());
}
