// DataPacketDialog: the modal editor of one packet of a UART block: its name, when a send packet
// goes out (or the sync pulse of a receive packet), and its items with their byte offsets. Item
// edits change the packet at once; the name and the conditions wait for "OK".
#pragma once
#include <windows.h>  // before any block header: it renames GetClassName

#include "app/block_dialog.h"
#include "comm/data_packet.h"
#include "ui/form.h"

class CQelCheckBox;
class CQelComboBox;
class CQelEdit;
class CQelLabel;
class CQelListView;
class CQelPanel;
class CQelSpdBtn;
class CQelSpinEdit;

// Commands of the item list's buttons and menu, and of "OK".
constexpr int kCmdItemAdd = 2781;
constexpr int kCmdItemInsert = 24858;
constexpr int kCmdItemEdit = 60695;
constexpr int kCmdItemDelete = 56944;
constexpr int kCmdItemUp = 35242;
constexpr int kCmdItemDown = 26271;
constexpr int kCmdPacketOk = 30634;

class DataPacketDialog : public CQelForm {
 public:
  // Builds the window, owned by the host dialog; ShowModal runs it and the window frees it.
  DataPacketDialog(BlockDialog* host, DataPacket* packet);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void UpdateButtons();
  void UpdateSyncControls();
  // Offsets of every row from the packet's items before it.
  void UpdateOffsets();
  void AddItem();
  // A new item before the selected one, edited at once.
  void InsertItem();
  void EditItem(int row);
  // No question: the item goes, the row at its place (or the new last row) is selected.
  void DeleteItem(int row);
  void SwapItems(int row, int target);
  // The OK action: name and conditions into the packet, then the dialog closes with OK.
  void Apply();
  int SelectedRow();

  BlockDialog* host;
  DataPacket* packet;
  CQelPanel* settings = nullptr;
  CQelEdit* nameEdit = nullptr;
  CQelComboBox* conditionList = nullptr;   // send packets
  CQelLabel* intervalLabel = nullptr;      // send packets
  CQelSpinEdit* intervalEdit = nullptr;    // send packets
  CQelCheckBox* syncCheck = nullptr;       // receive packets
  CQelLabel* syncLabel = nullptr;
  CQelComboBox* syncList = nullptr;
  CQelListView* list = nullptr;
  CQelSpdBtn* insertButton = nullptr;
  CQelSpdBtn* editButton = nullptr;
  CQelSpdBtn* deleteButton = nullptr;
  CQelSpdBtn* upButton = nullptr;
  CQelSpdBtn* downButton = nullptr;
  CQelSpdBtn* testButton = nullptr;
  bool ready = false;

 private:
  void BuildSettings();
  void BuildToolbar();
  void BuildBottom();
  void BuildList();
  // The row's type, value and comment from its item, which becomes the row's data.
  void WriteRow(int row, DataPacket::Item* item);
};

// Shows the packet in a DataPacketDialog of the host: the modal result.
int RunDataPacketDialog(BlockDialog* host, DataPacket* packet);

// The item and the test dialogs that the packet dialog opens (comm/packet_item_dialog_ui.cpp,
// comm/packet_test_dialog_ui.cpp): the modal result.
int RunPacketItemDialog(DataPacketDialog* parent, BlockDialog* host, DataPacket::Item* item);
int RunPacketTestDialog(DataPacketDialog* parent, DataPacket* packet);
