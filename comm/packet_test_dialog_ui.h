// The packet test dialog: the bytes a packet would carry, as a hex dump beside a grid of its items
// in which the values of the port arguments are set by hand. Pointing at bytes highlights the item
// that made them; selecting an item highlights its bytes. A long argument is cut in its bounded
// column and told whole in the grid's hint.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "comm/data_packet.h"
#include "comm/packet_dump_layout.h"
#include "ui/form.h"

class CQelGrid;
class CQelPaintBox;
struct GridNotifyRecord;
namespace blk {
class Input;
}

class DataPacketTestDialog : public CQelForm {
 public:
  // A modal form owned by `parent`; the caller runs it with ShowModal. While it lives, the block's
  // inputs read its test values (a send packet).
  DataPacketTestDialog(CQelForm* parent, DataPacket* packet);
  // Gives the inputs back their normal reading: clears exactly the pointers it set.
  ~DataPacketTestDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  DataPacket* packet;
  CQelGrid* grid = nullptr;
  CQelPaintBox* dump = nullptr;
  std::vector<DataPacket::Item*> rows;  // grid row r shows rows[r - 1]
  std::vector<double> testValues;       // a send packet's, one per input of the block
  int32_t highlighted = -1;
  PacketByteRange highlight;
  PacketDumpLayout layout{8};
  std::vector<uint8_t> shownBytes;  // what the dump showed when it was last painted

 private:
  LRESULT OnGridNotify(int code, const GridNotifyRecord& record);
  // The port a row's item reads or writes, -1 when it has none that is valid.
  int32_t PortOf(int row) const;
  void Highlight(int32_t item);
  // The argument column's cell drawn in one line, cut with "..." when the column is narrower.
  void DrawArgument(const GridNotifyRecord& record);
  // The whole argument text under a grid point when its cell shows it cut; empty otherwise.
  std::u16string CutArgumentAt(int x, int y);
  // Repaints the dump from the packet's present encoding.
  void ShowNewBytes();
  void PaintDump(HDC dc);
  void Hover(int x, int y);
  void FitToTexts(int splitterWidth);

  std::vector<blk::Input*> pointed_;
  std::u16string cellText_;
  bool ready_ = false;
};
