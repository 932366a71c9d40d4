// The contour dialog of the frequency analyses and syntheses (two view points, the harmonic-balance
// or controller-time rows, OK and "Авто"), the wait window of "Авто", and the curve properties
// dialog shared by the hodograph and log frequency windows.
#pragma once
#include <vector>

#include "analysis/circuit.h"
#include "ui/form.h"

class CQelButton;
class CQelCheckBox;
class CQelLabel;
class CQelListView;
class CQelGrid;
class CQelSpinEdit;

// A controller's time constant must be above zero: a typed value that is not is refused with this.
constexpr const char16_t* kControllerTimeNotPositive = u"Постоянная времени должна быть больше нуля!";

enum CircuitDialogCommand : int {
  kCircuitOkCommand = 17415,
  kCircuitAutoCommand = 57568,
  kShowFromPointCommand = 21850,
  kShowToPointCommand = 21851,
  kHarmonicBalanceCheckId = 30001,
};

class CircuitDialog : public CQelForm {
 public:
  // At most one of the options is given by a caller.
  CircuitDialog(Scheme* scheme, const char16_t* title, bool harmonicBalance, bool controllerTime, bool popov);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Selects the first item of that list whose text is the name exactly; nothing for an empty name.
  void SelectFromPoint(const std::u16string& name);
  void SelectToPoint(const std::u16string& name);
  blk::Point* GetFromPoint();
  blk::Point* GetToPoint();
  // Moves the results into out (the nonlinear part with them), so that they outlive the dialog,
  // which its loop deletes once the caller returns to it.
  void TakeResult(ContourResult& out);
  // True while "Авто" runs.
  bool IsComputing() const { return computing_; }

  Scheme* scheme;
  bool popov;
  CQelListView* fromList = nullptr;
  CQelListView* toList = nullptr;
  CQelCheckBox* harmonicBalanceCheck = nullptr;
  CQelLabel* steadyLabel = nullptr;
  CQelSpinEdit* steadyEdit = nullptr;
  CQelButton* autoButton = nullptr;
  CQelSpinEdit* controllerTimeEdit = nullptr;
  ContourResult result;

 private:
  ContourRequest Request();
  void Accept();
  void ComputeSteadyValue();
  void ShowHarmonicRow(bool shown);
  void ShowSelectedPoint(CQelListView* list);

  bool computing_ = false;
  bool cancelRequested_ = false;
  bool closeAfterComputing_ = false;
};

// The wait window of "Авто": it disables every other form while it lives (each put back to its
// own state, and the focus too, when it goes); its "Отмена" only sets `cancelled`.
class WaitingForm : public CQelForm {
 public:
  WaitingForm();
  ~WaitingForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool cancelled = false;
  CQelButton* cancelButton = nullptr;

 private:
  std::vector<std::pair<HWND, bool>> disabled_;
  HWND focus_ = nullptr;
};

// "Свойства графиков": each curve's colour and name, changed at once.
class CircuitPropertyDialog : public CQelForm {
 public:
  explicit CircuitPropertyDialog(CircuitPlot* first);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CircuitPlot* plots;
  CQelGrid* grid = nullptr;

 private:
  CircuitPlot* RowPlot(int row);
};
