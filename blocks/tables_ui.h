// The table blocks' dialogs: a grid of expression texts, one row per point, with row commands,
// the interpolation and the second flag, the table to and from the clipboard, export and import.
#pragma once
#include <windows.h>  // before any block header: it renames GetClassName

#include "app/block_dialog.h"
#include "blocks/table_dialog_rules.h"
#include "blocks/tables.h"
#include "blocks/text_table.h"

class CMemoryStream;
class CQelButton;
class CQelCheckBox;
class CQelComboBox;
class CQelMenuItem2;
class CQelSpdBtn;
class CQelStringGrid;

namespace blk {

constexpr int CMD_ROW_INSERT = 44504;
constexpr int CMD_ROW_DELETE = 56952;
constexpr int CMD_ROW_UP = 4420;
constexpr int CMD_ROW_DOWN = 21865;

// What tells the two dialogs apart.
struct TableDialogKind {
  const char16_t* xHeader;
  const char16_t* yHeader;
  const char16_t* tableHeader;  // the first line of the copied and exported table
  const char16_t* flagCaption;
  int comboWidth;
  bool timeColumn;              // x is a time: no negative values
};

// The dialog of either table block over the block's cells and its two flags. The grid holds the
// table as texts (row 0 the header, row i the point i - 1); the block changes only at an accepted
// OK, which checks every cell first and then writes them all.
class TableDialog : public BlockDialog {
 public:
  TableDialog(Block* block, PointTable& table, bool& linear, bool& flag, const TableDialogKind& kind,
              ChangeCallback onChange, void* userValue);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void UpdateRowCommands();
  // What a pasted or imported number in the column must be (the generator's times are no negatives).
  NumberFieldRule ColumnRule(int column) const { return CellRule(column == 0 && kind_.timeColumn); }
  // The paste button is enabled while the clipboard holds a text.
  void UpdatePasteButton();
  // Adds empty rows at the grid's end, none of them a stored point's.
  void AppendRows(int rows);
  // The table the copy and the export write, a cell being typed ended first.
  GridTable Table();
  bool WriteTable(CStream* stream);
  // The OK action: true when the block took the table (the dialog then closes with 1).
  bool Apply();
  // Replaces the grid's rows by the pairs of the text; the grid stays unchanged unless kImported.
  TableImport ImportTable(const TextTableReader& reader);
  void ImportTableFromFile();
  void CopyTable();
  void PasteTable();
  void ExportTable();

  CQelSpdBtn* addButton = nullptr;
  CQelSpdBtn* deleteButton = nullptr;
  CQelSpdBtn* upButton = nullptr;
  CQelSpdBtn* downButton = nullptr;
  CQelSpdBtn* copyButton = nullptr;
  CQelSpdBtn* pasteButton = nullptr;
  CQelSpdBtn* exportButton = nullptr;
  CQelSpdBtn* importButton = nullptr;
  CQelButton* okButton = nullptr;
  CQelStringGrid* grid = nullptr;
  CQelCheckBox* flagBox = nullptr;
  CQelComboBox* interpolationBox = nullptr;

 private:
  void BuildToolbar();
  void BuildBottomPanel();
  void BuildGrid();
  void RunRowCommand(int command);
  bool EndCellEdit();
  void ShowError(HWND owner, const char16_t* text);
  void ShowCheckFailure(const TableCheck& check);

  PointTable& table_;
  StoredRows storedRows_;  // the stored point each grid row shows
  bool& linear_;
  bool& flag_;
  const TableDialogKind& kind_;
};

class TabletNonlinearDialog : public TableDialog {
 public:
  TabletNonlinearDialog(TabletNonlinear* block, ChangeCallback onChange, void* userValue);
};

class TabletGeneratorDialog : public TableDialog {
 public:
  TabletGeneratorDialog(TabletGenerator* block, ChangeCallback onChange, void* userValue);
};

}  // namespace blk
