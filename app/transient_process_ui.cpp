// The main window's road into a transient-process run: check, curves, default step and period,
// the setup dialog, reset, the window, and the first period.
#include <typeinfo>

#include "analysis/ht_form.h"
#include "analysis/ht_setup_dialog.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

namespace {

// Frees the curves and the array's buffer when the road ends.
struct CurveList {
  ~CurveList() { FreePlots(list); }
  ArrayOf<HtPlot*> list;
};

// Writes the dialog's choices back to the points, last curve first, and drops the hidden curves.
// The points save these choices: the scheme's editor records them as a change where they differ.
void StoreChoices(ArrayOf<HtPlot*>& curves) {
  for (int64_t i = curves.count - 1; i >= 0; --i) {
    HtPlot* curve = curves.items[i];
    blk::Point* point = curve->point;
    point->shown = curve->shown;
    point->scale = curve->scaleMode == 1;
    point->colour = curve->colour;
    if (curve->shown) continue;
    delete curve;
    for (int64_t j = i; j + 1 < curves.count; ++j) curves.items[j] = curves.items[j + 1];
    --curves.count;
  }
}

}  // namespace

void MainForm::ShowTransientProcess(void (*callback)(void*), void* userData) {
  CustomMDIChild* child = ActiveChild();
  if (!child || !child->scheme) return;
  Scheme* root = child->scheme->GetRoot();
  auto* window = static_cast<HtForm*>(FindChildForm(typeid(HtForm), root));
  // A run of this root is on the stack (reached through its pump): it owns the scheme.
  if (IsSchemeBusy(root) || (window && !window->IsIdle())) return;
  if (blk::Block* failed = root->Check()) {
    ShowBlock(failed);
    return;
  }
  ArrayOf<blk::Point*> points;
  root->CollectPoints(points);
  if (points.count == 0) {
    GetUserDialogs().ShowMessage(hwnd, u"На схеме не найдено контрольных точек!", u"Ошибка", MB_ICONERROR);
    return;
  }
  CurveList curves;
  for (int64_t i = 0; i < points.count; ++i)
    if (HtPlot* plot = MakePlot(points.items[i])) curves.list.Add(plot);
  const double largestStep = root->GetMaxDT();
  ApplyDefaultStep(largestStep);
  ApplyDefaultPeriod();
  if (window) g_calcStep = window->run.step;
  auto* dialog = new HtSetupDialog(root, curves.list, g_calcStep, largestStep, window ? -1.0 : g_calcPeriod);
  const int result = dialog->ShowModal();
  if (result == kModalOk && !window) {
    g_calcStep = dialog->stepEdit->GetValue();
    g_calcPeriod = dialog->periodEdit->GetValue();
  }
  delete dialog;
  if (result != kModalOk) return;
  // The dialog's modal loop dispatched messages: the window or the run may have changed since.
  window = static_cast<HtForm*>(FindChildForm(typeid(HtForm), root));
  if (IsSchemeBusy(root) || (window && !window->IsIdle())) return;
  if (window) {
    window->BringToFront();
    g_calcStep = window->run.step;
  }
  EditorForm::RecordChange(root, [&] { StoreChoices(curves.list); });
  if (blk::Block* failed = root->Reset(g_calcStep)) {
    ShowBlock(failed);
    return;
  }
  if (!window) {
    window = new HtForm(root);
    window->run.step = g_calcStep;
    window->run.period = g_calcPeriod;
  }
  window->AddPlots(curves.list);
  if (callback) callback(userData);
  window->CalculatePeriod();
  window->BringToFront();
}
