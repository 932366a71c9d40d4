// The data packet dialog on a host dialog of the real main window: item rows and offsets through
// add, insert, moves and deletes, the condition and sync controls, OK and Отмена, the interval's
// arrows, the help page, and a screenshot of a packet with four fields.
#include <windows.h>
#include <commctrl.h>

#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/packet_test_dialog_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "comm_host_ui.h"
#include "comm/comm_editors_ui.h"
#include "comm/uart.h"
#include "model/ports.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/modal_steps_ui.h"
#include "support/screen_pixels_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

std::u16string Text(HWND window) {
  wchar_t buffer[128] = {};
  GetWindowTextW(window, buffer, 128);
  return AsU16(buffer);
}

std::u16string Cell(CQelListView* list, int row, int column) {
  wchar_t buffer[128] = {};
  LVITEMW item = {};
  item.iSubItem = column;
  item.pszText = buffer;
  item.cchTextMax = 128;
  list->Send(LVM_GETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
  return AsU16(buffer);
}

// The item and test dialogs that the commands open are closed with Отмена at once, as by a user
// who only looks: what they do is tested on their own. A test that answers them itself switches
// this off.
bool g_cancelSubDialogs = true;
void CALLBACK CancelSubDialogs(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_cancelSubDialogs) return;
  for (CQelForm* form : {static_cast<CQelForm*>(OpenForm<DataPacketItemDialog>()),
                         static_cast<CQelForm*>(OpenForm<DataPacketTestDialog>())})
    if (form && !form->closing) PostMessageW(form->hwnd, WM_CLOSE, kModalCancel, 0);
}

class PacketDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_cancelSubDialogs = true;
    cancelTimer = SetTimer(nullptr, 0, 10, CancelSubDialogs);
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    tx->AddDefaultPortsAndPacket();
    rx->AddDefaultPortsAndPacket();
    tx->AddDataInput(u"Такт", u"Вход данных");
    rx->AddDataOutput(u"Готово", u"Выход данных");
    g_appDialogs.helpTopics.clear();
  }
  void TearDown() override {
    KillTimer(nullptr, cancelTimer);
    if (host && IsWindow(host->hwnd)) DestroyWindow(host->hwnd);
    PumpPending();
  }
  // The dialog of a packet, shown but not run: its commands are sent to it.
  DataPacketDialog* Open(blk::CommunicationBlock* block, DataPacket* packet) {
    host = MakeCommHost(block, &calls, false);
    auto* dialog = new DataPacketDialog(host, packet);
    ShowWindow(dialog->hwnd, SW_SHOW);
    PumpPending();
    return dialog;
  }
  static void Command(DataPacketDialog* dialog, int command) {
    SendMessageW(dialog->hwnd, WM_COMMAND, static_cast<WPARAM>(command), 0);
    PumpPending();
  }
  // Offsets and type names of every row.
  static std::vector<std::u16string> Rows(DataPacketDialog* dialog) {
    std::vector<std::u16string> rows;
    for (int row = 0; row < ListRowCount(dialog->list); ++row)
      rows.push_back(Cell(dialog->list, row, 0) + u" " + Cell(dialog->list, row, 1));
    return rows;
  }

  BlockHarness h;
  blk::UARTTransmitter* tx = nullptr;
  blk::UARTReceiver* rx = nullptr;
  BlockDialog* host = nullptr;
  int calls = 0;
  UINT_PTR cancelTimer = 0;
};

TEST_F(PacketDialogTest, ItemRowsFollowAddInsertMovesAndDeletes) {
  DataPacket* packet = tx->AddPacket(true, u"Пустой");
  DataPacketDialog* dialog = Open(tx, packet);
  EXPECT_EQ(ListRowCount(dialog->list), 0);
  EXPECT_FALSE(IsWindowEnabled(dialog->insertButton->hwnd));
  Command(dialog, kCmdItemAdd);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT8"}));
  EXPECT_EQ(SelectedListRow(dialog->list), 0);
  EXPECT_EQ(calls, 1);

  // Inserting before the first row makes the new item the first; the old one moves down by its size.
  packet->ItemAt(0)->SetType(PACKET_UINT, 16);
  Command(dialog, kCmdItemEdit);  // the row shows the item again
  dialog->list->SelectItem(0);
  Command(dialog, kCmdItemInsert);
  ASSERT_EQ(packet->ItemCount(), 2);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT8", u"0001 UINT16"}));
  EXPECT_EQ(packet->ItemAt(0)->width, 8);
  EXPECT_EQ(reinterpret_cast<DataPacket::Item*>(dialog->list->GetItemData(0)), packet->ItemAt(0));
  EXPECT_EQ(SelectedListRow(dialog->list), 0);

  // Moves at the ends do nothing; in between, contents swap and the offsets follow.
  Command(dialog, kCmdItemUp);
  EXPECT_EQ(packet->ItemAt(0)->width, 8);
  Command(dialog, kCmdItemDown);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT16", u"0002 UINT8"}));
  EXPECT_EQ(SelectedListRow(dialog->list), 1);
  EXPECT_FALSE(IsWindowEnabled(dialog->downButton->hwnd));
  Command(dialog, kCmdItemDown);
  EXPECT_EQ(packet->ItemAt(1)->width, 8);
  LVITEMW none = {};
  none.stateMask = LVIS_SELECTED;
  dialog->list->Send(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&none));
  PumpPending();
  Command(dialog, kCmdItemUp);
  EXPECT_EQ(packet->ItemAt(0)->width, 16) << "no selection, no move";

  // Deleting a middle item selects the row now at its place; the last, the new last row; the only
  // one leaves an empty list.
  Command(dialog, kCmdItemAdd);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT16", u"0002 UINT8", u"0003 UINT8"}));
  packet->ItemAt(2)->SetType(PACKET_UINT, 32);
  Command(dialog, kCmdItemEdit);
  dialog->list->SelectItem(1);
  Command(dialog, kCmdItemDelete);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT16", u"0002 UINT32"}));
  EXPECT_EQ(SelectedListRow(dialog->list), 1);
  Command(dialog, kCmdItemDelete);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT16"}));
  EXPECT_EQ(SelectedListRow(dialog->list), 0);
  // Del with the list focused.
  SetFocus(dialog->list->hwnd);
  SendMessageW(dialog->list->hwnd, WM_KEYDOWN, VK_DELETE, 0);
  PumpPending();
  EXPECT_EQ(packet->ItemCount(), 0);
  EXPECT_EQ(ListRowCount(dialog->list), 0);
  EXPECT_FALSE(IsWindowEnabled(dialog->deleteButton->hwnd));
  EXPECT_EQ(calls, 7) << "a change notice before each add, move and deletion";
}

TEST_F(PacketDialogTest, SendConditionsLabelTheIntervalAndShowTheSyncInput) {
  DataPacket* packet = tx->sendPackets.items[0];
  packet->syncIndex = 1;
  DataPacketDialog* dialog = Open(tx, packet);
  EXPECT_EQ(Text(dialog->nameEdit->hwnd), u"Отправка байта");
  struct Case {
    int condition;
    const char16_t* label;
    bool syncShown;
  } cases[] = {{2, u"Но не чаще чем (сек):", true}, {1, u"Но не чаще чем (сек):", false},
               {0, u"Интервал отправки (сек):", false}};
  for (const Case& c : cases) {
    dialog->conditionList->Send(CB_SETCURSEL, static_cast<WPARAM>(c.condition));
    SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(dialog->conditionList->hwnd));
    EXPECT_EQ(Text(dialog->intervalLabel->hwnd), c.label) << c.condition;
    EXPECT_EQ(IsWindowVisible(dialog->syncList->hwnd) != FALSE, c.syncShown) << c.condition;
  }
  // The sync list holds the data inputs; the stored index is selected.
  ASSERT_EQ(dialog->syncList->Send(CB_GETCOUNT), 2);
  EXPECT_EQ(dialog->syncList->Send(CB_GETCURSEL), 1);
  EXPECT_EQ(dialog->syncList->Send(CB_GETITEMDATA, 1), 1);

  // The arrows double and halve within 1e-16 .. 1e16.
  CQelSpinEdit* interval = dialog->intervalEdit;
  interval->SetValue(0.01);
  ClickSpinArrow(interval, true);
  EXPECT_DOUBLE_EQ(interval->GetValue(), 0.02);
  ClickSpinArrow(interval, false);
  ClickSpinArrow(interval, false);
  EXPECT_DOUBLE_EQ(interval->GetValue(), 0.005);
  interval->SetValue(1e16);
  ClickSpinArrow(interval, true);
  EXPECT_EQ(interval->GetValue(), 1e16);
  interval->SetValue(1e-16);
  ClickSpinArrow(interval, false);
  EXPECT_EQ(interval->GetValue(), 1e-16);

  Command(dialog, kCmdBlockHelp);
  ASSERT_EQ(g_appDialogs.helpTopics.size(), 1u);
  EXPECT_EQ(g_appDialogs.helpTopics[0], u"Z:\\dalv2023.chm::/DataPacketDialog.html");

  // OK by the timer keeps the stored sync input; name, mode and interval are taken.
  dialog->intervalEdit->SetValue(0.25);
  SetWindowTextW(dialog->nameEdit->hwnd, L"");
  Command(dialog, kCmdPacketOk);
  EXPECT_EQ(packet->mode, PACKET_BY_TIMER);
  EXPECT_EQ(packet->interval, 0.25);
  EXPECT_EQ(packet->syncIndex, 1);
  EXPECT_EQ(packet->name, u"");
  EXPECT_EQ(calls, 1);

}

// A number in the value column is shown whole, its exponent included (cut, 2^60 read like 1.15):
// the column is as wide as the list itself would make it for the numbers.
TEST_F(PacketDialogTest, TheValueColumnShowsNumbersWhole) {
  DataPacket* packet = tx->sendPackets.items[0];
  DataPacket::Item* real = packet->firstItem;
  real->SetType(PACKET_FLOAT, 64);
  real->SetConstantDouble(1152921504606846976.0);
  DataPacket::Item* dec = packet->AddItem();
  dec->SetType(PACKET_DEC, -1);
  dec->SetConstantDouble(-1.7976931348623157e308);
  DataPacketDialog* dialog = Open(tx, packet);
  ASSERT_EQ(ListRowCount(dialog->list), 2);
  EXPECT_EQ(Cell(dialog->list, 0, 2), u"1.152921504606847e+18");
  EXPECT_EQ(Cell(dialog->list, 1, 2), u"-1.797693e+308");
  EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"packet_dialog_numbers_whole.png"));
  // As drawn, not only as the column's width says: the ink of the first row's value reaches the
  // end of its whole text, where a cut one ends in "..." a fifth of it short. The column's divider
  // dragged with the mouse to the left cuts it, and dragged back shows it whole again.
  const int textWidth = static_cast<int>(
      dialog->list->Send(LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(L"1.152921504606847e+18")));
  auto inkEnd = [dialog] {
    RECT cell = {LVIR_LABEL, 2, 0, 0};
    dialog->list->Send(LVM_GETSUBITEMRECT, 0, reinterpret_cast<LPARAM>(&cell));
    MapWindowPoints(dialog->list->hwnd, nullptr, reinterpret_cast<POINT*>(&cell), 2);
    const std::vector<uint32_t> pixels = StillScreenPixels(cell, 2000);
    const int width = cell.right - cell.left;
    int end = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t p = pixels[i];
      const bool ink = ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 3 * 0x60;
      if (ink) end = std::max(end, static_cast<int>(i % width) + 1);
    }
    return end;
  };
  EXPECT_GE(inkEnd(), textWidth) << "the first row's value drawn whole";
  SetForegroundWindow(dialog->hwnd);
  HWND header = reinterpret_cast<HWND>(dialog->list->Send(LVM_GETHEADER));
  RECT column;
  Header_GetItemRect(header, 2, &column);
  const POINT divider = {column.right - 1, (column.top + column.bottom) / 2};
  UserDrag(header, divider, {divider.x - 60, divider.y});
  EXPECT_LT(inkEnd(), textWidth) << "cut by the divider's drag";
  UserDrag(header, {divider.x - 60, divider.y}, divider);
  EXPECT_GE(inkEnd(), textWidth) << "whole again";
  const LRESULT shown = dialog->list->Send(LVM_GETCOLUMNWIDTH, 2);
  dialog->list->Send(LVM_SETCOLUMNWIDTH, 2, LVSCW_AUTOSIZE);
  EXPECT_GE(shown, dialog->list->Send(LVM_GETCOLUMNWIDTH, 2)) << "the widest number fits";
  DestroyWindow(dialog->hwnd);
}

// An interval a double holds only as 0 is refused for that, not as a number not above zero:
// typed with the keys and left by Tab.
TEST_F(PacketDialogTest, AnIntervalMadeZeroIsRefusedForIt) {
  DataPacketDialog* dialog = Open(tx, tx->sendPackets.items[0]);
  SetForegroundWindow(dialog->hwnd);
  g_appDialogs.messages.clear();
  RECT r;
  GetClientRect(dialog->intervalEdit->hwnd, &r);
  UserClick(dialog->intervalEdit->hwnd, {8, r.bottom / 2});
  UserPress(VK_END);
  UserPress(VK_HOME, {VK_SHIFT});
  UserType(L"1e-400");
  UserPressInProgramLoop(VK_TAB);
  PumpPending();
  EXPECT_EQ(g_appDialogs.messages,
            std::vector<std::u16string>{u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""});
  DestroyWindow(dialog->hwnd);
}

TEST_F(PacketDialogTest, ReceivePulseBoxDecidesTheModeAndOkTakesTheSyncOutput) {
  DataPacket* packet = rx->receivePackets.items[0];
  DataPacketDialog* dialog = Open(rx, packet);
  EXPECT_EQ(dialog->conditionList, nullptr);
  EXPECT_FALSE(dialog->syncCheck->IsChecked());
  EXPECT_FALSE(IsWindowVisible(dialog->syncList->hwnd));
  dialog->syncCheck->Send(BM_SETCHECK, BST_CHECKED);
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->syncCheck->hwnd));
  EXPECT_TRUE(IsWindowVisible(dialog->syncList->hwnd));
  ASSERT_EQ(dialog->syncList->Send(CB_GETCOUNT), 2);
  dialog->syncList->Send(CB_SETCURSEL, 1);
  Command(dialog, kCmdPacketOk);
  EXPECT_EQ(packet->mode, PACKET_ON_SYNC);
  EXPECT_EQ(packet->syncIndex, 1);

  // Unticked, OK sets the mode back to 0 and keeps the index.
  DestroyWindow(host->hwnd);
  PumpPending();
  dialog = Open(rx, packet);
  EXPECT_TRUE(dialog->syncCheck->IsChecked());
  dialog->syncCheck->Send(BM_SETCHECK, BST_UNCHECKED);
  Command(dialog, kCmdPacketOk);
  EXPECT_EQ(packet->mode, PACKET_BY_TIMER);
  EXPECT_EQ(packet->syncIndex, 1);
}

TEST_F(PacketDialogTest, CancelKeepsItemEditsAndDropsTheName) {
  DataPacket* packet = tx->sendPackets.items[0];
  host = MakeCommHost(tx, &calls, false);
  DriveModal({[&] {
    auto* dialog = OpenForm<DataPacketDialog>();
    if (!dialog) return false;
    SendMessageW(dialog->hwnd, WM_COMMAND, kCmdItemAdd, 0);
    SetWindowTextW(dialog->nameEdit->hwnd, L"Другое имя");
    PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  EXPECT_EQ(RunDataPacketDialog(host, packet), kModalCancel);
  PumpPending();
  EXPECT_EQ(packet->ItemCount(), 2);
  EXPECT_EQ(packet->name, u"Отправка байта");
  EXPECT_EQ(calls, 1);
}

TEST_F(PacketDialogTest, ScreenshotOfAPacketWithFourFields) {
  DataPacket* packet = tx->sendPackets.items[0];
  packet->ItemAt(0)->comment = u"Значение входа";
  DataPacket::Item* start = packet->InsertItem(0);
  start->SetType(PACKET_UINT, 8);
  start->SetConstantInt(0x55);
  start->comment = u"Начало пакета";
  DataPacket::Item* length = packet->AddItem();
  length->SetType(PACKET_UINT, 16);
  length->SetLength(0);
  DataPacket::Item* crc = packet->AddItem();
  crc->SetType(PACKET_UINT, 16);
  ChecksumParams params;
  crc->SetChecksum(params);
  crc->comment = u"Контрольная сумма";
  DataPacketDialog* dialog = Open(tx, packet);
  ASSERT_EQ(ListRowCount(dialog->list), 4);
  dialog->list->SelectItem(1);
  PumpPending();
  EXPECT_TRUE(SaveScreenshot(dialog->hwnd, u"packet_dialog_four_fields.png"));
}

}  // namespace

// The edit command opens the item dialog; after its OK the packet dialog rewrites the row and the
// offsets of the rows after it. "Тест" opens the test dialog over the packet.
TEST_F(PacketDialogTest, ItemDialogOkRewritesTheRowAndTheOffsets) {
  g_cancelSubDialogs = false;
  DataPacket* packet = tx->AddPacket(true, u"Два");
  packet->AddItem();
  packet->AddItem();
  DataPacketDialog* dialog = Open(tx, packet);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT8", u"0001 UINT8"}));
  bool tested = false;
  DriveModal({
      [&] {
        auto* item = OpenForm<DataPacketItemDialog>();
        if (!item) return false;
        item->widthBox->Send(CB_SETCURSEL, 1);  // UINT16
        SendMessageW(item->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(item->widthBox->hwnd));
        SendMessageW(item->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(item->okButton->hwnd));
        return true;
      },
      [&] {
        auto* test = OpenForm<DataPacketTestDialog>();
        if (!test) return false;
        tested = test->packet == packet;
        PostMessageW(test->hwnd, WM_CLOSE, kModalCancel, 0);
        return true;
      },
  });
  dialog->list->SelectItem(0);
  Command(dialog, kCmdItemEdit);
  EXPECT_EQ(Rows(dialog), (std::vector<std::u16string>{u"0000 UINT16", u"0002 UINT8"}));
  SendMessageW(dialog->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->testButton->hwnd));
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  EXPECT_TRUE(tested);
}
