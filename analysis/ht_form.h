// HtForm: the transient-process window of one root scheme: its runs (one period at a time, on
// the caller's stack), the plot of its curves on common axes or in separate bands, the cursor
// read-out, zooming, the table export and the clipboard copies.
#pragma once
#include "analysis/transient_run.h"
#include "analysis/transient_view.h"
#include "app/custom_mdi_child.h"
#include "app/table_transfer.h"

class CQelPaintBox;
class CQelStatusBar;
class CQelProgressBar;
class CQelSpdBtn;
class CQelLengthBar;
class CQelMenuItem2;
class CStream;

// The last state of any window's "Разнести графики" toggle; new windows start with it.
extern bool g_separatePlots;

enum HtCommand : int {
  kHtAddCommand = 2781,
  kHtNextCommand = 62965,
  kHtUndoZoomCommand = 43775,
  kHtCopyBitmapCommand = 47377,
  kHtCopyMetafileCommand = 34378,
  kHtExportCommand = 59255,
};

class HtForm : public CustomMDIChild {
 public:
  explicit HtForm(Scheme* root);
  ~HtForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // No period runs and none was asked to run ("Далее" sets the stop flag at once, while the
  // stopped run may still be on the stack: RunOnStack), and the table is not being copied or
  // exported.
  bool IsIdle() const { return run.stopFlag && !TableTransferRunning(hwnd); }
  bool RunOnStack() const { return runDepth > 0; }
  bool CanCopy() override { return IsIdle(); }
  bool QueryClose() override { return IsIdle() && !RunOnStack(); }
  bool CanEditProperties() override { return IsIdle(); }
  bool IsBusy() override { return !IsIdle() || RunOnStack(); }
  void RequestStop() override { run.stopFlag = true; }
  void Copy() override;
  void EditProperties() override;

  // Takes every curve of `incoming` (its slots become null) and prepares a run from time 0.
  void AddPlots(ArrayOf<HtPlot*>& incoming);
  // Runs one period from the time reached; refused (nothing done) while a run of the root is on
  // the stack.
  void CalculatePeriod();
  // Closes the window now, also while a modal dialog's loop would hold a posted close back (the
  // script dialog's Stop): refused (false) while a run of the window, or a copy or export of its
  // table, is on the stack.
  bool CloseIfNoRun();
  void Export();
  void ComputeScales();
  void RenderPlots();
  void UpdateTimeBar();
  void UpdateButtons();
  void UpdateSeparateMode();
  // Draws the whole picture (white ground, grid, axes, curves) into a DC of width x height.
  void DrawPicture(HDC dc, int width, int height);

  TransientRun run;          // step, period, time reached, stop flag
  int runDepth = 0;          // CalculatePeriod frames on the stack
  HtView view;               // scales and the time and value windows
  ArrayOf<HtPlot*> plots;    // owned
  HBITMAP bitmap = nullptr;
  POINT lastMouse = {0, 0};
  bool zoomDragging = false;
  RECT zoomRect = {0, 0, 0, 0};
  double cursorTime = 0, cursorValue = 0;
  HtPlot* hovered = nullptr;
  int hoveredBandTop = 0, hoveredBandHeight = 0;

  CQelPaintBox* plotBox = nullptr;
  CQelStatusBar* statusBar = nullptr;
  CQelProgressBar* progressBar = nullptr;
  CQelSpdBtn* addButton = nullptr;
  CQelSpdBtn* nextButton = nullptr;
  CQelSpdBtn* separateButton = nullptr;
  CQelSpdBtn* undoZoomButton = nullptr;
  CQelSpdBtn* zoomInButton = nullptr;
  CQelSpdBtn* zoomOutButton = nullptr;
  CQelSpdBtn* propertiesButton = nullptr;
  CQelSpdBtn* exportButton = nullptr;
  CQelLengthBar* timeBar = nullptr;
  CQelMenuItem2* plotMenu = nullptr;  // owned by the plot box

 private:
  void BuildToolbar();
  void BuildPlotMenu();
  void DrawTimeGrid(HDC dc, int width, int height);
  void DrawValueGridAndAxes(HDC dc, int width, int height, int top, int bottom, const HtPlot* bandCurve,
                            const std::vector<AxisGridLine>& lines);
  void DrawCurve(HDC dc, const HtPlot& plot, int bandTop, int bandHeight);
  int CurveRow(const HtPlot& plot, double v, int bandTop, int bandHeight) const;
  void PaintPlotBox(HDC dc);
  // Drops the cross-hair and its status-bar read-out.
  void ClearCursorReadout();
  void OnMouseMove(int x, int y);
  void FinishZoomRect(int x, int y);
  void OnWheel(WPARAM wParam);
  void OnVerticalScroll(WPARAM wParam);
  void AfterViewChange();
  void CopyBitmap();
  void CopyMetafile();
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
};
