// The main window's road into a phase portrait: check, default step and period, the setup
// dialog, the root's window, and the new trajectories.
#include <string>
#include <typeinfo>

#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "app/main_form.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"

void MainForm::ShowPhasePortrait() {
  CustomMDIChild* child = ActiveChild();
  if (!child || !child->scheme) return;
  Scheme* root = child->scheme->GetRoot();
  // A run of this root is on the stack (reached through a pump): it owns the scheme.
  if (IsSchemeBusy(root) || !PreparePhasePortrait(root)) return;
  auto* dialog = new PhasePortraitSetupDialog(root);
  const int result = dialog->ShowModal();
  const std::u16string xName = dialog->xName, yName = dialog->yName;
  const double step = dialog->step, period = dialog->period;
  delete dialog;
  // The dialog's modal loop dispatched messages: a run of the root may have started since.
  if (result != kModalOk || IsSchemeBusy(root)) return;
  AcceptPhasePortraitSetup(step, period);
  auto* window = static_cast<PhasePortraitForm*>(FindChildForm(typeid(PhasePortraitForm), root));
  if (window && !window->IsIdle()) return;
  if (!window) window = new PhasePortraitForm(root, period);
  const std::u16string variable = g_ppSweepMode && g_ppSweepVariable ? g_ppSweepVariable : u"";
  window->BringToFront();
  window->AddTrajectories(xName.c_str(), yName.empty() ? nullptr : yName.c_str(), step,
                          variable.empty() ? nullptr : variable.c_str());
  window->BringToFront();
}
