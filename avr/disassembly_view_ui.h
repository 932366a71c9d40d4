// AVRDisassembler: the AVR debugger's code view. It lists the whole program memory of a core, one
// line per word, with labels, breakpoints and the program-counter line; the margin toggles
// breakpoints and drags the program counter, and hints show the operands' values.
#pragma once
#include <windows.h>

#include <cstdint>

#include "avr/code_listing.h"
#include "ui/control.h"

namespace avr {
class AVR;
}
class CQelContainer;

// Commands of the view's context menu; the debugger around the view carries them out.
enum AvrDebugCommand : int {
  kAvrCmdRun = 0x7A51,
  kAvrCmdStep = 0x7A52,
  kAvrCmdStepInto = 0x7A53,
  kAvrCmdBreakpoint = 0x7A54,
};

class AVRDisassembler : public CQelControl {
 public:
  // A visible, fill-docked child of `parent` showing `core` (not owned), marked at once.
  AVRDisassembler(CQelContainer* parent, avr::AVR* core);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Rebuilds the line flags from the program memory and the symbols (every breakpoint goes),
  // top line 0. Run after every change of the firmware or of the device.
  void MarkInstructions();
  // Keeps the top line within the program memory, sets the scroll bar, forgets the context line.
  void UpdateScrollRange();
  void Paint(HDC dc);
  // Invalidates a word's line when it is visible.
  void InvalidateLine(uint32_t word);
  avr::DisasmHit HitTest(int x, int y);
  // Drags the program counter, or sets the hint and the cursor for what lies under the point.
  void OnMouseMove(int x, int y);

  // For the debugger: the breakpoint of a word (none beyond the marked words), and the view
  // scrolled so that a word's line shows (after a step, to follow the program counter).
  bool HasBreakpoint(uint32_t word) const { return lineFlags.Has(word, avr::kLineBreakpoint); }
  void ToggleBreakpoint(uint32_t word);
  void ShowLine(uint32_t word);

  avr::AVR* core;
  bool draggingPc = false;
  uint32_t topLine = 0;  // 32 bits: every word of the largest program memory is reachable
  int32_t contextLine = -1;
  avr::LineFlags lineFlags;

 private:
  int VisibleLines();
  // Scrolls the window contents to a new top line and moves the bar along.
  void ScrollToTop(uint32_t newTop);
};

// Width in pixels of an 8-bit (Windows-1251) text in the code view's font on the screen; 0 for a
// null or empty text.
int MeasureCodeText(const char* text);
