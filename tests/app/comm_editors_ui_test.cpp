// The UART dialog's port and packet panels on a host dialog of the real main window: adding,
// renaming, asking before deleting, moving with the references and links following, the keys of
// the context menus, and the packet rows' second column.
#include <windows.h>
#include <commctrl.h>

#include "comm/comm_editors_ui.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_form.h"
#include "app_test_env.h"
#include "comm_host_ui.h"
#include "comm/packet_dialog_ui.h"
#include "comm/uart.h"
#include "model/ports.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/fixtures.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "ui/clipboard.h"
#include "ui/clipboard_text.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace {

std::u16string RowText(CQelListView* list, int row, int column = 0) {
  wchar_t buffer[128] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 128;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return AsU16(buffer);
}

// Presses a key on the list with Ctrl or Shift held as the thread's key state says.
void PressKey(CQelListView* list, UINT key, bool ctrl) {
  BYTE keys[256] = {};
  GetKeyboardState(keys);
  keys[VK_CONTROL] = ctrl ? 0x80 : 0;
  SetKeyboardState(keys);
  SetFocus(list->hwnd);
  SendMessageW(list->hwnd, WM_KEYDOWN, key, 0);
  keys[VK_CONTROL] = 0;
  SetKeyboardState(keys);
  PumpPending();
}

// A transmitter and a receiver, each with its default port and packet, in a scheme, and a host
// dialog (not run) holding the panels under test.
class CommEditorsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    tx->AddDefaultPortsAndPacket();
    rx->AddDefaultPortsAndPacket();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDYES;
  }
  void TearDown() override {
    if (host && IsWindow(host->hwnd)) DestroyWindow(host->hwnd);
    PumpPending();
    g_appDialogs.messageAnswer = IDOK;
  }
  BlockDialog* Host(blk::Block* block) { return host = MakeCommHost(block, &calls, true); }
  CommBlockIOEditor* Ports(blk::CommunicationBlock* block, bool inputs) {
    BlockDialog* dialog = Host(block);
    auto* editor = new CommBlockIOEditor(dialog, dialog, inputs);
    host->Realign();
    PumpPending();
    return editor;
  }
  CommDataPacketListEditor* Packets(blk::CommunicationBlock* block, bool send) {
    BlockDialog* dialog = Host(block);
    auto* editor = new CommDataPacketListEditor(dialog, dialog, send);
    host->Realign();
    PumpPending();
    return editor;
  }
  static void Command(CQelPanel* panel, int command) {
    SendMessageW(panel->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    PumpPending();
  }

  BlockHarness h;
  blk::UARTTransmitter* tx = nullptr;
  blk::UARTReceiver* rx = nullptr;
  BlockDialog* host = nullptr;
  int calls = 0;
};

TEST_F(CommEditorsTest, AddingAPortOffersItsNameInAnEditAndRenamingTakesTheEdit) {
  CommBlockIOEditor* ports = Ports(tx, true);
  ASSERT_EQ(ListRowCount(ports->list), 1);
  EXPECT_EQ(RowText(ports->list, 0), u"Вх");
  Command(ports, kCmdCommAdd);
  ASSERT_EQ(tx->InputCount(), 2);
  EXPECT_EQ(tx->height, 18 * 2 + 20);
  EXPECT_EQ(RowText(ports->list, 1), u"Вход2");
  EXPECT_EQ(SelectedListRow(ports->list), 1);
  HWND edit = reinterpret_cast<HWND>(ports->list->Send(LVM_GETEDITCONTROL));
  ASSERT_NE(edit, nullptr) << "the new row's name is being edited";
  wchar_t text[32] = {};
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(std::u16string(AsU16(text)), u"Вход2");
  // A name is one line: two lines pasted into it (Ctrl+V) are refused with a word, the name kept.
  ASSERT_TRUE(WriteClipboardText(edit, u"a\r\nb", 4));
  g_appDialogs.messages.clear();
  SendMessageW(edit, WM_CHAR, 0x16, 0);
  GetWindowTextW(edit, text, 32);
  EXPECT_EQ(std::u16string(AsU16(text)), u"Вход2");
  EXPECT_EQ(g_appDialogs.messages, std::vector<std::u16string>{kSeveralLinesRefusal});
  // Left as offered, the name is the offered one: the rows counted, or the next number no other
  // port's name has (two inputs "Вход3" nobody could tell apart in a packet's lists).
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  EXPECT_EQ(std::u16string(tx->inputs[1]->name), u"Вход2");
  tx->inputs[1]->SetName(u"Вход3");
  Command(ports, kCmdCommAdd);
  SendMessageW(reinterpret_cast<HWND>(ports->list->Send(LVM_GETEDITCONTROL)), WM_KEYDOWN, VK_ESCAPE, 0);
  PumpPending();
  EXPECT_EQ(std::u16string(tx->inputs[2]->name), u"Вход4");
  EXPECT_EQ(calls, 4) << "a change notice before each add and rename (the editor makes one step of the opening)";

  // Renaming to an empty text leaves the port without a name and the row empty.
  ports->list->SelectItem(0);
  Command(ports, kCmdCommEdit);
  edit = reinterpret_cast<HWND>(ports->list->Send(LVM_GETEDITCONTROL));
  ASSERT_NE(edit, nullptr);
  SetWindowTextW(edit, L"");
  SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  EXPECT_EQ(tx->inputs[0]->name, nullptr);
  EXPECT_EQ(RowText(ports->list, 0), u"");
  EXPECT_EQ(tx->height, 18 * 3 + 20) << "a rename does not resize";
}

// A data input renamed with the keys (F2, the name typed, Enter) to the name another input has, to
// one alike it (Latin "Bx" beside the Cyrillic "Вх"), or to one holding a character nobody sees is
// refused naming both, or the character: the port keeps its name and its row shows it (it took any
// name, and a packet's lists then offered two ports nobody told apart). A name of its own is
// taken, without the blank typed after it.
TEST_F(CommEditorsTest, ANameLikeAnotherInputsIsRefusedNamingBoth) {
  tx->AddDataInput(u"V", u"Вход данных");
  tx->AddDataInput(u"U", u"Вход данных");
  CommBlockIOEditor* ports = Ports(tx, true);
  SetForegroundWindow(host->hwnd);
  const struct {
    const wchar_t* typed;
    const char16_t* refusal;  // empty: taken
  } cases[] = {
      {L"V", u"Вход с названием \"V\" (латиница) уже существует!"},
      {L"Bx", u"Название \"Bx\" (латиница) похоже на название входа \"Вх\" (кириллица)!"},
      {L"U\uFFFC", u"Название входа не может содержать невидимый символ U+FFFC!"},
      {L"W ", u""},
  };
  for (const auto& c : cases) {
    g_appDialogs.messages.clear();
    ports->list->SelectItem(2);
    SetFocus(ports->list->hwnd);
    UserPress(VK_F2);
    ASSERT_NE(ports->list->Send(LVM_GETEDITCONTROL), 0) << Utf8(AsU16(c.typed)) << ": F2 edits the row";
    UserType(c.typed);
    UserPress(VK_RETURN);
    PumpPending();
    const std::u16string refusal = c.refusal;
    const std::u16string kept = refusal.empty() ? u"W" : u"U";
    EXPECT_EQ(g_appDialogs.messages, refusal.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{refusal})
        << Utf8(AsU16(c.typed));
    EXPECT_EQ(std::u16string(tx->inputs[2]->name), kept) << Utf8(AsU16(c.typed));
    EXPECT_EQ(RowText(ports->list, 2), kept) << Utf8(AsU16(c.typed));
  }
  EXPECT_EQ(calls, 1) << "the change notice came with the name taken";
}

TEST_F(CommEditorsTest, MovingEnablesByPlaceAndLinkedInputsKeepTheirLinks) {
  CommBlockIOEditor* ports = Ports(tx, true);
  Command(ports, kCmdCommAdd);
  SendMessageW(reinterpret_cast<HWND>(ports->list->Send(LVM_GETEDITCONTROL)), WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  auto* first = h.Add<blk::UARTReceiver>();
  first->AddDefaultPortsAndPacket();
  auto* second = h.Add<blk::UARTReceiver>();
  second->AddDefaultPortsAndPacket();
  BlockHarness::Connect(first, 0, tx, 0);
  BlockHarness::Connect(second, 0, tx, 1);
  blk::Input* was0 = tx->inputs[0];
  DataPacket* packet = tx->sendPackets.items[0];

  ports->list->SelectItem(0);
  PumpPending();
  EXPECT_FALSE(IsWindowEnabled(ports->upButton->hwnd)) << "the first row cannot go up";
  EXPECT_TRUE(IsWindowEnabled(ports->downButton->hwnd));
  Command(ports, kCmdCommUp);
  EXPECT_EQ(tx->inputs[0], was0);
  // Ctrl+Down moves the row, its port, its link and the packet's reference to it.
  PressKey(ports->list, VK_DOWN, true);
  EXPECT_EQ(tx->inputs[1], was0);
  EXPECT_EQ(tx->inputs[1]->connected.get(), first->outputs[0]);
  EXPECT_EQ(tx->inputs[0]->connected.get(), second->outputs[0]);
  EXPECT_EQ(packet->ItemAt(0)->GetPortIndex(), 1);
  EXPECT_EQ(RowText(ports->list, 1), u"Вх");
  EXPECT_EQ(SelectedListRow(ports->list), 1);
  EXPECT_FALSE(IsWindowEnabled(ports->downButton->hwnd)) << "the last row cannot go down";
  Command(ports, kCmdCommDown);
  EXPECT_EQ(tx->inputs[1], was0);
  PressKey(ports->list, VK_UP, true);
  EXPECT_EQ(tx->inputs[0], was0);
  EXPECT_EQ(packet->ItemAt(0)->GetPortIndex(), 0);
}

TEST_F(CommEditorsTest, DeletingAsksAndNoChangesNothing) {
  CommBlockIOEditor* ports = Ports(rx, false);
  ports->list->SelectItem(0);
  g_appDialogs.messageAnswer = IDNO;
  Command(ports, kCmdCommDelete);
  ASSERT_EQ(g_appDialogs.messages.size(), 1u);
  EXPECT_EQ(g_appDialogs.messages[0], u"Удалить выход данных?");
  EXPECT_EQ(rx->OutputCount(), 1);
  EXPECT_EQ(ListRowCount(ports->list), 1);
  EXPECT_EQ(calls, 0);
  g_appDialogs.messageAnswer = IDYES;
  Command(ports, kCmdCommDelete);
  EXPECT_EQ(rx->OutputCount(), 0);
  EXPECT_EQ(ListRowCount(ports->list), 0);
  EXPECT_EQ(rx->receivePackets.items[0]->ItemAt(0)->GetPortIndex(), -1);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(IsWindowEnabled(ports->deleteButton->hwnd));
}

TEST_F(CommEditorsTest, DeletingAnOutputMovesAReceivePulseWithItsPort) {
  auto* third = rx->AddDataOutput(u"Импульс", u"Выход данных");
  ASSERT_NE(third, nullptr);
  DataPacket* packet = rx->receivePackets.items[0];
  packet->mode = PACKET_ON_SYNC;
  packet->syncIndex = 1;
  CommBlockIOEditor* ports = Ports(rx, false);
  ports->list->SelectItem(0);
  // Ctrl+Del with the list focused.
  PressKey(ports->list, VK_DELETE, true);
  ASSERT_EQ(rx->OutputCount(), 1);
  EXPECT_EQ(packet->syncIndex, 0) << "the pulse stays on \"Импульс\"";
  EXPECT_EQ(rx->outputs[0], third);
}

TEST_F(CommEditorsTest, KeysActWithTheListFocused) {
  CommBlockIOEditor* ports = Ports(tx, true);
  PressKey(ports->list, VK_INSERT, true);
  EXPECT_EQ(tx->InputCount(), 2) << "Ctrl+Ins adds";
  SendMessageW(reinterpret_cast<HWND>(ports->list->Send(LVM_GETEDITCONTROL)), WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  PressKey(ports->list, VK_F2, false);
  EXPECT_NE(ports->list->Send(LVM_GETEDITCONTROL), 0) << "F2 renames";
}

TEST_F(CommEditorsTest, PacketRowsShowConditionsAndReceivePulses) {
  DataPacket* onChange = tx->AddPacket(true, u"");
  onChange->mode = PACKET_ON_CHANGE;
  tx->AddPacket(true, u"Синхро")->mode = PACKET_ON_SYNC;
  CommDataPacketListEditor* sendList = Packets(tx, true);
  struct Row {
    const char16_t* name;
    const char16_t* condition;
  } rows[] = {{u"Отправка байта", u"По таймеру"}, {u"Пакет", u"При изменении"}, {u"Синхро", u"По синхроимпульсу"}};
  ASSERT_EQ(ListRowCount(sendList->list), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(RowText(sendList->list, i), rows[i].name) << i;
    EXPECT_EQ(RowText(sendList->list, i, 1), rows[i].condition) << i;
  }
  DestroyWindow(host->hwnd);

  // A receive row names its pulse output only in the pulse mode and within the outputs.
  struct Pulse {
    int32_t mode, sync;
    const char16_t* shown;
  } pulses[] = {{PACKET_ON_SYNC, 0, u"Вых"}, {PACKET_BY_TIMER, 0, u""}, {PACKET_ON_SYNC, 1, u""},
                {PACKET_ON_SYNC, -1, u""}};
  for (const Pulse& p : pulses) {
    DataPacket* packet = rx->AddPacket(false, u"П");
    packet->mode = p.mode;
    packet->syncIndex = p.sync;
  }
  CommDataPacketListEditor* receiveList = Packets(rx, false);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(RowText(receiveList->list, i + 1, 1), pulses[i].shown) << i;
  EXPECT_EQ(calls, 0);
}

TEST_F(CommEditorsTest, PacketsAreAddedIntoTheirDialogAndDeletedAfterAQuestion) {
  CommDataPacketListEditor* packets = Packets(tx, true);
  EXPECT_FALSE(IsWindowEnabled(packets->editButton->hwnd));
  bool seen = false;
  DriveModal({[&] {
    auto* dialog = OpenForm<DataPacketDialog>();
    if (!dialog) return false;
    seen = dialog->packet == tx->sendPackets.items[1];
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  Command(packets, kCmdCommAdd);
  EXPECT_TRUE(seen) << "the new packet opens at once";
  ASSERT_EQ(tx->sendPackets.count, 2);
  EXPECT_EQ(tx->sendPackets.items[1]->name, u"Новый пакет");
  EXPECT_EQ(tx->sendPackets.items[1]->interval, 0.1);
  EXPECT_EQ(RowText(packets->list, 1), u"Новый пакет");
  EXPECT_EQ(RowText(packets->list, 1, 1), u"По таймеру");
  EXPECT_EQ(SelectedListRow(packets->list), 1);
  EXPECT_TRUE(IsWindowEnabled(packets->editButton->hwnd));
  // Enter on the list opens the selected packet.
  packets->list->SelectItem(0);
  seen = false;
  DriveModal({[&] {
    auto* dialog = OpenForm<DataPacketDialog>();
    if (!dialog) return false;
    seen = dialog->packet == tx->sendPackets.items[0];
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  PressKey(packets->list, VK_RETURN, false);
  EXPECT_TRUE(seen);
  packets->list->SelectItem(1);

  g_appDialogs.messageAnswer = IDNO;
  Command(packets, kCmdCommDelete);
  EXPECT_EQ(tx->sendPackets.count, 2);
  g_appDialogs.messageAnswer = IDYES;
  PressKey(packets->list, VK_DELETE, true);
  ASSERT_EQ(g_appDialogs.messages.size(), 2u);
  EXPECT_EQ(g_appDialogs.messages[1], u"Удалить пакет данных?");
  EXPECT_EQ(tx->sendPackets.count, 1);
  EXPECT_EQ(ListRowCount(packets->list), 1);
  EXPECT_EQ(calls, 2) << "a change notice before the add and before the deletion";
}

}  // namespace
