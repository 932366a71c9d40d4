// The AVR code view's window: painting the visible lines, the margin's breakpoints and program
// counter drag, operand hints, scrolling and the context menu.
#include "avr/disassembly_view_ui.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "avr/avr.h"
#include "avr/view_paint_ui.h"
#include "avr/disassembler.h"
#include "model/format.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"

namespace {

using namespace avr::listing;

// Paints program memory as a listing and turns mouse, wheel and scroll bar input into changes of
// the view. topLine ties the parts together: painting, hit testing and invalidation convert
// between words and pixel rows through it, one row per word. Marking fills lineFlags from flash
// and symbols, and painting reads those flags to decide which rows carry a label, a breakpoint or
// an instruction. Marking has to come first, since without flags only the column backgrounds are
// painted.
constexpr COLORREF kMarginGrey = RGB(170, 170, 170);
constexpr COLORREF kAddressBack = RGB(224, 224, 153);
constexpr COLORREF kPcAddressBack = RGB(208, 208, 119);
constexpr COLORREF kPcCodeBack = RGB(224, 224, 224);
constexpr COLORREF kBreakpointColor = RGB(102, 0, 0);
constexpr COLORREF kAddressColor = RGB(51, 204, 85);
constexpr COLORREF kLabelColor = RGB(0, 153, 0);
constexpr COLORREF kMnemonicColor = RGB(0, 0, 255);
constexpr int kInitialSize = 400;
constexpr int kFontHeight = -12;
constexpr int kRunImage = 145;

// The view's font, shared with MeasureCodeText.
CQelFont* CodeFont() { return CourierFont(kFontHeight); }

// The margin's 2 x 2 checker of grey and white, made once per process.
HBRUSH MarginBrush() {
  static HBRUSH brush = [] {
    // One WORD per row, as CreateBitmap wants 16-bit aligned rows. A 0 bit is painted in the DC's
    // text colour and a 1 bit in its background colour.
    const WORD bits[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP pattern = CreateBitmap(8, 8, 1, 1, bits);
    HBRUSH made = CreatePatternBrush(pattern);
    DeleteObject(pattern);
    return made;
  }();
  return brush;
}

void FillColor(HDC dc, int left, int top, int right, int bottom, COLORREF color) {
  HBRUSH brush = CreateSolidBrush(color);
  FillRectWithBrush(dc, left, top, right, bottom, brush);
  DeleteObject(brush);
}

// An 8-bit text of the listing (Windows-1251, as the map file gives names) at (x, y).
void DrawCodeText(HDC dc, int x, int y, const char* text, COLORREF color) {
  // The converted copy belongs to this function and must go back through free.
  char16_t* wide = Cp1251ToWide(text);
  if (!wide) return;
  ::SetTextColor(dc, color);
  TextOutW(dc, x, y, AsWide(wide), static_cast<int>(std::char_traits<char16_t>::length(wide)));
  std::free(wide);
}

}  // namespace

int MeasureCodeText(const char* text) {
  if (!text || !*text) return 0;
  char16_t* wide = Cp1251ToWide(text);
  if (!wide) return 0;
  const SIZE size = MeasureText(CodeFont(), wide, 0);
  std::free(wide);
  return size.cx;
}

// The core is stored before Create, because sizing and painting read it. Marking comes last, when
// the window exists and its scroll bar can be set.
AVRDisassembler::AVRDisassembler(CQelContainer* parent, avr::AVR* shownCore) : core(shownCore) {
  font = CodeFont();
  font->AddRef();
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL, QEL_POS_FILL, kInitialSize,
         kInitialSize, parent);
  contextMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(contextMenu, u"Запуск\tF5", kRunImage, kAvrCmdRun, VK_F5, 0);
  new CQelMenuItem2(contextMenu, u"Шаг\tF10", 0, kAvrCmdStep, VK_F10, 0);
  new CQelMenuItem2(contextMenu, u"Шаг с заходом\tF11", 0, kAvrCmdStepInto, VK_F11, 0);
  new CQelMenuItem2(contextMenu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(contextMenu, u"Установить/убрать точку останова\tF9", 0, kAvrCmdBreakpoint, VK_F9, 0);
  MarkInstructions();
}

void AVRDisassembler::MarkInstructions() {
  // The avr:: prefix matters: the bare name would find this method instead of the free function.
  lineFlags = avr::MarkInstructions(core->flash, core->flashWords, core->symbols);
  topLine = 0;
  UpdateScrollRange();
  Repaint(false);
}

// Counts whole rows only; Paint rounds up instead, so a row cut by the bottom edge is still drawn.
int AVRDisassembler::VisibleLines() { return GetClientHeight() / kLineHeight; }

void AVRDisassembler::UpdateScrollRange() {
  // Cleared even without a window, since the remembered word may no longer exist after a change of
  // firmware.
  contextLine = -1;
  if (!hwnd) return;
  const int visible = VisibleLines();
  topLine = avr::ClampTopLine(topLine, core->flashWords, static_cast<uint32_t>(visible));
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  // SIF_DISABLENOSCROLL greys the bar when everything fits instead of hiding it, so the client
  // width stays the same.
  info.fMask = SIF_ALL | SIF_DISABLENOSCROLL;
  info.nMin = 0;
  info.nMax = static_cast<int>(core->flashWords);
  info.nPage = static_cast<UINT>(visible);
  info.nPos = static_cast<int>(topLine);
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void AVRDisassembler::InvalidateLine(uint32_t word) {
  // Words above the top must leave here, or the unsigned subtraction below would wrap. The 64-bit
  // product keeps a far word from overflowing.
  if (!hwnd || word < topLine) return;
  const int64_t top = static_cast<int64_t>(word - topLine) * kLineHeight;
  const int height = GetClientHeight();
  if (top >= height) return;
  RECT strip = {0, static_cast<int>(top), GetClientWidth(), static_cast<int>(top) + kLineHeight};
  InvalidateRect(hwnd, &strip, FALSE);
}

void AVRDisassembler::ToggleBreakpoint(uint32_t word) {
  if (lineFlags.Toggle(word, avr::kLineBreakpoint)) InvalidateLine(word);
}

// Does not clamp, so callers pass a top line already within range. The bar is set even when
// nothing moved, which puts its thumb back in step with topLine.
void AVRDisassembler::ScrollToTop(uint32_t newTop) {
  const int64_t moved = static_cast<int64_t>(topLine) - newTop;
  topLine = newTop;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = static_cast<int>(topLine);
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  if (moved == 0) return;
  // Beyond one client height no painted row can be reused, so the whole window is redrawn.
  // Otherwise the pixels are shifted and only the uncovered strip is invalidated: going from top
  // 100 to 103 gives moved = -3 and shifts the contents up three rows.
  if (moved * kLineHeight > GetClientHeight() || -moved * kLineHeight > GetClientHeight()) {
    InvalidateRect(hwnd, nullptr, FALSE);
  } else {
    ScrollWindowEx(hwnd, 0, static_cast<int>(moved) * kLineHeight, nullptr, nullptr, nullptr, nullptr,
                   SW_INVALIDATE);
  }
}

void AVRDisassembler::ShowLine(uint32_t word) {
  const uint32_t visible = static_cast<uint32_t>(VisibleLines());
  // With topLine 100 and 30 visible rows, word 129 leaves the view alone and word 130 scrolls.
  if (word >= topLine && word - topLine < visible) return;
  topLine = word;
  UpdateScrollRange();
  Repaint(false);
}

avr::DisasmHit AVRDisassembler::HitTest(int x, int y) {
  // Measures with the same font that Paint uses, so the hit areas match the drawn text.
  return avr::HitTestListing(*core, lineFlags, topLine, x, y, MeasureCodeText);
}

void AVRDisassembler::OnMouseMove(int x, int y) {
  if (draggingPc) {
    cursor = kMoveCursor;
    // The pointer may be above or below the listing during a drag, so the line is clamped to the
    // first or last word. The check for an empty flash must precede flashWords - 1, which would
    // wrap.
    int64_t line = avr::LineAtY(y, topLine);
    if (line < 0) line = 0;
    if (core->flashWords == 0) return;
    if (line >= core->flashWords) line = core->flashWords - 1;
    const uint32_t word = static_cast<uint32_t>(line);
    // Only onto the first word of an instruction: a second word is no place to run from.
    if (word == core->pc || !lineFlags.Has(word, avr::kLineInstruction)) return;
    // Both rows are invalidated, the old one before pc is overwritten, so the earlier marker is
    // erased. The message goes out last and synchronously, so its receiver already finds the new
    // pc in the core.
    InvalidateLine(core->pc);
    core->pc = word;
    InvalidateLine(word);
    SendMessageW(GetOwnerForm(hwnd), QM_AVR_PC_MOVED, 0, 0);
    return;
  }
  avr::HoverHint hint = avr::HintFor(HitTest(x, y), *core, lineFlags);
  // A label shown cut tells its whole name.
  if (hint.text.empty()) hint.text = avr::CutLabelAt(*core, lineFlags, topLine, x, y, MeasureCodeText);
  cursor = hint.cursor;
  SetHintText(hint.text.empty() ? nullptr : hint.text.c_str());
}

// Paints in layers: column backgrounds, breakpoint discs, the program counter row, then text. A
// later layer covers an earlier one, so the triangle lies over a disc on the same row.
void AVRDisassembler::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  const int height = client.bottom;
  // A monochrome pattern takes the DC's text and background colours.
  ::SetTextColor(dc, kMarginGrey);
  ::SetBkColor(dc, RGB(255, 255, 255));
  FillRectWithBrush(dc, 0, 0, kMarginWidth, height, MarginBrush());
  FillColor(dc, kMarginWidth, 0, kCodeX, height, kAddressBack);
  FillColor(dc, kCodeX, 0, client.right, height, RGB(255, 255, 255));
  if (!lineFlags.Exist()) return;

  // The smaller count bounds the loops, so neither the flags nor the flash are read past their
  // end.
  const uint32_t words = core->flashWords < lineFlags.Count() ? core->flashWords : lineFlags.Count();
  const uint32_t lines = static_cast<uint32_t>((height + kLineHeight - 1) / kLineHeight);
  // Comparing the remaining words avoids overflow in topLine + lines. With 1000 words and 31
  // lines, top 990 ends at 1000 and top 100 ends at 131; a top beyond the words gives an empty
  // range.
  const uint32_t end = topLine >= words ? topLine : (words - topLine < lines ? words : topLine + lines);

  HBRUSH discBrush = CreateSolidBrush(kBreakpointColor);
  HPEN discPen = CreatePen(PS_SOLID, 1, kBreakpointColor);
  HGDIOBJ oldBrush = SelectObject(dc, discBrush);
  HGDIOBJ oldPen = SelectObject(dc, discPen);
  for (uint32_t w = topLine; w < end; ++w) {
    if (!lineFlags.Has(w, avr::kLineBreakpoint)) continue;
    const int y = static_cast<int>(w - topLine) * kLineHeight;
    Ellipse(dc, 2, y + 2, 14, y + 14);
  }
  // GDI objects must be deselected before they are deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(discBrush);
  DeleteObject(discPen);

  if (core->pc >= topLine && core->pc < end) {
    const int y = static_cast<int>(core->pc - topLine) * kLineHeight;
    FillColor(dc, kMarginWidth, y, kCodeX, y + kLineHeight, kPcAddressBack);
    FillColor(dc, kCodeX, y, client.right, y + kLineHeight, kPcCodeBack);
    const POINT triangle[3] = {{13, y + 8}, {8, y + 3}, {8, y + 13}};
    HGDIOBJ brush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HGDIOBJ pen = SelectObject(dc, GetStockObject(BLACK_PEN));
    Polygon(dc, triangle, 3);
    SelectObject(dc, brush);
    SelectObject(dc, pen);
  }

  HGDIOBJ oldFont = SelectObject(dc, font->handle);
  // Transparent text keeps the column and program counter backgrounds visible behind the glyphs.
  SetBkMode(dc, TRANSPARENT);
  char text[kInstructionText];
  for (uint32_t w = topLine; w < end; ++w) {
    const int y = static_cast<int>(w - topLine) * kLineHeight;
    DrawCodeText(dc, kAddressX, y, FormatString("%06X", w).c_str(), kAddressColor);
    const uint8_t flags = lineFlags.At(w);
    if (flags & avr::kLineLabel) {
      const char* label = core->symbols.FindCodeLabel(static_cast<int32_t>(w));
      if (label) DrawCodeText(dc, kLabelX, y, avr::ShownLabel(label, MeasureCodeText).c_str(), kLabelColor);
    }
    // The second word of a two-word instruction shows only its address, and its label if it has
    // one.
    if (!(flags & avr::kLineInstruction)) continue;
    // Disassemble advances its address argument, so it gets a copy and the loop still moves one
    // word per row.
    uint32_t address = w;
    avr::Disassemble(*core, address, text, sizeof text);
    // Splits at the first blank to put the two parts in separate columns: "LDI R16, 5" becomes
    // "LDI" and "R16, 5". Text without a blank leaves the operands empty.
    char* blank = std::strchr(text, ' ');
    const char* operands = "";
    if (blank) {
      *blank = 0;
      operands = blank + 1;
      while (*operands == ' ') ++operands;
    }
    DrawCodeText(dc, kMnemonicX, y, text, kMnemonicColor);
    DrawCodeText(dc, kOperandsX, y, operands, RGB(0, 0, 0));
  }
  SelectObject(dc, oldFont);
}

LRESULT AVRDisassembler::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps the sign, as mouse coordinates can be negative.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_ERASEBKGND:
      // Paint covers the whole client area, so erasing first would only add flicker.
      return 1;
    case WM_PAINT:
      PaintBuffered(hwnd, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_LBUTTONDOWN: {
      SetFocus(hwnd);
      draggingPc = false;
      const avr::DisasmHit hit = HitTest(x, y);
      if (hit.kind == avr::HitBreakpoint) ToggleBreakpoint(static_cast<uint32_t>(hit.value));
      if (hit.kind == avr::HitProgramCounter) draggingPc = true;
      break;
    }
    case WM_MOUSEMOVE:
      OnMouseMove(x, y);
      break;
    case WM_LBUTTONUP:
      draggingPc = false;
      break;
    case WM_RBUTTONDOWN: {
      SetFocus(hwnd);
      const int64_t line = avr::LineAtY(y, topLine);
      // -1 stands for a click outside program memory. The break then hands the message to the base
      // class.
      contextLine = line >= 0 && line < core->flashWords ? static_cast<int32_t>(line) : -1;
      break;
    }
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta == 0) return 0;
      contextLine = -1;
      const uint32_t visible = static_cast<uint32_t>(VisibleLines());
      // Nothing to scroll when all words fit; this also keeps the subtraction below from wrapping.
      if (core->flashWords <= visible) return 0;
      const uint32_t last = core->flashWords - visible;
      uint32_t top = topLine;
      // A negative delta means the wheel turned towards the user, which moves down the listing.
      // Only the sign counts, and both directions stop at their limit, the upward one without
      // wrapping below 0.
      if (delta < 0) {
        top = top + kWheelLines > last ? last : top + kWheelLines;
      } else {
        top = top > static_cast<uint32_t>(kWheelLines) ? top - kWheelLines : 0;
      }
      ScrollToTop(top);
      return 0;
    }
    case WM_VSCROLL: {
      // The position comes from the scroll bar itself (32 bits), not from the message's 16-bit word.
      const int position = ApplyScrollCode(SB_VERT, LOWORD(wParam), hwnd);
      const uint32_t top = avr::ClampTopLine(position < 0 ? 0 : static_cast<uint32_t>(position), core->flashWords,
                                             static_cast<uint32_t>(VisibleLines()));
      ScrollToTop(top);
      break;
    }
    case WM_SIZE:
      // A new height changes the number of visible rows, and with it the bar's page and the lowest
      // allowed top line.
      UpdateScrollRange();
      Repaint(false);
      break;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
