/*
 * Shows a packet's encoded bytes beside an item grid and keeps the two in step. For a send packet
 * the constructor points the block's inputs at testValues, so a number typed in the grid reaches
 * the next encoding without touching the block's wiring; for a receive packet the grid reads and
 * writes the outputs directly. Grid requests and dump paint and mouse messages all arrive through
 * WndProc, which hands them on once ready_ is set. Edits and selections end in ShowNewBytes, which
 * recomputes the lit range and invalidates the dump, and PaintDump then encodes the items again.
 */
#include "comm/packet_test_dialog_ui.h"

#include <algorithm>
#include <cstdio>

#include "comm/communication_block.h"
#include "comm/packet_dialog_ui.h"
#include "model/ports.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "ui/caption_fit.h"
#include "ui/font.h"
#include "ui/grid.h"
#include "ui/paint_box.h"
#include "ui/qel_messages.h"
#include "ui/screen_size.h"
#include "ui/splitter.h"
#include "ui/typed_entry.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 400;
constexpr int kColumnWidths[] = {60, 100, 100};  // the least width of each column
constexpr int kArgumentColumn = 1;
// The argument column grows with its texts up to this width: a longer text (a string constant)
// ends in "..." and is told whole in the hint, so that the dump keeps its room.
constexpr int kArgumentWidthLimit = 240;
constexpr int kCellRoom = 12;                      // a cell's text keeps this much from its edges
constexpr int kGridFrame = 24;                     // the grid's border and vertical scroll bar
constexpr int kDumpRoom = 4;                       // the dump's frame and a pixel after its last column
constexpr COLORREF kHeaderInk = 0x666666;
constexpr COLORREF kStripColour = 0xCCCCCC;
// COLORREF holds blue, green, red from the high byte down, so 0x00CCFF is full red, 0xCC green and
// no blue: an amber.
constexpr COLORREF kHighlightColour = 0x00CCFF;
constexpr int kNoEditor = 5;  // a kind the grid does not know: the cell stays read-only
// A negative height asks GDI for a character height of 14 units rather than a cell height.
constexpr int kDumpFontHeight = -14;

// Widens char by char, which is enough because the formats used here give only ASCII. The longest
// result, eight hexadecimal digits and a space, fits the 16 characters.
std::u16string Format(const char* format, unsigned value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return std::u16string(buffer, buffer + std::char_traits<char>::length(buffer));
}

void TextAt(HDC dc, int x, int y, const std::u16string& text) {
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
}

// The caller owns the font and must delete it, after selecting it out of its device context.
HFONT CreateDumpFont() {
  return CreateFontW(kDumpFontHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FIXED_PITCH, L"Courier New");
}

// The width of "W" in the dump's font, which every column of the dump is counted in.
int DumpLetterWidth(HDC dc) {
  // The old font goes back before DeleteObject, since a GDI object must not be deleted while
  // selected. If measuring fails, 8 keeps the columns from collapsing onto each other.
  HFONT font = CreateDumpFont();
  HGDIOBJ old = SelectObject(dc, font);
  SIZE letter = {};
  GetTextExtentPoint32W(dc, L"W", 1, &letter);
  SelectObject(dc, old);
  DeleteObject(font);
  return letter.cx > 0 ? letter.cx : 8;
}

}  // namespace

DataPacketTestDialog::DataPacketTestDialog(CQelForm* parent, DataPacket* packet) : packet(packet) {
  std::u16string title = u"Тест пакета \"" + packet->name + u"\"";
  Create(parent, title.c_str(), QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, true, true, true, true);
  created = false;
  closesOnEscape = true;
  // List order is kept, so an index into rows is also the item number that Highlight and Hover
  // use; the grid row is that number plus one.
  for (DataPacket::Item* item = packet->firstItem; item; item = item->next) rows.push_back(item);
  blk::CommunicationBlock* block = packet->owner;
  if (packet->send && block) {
    // The vector gets its final size before any address is taken. Resizing it later would leave
    // every directValue set below dangling.
    testValues.assign(static_cast<size_t>(block->InputCount()), 0.0);
    for (int32_t i = 0; i < block->InputCount(); ++i) {
      block->inputs[i]->directValue = &testValues[static_cast<size_t>(i)];
      pointed_.push_back(block->inputs[i]);
    }
  }
  grid = new CQelGrid(this, true, QEL_POS_LEFT, 0, kHeight);
  // The extra row is the header, row 0.
  grid->SetSize(3, static_cast<int>(rows.size()) + 1);
  grid->readOnly = false;
  grid->editOnClick = true;
  auto* splitter = new CQelVSplitter(this, QEL_POS_LEFT);
  dump = new CQelPaintBox(this, 0, QEL_POS_FILL, 0, kHeight);
  ready_ = true;  // the grid asks the dialog for its texts from here on
  FitToTexts(splitter->GetClientWidth());
  Realign();
  created = true;
}

// Only a directValue that still points into testValues is cleared; an input pointed elsewhere in
// the meantime keeps its pointer. For a receive packet pointed_ is empty and nothing happens.
DataPacketTestDialog::~DataPacketTestDialog() {
  for (blk::Input* input : pointed_)
    if (input->directValue.get() >= testValues.data() &&
        input->directValue.get() < testValues.data() + testValues.size())
      input->directValue = nullptr;
}

// The grid's columns hold their widest texts (type names such as "ANSI_STRING" included; an
// argument up to a bound) and the dump shows its character column whole: the window grows to both.
void DataPacketTestDialog::FitToTexts(int splitterWidth) {
  // Needs ready_ set, because the widths come from the cell texts the dialog itself supplies. A 90
  // pixel argument gives a column of 90 + 12 = 102; one of 300 gives 312, which is cut to 240.
  HDC dc = GetDC(hwnd);
  int gridWidth = kGridFrame;
  for (int c = 0; c < 3; ++c) {
    int widest = kColumnWidths[c];
    for (int r = 0; r <= static_cast<int>(rows.size()); ++r) {
      const char16_t* text = grid->GetCellText(c, r);
      HFONT font = r == 0 && grid->headerFont ? grid->headerFont->handle : grid->font ? grid->font->handle : nullptr;
      if (text && font) widest = std::max(widest, TextWidthInFont(font, AsWide(text)) + kCellRoom);
    }
    if (c == kArgumentColumn) widest = std::min(widest, kArgumentWidthLimit);
    grid->SetColumnWidth(c, widest);
    gridWidth += widest;
  }
  // Must precede CharX below, which counts in this letter width.
  layout.w = DumpLetterWidth(dc);
  ReleaseDC(hwnd, dc);
  SetWindowPos(grid->hwnd, nullptr, 0, 0, gridWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
  const int dumpWidth = layout.CharX(PacketDumpLayout::kBytesPerRow - 1) + layout.w + kDumpRoom;
  RECT frame, client;
  GetWindowRect(hwnd, &frame);
  ::GetClientRect(hwnd, &client);
  // Frame width minus client width is what the borders take, so the sum is an outer width, as
  // SetWindowPos expects. The window only grows: when the present width is enough, it stays as it
  // is.
  const int needed = gridWidth + splitterWidth + dumpWidth + (frame.right - frame.left) - client.right;
  if (needed <= frame.right - frame.left) return;
  const int screenWidth = ScreenMetrics(SM_CXSCREEN, SM_CYSCREEN).cx;
  // Centred again after growing: 1000 wide on a 1920 screen starts at 460. A window wider than the
  // screen starts at 0, so its left edge stays visible.
  const int left = std::max(0, (screenWidth - needed) / 2);
  SetWindowPos(hwnd, nullptr, left, frame.top, needed, frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The one gate to testValues and outputs: a result of 0 or more is a valid index into whichever of
// them the packet's direction uses. The header row, constants, a packet without owner and a port
// number beyond the block's present count all give -1.
int32_t DataPacketTestDialog::PortOf(int row) const {
  if (row < 1 || row > static_cast<int>(rows.size())) return -1;
  const DataPacket::Item* item = rows[static_cast<size_t>(row - 1)];
  if (item->kind != PACKET_ARG_PORT || !packet->owner) return -1;
  const int32_t port = item->GetPortIndex();
  const int32_t count = packet->send ? packet->owner->InputCount() : packet->owner->OutputCount();
  return port >= 0 && port < count ? port : -1;
}

// Answers the grid's requests. A text is returned as a pointer into cellText_, so it holds only
// until the next text request overwrites it.
LRESULT DataPacketTestDialog::OnGridNotify(int code, const GridNotifyRecord& record) {
  switch (code) {
    case kGridGetText: {
      static const char16_t* const kTitles[] = {u"Тип", u"Аргумент", u"Тест.знач."};
      if (record.row == 0) return record.column >= 0 && record.column < 3 ? reinterpret_cast<LRESULT>(kTitles[record.column]) : 0;
      if (record.row > static_cast<int>(rows.size())) return 0;
      const DataPacket::Item* item = rows[static_cast<size_t>(record.row - 1)];
      if (record.column == 0) cellText_ = item->GetTypeName();
      else if (record.column == 1) cellText_ = item->GetValueText();
      else {
        const int32_t port = PortOf(record.row);
        if (port < 0) return 0;
        const double value = packet->send ? testValues[static_cast<size_t>(port)] : packet->owner->outputs[port]->value;
        char16_t buffer[kNumberBufferSize];
        cellText_ = FormatFieldNumber(value, buffer);
      }
      return reinterpret_cast<LRESULT>(cellText_.c_str());
    }
    case kGridDrawCell:
      if (record.column != kArgumentColumn || record.row < 1 || record.row > static_cast<int>(rows.size()))
        return 0;
      DrawArgument(record);
      return 1;
    case kGridEditorKind:
      // Only a test value cell whose item has a valid port can be edited; the other cells get the
      // unknown kind.
      return record.column == 2 && PortOf(record.row) >= 0 ? kEditorText : kNoEditor;
    case kGridTakesNumber:
      return record.column == 2 && PortOf(record.row) >= 0;
    case kGridSetText: {
      const int32_t port = record.column == 2 ? PortOf(record.row) : -1;
      if (port < 0) return 1;
      // A text that is not one number, or none, keeps the value, and says why.
      double value = 0;
      if (TakeTypedNumber(hwnd, record.text, false, &value, true)) {
        // The input's directValue points at this element, so storing here is all the next encoding
        // needs.
        if (packet->send) testValues[static_cast<size_t>(port)] = value;
        else packet->owner->outputs[port]->value = value;
      }
      // Done for a refused text too, so the cell goes back to showing the value that was kept.
      grid->InvalidateCell(record.column, record.row);
      ShowNewBytes();  // the value committed by Enter, Tab or a click shows at once
      return 1;
    }
    case kGridSelected:
      if (record.row >= 1 && record.row <= static_cast<int>(rows.size())) Highlight(record.row - 1);
      return 0;
    default:
      return 0;
  }
}

// One line of the cell; a text wider than the cell ends in "...".
void DataPacketTestDialog::DrawArgument(const GridNotifyRecord& record) {
  const std::u16string text = rows[static_cast<size_t>(record.row - 1)]->GetValueText();
  // Works on a copy, leaving the grid's own rectangle as it was. DT_NOPREFIX below makes an "&" in
  // a string constant show as itself.
  RECT area = *record.rect;
  InflateRect(&area, -CQelGrid::kFocusInset, -CQelGrid::kFocusInset);
  DrawTextW(record.dc, AsWide(text.c_str()), static_cast<int>(text.size()), &area,
            DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
}

std::u16string DataPacketTestDialog::CutArgumentAt(int x, int y) {
  int column = -1, row = -1;
  if (!grid->HitTest(x, y, &column, &row) || column != kArgumentColumn || row < 1 ||
      row > static_cast<int>(rows.size()))
    return u"";
  RECT cell;
  if (!grid->GetCellRect(column, row, &cell) || !grid->font) return u"";
  const std::u16string text = rows[static_cast<size_t>(row - 1)]->GetValueText();
  // The same inset on both sides as in DrawArgument. The two must agree, or the hint would appear
  // for whole texts or be absent for cut ones.
  const int room = cell.right - cell.left - 2 * CQelGrid::kFocusInset;
  return TextWidthInFont(grid->font->handle, AsWide(text.c_str())) > room ? text : u"";
}

// Takes an index into rows, or -1 for no highlight. The early return spares a repaint and ends the
// round trip between hovering and grid selection.
void DataPacketTestDialog::Highlight(int32_t item) {
  if (item == highlighted) return;
  highlighted = item;
  ShowNewBytes();
}

// A new value can move the bytes of the items after its own, so the range is taken again.
void DataPacketTestDialog::ShowNewBytes() {
  highlight = highlighted >= 0 ? PacketItemBytes(*rows[static_cast<size_t>(highlighted)]) : PacketByteRange{};
  InvalidateRect(dump->hwnd, nullptr, TRUE);
}

// Off the bytes, the highlight goes but the grid's selection stays.
void DataPacketTestDialog::Hover(int x, int y) {
  const int64_t byte = layout.ByteAt(x, y);
  const int32_t item = byte >= 0 ? PacketItemOfByte(*packet, byte) : -1;
  if (item < 0) {
    if (highlighted >= 0) Highlight(-1);
    return;
  }
  if (item == highlighted) return;
  // Highlighting comes before selecting, so a kGridSelected notice for the new row finds the item
  // already highlighted and stops there.
  Highlight(item);
  grid->SelectCell(0, item + 1);
}

void DataPacketTestDialog::PaintDump(HDC dc) {
  RECT area;
  ::GetClientRect(dump->hwnd, &area);
  // Encoded anew for each paint, so the dump needs no cached bytes kept up to date. The first item
  // that fails to encode ends the dump, and later items are not tried.
  CMemoryStream bytes;
  for (const DataPacket::Item* item : rows)
    if (!item->Encode(&bytes)) break;
  HFONT font = CreateDumpFont();
  HGDIOBJ oldFont = SelectObject(dc, font);
  layout.w = DumpLetterWidth(dc);
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, kHeaderInk);
  // The white ground goes first, then the strips, then the text; another order would paint over
  // what is already drawn.
  FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH strip = CreateSolidBrush(kStripColour);
  RECT header = {0, 0, area.right, PacketDumpLayout::kHeaderHeight};
  RECT offsets = {0, PacketDumpLayout::kHeaderHeight, layout.OffsetColumnRight(), area.bottom};
  FillRect(dc, &header, strip);
  FillRect(dc, &offsets, strip);
  DeleteObject(strip);
  for (unsigned column = 0; column < PacketDumpLayout::kBytesPerRow; ++column)
    TextAt(dc, layout.HexX(column), 1, Format("%02X", column));
  // Offsets are labelled down to the bottom of the box, even past the last byte.
  for (int64_t row = 0; layout.RowY(row) < area.bottom; ++row)
    TextAt(dc, 1, layout.RowY(row), Format("%04X", static_cast<unsigned>(row * PacketDumpLayout::kBytesPerRow)));
  ::SetTextColor(dc, 0);
  ::SetBkColor(dc, kHighlightColour);
  const auto* data = static_cast<const uint8_t*>(bytes.GetData());
  // A copy, because the stream ends with this function.
  shownBytes.assign(data, data + bytes.GetSize());
  for (int64_t i = 0; i < bytes.GetSize(); ++i) {
    const int y = layout.RowY(i / PacketDumpLayout::kBytesPerRow);
    if (y > area.bottom) break;
    const bool lit = highlight.Contains(i);
    // The highlight colour is the text background, which GDI fills only in OPAQUE mode. The space
    // after the two digits is filled as well, so neighbouring lit bytes join into one band.
    SetBkMode(dc, lit ? OPAQUE : TRANSPARENT);
    TextAt(dc, layout.HexX(i), y, Format("%02X ", data[i]));
    // The character column: the byte as Windows-1251 text, blanks for control codes.
    const char16_t shown = data[i] < 0x20 ? u'.' : Cp1251ByteToWide(data[i]);
    TextAt(dc, layout.CharX(i), y, std::u16string(1, shown));
  }
  SetBkMode(dc, TRANSPARENT);
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  MoveToEx(dc, layout.DividerX(), PacketDumpLayout::kHeaderHeight, nullptr);
  LineTo(dc, layout.DividerX(), area.bottom);
  HBRUSH frame = CreateSolidBrush(0);
  FrameRect(dc, &area, frame);
  DeleteObject(frame);
  // Pen and font are selected out before they are deleted, leaving the context as it was received.
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
  DeleteObject(font);
}

LRESULT DataPacketTestDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // While the constructor is still building the controls, grid and dump may be null, so messages
  // go straight to the base form.
  if (!ready_) return CQelForm::WndProc(message, wParam, lParam);
  switch (message) {
    case QM_GRIDNOTIFY: {
      auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
      if (record && record->grid == grid) return OnGridNotify(static_cast<int>(wParam), *record);
      break;
    }
    case QM_PAINT:
      // The child window comes in lParam for a paint but in wParam for a mouse move, where lParam
      // holds the position.
      if (reinterpret_cast<HWND>(lParam) == dump->hwnd) {
        PaintDump(dump->GetDC());
        dump->ReleaseDC();
        return 1;
      }
      break;
    case QM_MOUSEMOVE:
      if (reinterpret_cast<HWND>(wParam) == dump->hwnd) {
        // The casts to short keep the sign: a coordinate word of 0xFFFF is -1, not 65535.
        Hover(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
      }
      if (reinterpret_cast<HWND>(wParam) == grid->hwnd) {
        // The grid goes on with the move; its hint is the argument under the mouse when cut.
        const std::u16string whole =
            CutArgumentAt(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        grid->SetHintText(whole.empty() ? nullptr : whole.c_str());
        return 0;
      }
      break;
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

int RunPacketTestDialog(DataPacketDialog* parent, DataPacket* packet) {
  auto* dialog = new DataPacketTestDialog(parent, packet);
  // Without a window there is nothing to run. Deleting the dialog also clears the input pointers
  // its constructor set, and the caller sees a cancel.
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  return dialog->ShowModal();
}
