// PhasePortraitForm: the phase-portrait window of one root scheme (its trajectories in the x/y
// plane with two range bars, zoom, the read-out of the point under the mouse, copies, export and
// the colours dialog), and PPPropertyDialog, that colours dialog. The window hosts one
// PhasePortrait, which computes; the window translates messages.
#pragma once
#include <functional>
#include <string>

#include "analysis/phase_portrait.h"
#include "analysis/phase_portrait_view.h"
#include "app/custom_mdi_child.h"
#include "app/table_transfer.h"
#include "ui/form.h"

class CQelButton;
class CQelGrid;
class CQelLengthBar;
class CQelMenuItem2;
class CQelPaintBox;
class CQelPanel;
class CQelProgressBar;
class CQelStatusBar;

enum PPCommand : int {
  kPPAddCommand = 2781,
  kPPNextCommand = 25518,
  kPPZoomOutCommand = 21793,
  kPPZoomInCommand = 13346,
  kPPAutoScaleCommand = 43775,
  kPPCopyBitmapCommand = 47377,
  kPPCopyMetafileCommand = 34378,
  kPPExportCommand = 59255,
};

class PhasePortraitForm : public CustomMDIChild, public PhasePortraitHost {
 public:
  // Trajectories of `root` computed from 0 to `period`; "Далее" adds the period again.
  PhasePortraitForm(Scheme* root, double period);
  ~PhasePortraitForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Neither computing nor copying or exporting its table.
  bool IsIdle() const { return !computing && !TableTransferRunning(hwnd); }
  bool CanCopy() override { return IsIdle(); }
  bool CanEditProperties() override { return IsIdle(); }
  bool QueryClose() override { return IsIdle(); }
  bool IsBusy() override { return !IsIdle(); }
  // Ends the computation at its next check (within 1000 steps); what was computed stays.
  void RequestStop() override { portrait.computing = false; }
  void Copy() override;
  void EditProperties() override;

  // The computation's host: a bounded pump and the progress bar.
  void Pump() override;
  void SetProgress(int position) override;

  // Adds trajectories and computes all; refused while a run of the root is on the stack.
  void AddTrajectories(const char16_t* xName, const char16_t* yName, double step, const char16_t* variableName);
  // Computes every trajectory again (after "Далее"); refused like AddTrajectories.
  void CalculateAll();
  // Shows the progress bar and "Отмена" instead of the controls (or back), and updates the commands.
  void SetComputing(bool on);
  // Both ranges over all points, the cross-hair off, the picture drawn afresh.
  void AutoScale();
  // The whole picture (grid, axes, trajectories) into a device context of width x height, white already.
  void Draw(HDC dc, int width, int height);
  void CopyBitmap();
  void CopyMetafile();
  void Export();

  PhasePortrait portrait;
  PhasePortraitView view;
  PPRubberBand band;
  int mouseX = -1, mouseY = -1;
  int crossColumn = -1, crossRow = -1;  // column -1: no cross-hair
  bool computing = false;               // a computation of this window is on the stack
  HBITMAP bitmap = nullptr;
  HDC bitmapDC = nullptr;

  CQelPanel* toolbar = nullptr;
  CQelPaintBox* plotBox = nullptr;
  CQelLengthBar* xBar = nullptr;
  CQelLengthBar* yBar = nullptr;
  CQelStatusBar* statusBar = nullptr;
  CQelProgressBar* progressBar = nullptr;
  CQelButton* cancelButton = nullptr;
  CQelMenuItem2* plotMenu = nullptr;  // owned by the plot box

 private:
  void BuildToolbar();
  void BuildPlotMenu();
  // Runs `work` (which computes) with the window in its computing state and the root's other
  // windows disabled; a close meanwhile waits for the end.
  void Compute(const std::function<void()>& work);
  void DropPicture();
  void SyncBars();
  // After a change of the ranges: the bars follow, the picture is drawn afresh; the cross-hair
  // goes unless `keepCrossHair`.
  void AfterRangeChange(bool keepCrossHair);
  void SetCrossHair(int column, int row);
  void PaintPlotBox(HDC dc);
  void ReadOut(int x, int y);
  bool IgnoredWhileBusy(UINT message, WPARAM wParam, LPARAM lParam) const;
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
  LRESULT OnPlotBoxMessage(UINT message, WPARAM wParam, LPARAM lParam);
};

// "Свойства графиков": the colour and label of every trajectory of a list, colours chosen in
// place. Its OK closes it with result 2.
class PPPropertyDialog : public CQelForm {
 public:
  explicit PPPropertyDialog(PPPlot* first);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  PPPlot* plots;  // not owned
  CQelGrid* grid = nullptr;

 private:
  PPPlot* RowPlot(int row) const;
  bool DrawCell(const struct GridNotifyRecord& record);
};

// Test dump lines of every phase-portrait window and of an open setup dialog.
void DumpPhasePortraits(const std::function<void(const char* key, const std::u16string& value)>& line);
