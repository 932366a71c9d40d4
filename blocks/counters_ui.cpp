// The counter's, coder's and decoder's pictures (a label between the input and output columns) and
// their dialogs: the counter's parameters, the coder's and decoder's port count and binary mode.
#include <windows.h>

#include "blocks/block_dialogs_ui.h"
#include "blocks/block_pictures_ui.h"
#include "blocks/counters.h"
#include "blocks/limits.h"
#include "ui/labels.h"
#include "ui/painter.h"
#include "ui/spin_edit.h"

namespace blk {

namespace {

constexpr COLORREF kFill = 0xFFFFFF;
constexpr int kLabelLeft = 32;
constexpr int kLabelTop = 3;
constexpr int kInputColumn = 28;
constexpr int kOutputColumn = 32;
constexpr int kCounterResetInput = 2;

constexpr int kPortsDialogWidth = 340;
constexpr int kPortsDialogHeight = 150;
constexpr int kPortsLabelWidth = 110;
constexpr int kPortsLabelHeight = 22;
constexpr int kPortsEditWidth = 70;
constexpr int kMinCoderPorts = 2;
constexpr int kBinaryBoxWidth = 200;
constexpr int kBinaryBoxHeight = 18;

void DrawLabelledColumns(Block* block, CQelPainter* painter, const char16_t* label) {
  block->DrawBox(painter, kFill);
  HDC dc = painter->dc;
  const int x = block->x, y = block->y;
  DrawTextAt(dc, x + kLabelLeft, y + kLabelTop, label, kInkBlack);
  painter->SetPen(PS_SOLID, 0, kInkBlack);
  DrawLine(dc, x + kInputColumn, y, x + kInputColumn, y + block->height);
  DrawLine(dc, x + block->width - kOutputColumn, y, x + block->width - kOutputColumn, y + block->height);
}

// The coder's and decoder's dialog: the count of the ports the user sets and the binary mode of the
// other side. On OK the change callback runs, then `apply`(count, binary). The modal result.
template <typename Apply>
int EditPortCount(Block* block, ChangeCallback onChange, void* userValue, const char16_t* countLabel,
                  int32_t count, const char16_t* binaryLabel, bool binary, Apply apply) {
  BlockDialog* dialog = BeginBlockDialog(block, onChange, userValue, kPortsDialogWidth, kPortsDialogHeight, false);
  new CQelLabel(dialog, countLabel, QEL_POS_AUTO, false, kPortsLabelWidth, kPortsLabelHeight, -1);
  auto* countEdit = new CQelSpinEdit(dialog, 0, true, kMinCoderPorts, limits::kMaxCoderPorts, 1, 0, kPortsEditWidth);
  countEdit->SetInt(count);
  dialog->GetFlowCursor()->NewLine();
  // An empty label as wide as the one above indents the box under the count.
  new CQelLabel(dialog, nullptr, QEL_POS_AUTO, false, kPortsLabelWidth, kBinaryBoxHeight, -1);
  auto* binaryBox =
      new CQelCheckBox(dialog, binaryLabel, binary, 0, QEL_POS_AUTO, kBinaryBoxWidth, kBinaryBoxHeight);
  AddDialogButtons(dialog);
  HWND countWindow = countEdit->hwnd;
  const int result = RunBlockDialog(dialog, countEdit);
  if (result != kModalOk || !IsWindow(countWindow)) return result;
  const int32_t newCount = countEdit->GetInt();
  const bool newBinary = binaryBox->IsChecked();
  dialog->NotifyChange();
  apply(newCount, newBinary);
  return result;
}

}  // namespace

void Counter::Draw(CQelPainter* painter) {
  DrawLabelledColumns(this, painter, u"CT2");
  if (InputCount() > kCounterResetInput) {  // the reset input set apart
    const int level = y + inputs[kCounterResetInput]->connectorY - 10;
    DrawLine(painter->dc, x, level, x + kInputColumn, level);
  }
}

void Coder::Draw(CQelPainter* painter) { DrawLabelledColumns(this, painter, u"CD"); }

void Decoder::Draw(CQelPainter* painter) { DrawLabelledColumns(this, painter, u"DC"); }

int Counter::PropertyDialog(ChangeCallback onChange, void* userValue) {
  const int result = Block::PropertyDialog(onChange, userValue);
  ConfigureOutputs();  // whatever the answer
  return result;
}

int Coder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return EditPortCount(this, onChange, userValue, u"Число входов:", InputCount(), u"Выход в двоичном коде", binary,
                       [this](int32_t n, bool newBinary) {
                         if (!SetInputCount(n)) return;
                         binary = newBinary;
                         ConfigureOutputs();
                       });
}

int Decoder::PropertyDialog(ChangeCallback onChange, void* userValue) {
  return EditPortCount(this, onChange, userValue, u"Число выходов:", OutputCount(), u"Вход в двоичном коде", binary,
                       [this](int32_t m, bool newBinary) {
                         if (!SetOutputCount(m)) return;
                         binary = newBinary;
                         ConfigureInputs();
                       });
}

}  // namespace blk
