// The two panels of the UART dialog that edit a communication block in place: CommBlockIOEditor
// (its data ports) and CommDataPacketListEditor (its send or receive packets). Every change goes
// through the block's editing operations, after BlockDialog::NotifyChange; the panels only move
// texts and selections.
#pragma once
#include <windows.h>  // before any block header: it renames GetClassName

#include <string>

#include "app/block_dialog.h"
#include "comm/communication_block.h"
#include "ui/list_controls.h"
#include "ui/panel.h"

class CQelMenuItem2;
class CQelSpdBtn;

// Commands of the panels' speed buttons and context menus.
constexpr int kCmdCommAdd = 44496;
constexpr int kCmdCommEdit = 60695;  // rename a port, open a packet
constexpr int kCmdCommDelete = 56944;
constexpr int kCmdCommUp = 17434;
constexpr int kCmdCommDown = 17435;

// The list view of the communication editors: it takes every key while it has the focus, so that
// Enter reaches its context menu's shortcut instead of pressing the dialog's default button.
class CommListView : public CQelListView {
 public:
  using CQelListView::CQelListView;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// What the communication editors share: the raised gradient toolbar docked at the top (32 high)
// and its 28 x 28 speed buttons.
CQelPanel* AddCommToolbar(CQelContainer* parent, int width);
CQelSpdBtn* AddCommButton(CQelPanel* toolbar, int command, int image, const char16_t* hint);
// The selected row of a list view, or -1.
int SelectedListRow(CQelListView* list);
int ListRowCount(CQelListView* list);
// What the selection of a list allows: the selected row (-1 for none), and whether a row lies
// above it and below it to exchange places with.
struct ListRowMoves {
  int row;
  bool up;
  bool down;
};
ListRowMoves RowMovesOf(CQelListView* list);
// Enables a command on its speed button and on the list's context menu alike.
void EnableListCommand(CQelListView* list, CQelSpdBtn* button, int command, bool enabled);
// Whether a notice is the list's double click, or a change of its rows' state.
bool IsListDoubleClick(CQelListView* list, LPARAM notice);
bool IsListItemChange(LPARAM notice);
void SetListCellText(CQelListView* list, int row, int column, const char16_t* text);
// Shows the image resource as the list's small images.
void SetListImage(CQelListView* list, int imageId);
// Asks a Yes/No question owned by `owner`: true for Yes.
bool AskYesNo(HWND owner, const char16_t* text, const char16_t* caption);

// The data ports of a block (inputs for a transmitter, outputs for a receiver), one row each with
// the port record as its data.
class CommBlockIOEditor : public CQelPanel {
 public:
  CommBlockIOEditor(CQelContainer* parent, BlockDialog* host, bool inputs);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void Fill();
  void UpdateButtons();
  // Appends a port named as its row offers and starts editing that name.
  void AddPort();
  void RenamePort(int row, const char16_t* text);
  // Asks first; the packets' references follow (see CommunicationBlock::DeleteDataInput).
  void DeletePort(int row);
  void SwapPorts(int row, int target);

  int SelectedRow();
  int RowCount();
  // The block's index of the port in a row.
  int32_t PortIndex(int row) const { return row + (inputs ? block->fixedInputs : block->fixedOutputs); }
  int32_t DataPortCount() const;

  BlockDialog* host;
  blk::CommunicationBlock* block;
  bool inputs;
  CQelListView* list = nullptr;
  CQelSpdBtn* renameButton = nullptr;
  CQelSpdBtn* deleteButton = nullptr;
  CQelSpdBtn* upButton = nullptr;
  CQelSpdBtn* downButton = nullptr;
};

// The send (transmitter) or receive (receiver) packets of a block, one row each with the packet as
// its data; a packet opens in the packet dialog.
class CommDataPacketListEditor : public CQelPanel {
 public:
  CommDataPacketListEditor(CQelContainer* parent, BlockDialog* host, bool send);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void Fill();
  void UpdateButtons();
  // The row's name and second column from its packet.
  void WriteRow(int row);
  void AddPacket();
  void EditPacket(int row);
  void DeletePacket(int row);

  int SelectedRow();
  // What the second column shows: the send condition, or a receive packet's sync output name.
  std::u16string SecondColumn(const DataPacket* packet) const;

  BlockDialog* host;
  blk::CommunicationBlock* block;
  bool send;
  CQelListView* list = nullptr;
  CQelSpdBtn* editButton = nullptr;
  CQelSpdBtn* deleteButton = nullptr;
};
