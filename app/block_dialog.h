#pragma once
// Bases of the block dialogs. BlockDialog: a form that builds its own controls for one block,
// keeps the editor's change callback and answers the help command.

#include "model/block.h"
#include "ui/form.h"

class BlockDialog : public CQelForm {
 public:
  BlockDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue);
  ~BlockDialog() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Calls the change callback once, before the dialog's first change to the block: one opening
  // of the dialog records one undo snapshot however many changes it makes.
  void NotifyChange();

  blk::Block* block;
  blk::ChangeCallback onChange;
  void* userValue;
};
