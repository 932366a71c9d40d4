// HtSetupDialog: the modal dialog that chooses the curves of a transient-process run (shown,
// colour, scale) and its step and period. It edits the given curves in place and owns none.
#pragma once
#include "analysis/transient_run.h"
#include "ui/form.h"

class CImage;
class CQelGrid;
class CQelSpinEdit;
class CQelEdit;

constexpr int kShowOnSchemeCommand = 43690;

class HtSetupDialog : public CQelForm {
 public:
  // A period of 0 or less makes the read-only form: the step only shown, no period field.
  HtSetupDialog(Scheme* root, ArrayOf<HtPlot*>& curves, double step, double largestStep, double period);
  ~HtSetupDialog() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  Scheme* root;
  ArrayOf<HtPlot*>& curves;
  CImage* uncheckedImage = nullptr;  // 142
  CImage* checkedImage = nullptr;    // 143
  CQelGrid* grid = nullptr;
  CQelSpinEdit* stepEdit = nullptr;    // null in the read-only form
  CQelSpinEdit* periodEdit = nullptr;  // null in the read-only form
  CQelEdit* stepText = nullptr;        // the read-only form's step

 private:
  LRESULT OnGridNotify(int code, const struct GridNotifyRecord& record);
  bool DrawCell(const struct GridNotifyRecord& record);
  void WidenToHint();
  void ShowOnScheme();
  HtPlot* RowCurve(int row) { return row >= 1 && row <= curves.count ? curves.items[row - 1] : nullptr; }
};
