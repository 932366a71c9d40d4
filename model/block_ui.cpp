// The block base's user-interface operations (program build only): placing, the default drawing,
// the drawing helpers that derived blocks share, and the parameter dialog.
#include <windows.h>

#include "app/block_dialog.h"
#include "model/block.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kDefaultFill = 0xCCFFFF;
// DrawCaption: the margin inside the block, and the room kept for port names on a side that has one.
constexpr int32_t kCaptionMargin = 5;
constexpr int32_t kPortNameRoom = 35;
// DrawAxes: how far the arrows stay from the block's edge, and the size of their heads.
constexpr int32_t kAxisInset = 6;
constexpr int32_t kArrowHead = 4;
// DrawPorts: the connector triangle's half size, and where a port name stands from its connector.
constexpr int32_t kConnectorHalf = 4;
constexpr int32_t kPortNameGap = 6;
constexpr int32_t kPortNameRise = 7;

int TextLength(const char16_t* text) { return static_cast<int>(StringLength(text)); }

template <typename Port>
bool AnyNamed(const std::vector<Port*>& ports) {
  for (const Port* port : ports)
    if (port->name && *port->name) return true;
  return false;
}

// The connector triangle over the connector point (px, cy), pointing right (the signal's way).
void DrawConnector(HDC dc, int32_t px, int32_t cy) {
  POINT corners[3] = {{px - kConnectorHalf, cy - kConnectorHalf},
                      {px + kConnectorHalf, cy},
                      {px - kConnectorHalf, cy + kConnectorHalf}};
  Polygon(dc, corners, 3);
}

void Line(HDC dc, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

}  // namespace

void Block::OnInsert() {}

void Block::Draw(CQelPainter* painter) { DrawBox(painter, kDefaultFill); }

int Block::PropertyDialog(ChangeCallback onChange, void* userValue) {
  if (!firstParameter) return kModalClosed;  // nothing to show
  auto* dialog = new StdPropertyDialog(this, onChange, userValue);
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  const int result = dialog->ShowModal();
  // The dialog's window goes when this thread's loop next dispatches; its controls go with it.
  dialog->ReleaseParameters();
  return result;
}

void Block::DrawBox(CQelPainter* painter, uint32_t colour) {
  painter->SetBrush(colour);
  painter->SetPen(PS_SOLID, 1, kBlack);
  Rectangle(painter->dc, x, y, x + width, y + height);
}

void Block::DrawEllipse(CQelPainter* painter) {
  painter->SetBrush(kDefaultFill);
  painter->SetPen(PS_SOLID, 1, kBlack);
  Ellipse(painter->dc, x, y, x + width, y + height);
}

void Block::DrawCaption(CQelPainter* painter, const char16_t* text, uint32_t colour) {
  if (!text) return;
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  RECT area = {x + kCaptionMargin, y, x + width - kCaptionMargin, y + height};
  if (AnyNamed(inputs)) area.left = x + kPortNameRoom;
  if (AnyNamed(outputs)) area.right = x + width - kPortNameRoom;
  const UINT format = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;
  RECT measured = area;
  DrawTextW(dc, AsWide(text), TextLength(text), &measured, format | DT_CALCRECT);
  const int32_t textHeight = measured.bottom - measured.top;
  area.top = y + (height - textHeight) / 2;
  area.bottom = area.top + textHeight;
  DrawTextW(dc, AsWide(text), TextLength(text), &area, format);
}

void Block::DrawAxes(CQelPainter* painter) {
  painter->SetPen(PS_SOLID, 0, kBlack);
  HDC dc = painter->dc;
  const int32_t cx = x + width / 2;
  const int32_t h2 = height / 2;
  // Vertical arrow, pointing up.
  const int32_t top = y + kAxisInset;
  Line(dc, cx, y + 2 * h2 - kAxisInset, cx, top);
  Line(dc, cx, top, cx + kArrowHead, top + kArrowHead);
  Line(dc, cx, top, cx - kArrowHead, top + kArrowHead);
  // Horizontal arrow, pointing right; both arms take half the height, so the cross is square.
  const int32_t level = y + h2;
  const int32_t tip = cx + h2 - kAxisInset;
  Line(dc, cx - h2 + kAxisInset, level, tip, level);
  Line(dc, tip, level, tip - kArrowHead, level - kArrowHead);
  Line(dc, tip, level, tip - kArrowHead, level + kArrowHead);
}

void Block::DrawPorts(CQelPainter* painter) {
  painter->SetBrush(kBlack);
  painter->SetPenColor(kBlack);
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  const UINT savedAlign = GetTextAlign(dc);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (const Input* input : inputs) {
    const int32_t cy = y + input->connectorY;
    DrawConnector(dc, x, cy);
    if (input->name && *input->name)
      TextOutW(dc, x + kPortNameGap, cy - kPortNameRise, AsWide(input->name), TextLength(input->name));
  }
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  for (const Output* output : outputs) {
    const int32_t cy = y + output->connectorY;
    DrawConnector(dc, x + width, cy);
    if (output->name && *output->name)
      TextOutW(dc, x + width - kPortNameGap, cy - kPortNameRise, AsWide(output->name), TextLength(output->name));
  }
  SetTextAlign(dc, savedAlign);
}

}  // namespace blk
