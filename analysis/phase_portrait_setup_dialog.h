// PhasePortraitSetupDialog: the modal dialog of a phase portrait: the X view point, the Y view
// point or dX/dt, the step and period, and the sweep over a scheme variable.
#pragma once
#include <string>

#include "ui/form.h"

class CQelListView;
class CQelRadio;
class CQelSpinEdit;
class CQelButton;
class CQelMenuItem2;
class CQelTabControl;
class Scheme;

enum PPSetupCommand : int {
  kShowXPointCommand = 21850,
  kShowYPointCommand = 21851,
  kPPSetupOkId = 3,
  kPPSingleRadioId = 4,
  kPPSweepRadioId = 5,
};

class PhasePortraitSetupDialog : public CQelForm {
 public:
  explicit PhasePortraitSetupDialog(Scheme* root);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // OK enabled when an X and a Y entry are selected and, in sweep mode, a variable too.
  void UpdateOkButton();
  // Enables or disables the variable list and the three sweep spin edits.
  void EnableSweep(bool on);
  // OK: checks the choice; stores the sweep settings and the last points, and closes with 1.
  void Accept();

  Scheme* root;
  CQelTabControl* tabs = nullptr;
  CQelListView* xList = nullptr;
  CQelListView* yList = nullptr;  // entry 0 is "dX/dt"
  CQelSpinEdit* stepEdit = nullptr;
  CQelSpinEdit* periodEdit = nullptr;
  CQelRadio* singleRadio = nullptr;
  CQelRadio* sweepRadio = nullptr;
  CQelListView* variableList = nullptr;
  CQelSpinEdit* fromEdit = nullptr;
  CQelSpinEdit* toEdit = nullptr;
  CQelSpinEdit* sweepStepEdit = nullptr;
  CQelButton* okButton = nullptr;
  // What OK accepted, read by the caller after the modal loop.
  std::u16string xName, yName;  // yName empty for dX/dt
  double step = 0, period = 0;

 private:
  void ShowPoint(CQelListView* list, int first);
  void ShowReferences();
  void OnSelectionChanged(HWND list);
};
