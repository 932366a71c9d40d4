// The standard blocks' small dialogs: their form, button row and modal run (see block_dialogs_ui.h).
#include "blocks/block_dialogs_ui.h"

#include "app/editor_form.h"
#include "ui/buttons.h"
#include "ui/framework.h"

namespace blk {

namespace {

constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

}  // namespace

BlockDialog* BeginBlockDialog(Block* block, ChangeCallback onChange, void* userValue, int width, int height,
                              bool sizeable) {
  auto* dialog = new BlockDialog(block, onChange, userValue);
  dialog->Create(g_mainForm, block->displayName, QEL_POS_CENTERSCREEN, width, height, 0, sizeable, sizeable, true,
                 true);
  // The form ignores messages while its controls are being built.
  dialog->created = false;
  dialog->GetFlowCursor()->BeginCenteredRows();
  return dialog;
}

void AddDialogButtons(BlockDialog* dialog) {
  dialog->GetFlowCursor()->NewLine();
  new CQelButton(dialog, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(dialog, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(dialog, u"Помощь", 0, kCmdBlockHelp, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
}

int RunBlockDialog(BlockDialog* dialog, CQelControl* focus) {
  dialog->GetFlowCursor()->CenterRows();
  SetFocus(focus->hwnd);
  dialog->created = true;
  return dialog->ShowModal();
}

}  // namespace blk
