// HodographForm: the hodograph window of one root scheme: the curves W(jω) and -1/Wнч(A) on the
// complex plane, Popov points and lines, the conclusions' text pane, zooms, the read-out under the
// mouse, the copies and the table export.
#pragma once
#include "analysis/hodograph_view.h"
#include "app/custom_mdi_child.h"
#include "app/table_transfer.h"

class CQelHSplitter;
class CQelMemo;
class CQelMenuItem2;
class CQelPaintBox;
class CQelSpdBtn;
class CQelStatusBar;

enum HodographCommand : int {
  kHodographAddCommand = 25413,
  kHodographZoomInCommand = 4657,
  kHodographZoomOutCommand = 25770,
  kHodographAutoScaleCommand = 43775,
  kHodographCopyBitmapCommand = 47377,
  kHodographCopyMetafileCommand = 34378,
  kHodographExportCommand = 59255,
};

class HodographForm : public CustomMDIChild {
 public:
  // A null title gives "Годограф".
  HodographForm(Scheme* root, const char16_t* title);
  ~HodographForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A copy or export of its table under way holds the window's curves as they are.
  bool IsBusy() override { return TableTransferRunning(hwnd); }
  bool CanCopy() override { return !IsBusy(); }
  bool CanEditProperties() override { return !IsBusy(); }
  void Copy() override;
  void EditProperties() override;

  // Appends the curve (owned from now on), enables and presses "-1/Wнч(A)" for a curve with such
  // points, appends its conclusion to the text pane and repaints; the scale stays.
  void AddPlot(CircuitPlot* plot);
  void AutoScale();
  // Draws the picture (white ground, grid, axes, (-1; j0), curves, Popov points and lines) into a
  // DC of width x height.
  void Paint(HDC dc, int width, int height);

  CircuitPlot* plots = nullptr;  // owned, in the order added
  HodographView view;
  bool manualScale = false;
  POINT corner = {-1, -1};
  double markerRe = 0.0, markerIm = 0.0;
  bool markerShown = false;
  bool pressed = false;
  bool rubberBand = false;

  CQelPaintBox* paintBox = nullptr;
  CQelMemo* textPane = nullptr;
  CQelHSplitter* splitter = nullptr;
  CQelStatusBar* statusBar = nullptr;
  CQelSpdBtn* hodographToggle = nullptr;
  CQelSpdBtn* ekkuToggle = nullptr;
  CQelMenuItem2* paintMenu = nullptr;

 private:
  void BuildToolbar();
  void BuildPaintMenu();
  void DrawGrid(HDC dc, int width, int height, int textHeight);
  void DrawAxes(HDC dc, int width, int height, int textHeight);
  void DrawPolyline(HDC dc, const double* re, const double* im, int64_t count, COLORREF colour);
  void DrawPopov(HDC dc, int width, int height);
  void PaintScreen();
  void OnMouseMove(int x, int y);
  void OnButtonUp();
  void Zoom(int delta);
  void ToggleChanged();
  void AddContour();
  void CopyBitmap();
  void CopyMetafile();
  void Export();
  LRESULT OnCommand(WPARAM wParam, LPARAM lParam);
};

// The curve of a contour chosen in the contour dialog: named from the main window's last points,
// the hodograph of its W(s) (Popov form when asked), -1/Wнч(A) of its nonlinear part when there
// is one and the harmonic balance was asked, and the Popov bound.
CircuitPlot* MakeHodographPlot(ContourResult& contour, bool popov, bool harmonicBalance);
