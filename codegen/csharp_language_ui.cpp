// The "Опции C#" form: the numeric type of the generated class.
#include "codegen/csharp_language.h"
#include "codegen/generation_choices.h"
#include "codegen/options_dialog.h"
#include "ui/form.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"

namespace {
constexpr int kWidth = 300;
constexpr int kHeight = 120;
constexpr int kListWidth = 100;
}  // namespace

bool codegen::CSharpLanguage::ShowOptions() {
  auto* form = new CQelForm;
  form->Create(nullptr, u"Опции C#", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true, true);
  form->created = false;
  form->GetFlowCursor()->BeginCenteredRows();
  // The list opens on the generator's current type; a name outside the three gives -1.
  CQelComboBox* typeList = AddOptionList(form, u"Тип данных:", kMeasureFromText, kListWidth, kCSharpTypeNames,
                                         limits::kCSharpTypeCount, FindCSharpType(typeName));
  AddOkCancelRow(form);
  form->GetFlowCursor()->CenterRows();
  form->created = true;
  // OK runs SelectType even when the entry was not changed, so the suffix is set to match the
  // type. Cancelling leaves type, suffix and remembered type alone. The entry is read before the
  // form is deleted.
  const bool ok = form->ShowModal() == kModalOk;
  if (ok) SelectType(ChosenEntry(typeList));
  delete form;
  return ok;
}
