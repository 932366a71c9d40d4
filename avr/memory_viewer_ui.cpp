// The hex dump's painting, hover, scrolling and the "Правка байта" box.
#include "avr/memory_viewer_ui.h"

#include <cstdlib>
#include <string>

#include "avr/view_paint_ui.h"
#include "avr/viewer_layout.h"
#include "model/format.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

using namespace avr::viewer;

namespace {

constexpr COLORREF kBandColor = RGB(204, 204, 204);
constexpr COLORREF kHoverColor = RGB(224, 224, 51);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr int kInitialWidth = 380;
constexpr int kInitialHeight = 500;
constexpr int kFontHeight = -11;
// The edit box.
constexpr int kBoxWidth = 350;
constexpr int kBoxHeight = 120;
constexpr int kPromptWidth = 330;
constexpr int kValueEditWidth = 40;
constexpr int kValueEditHeight = 21;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kHexDigitsShown = 2;
constexpr int kTextRead = 16;  // more than the edit holds: the whole text is read

// The opaque background colour paints the cell behind the glyphs, which is how the hovered byte
// gets its highlight. Where x lies in the text depends on the alignment currently set in the DC.
void Text(HDC dc, int x, int y, const std::u16string& text, COLORREF back) {
  ::SetBkColor(dc, back);
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
}

}  // namespace

MemoryViewer::MemoryViewer(CQelContainer* parent, uint8_t* bytes, uint64_t byteCount) : data(bytes), size(byteCount) {
  font = CourierFont(kFontHeight);
  font->AddRef();
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL, QEL_POS_FILL, kInitialWidth, kInitialHeight, parent);
  // Needs the window and its client height, so it comes after Create.
  UpdateScrollRange();
}

void MemoryViewer::UpdateScrollRange() {
  // Without a window there is neither a height to measure nor a scroll bar to set.
  if (!hwnd) return;
  const ScrollRange range = DumpScrollRange(size, GetClientHeight(), top);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
  info.nMax = static_cast<int>(range.maximum);
  info.nPage = static_cast<UINT>(range.page);
  info.nPos = static_cast<int>(range.position);
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
}

void MemoryViewer::ScrollToRow(int64_t row) {
  if (row < 0) row = 0;
  // Old row minus new row, so a positive value moves the picture down. From top 0x100 (row 16) to
  // row 19 it is -3: top becomes 0x130 and the rows shift up by three row heights.
  const int64_t moved = static_cast<int64_t>(top / kBytesPerRow) - row;
  top = static_cast<uint64_t>(row) * kBytesPerRow;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_POS;
  info.nPos = static_cast<int>(row);
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  // The scroll bar has been set by now even if the row is the same; only the repainting is saved.
  if (moved == 0) return;
  RECT below;
  ::GetClientRect(hwnd, &below);
  // The column header does not scroll, so the moving area starts below it.
  below.top = kHeaderHeight;
  // After a jump longer than the view no painted row can be reused, so everything below the header
  // is painted anew. The products are 64-bit here, and the int cast in the other branch sees only
  // distances that passed this test.
  if (moved * kDumpRowHeight > below.bottom || -moved * kDumpRowHeight > below.bottom) {
    InvalidateRect(hwnd, &below, FALSE);
  } else {
    // Shifts the pixels already painted and invalidates just the strip that comes free.
    ScrollWindowEx(hwnd, 0, static_cast<int>(moved) * kDumpRowHeight, &below, &below, nullptr, nullptr, SW_INVALIDATE);
  }
}

void MemoryViewer::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH band = CreateSolidBrush(kBandColor);
  FillRectWithBrush(dc, 0, 0, client.right, kHeaderHeight, band);
  FillRectWithBrush(dc, 0, kHeaderHeight, kAddressColumn, client.bottom, band);
  DeleteObject(band);
  HGDIOBJ oldFont = SelectObject(dc, font->handle);
  SIZE letter;
  GetTextExtentPoint32W(dc, L"A", 1, &letter);
  // The hit test in WndProc uses this width to find a byte in the character column, so it must
  // come from the font the dump is painted with. It is 0 until the first paint.
  characterWidth = letter.cx;
  SetBkMode(dc, OPAQUE);
  ::SetTextColor(dc, 0);
  for (int i = 0; i < kBytesPerRow; ++i) Text(dc, kHexLeft + kByteStep * i, 2, FormatString(u"%02X", i), kBandColor);
  for (int y = kHeaderHeight; y < client.bottom; y += kDumpRowHeight) {
    const uint64_t rowStart = top + static_cast<uint64_t>((y - kHeaderHeight) / kDumpRowHeight) * kBytesPerRow;
    // Rows end with the data, not with the window. With size 0x25 and top 0x10, rows 0x10 and 0x20
    // are painted, the second with five bytes, and 0x30 ends the loop.
    if (rowStart >= size) break;
    // Right-aligned, the address ends at the edge of its column; the alignment must go back to
    // left before the bytes, whose x is their left edge.
    SetTextAlign(dc, TA_RIGHT | TA_TOP);
    Text(dc, kAddressColumn, y, FormatString(u"%06X:", static_cast<unsigned>(rowStart)), kBandColor);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (int k = 0; k < kBytesPerRow && rowStart + k < size; ++k) {
      const uint64_t index = rowStart + k;
      const uint8_t byte = data[index];
      const COLORREF back = static_cast<int64_t>(index) == hoveredByte ? kHoverColor : kWhite;
      Text(dc, kHexLeft + kByteStep * k, y, FormatString(u"%02X", byte), back);
      // Characters through Windows-1251, whatever code page the system runs with.
      const char16_t shown = byte < 0x20 ? u'.' : CodePage1251Char(byte);
      Text(dc, kCharactersLeft + characterWidth * k, y, std::u16string(1, shown), back);
    }
  }
  // The font belongs to the view, so the DC gets its former one back.
  SelectObject(dc, oldFont);
}

// Builds the box, runs it modally and writes the byte only after OK. The typed value waits in a
// local variable, so cancelling leaves the memory untouched.
bool MemoryViewer::EditByte(uint64_t index, bool character) {
  if (index >= size) return false;
  // Refers into the shown memory itself, not into the view, so the write after the modal loop does
  // not go through `this`. That memory must stay valid while the box is open.
  uint8_t& byte = data[index];
  auto* form = new CQelForm;
  form->Create(g_mainForm, u"Правка байта", QEL_POS_CENTERSCREEN, kBoxWidth, kBoxHeight, 0, false, false, true, true);
  form->created = false;  // no handling while the controls are made
  CQelFlowCursor* flow = form->GetFlowCursor();
  flow->BeginCenteredRows();
  const std::u16string prompt =
      FormatString(character ? u"Введите значение символа по адресу [%06Xh]:" : u"Введите значение байта по адресу [%06Xh]:",
                   static_cast<unsigned>(index));
  new CQelLabel(form, prompt.c_str(), QEL_POS_AUTO, false, kPromptWidth, CQelLabel::kDefaultHeight, 0);
  flow->NewLine();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, kValueEditWidth, kValueEditHeight, false,
                            character ? 1 : kHexDigitsShown);
  if (!character) new CQelLabel(form, u"h", QEL_POS_AUTO, false, kMeasureFromText, CQelLabel::kDefaultHeight, -1);
  flow->NewLine();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  flow->CenterRows();
  // A zero byte gives an empty field, as a zero character would end the text anyway. Byte 0x41
  // starts as "A" or as "41".
  const std::u16string initial = character ? std::u16string(byte ? 1 : 0, CodePage1251Char(byte))
                                           : FormatString(u"%02X", byte);
  SetWindowTextW(edit->hwnd, AsWide(initial.c_str()));
  // With the whole text selected, the first key typed replaces the old value.
  edit->SetSelection(0, -1);
  SetFocus(edit->hwnd);
  HWND editWindow = edit->hwnd;
  // OK takes a hexadecimal text that is a byte, or a character that has one; any other shows the
  // byte again, says why and leaves the user in the field.
  uint8_t typedByte = byte;
  form->acceptOk = [&typedByte, editWindow, character, initial, form] {
    wchar_t text[kTextRead] = {};
    GetWindowTextW(editWindow, text, kTextRead);
    const EditedByte read = character ? ReadEditedCharacter(AsU16(text)) : ReadEditedByte(AsU16(text), true);
    if (read.taken) {
      typedByte = read.byte;
      return true;
    }
    SetWindowTextW(editWindow, AsWide(initial.c_str()));
    GetUserDialogs().ShowMessage(form->hwnd, read.refusal.c_str(), u"Ошибка", MB_ICONERROR);
    SetFocus(editWindow);
    SendMessageW(editWindow, EM_SETSEL, 0, -1);
    return false;
  };
  form->created = true;
  // The modal loop may outlive this view (the dialog around it can close): keep what is needed.
  HWND view = hwnd;
  avr::AVR* changedCore = core;
  const int result = form->ShowModal();
  if (result != kModalOk) return false;
  byte = typedByte;
  // Comes after the write, so the new value is already in place when the core is told.
  NoteByteEdited(changedCore, &byte);
  // The window may have been destroyed during the modal loop, so the saved handle is tested and no
  // member is used.
  if (IsWindow(view)) InvalidateRect(view, nullptr, FALSE);
  return true;
}

LRESULT MemoryViewer::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The cast to short keeps the sign: while the mouse is captured, a point left of or above the
  // window has negative coordinates, and 0xFFFF must read as -1.
  const int x = static_cast<short>(LOWORD(lParam));
  const int y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_ERASEBKGND:
      // Paint fills the whole client area itself; erasing first would only make it flicker.
      return 1;
    case WM_PAINT:
      PaintBuffered(hwnd, [this](HDC dc) { Paint(dc); });
      return 0;
    case WM_MOUSEMOVE: {
      const DumpHit hit = DumpByteAt(x, y, top, size, characterWidth);
      const int32_t hovered = hit.index < 0 ? -1 : static_cast<int32_t>(hit.index);
      // Repaints only when the pointer reaches another byte or leaves the bytes, not at each mouse
      // move.
      if (hovered != hoveredByte) {
        hoveredByte = hovered;
        InvalidateRect(hwnd, nullptr, FALSE);
      }
      break;
    }
    case WM_LBUTTONUP: {
      // Released before the box opens, so that the box's controls get the mouse.
      if (GetCapture() == hwnd) ReleaseCapture();
      const DumpHit hit = DumpByteAt(x, y, top, size, characterWidth);
      // The view may be gone when this returns, so no member may be used after it.
      if (hit.index >= 0) EditByte(static_cast<uint64_t>(hit.index), hit.character);
      return 0;
    }
    case WM_MOUSEWHEEL: {
      const int delta = GET_WHEEL_DELTA_WPARAM(wParam);
      if (delta != 0) ScrollToRow(DumpWheelRow(DumpScrollRange(size, GetClientHeight(), top), delta));
      return 0;
    }
    case WM_VSCROLL:
      ScrollToRow(ApplyScrollCode(SB_VERT, LOWORD(wParam), hwnd));
      return 0;
    case WM_SIZE:
      // The page size follows the window's height.
      UpdateScrollRange();
      InvalidateRect(hwnd, nullptr, FALSE);
      break;
    default:
      break;
  }
  return CQelControl::WndProc(message, wParam, lParam);
}
