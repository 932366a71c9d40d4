// The arithmetic blocks' pictures (Σ, Π and x / y on a white box) and the input-count dialog of
// the blocks with a user-set number of inputs.
#include <windows.h>

#include "blocks/arithmetic.h"
#include "blocks/block_dialogs_ui.h"
#include "blocks/block_pictures_ui.h"
#include "blocks/limits.h"
#include "ui/labels.h"
#include "ui/painter.h"
#include "ui/spin_edit.h"

namespace blk {

namespace {

constexpr COLORREF kArithmeticFill = 0xFFFFFF;
constexpr int kCountDialogWidth = 330;
constexpr int kCountDialogHeight = 130;
constexpr int kCountLabelHeight = 22;
constexpr int kCountEditWidth = 70;
// The adder, the multiplier and the gates keep at least two inputs.
constexpr int kMinMultiInputs = 2;

// The Σ in the block's top right corner, shared by the summator and the subtractor.
void DrawSumPicture(Block* block, CQelPainter* painter) {
  block->DrawBox(painter, kArithmeticFill);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  const int r = block->x + block->width, t = block->y;
  DrawPolyline(painter->dc, {{r - 10, t + 4}, {r - 20, t + 4}, {r - 14, t + 14}, {r - 20, t + 24}, {r - 9, t + 24}});
}

}  // namespace

int AskInputCount(Block* block, int minimum) {
  BlockDialog* dialog = BeginBlockDialog(block, nullptr, nullptr, kCountDialogWidth, kCountDialogHeight, false);
  new CQelLabel(dialog, u"Число входов:", QEL_POS_AUTO, false, kMeasureFromText, kCountLabelHeight, -1);
  auto* count = new CQelSpinEdit(dialog, 0, true, minimum, limits::kMaxUserInputCount, 1, 0, kCountEditWidth);
  count->SetInt(block->InputCount());
  AddDialogButtons(dialog);
  HWND countWindow = count->hwnd;
  if (RunBlockDialog(dialog, count) != kModalOk || !IsWindow(countWindow)) return -1;
  // Typed and stepped counts lie within the field's limits; a count a stored scheme gave beyond
  // them is the block's own, kept as it is (limited, it would take inputs and their links away).
  return count->GetInt();
}

int MultiInputBlock::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return ChangeInputCount(this, kMinMultiInputs, onChange, userValue, [this](int n) { SetInputCount(n); });
}

void Summator::Draw(CQelPainter* painter) { DrawSumPicture(this, painter); }

void Substractor::Draw(CQelPainter* painter) { DrawSumPicture(this, painter); }

void Multiplier::Draw(CQelPainter* painter) {
  DrawBox(painter, kArithmeticFill);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  const int r = x + width, t = y;
  DrawPolyline(painter->dc, {{r - 10, t + 28}, {r - 10, t + 8}, {r - 20, t + 8}, {r - 20, t + 28}});
}

void Divider::Draw(CQelPainter* painter) {
  DrawBox(painter, kArithmeticFill);
  DrawCaption(painter, u"x / y", kInkBlack);
}

}  // namespace blk
