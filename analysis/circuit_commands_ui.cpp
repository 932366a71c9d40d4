// The frequency analyses and syntheses of the main window.
#include "analysis/circuit_commands.h"

#include <cstdlib>
#include <typeinfo>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/hodograph_form.h"
#include "analysis/lfr_form.h"
#include "analysis/synthesis.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "model/expression.h"
#include "model/format.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "model/typed_expression.h"
#include "model/typed_number.h"
#include "model/variables.h"
#include "ui/buttons.h"
#include "ui/framework.h"
#include "ui/input_box.h"
#include "ui/labels.h"
#include "ui/qel_messages.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace {

// Carries out the main window's frequency commands. RunFrequencyCommand looks in the contour table
// first, then tries the two commands that need no contour. A contour command gets its points from
// a modal dialog and passes the result to a curve window or to a synthesis in a new editor. The
// typed synthesis reads W(s) from text instead and may ask whether the structure is a controller.
// Both kinds of synthesis end in FinishSynthesis, and the controller's time constant is remembered
// in g_controllerTime.
constexpr int kQuestionFormWidth = 450;
constexpr int kQuestionFormHeight = 200;
constexpr int kTimeEditWidth = 150;
constexpr double kLeastTime = 1e-12;
constexpr double kLargestTime = 1000.0;
constexpr double kTimeFactor = 2.0;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kLabelHeight = 22;

// One command that opens the contour dialog. The three flags are filled by position and handed to
// the dialog in the same order, with at most one of them set: the hodograph's true, false, false
// asks for the harmonic-balance row only.
struct ContourCommand {
  int id;
  const char16_t* title;
  bool harmonicBalance, controllerTime, popov;
};

// Both IsContourCommand and RunFrequencyCommand search this table. A new row also needs a case in
// RunContourCommand, or its dialog would be accepted with no effect.
constexpr ContourCommand kContourCommands[] = {
    {CMD_FREQUENCY_RESPONSE, u"Контур для построения ЛАЧХ/ФЧХ", false, false, false},
    {CMD_HODOGRAPH, u"Контур для построения годографа", true, false, false},
    {CMD_POPOV, u"Контур для построения критерия Попова", false, false, true},
    {CMD_SIMPLIFY, u"Упрощаемый контур", false, false, false},
    {CMD_SYNTHESIZE_CONTROLLER, u"Контур объекта для синтеза регулятора", false, true, false},
};

// The answer to a typed W(s) that no block is needed for.
constexpr const char16_t* kNoBlockNeeded = u"W(s) = 1: для такой передаточной функции блоки не нужны.";

void ShowError(MainForm* main, const char16_t* text) {
  GetUserDialogs().ShowMessage(main->hwnd, text, u"Ошибка", MB_ICONERROR);
}

// A synthesised structure is the user's new document: kept as a changed scheme, so that closing
// it asks to save; a failed one is discarded with its editor.
void FinishSynthesis(MainForm* main, EditorForm* editor, bool built) {
  if (built) {
    EditorForm::MarkModified(editor, true);
    ::InvalidateRect(editor->hwnd, nullptr, TRUE);
    return;
  }
  // Posted and not sent, so the editor closes when a message loop reaches the message, not inside
  // this call.
  PostMessageW(editor->hwnd, WM_CLOSE, kModalCancel, 0);
  ShowError(main, u"Не удалось сгенерировать структуру!");
}

template <typename Form>
Form* FindForm(MainForm* main, Scheme* root) {
  // The cast relies on the lookup by typeid giving a window of exactly that type. Null means that
  // the root has no such window yet.
  return static_cast<Form*>(main->FindChildForm(typeid(Form), root));
}

// The root's window that the command adds its curve to, while it copies or exports its table
// (which reads its curves meanwhile).
bool CurveWindowBusy(MainForm* main, int command, Scheme* root) {
  // Stays null for commands that open no curve window, which therefore never count as busy here.
  CustomMDIChild* window = nullptr;
  if (command == CMD_FREQUENCY_RESPONSE) window = FindForm<LFRForm>(main, root);
  if (command == CMD_HODOGRAPH || command == CMD_POPOV) window = FindForm<HodographForm>(main, root);
  return window && window->IsBusy();
}

void RunContourCommand(MainForm* main, const ContourCommand& command) {
  CustomMDIChild* child = main->ActiveChild();
  // Nothing happens without an active child window that holds a scheme, since the contour is
  // chosen in that scheme's root.
  if (!child || !child->scheme) return;
  Scheme* root = child->scheme->GetRoot();
  if (IsSchemeBusy(root) || CurveWindowBusy(main, command.id, root)) return;  // a run owns its root
  // Not deleted here: the message loop does that after this function returns, so the dialog's
  // controls can still be read once ShowModal is over.
  auto* dialog = new CircuitDialog(root, command.title, command.harmonicBalance, command.controllerTime, command.popov);
  dialog->SelectFromPoint(main->lastFromPoint);
  dialog->SelectToPoint(main->lastToPoint);
  if (dialog->ShowModal() != kModalOk) return;
  // The check box exists only when the dialog was opened with that option, hence the null test;
  // the time field below is tested for the same reason.
  const bool harmonicBalance = dialog->harmonicBalanceCheck && dialog->harmonicBalanceCheck->IsChecked();
  // Stored before the synthesis runs, because SynthesizeController is not given the time as an
  // argument.
  if (dialog->controllerTimeEdit) g_controllerTime = dialog->controllerTimeEdit->GetValue();
  ContourResult contour;
  // Moves the result out, nonlinear part included, so that it no longer depends on the dialog's
  // lifetime.
  dialog->TakeResult(contour);
  switch (command.id) {
    case CMD_FREQUENCY_RESPONSE: {
      // A further curve for the same root goes into the window already open; a new window is made
      // only when there is none.
      LFRForm* form = FindForm<LFRForm>(main, root);
      if (!form) form = new LFRForm(root);
      form->AddPlot(MakeLfrPlot(contour.transferFunction));
      form->BringToFront();
      break;
    }
    case CMD_HODOGRAPH:
    case CMD_POPOV: {
      const bool popov = command.id == CMD_POPOV;
      CircuitPlot* plot = MakeHodographPlot(contour, popov, harmonicBalance);
      HodographForm* form = FindForm<HodographForm>(main, root);
      // A Popov plot always gets a fresh window: the open one is told to close and forgotten here,
      // so that the next line creates another. A plain hodograph joins the curves already shown.
      if (popov && form) {
        PostMessageW(form->hwnd, WM_CLOSE, kModalCancel, 0);
        form = nullptr;
      }
      if (!form) form = new HodographForm(root, popov ? u"Критерий Попова" : nullptr);
      form->AddPlot(plot);
      form->BringToFront();
      break;
    }
    case CMD_SIMPLIFY: {
      // The structure goes into the new editor's own scheme, so the analysed scheme is not the
      // target of the synthesis.
      auto* editor = new EditorForm(nullptr);
      FactoredTransferFunction factored;
      PrepareFactoredForm(contour.transferFunction, factored);
      FinishSynthesis(main, editor, SynthesizeStructure(editor->scheme, factored, -1.0));
      break;
    }
    case CMD_SYNTHESIZE_CONTROLLER: {
      auto* editor = new EditorForm(nullptr);
      FinishSynthesis(main, editor, SynthesizeController(editor->scheme, contour.transferFunction));
      break;
    }
    default:
      break;
  }
}

void ShowTransferFunctionWindow(MainForm* main) {
  CustomMDIChild* child = main->ActiveChild();
  if (!child || !child->scheme) return;
  Scheme* root = child->scheme->GetRoot();
  if (IsSchemeBusy(root)) return;  // a run owns its root
  // One window per root is enough: an open one is brought to the front instead of creating a
  // second.
  if (WSForm* form = FindForm<WSForm>(main, root)) form->BringToFront();
  else new WSForm(root);
}

void SynthesizeFromText(MainForm* main) {
  char16_t* typed = InputBox(main, u"Синтез структуры", u"Введите передаточную функцию W(s):",
                             main->lastTransferFunctionText.c_str());
  // Null means that the box was cancelled, and the remembered text stays as it was. Otherwise the
  // buffer belongs to this function, which frees it once the copy is made.
  if (!typed) return;
  // Read, and offered next time, with pasted no-break spaces made plain blanks.
  const std::u16string plain = WithPlainBlanks(typed);
  std::free(typed);
  // Blanks alone are an empty box, which the evaluator would read as W(s) = 0.
  if (IsBlankText(plain.c_str())) return;
  // Remembered before it is parsed, so that a text refused below is offered again for correction.
  main->lastTransferFunctionText = plain;
  CustomMDIChild* child = main->ActiveChild();
  // Names in the text are looked up among the active scheme's variables. Without an open scheme
  // the table is null and the synthesis still goes ahead.
  SchemeVariableTable* variables = child && child->scheme ? child->scheme->variables : nullptr;
  const char16_t* text = main->lastTransferFunctionText.c_str();
  // Declared outside the try block so that the handler can close an editor created before the
  // exception.
  EditorForm* editor = nullptr;
  try {
    TransferFunction w(0.0);
    const std::u16string refusal = ReadTypedTransferFunction(text, variables, w);
    // An empty string means success; any other is the message for the user.
    if (!refusal.empty()) {
      ShowError(main, refusal.c_str());
      return;
    }
    FactoredTransferFunction factored;
    PrepareFactoredForm(w, factored);
    // Tested before the editor is created, so that W(s) = 1 does not open an empty document.
    if (NeedsNoBlock(factored)) {
      GetUserDialogs().ShowMessage(main->hwnd, kNoBlockNeeded, u"Синтез структуры", MB_ICONINFORMATION);
      return;
    }
    editor = new EditorForm(nullptr);
    // Handed to the synthesis, which may call Ask; it has to live until SynthesizeStructure
    // returns, and as a local of this block it does.
    ProgramControllerQuestion question;
    FinishSynthesis(main, editor, SynthesizeStructure(editor->scheme, factored, 0.0, &question));
  } catch (...) {
    if (editor) PostMessageW(editor->hwnd, WM_CLOSE, kModalCancel, 0);
    ShowError(main, u"Математическая ошибка разбора текста!");
  }
}

// The "Синтез регулятора" form: the result (OK 1, Отмена 2, Помощь 9, caption 0) and the field's value.
int AskControllerTime(double& time) {
  auto* form = new CQelForm;
  form->Create(g_mainForm, u"Синтез регулятора", QEL_POS_CENTERSCREEN, kQuestionFormWidth, kQuestionFormHeight, 0,
               false, false, true, true);
  form->created = false;
  new CQelLabel(form, u"Введите желаемую постоянную времени регулятора:", QEL_POS_AUTO, false, kMeasureFromText,
                kLabelHeight, -1);
  auto* edit = new CQelSpinEdit(form, 0, false, kLeastTime, kLargestTime, kTimeFactor, 0, kTimeEditWidth);
  edit->multiplicative = true;
  edit->notPositiveMessage = kControllerTimeNotPositive;
  // Starts from the caller's value, so a repeated question shows the number entered before.
  edit->SetValue(time);
  form->GetFlowCursor()->NewLine();
  form->GetFlowCursor()->BeginCenteredRows();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalOk);
  new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  new CQelButton(form, u"Помощь", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kControllerHelpResult);
  form->GetFlowCursor()->CenterRows();
  ::SetFocus(edit->hwnd);
  form->created = true;
  HWND editWindow = edit->hwnd;
  const int result = form->ShowModal();
  // The edit lives until this thread's loop dispatches the form's QM_DESTROY.
  if (result != kModalCancel && IsWindow(editWindow)) time = edit->GetValue();
  return result;
}

}  // namespace

bool IsContourCommand(int id) {
  // The table decides, so this answer and the dispatch in RunFrequencyCommand cannot drift apart.
  for (const ContourCommand& c : kContourCommands)
    if (c.id == id) return true;
  return false;
}

bool RunFrequencyCommand(MainForm* main, int id) {
  for (const ContourCommand& c : kContourCommands) {
    if (c.id != id) continue;
    RunContourCommand(main, c);
    // True means that the command was recognised, not that it succeeded: a cancelled dialog or a
    // busy root also ends here.
    return true;
  }
  if (id == CMD_TRANSFER_FUNCTION) {
    ShowTransferFunctionWindow(main);
    return true;
  }
  if (id == CMD_SYNTHESIZE_STRUCTURE) {
    SynthesizeFromText(main);
    return true;
  }
  return false;
}

ControllerAnswer ProgramControllerQuestion::Ask(double& time) {
  HWND owner = g_mainForm ? g_mainForm->hwnd : nullptr;
  // Only "Помощь" leads to another round, which begins with the Yes/No question again; every other
  // outcome returns.
  for (;;) {
    const int answer = GetUserDialogs().ShowMessage(owner, u"Синтезируемая структура является регулятором?",
                                                    u"Регулятор или объект управения", MB_ICONQUESTION | MB_YESNOCANCEL);
    if (answer == IDNO) return ControllerAnswer::kNo;
    // Anything but Yes or No counts as Cancel, including a box that could not be shown.
    if (answer != IDYES) return ControllerAnswer::kCancel;
    const int result = AskControllerTime(time);
    if (result == kModalCancel) return ControllerAnswer::kCancel;
    // Stored before the help result is told apart, so the number is kept in g_controllerTime even
    // if the next round ends with No or Cancel.
    g_controllerTime = time;
    if (result != kControllerHelpResult) return ControllerAnswer::kYes;
    GetUserDialogs().OpenHelp(owner, FormatString(u"%s::/AskTctl.html", g_helpFilePath).c_str(), QEL_HH_DISPLAY_TOPIC,
                              0);
  }
}
