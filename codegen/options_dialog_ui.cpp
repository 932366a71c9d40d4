// The options dialogs' shared rows.
#include "codegen/options_dialog.h"

#include "ui/buttons.h"
#include "ui/form.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

namespace {
// Builds the dialogs' shared rows at the form's flow cursor and reads a list's choice back as an
// index into the names it was filled with.
constexpr int kRowHeight = 21;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
}  // namespace

CQelComboBox* AddOptionList(CQelForm* form, const char16_t* label, int labelWidth, int listWidth,
                            const char16_t* const* names, int count, int selected) {
  new CQelLabel(form, label, QEL_POS_AUTO, false, labelWidth, kRowHeight, -1);
  auto* list = new CQelComboBox(form, 0, false, QEL_POS_AUTO, listWidth, kRowHeight);
  for (int i = 0; i < count; ++i) list->AddItem(names[i], 0);
  // Set after the names are in, since the index must exist; -1 becomes all one bits, which
  // CB_SETCURSEL takes as no selection.
  list->Send(CB_SETCURSEL, static_cast<WPARAM>(selected));
  return list;
}

void AddOkCancelRow(CQelForm* form) {
  form->GetFlowCursor()->NewLine();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
}

// With nothing chosen CB_GETCURSEL answers CB_ERR, which is -1.
int ChosenEntry(CQelComboBox* list) { return static_cast<int>(list->Send(CB_GETCURSEL)); }
