#pragma once
// Bases of the block dialogs. StdPropertyDialog: the dialog built from a block's parameter list,
// which the block base shows; BlockDialog: a form that builds its own controls for one block,
// keeps the editor's change callback and answers the help command. The rules of the standard
// dialog that need no window (its height, the enabling rule, applying the edits) build everywhere.

#include <cstdint>
#include <functional>
#include <vector>

#ifdef DALV_UI
#include "ui/form.h"  // first: <windows.h> renames GetClassName, for the block classes too
#endif
#include "model/block.h"
#include "model/parameter.h"

// Height of the standard dialog's window: a base for the caption, margins and buttons, a share per
// parameter by its kind, and the room of the expression hint when a parameter takes an expression.
int StdPropertyDialogHeight(const blk::Block* block);
// Whether the block has a parameter typed as an expression (a double, an integer without choices).
bool StdPropertyDialogHasHint(const blk::Block* block);

// The enabling rule: every parameter that has an enabling parameter is enabled exactly when the
// enabling parameter's control shows its enabling value. `stateOf` reads a control (a choice
// list's selection index, 1 for a ticked check box, a number field's integer); `enable` is
// called for each such parameter.
void ApplyEnablingRule(blk::Block* block, const std::function<int32_t(const blk::Parameter&)>& stateOf,
                       const std::function<void(blk::Parameter&, bool)>& enable);

// What the dialog read from one parameter's control.
struct ParameterEdit {
  // A bool: 1 for true; a choice: the selection index, negative for none (the value stays).
  int32_t state = 0;
  // A parameter typed as an expression: the text, null when the field is empty.
  const char16_t* text = nullptr;
};

// Writes edits[i] into the block's i-th parameter and runs the block's own check (every
// parameter's, then the relations between them). A text the user changed must first read to its
// end as one expression (model/typed_expression.h), and is kept as it was read (blank-like
// characters made plain); a text left as stored keeps its reading. All or
// nothing: when a reading or a check refuses (after its own message), every parameter keeps its
// old text and value, `refused` (when given) names the parameter to blame (null for none) and the
// answer is false; the callback is not called. When all pass, the callback runs once with the
// block as it was (the undo snapshot), then the block takes the new texts and values; the answer
// is true. Missing edits leave their parameters.
bool ApplyParameterEdits(blk::Block* block, const std::vector<ParameterEdit>& edits, blk::ChangeCallback onChange,
                         void* userValue, blk::Parameter** refused = nullptr);

#ifdef DALV_UI
// The note under the fields of the dialogs that take expressions, and its background.
extern const char16_t kExpressionHint[];
constexpr COLORREF kExpressionHintColour = 0xCCFFFF;

class CQelButton;
class CQelCheckBox;
class CQelComboBox;
class CQelSpinEdit;

class BlockDialog : public CQelForm {
 public:
  BlockDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue);
  ~BlockDialog() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Calls the change callback before a change to the block. The editor makes one undo step of all
  // the changes of one opening of the dialog, and only where they leave the scheme differing.
  void NotifyChange();

  blk::Block* block;
  blk::ChangeCallback onChange;
  void* userValue;
};

// The standard parameter dialog: one row per parameter (check box, drop-down list or number field
// taking an expression), the expression hint, and "OK", "Отмена", "Помощь". Built but not run:
// the caller runs it with ShowModal and calls ReleaseParameters when the loop has ended.
class StdPropertyDialog : public CQelForm {
 public:
  StdPropertyDialog(blk::Block* block, blk::ChangeCallback onChange, void* userValue);
  ~StdPropertyDialog() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Reads every control and applies them all or none (ApplyParameterEdits); false keeps the
  // dialog open.
  virtual bool Apply();
  void UpdateEnabledFields();
  // The parameters forget their controls (the windows go with the dialog).
  void ReleaseParameters();

  // One parameter's control; exactly one of the three is set.
  struct Field {
    blk::Parameter* parameter;
    CQelCheckBox* check;
    CQelComboBox* choice;
    CQelSpinEdit* number;
  };

  CQelButton* okButton = nullptr;
  blk::ChangeCallback onChange;
  void* userValue;
  blk::Block* block;
  std::vector<Field> fields;
  bool accepted = false;  // an OK was accepted: the dialog is closing

  static constexpr int kControlId = 819;
  static constexpr int kWidth = 400;

 private:
  void AddField(blk::Parameter* parameter);
  const Field* FieldOf(const blk::Parameter* parameter) const;
  int32_t ControlState(const Field& field);
  void GrowToFitContents();
};
#endif
