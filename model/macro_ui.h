// The macro block's dialog: its caption, its own tick, and the way into its inner scheme.
#pragma once
#include "ui/form.h"

class CQelCheckBox;
class CQelEdit;
class CQelLabel;
class CQelSpinEdit;

namespace blk {

class Macro;

// The dialog's result when the user asks for the inner scheme's editor (the edits apply first).
constexpr int kMacroOpenInnerScheme = 11;
// Control id of the own-tick box: ticking it shows the tick's row.
constexpr int kMacroOwnTickBox = 100;

class MacroPropertyDialog : public CQelForm {
 public:
  explicit MacroPropertyDialog(Macro* macro);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CQelEdit* captionEdit = nullptr;
  CQelCheckBox* ownTickBox = nullptr;
  CQelLabel* tickLabel = nullptr;
  CQelSpinEdit* tickEdit = nullptr;

 private:
  void ShowTickRow(bool visible);
};

}  // namespace blk
