// LFRForm: the log amplitude and phase frequency responses of contours of one root scheme, one
// picture above the other over a common log frequency axis, with units, range bars, a cursor
// read-out, copies and the table export. Every picture evaluates W(jω) per pixel column.
#pragma once
#include <optional>

#include "analysis/circuit.h"
#include "analysis/lfr.h"
#include "app/custom_mdi_child.h"
#include "app/table_transfer.h"

class CQelComboBox;
class CQelHSplitter;
class CQelLengthBar;
class CQelMenuItem2;
class CQelPaintBox;
class CQelPanel;
class CQelStatusBar;

enum LfrCommand : int {
  kLfrAddCommand = 25413,
  kLfrExportCommand = 59255,
  kLfrCopyAmplitudeBitmapCommand = 51223,
  kLfrCopyPhaseBitmapCommand = 51224,
  kLfrCopyAmplitudeMetafileCommand = 51239,
  kLfrCopyPhaseMetafileCommand = 51240,
  kLfrFrequencyUnitId = 30101,
  kLfrAmplitudeUnitId = 30102,
  kLfrPhaseUnitId = 30103,
};

class LFRForm : public CustomMDIChild {
 public:
  explicit LFRForm(Scheme* root);
  ~LFRForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A copy or export of its table under way holds the window's curves as they are.
  bool IsBusy() override { return TableTransferRunning(hwnd); }
  bool CanCopy() override { return !IsBusy(); }
  bool CanEditProperties() override { return !IsBusy(); }
  void Copy() override;
  void EditProperties() override;

  // Appends the curve (owned from now on) with its two status parts, then recalculates.
  bool AddPlot(CircuitPlot* plot);
  // The ranges of both pictures from every curve over the columns of the amplitude picture.
  void Recalculate();
  void UpdateCursor();
  // One picture (the amplitude's or the phase's) into a DC of width x height.
  void PaintPicture(HDC dc, int width, int height, bool phase);
  // The columns of a picture of that width over the frequency bar's view.
  LfrColumns Columns(int width) const;
  // The table over the columns of the amplitude picture, in the window's units.
  LfrTable Table() const;
  // The program's units, chosen in another window: this one shows them in its lists and draws on
  // their ranges (a hand-made range goes, as with a unit chosen here).
  void TakeProgramUnits();

  CircuitPlot* plots = nullptr;  // owned, in the order added
  // The units the window shows and draws in: the program's, or while one of its unit lists is
  // open, the highlighted one in place of the held.
  LfrUnits units = ProgramLfrUnits();
  int cursorX = -1;
  int amplitudeHeight = 100;
  int phaseHeight = 100;
  int width = 1000;
  int curveCount = 0;

  CQelComboBox* frequencyUnit = nullptr;
  CQelComboBox* amplitudeUnit = nullptr;
  CQelComboBox* phaseUnit = nullptr;
  CQelLengthBar* frequencyBar = nullptr;
  CQelLengthBar* amplitudeBar = nullptr;
  CQelLengthBar* phaseBar = nullptr;
  CQelPaintBox* amplitudeBox = nullptr;
  CQelPaintBox* phaseBox = nullptr;
  CQelPanel* upperPanel = nullptr;
  CQelHSplitter* splitter = nullptr;
  CQelStatusBar* statusBar = nullptr;

 private:
  // What the window shows of its units: the units and the ranges of the value bars (which a unit
  // change recomputes, so a hand-made range goes with it).
  struct UnitsView {
    LfrUnits units;
    double amplitudeRange[4], phaseRange[4];  // minimum, low, high, maximum
  };
  UnitsView TakeUnitsView() const;
  void ShowUnitsView(const UnitsView& view);
  // A unit list's choice, or its highlight while it is open.
  void OnUnitChanged(CQelComboBox* list);
  // Shows `shown` in the lists and draws in it: the ranges of the value bars computed anew when
  // the frequency or amplitude unit changed.
  void ShowUnits(const LfrUnits& shown);
  // A unit chosen here becomes the program's, and every other such window shows it.
  void PublishUnits();
  // The view when a unit list opened, while it is open: a highlight shows its unit, a close
  // without a choice (or back on the unit in force) gives this back whole.
  std::optional<UnitsView> beforeUnitList;

  void BuildToolbar();
  void PaintScreen(CQelPaintBox* box, bool phase);
  void AddContour();
  void Export();
  void CopyPicture(bool phase, bool metafile);
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
};

// The curve of a contour chosen in the contour dialog: named from the main window's last points,
// its data the contour's W(s) in zero/pole form with common roots cancelled.
CircuitPlot* MakeLfrPlot(const TransferFunction& w);
