// The AVR assembler options dialog: the word width and the registers that may hold globals.
#include <string>

#include "codegen/avr_language.h"
#include "codegen/generation_choices.h"
#include "codegen/options_dialog.h"
#include "model/format.h"
#include "ui/form.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"

namespace {

// Shows a modal form where the user picks the word width and ticks the registers that may hold
// globals, then hands the choices to the generator if the form closes with OK. The form is filled
// from the generator's current bits and globalRegMask, so it opens on the settings in force. The
// width travels as an index into the two-entry list and a register as its box index, not as a bit
// count or a register number.
constexpr int kWidth = 450;
constexpr int kHeight = 440;
constexpr int kMargin = 4;
constexpr int kNoteWidth = 400;
constexpr int kNoteHeight = 70;
constexpr int kWidthListWidth = 90;
constexpr int kRegistersLabelWidth = 420;
constexpr int kRegistersLabelHeight = 32;
constexpr int kGroupSize = 200;
constexpr int kGroupColumns = 2;
constexpr const char16_t* kWidthNames[] = {u"8 бит", u"16 бит"};

}  // namespace

bool codegen::AVRAsmLanguage::ShowOptions() {
  auto* form = new CQelForm;
  form->Create(nullptr, u"Опции AVR-ассемблера", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, false, false, true, true);
  form->created = false;
  form->padding = {kMargin, kMargin, kMargin, kMargin};
  new CQelInfoBox(form,
                  u"Генерируемый код предназначен для целочисленной арифметики. Поэтому уровни сигналов схемы "
                  u"должны быть целыми и соответствовать: при 8-битной разрядности от -128..127; при 16-битной "
                  u"разрядности от -32768..32767.",
                  QEL_POS_TOP, kNoteWidth, kNoteHeight, 0);
  form->Realign();
  CQelFlowCursor* flow = form->GetFlowCursor();
  flow->BeginCenteredRows();
  // Entry 0 is 8 bits and entry 1 is 16 bits, so the order of kWidthNames must match this choice
  // and the index read back after OK.
  CQelComboBox* widthList =
      AddOptionList(form, u"Разрядность:", kMeasureFromText, kWidthListWidth, kWidthNames, 2, bits == 8 ? 0 : 1);
  flow->NewLine();
  new CQelLabel(form, u"Регистры, в которых допускается хранение глобальных переменных (для ускорения доступа):",
                QEL_POS_AUTO, false, kRegistersLabelWidth, kRegistersLabelHeight, -1);
  flow->NewLine();
  auto* registers = new CQelCheckGroupBox(form, u"", QEL_POS_AUTO, kGroupSize, kGroupSize);
  registers->columnCount = kGroupColumns;
  ++registers->updateCounter;
  for (int box = 0; box < limits::kAvrGlobalRegisterChecks; ++box)
    registers->AddItem(FormatString(u"r%d", box + limits::kAvrFirstGlobalRegister).c_str());
  registers->Arrange();
  // Box 0 stands for the first global register, the same offset as in the captions above.
  for (int box = 0; box < limits::kAvrGlobalRegisterChecks; ++box)
    registers->items[box]->Send(BM_SETCHECK, AvrRegisterChecked(globalRegMask, box) ? BST_CHECKED : BST_UNCHECKED);
  AddOkCancelRow(form);
  flow->CenterRows();
  form->created = true;
  const bool ok = form->ShowModal() == kModalOk;
  if (ok) {
    // The controls are read here, before the form is deleted; on cancel the generator keeps its
    // options.
    bool checked[limits::kAvrGlobalRegisterChecks] = {};
    for (int box = 0; box < limits::kAvrGlobalRegisterChecks; ++box)
      checked[box] = registers->items[box]->Send(BM_GETCHECK) == BST_CHECKED;
    ApplyAvrOptions(*this, ChosenEntry(widthList), checked);
  }
  delete form;
  return ok;
}
