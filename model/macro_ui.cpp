// Macro blocks and their port blocks in the program: placing a port block, the drawing of all
// three, and their dialogs.
#include <windows.h>

#include "model/macro.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kMacroFill = 0xCCCCFF;
constexpr COLORREF kCaptionColour = 0xFF0000;
constexpr COLORREF kPortNameColour = 0xFF0000;
constexpr int kArrowPenWidth = 2;
// Both port blocks draw at the level of their connector and write their name this far down.
constexpr int32_t kPortLevel = 10;
constexpr int32_t kPortNameTop = 3;
// Macro input: an arrowhead 7 pixels long and 10 high, its tip 8 pixels before the right edge,
// the name right-aligned 20 pixels before it.
constexpr int32_t kInputTipFromRight = 8;
constexpr int32_t kInputHeadLength = 7;
constexpr int32_t kInputHeadHalf = 5;
constexpr int32_t kInputNameFromRight = 20;
// Macro output: an arrowhead from the left edge, 14 high, its tip at 12; the name at 16.
constexpr int32_t kOutputTipX = 12;
constexpr int32_t kOutputHeadHalf = 7;
constexpr int32_t kOutputNameX = 16;

void DrawArrowhead(CQelPainter* painter, POINT end1, POINT tip, POINT end2) {
  painter->SetPen(PS_SOLID, kArrowPenWidth, kBlack);
  MoveToEx(painter->dc, end1.x, end1.y, nullptr);
  LineTo(painter->dc, tip.x, tip.y);
  LineTo(painter->dc, end2.x, end2.y);
}

void DrawPortName(CQelPainter* painter, const char16_t* name, int32_t px, int32_t py, UINT align) {
  if (!name || !*name) return;
  HDC dc = painter->dc;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kPortNameColour);
  SetTextAlign(dc, align | TA_TOP);
  TextOutW(dc, px, py, AsWide(name), static_cast<int>(StringLength(name)));
}

}  // namespace

// ---- Macro -------------------------------------------------------------------------------------

void Macro::Draw(CQelPainter* painter) {
  DrawBox(painter, kMacroFill);
  DrawCaption(painter, caption, kCaptionColour);
}

int Macro::PropertyDialog(ChangeCallback, void*) {
  // The macro dialog comes with the block dialogs; until then it closes at once, as cancelled.
  return 0;
}

// ---- Port blocks -------------------------------------------------------------------------------

void MacroInput::OnInsert() {
  if (!AttachAsNewPort()) return;
  PropertyDialog(nullptr, nullptr);  // lets the user rename the new port at once
}

void MacroInput::Draw(CQelPainter* painter) {
  const int32_t right = x + width;
  const int32_t level = y + kPortLevel;
  const POINT tip = {right - kInputTipFromRight, level};
  const int32_t tail = tip.x - kInputHeadLength;
  DrawArrowhead(painter, {tail, level - kInputHeadHalf}, tip, {tail, level + kInputHeadHalf});
  painter->SetPen(PS_SOLID, 0, kBlack);
  MoveToEx(painter->dc, tip.x, tip.y, nullptr);
  LineTo(painter->dc, right, level);
  DrawPortName(painter, GetPortName(), right - kInputNameFromRight, y + kPortNameTop, TA_RIGHT);
}

int MacroInput::PropertyDialog(ChangeCallback, void*) {
  // The naming input box comes with the block dialogs; until then it is cancelled at once, and,
  // as after any answer, the width follows the name.
  FitWidthToName();
  return 0;
}

void MacroOutput::OnInsert() {
  if (!AttachAsNewPort()) return;
  PropertyDialog(nullptr, nullptr);
}

void MacroOutput::Draw(CQelPainter* painter) {
  const int32_t level = y + kPortLevel;
  DrawArrowhead(painter, {x, level - kOutputHeadHalf}, {x + kOutputTipX, level}, {x, level + kOutputHeadHalf});
  DrawPortName(painter, GetPortName(), x + kOutputNameX, y + kPortNameTop, TA_LEFT);
}

int MacroOutput::PropertyDialog(ChangeCallback, void*) {
  // As the macro input's: the input box comes with the block dialogs.
  FitWidthToName();
  return 0;
}

}  // namespace blk
