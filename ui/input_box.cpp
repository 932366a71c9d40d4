// The input box form: a prompt, an edit and the OK and "Отмена" buttons.
#include "ui/input_box.h"

#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/form.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"

char16_t* InputBox(CQelContainer* parent, const char16_t* caption, const char16_t* prompt, const char16_t* initialText) {
  auto* form = new CQelForm;
  form->Create(parent, caption, QEL_POS_CENTERSCREEN, 400, 140, 0, false, false, true, true);
  // The form ignores messages while its controls are being built.
  form->created = false;
  form->GetFlowCursor()->spacing = 8;
  new CQelLabel(form, prompt, QEL_POS_AUTO, false, 460, 18, -1);
  form->GetFlowCursor()->NewLine();
  auto* edit = new CQelEdit(form, 0, QEL_POS_AUTO, 372, 21, false, 0);
  form->GetFlowCursor()->BeginCenteredRows();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalOk);
  new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalCancel);
  form->GetFlowCursor()->CenterRows();
  edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(initialText ? AsWide(initialText) : L""));
  SetFocus(edit->hwnd);
  form->created = true;
  HWND editWindow = edit->hwnd;
  const int result = form->ShowModal();
  // The edit lives until the caller's loop dispatches the form's QM_DESTROY.
  if (result != kModalOk || !IsWindow(editWindow)) return nullptr;
  return edit->GetText();
}
