// MemoryViewer: a hex dump of a block of memory, 16 bytes a row with their characters; a click on
// a byte opens the modal box "Правка байта" to change it.
#pragma once
#include <windows.h>

#include <cstdint>

#include "ui/control.h"

namespace avr {
class AVR;
}
class CQelContainer;

class MemoryViewer : public CQelControl {
 public:
  // A visible child filling `parent` that shows `size` bytes from `bytes` (not owned). The
  // debugger points a view at other memory by creating it again.
  MemoryViewer(CQelContainer* parent, uint8_t* bytes, uint64_t byteCount);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void UpdateScrollRange();
  // Tells the core about edits of its module registers (null: nobody is told).
  void SetCore(avr::AVR* changedCore) { core = changedCore; }
  // Opens the edit box for the byte at `index`, on its hexadecimal digits or its character; true
  // when the user confirmed and the byte was written.
  bool EditByte(uint64_t index, bool character);

  int32_t characterWidth = 0;
  uint8_t* data;
  uint64_t size;
  uint64_t top = 0;
  int32_t hoveredByte = -1;

 private:
  void Paint(HDC dc);
  void ScrollToRow(int64_t row);

  avr::AVR* core = nullptr;
};
