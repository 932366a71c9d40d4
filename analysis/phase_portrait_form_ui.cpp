// The phase-portrait window: construction, computing with progress and pump, drawing into the
// offscreen bitmap, cross-hair read-out, zoom, copies, export and properties.
#include "analysis/phase_portrait_form.h"

#include <cmath>
#include <cstdlib>
#include <iterator>

#include "analysis/axis_labels.h"
#include "analysis/limits.h"
#include "analysis/plot_clipboard.h"
#include "analysis/plot_helpers.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/clipboard.h"
#include "ui/framework.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"

namespace M = pp_margin;

namespace {

// Shows the trajectories of one root scheme and lets the user compute, zoom, read out and copy
// them. WndProc drops input while the window is busy, passes commands to OnCommand and mouse input
// to OnPlotBoxMessage, and leaves the rest to the base class. Compute wraps a run of the portrait,
// which calls back through Pump and SetProgress. The range bars, zoom, mouse and Draw share
// `view`; Draw's result is cached in a bitmap, so a change of points, ranges or colours must be
// followed by DropPicture and a repaint. The cross-hair and the rubber band are laid over that
// bitmap at each paint.
constexpr int kToolbarHeight = 32;
constexpr int kToolbarWidth = 2000;  // wider than any window: the buttons stay on one row
constexpr int kAddButtonWidth = 90, kNextButtonWidth = 70, kButtonHeight = 28, kButtonSide = 28;
constexpr int kAddImage = 158, kNextImage = 145, kZoomOutImage = 147, kZoomInImage = 148, kAutoScaleImage = 146;
constexpr int kPropertiesImage = 118, kExportImage = 150, kCopyDataImage = 103, kCopyPictureImage = 151;
constexpr int kExportMenuImage = 152;
constexpr int kProgressX = 100, kProgressY = 100, kProgressWidth = 200;
constexpr int kCancelX = 100, kCancelY = 30, kCancelWidth = 100, kCancelHeight = 28;
constexpr int kCancelId = 1;
constexpr int kProgressAboveCentre = 26, kCancelBelowCentre = 4;
constexpr COLORREF kGridColour = 0xCCCCCC;
constexpr int kFontHeight = -11;
constexpr int kAxisPen = 2, kTrajectoryPen = 3;
// The grid lines end at H - M::kBottom, so these labels begin 2 pixels below the line ends.
constexpr int kLabelRow = M::kBottom - 2;  // the vertical lines' labels start this far above the bottom
constexpr int kColumnLabelSpacing = 8;     // the vertical lines' labels keep this many pixels apart
constexpr int kRowLabelSpacing = 1;        // the horizontal lines' labels this many rows
// Pixels from the picture's edge: the axis line stops at 6, between the arrow's tip at 4 and its
// base at 9, so the thick line's end is hidden under the triangle.
constexpr int kArrowTip = 4, kArrowBase = 9, kArrowHalf = 4, kAxisStart = 6;
constexpr int kAxisLetterGap = 7;

// The status bar: the label, then "x:", "y:" and "t:" each with its value.
constexpr int kStatusWidths[] = {200, 20, 100, 20, 100, 20, 100};
// One entry per part, in step with kStatusWidths, whose size drives the loop that adds the parts.
constexpr signed char kStatusAlignments[] = {0, 1, -1, 1, -1, 1, -1};
const char16_t* const kStatusTexts[] = {nullptr, u"x:", nullptr, u"y:", nullptr, u"t:", nullptr};
// Indexes of the parts that ReadOut fills; the odd ones hold the fixed captions. Inserting a part
// into the arrays above shifts these numbers.
constexpr int kStatusLabel = 0, kStatusX = 2, kStatusY = 4, kStatusT = 6;

// The commands that do nothing while the window computes or writes its table, even when posted.
constexpr int kBusyCommands[] = {kPPAddCommand,       kPPNextCommand,         kPPZoomOutCommand,   kPPZoomInCommand,
                                 kPPAutoScaleCommand, CMD_PROPERTIES,         CMD_COPY,            kPPCopyBitmapCommand,
                                 kPPCopyMetafileCommand, kPPExportCommand};

// `object` is the one to put back, not the one to delete: SelectObject returns what was selected
// until now, and that is deleted. The order is needed because GDI does not delete a pen or font
// still selected into a DC. The current object must therefore belong to the caller and not be used
// afterwards.
void SelectAndDelete(HDC dc, HGDIOBJ object) { DeleteObject(SelectObject(dc, object)); }

// Leaves the DC with the pen and brush it came with, so Draw can go on with its axis pen after an
// arrow. The stock brush is put back but not deleted.
void FillTriangle(HDC dc, POINT a, POINT b, POINT c) {
  POINT points[] = {a, b, c};
  HPEN pen = CreatePen(PS_SOLID, 1, 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  Polygon(dc, points, 3);
  SelectObject(dc, oldBrush);
  SelectAndDelete(dc, oldPen);
}

}  // namespace

PhasePortraitForm::PhasePortraitForm(Scheme* root, double period) : portrait(root, period, this) {
  // While this is false, WndProc sends everything to the base class, because its own branches use
  // plotBox and the bars, which do not exist yet.
  created = false;
  scheme = root;
  doubleBuffered = false;  // the plot has its own bitmap
  Create(u"Фазовый портрет", CW_USEDEFAULT, CW_USEDEFAULT);
  // Cleared again, whatever Create left in it, so that messages caused by building the child
  // controls still bypass this class.
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  BuildToolbar();
  statusBar = new CQelStatusBar(this);
  for (size_t i = 0; i < std::size(kStatusWidths); ++i)
    statusBar->AddPart(kStatusWidths[i], kStatusAlignments[i], kStatusTexts[i]);
  const int verticalWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
  yBar = new CQelLengthBar;
  yBar->color = GetSysColor(COLOR_BTNFACE);
  yBar->vertical = true;
  yBar->inverted = true;  // larger values higher up, as in the plot
  yBar->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_RIGHT, verticalWidth, 100, this);
  xBar = new CQelLengthBar;
  xBar->color = GetSysColor(COLOR_BTNFACE);
  xBar->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_BOTTOM, 100, GetSystemMetrics(SM_CYHSCROLL) + 2,
               this);
  plotBox = new CQelPaintBox(this, 0, QEL_POS_FILL, 100, 100);
  plotBox->backColor = kTransparentColor;
  BuildPlotMenu();
  // The place is provisional: SetComputing centres the bar and the button whenever a computation
  // starts.
  progressBar = new CQelProgressBar(this, MakePosition(kProgressX, kProgressY), kProgressWidth);
  progressBar->minimum = 0;
  progressBar->maximum = analysis_limits::kProgressMax;
  progressBar->SetVisible(false);
  cancelButton = new CQelButton(this, u"Отмена", 0, kCancelId, MakePosition(kCancelX, kCancelY), kCancelWidth,
                                kCancelHeight, nullptr, 0);
  cancelButton->SetVisible(false);
  Realign();
  SyncBars();
  created = true;
}

PhasePortraitForm::~PhasePortraitForm() {
  // Messages that arrive during the teardown take the base class's path from here on.
  created = false;
  DropPicture();
}

// The buttons carry the same command ids as the plot menu, so both end in the same cases of
// OnCommand and both are covered by kBusyCommands.
void PhasePortraitForm::BuildToolbar() {
  toolbar = new CQelPanel(this, 1, QEL_POS_TOP, kToolbarWidth, kToolbarHeight, true);
  new CQelSpdBtn(toolbar, kPPAddCommand, kAddImage, u"Добавить график", false, kAddButtonWidth, kButtonHeight,
                 u"Добавить", QEL_POS_AUTO, true);
  new CQelSeparator(toolbar);
  new CQelSpdBtn(toolbar, kPPNextCommand, kNextImage, u"Расчитать на следующий период", false, kNextButtonWidth,
                 kButtonHeight, u"Далее", QEL_POS_AUTO, true);
  new CQelSeparator(toolbar);
  new CQelSpdBtn(toolbar, kPPZoomOutCommand, kZoomOutImage, u"Уменьшить масштаб", false, kButtonSide, kButtonSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(toolbar, kPPZoomInCommand, kZoomInImage, u"Увеличить масштаб", false, kButtonSide, kButtonSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(toolbar, kPPAutoScaleCommand, kAutoScaleImage, u"Автомасштаб", false, kButtonSide, kButtonSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(toolbar);
  new CQelSpdBtn(toolbar, CMD_PROPERTIES, kPropertiesImage, u"Свойства графиков", false, kButtonSide, kButtonSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(toolbar, kPPExportCommand, kExportImage, u"Экспорт в Excel", false, kButtonSide, kButtonSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(toolbar);
  KeepToolbarInReach(toolbar->hwnd);
}

void PhasePortraitForm::BuildPlotMenu() {
  plotMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(plotMenu, u"Свойства", kPropertiesImage, CMD_PROPERTIES, 0, 0);
  new CQelMenuItem2(plotMenu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(plotMenu, u"Копировать данные\tCtrl+C", kCopyDataImage, CMD_COPY, 'C', kShortcutCtrl);
  new CQelMenuItem2(plotMenu, u"Копировать как Bitmap (растровое)", kCopyPictureImage, kPPCopyBitmapCommand, 0, 0);
  new CQelMenuItem2(plotMenu, u"Копировать как WMF/EMF (векторное)", kCopyPictureImage, kPPCopyMetafileCommand, 0, 0);
  new CQelMenuItem2(plotMenu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(plotMenu, u"Экспорт в Excel", kExportMenuImage, kPPExportCommand, 0, 0);
  // One menu in two roles: the plot's context menu and the window's shortcut table, in which
  // Ctrl+C is the one entry with a key.
  plotBox->contextMenu = plotMenu;
  shortcutMenu = plotMenu;
}

// ---- Computing.

void PhasePortraitForm::Pump() { PumpMessages(); }

void PhasePortraitForm::SetProgress(int position) {
  // The computation may report the same position many times over; the bar is redrawn only when it
  // moves.
  if (position == progressBar->position) return;
  progressBar->position = position;
  progressBar->Repaint(false);
}

// Runs `work` synchronously between two SetComputing calls and returns when the computation has
// ended, been cancelled or been refused.
void PhasePortraitForm::Compute(const std::function<void()>& work) {
  Scheme* root = scheme;
  // A refusal is silent and nothing is queued: no scheme, a computation or table transfer of this
  // window still going on, or another run of the root on the stack.
  if (!root || !IsIdle() || IsSchemeBusy(root)) return;
  SetComputing(true);
  MainForm* main = GetMainForm();
  // Nothing edits the scheme while it is ticked; this window stays usable for "Отмена".
  if (main) main->EnableSchemeForms(root, false, this);
  Enable(true);
  {
    // A close of this window dispatched by the pump stops the computation and waits for its end.
    LoopGuard loop(hwnd, [this] { RequestStop(); }, false);
    // Messages are pumped inside this call, so WndProc can be entered again from here. The
    // `computing` flag set above keeps IsIdle false and so stops a second Compute from nesting in
    // this one.
    work();
  }
  if (main) main->EnableSchemeForms(root, true);
  SetComputing(false);
  // Also done after a cancelled run, so the ranges fit the points that were reached; it drops the
  // old picture as well.
  AutoScale();
}

void PhasePortraitForm::AddTrajectories(const char16_t* xName, const char16_t* yName, double step,
                                        const char16_t* variableName) {
  // Capturing by reference holds because Compute calls the lambda before it returns. The
  // portrait's false for a refused sweep is not passed on.
  Compute([&] { portrait.AddTrajectories(xName, yName, step, variableName); });
}

void PhasePortraitForm::CalculateAll() {
  Compute([this] { portrait.CalculateAll(); });
}

void PhasePortraitForm::SetComputing(bool on) {
  // Distinct from portrait.computing: RequestStop clears that one to ask for the end, while this
  // one stays set until `work` has returned, so the window counts as busy until then.
  computing = on;
  if (on) {
    SetCrossHair(-1, -1);
    // A drag under way is dropped, since its button release would be swallowed by IgnoredWhileBusy
    // and the band would stay pressed.
    band = PPRubberBand();
  }
  toolbar->SetVisible(!on);
  plotBox->SetVisible(!on);
  xBar->SetVisible(!on);
  yBar->SetVisible(!on);
  statusBar->SetVisible(!on);
  if (on) {
    RECT client;
    GetClientRect(&client);
    // The pair straddles the middle of the client area. In a 600 x 400 area the bar goes to (200,
    // 174) and the button to (250, 204).
    SetWindowPos(progressBar->hwnd, HWND_TOP, (client.right - kProgressWidth) / 2,
                 client.bottom / 2 - kProgressAboveCentre, 0, 0, SWP_NOSIZE);
    SetWindowPos(cancelButton->hwnd, HWND_TOP, (client.right - kCancelWidth) / 2,
                 client.bottom / 2 + kCancelBelowCentre, 0, 0, SWP_NOSIZE);
    // Set directly while the bar is still hidden, so that the end position of the previous run
    // does not flash up.
    progressBar->position = 0;
  }
  progressBar->SetVisible(on);
  cancelButton->SetVisible(on);
  Realign();
  if (MainForm* main = GetMainForm()) {
    // The general update goes first, so that it cannot overrule the two commands switched off
    // after it.
    main->UpdateCommands(true);
    if (on) {
      main->EnableCommand(CMD_PROPERTIES, false);
      main->EnableCommand(CMD_COPY, false);
    }
  }
  // Painted now: messages are dispatched only inside the computation.
  UpdateWindow(hwnd);
}

// ---- View changes.

void PhasePortraitForm::DropPicture() {
  // The DC goes first, because a bitmap still selected into a DC cannot be deleted. Either handle
  // may be null, which lets PaintPlotBox clean up a half-made pair. The next paint builds both
  // again.
  if (bitmapDC) DeleteDC(bitmapDC);
  if (bitmap) DeleteObject(bitmap);
  bitmapDC = nullptr;
  bitmap = nullptr;
}

// Copies from the view to the bars; the opposite direction, after the user moves a bar, is in
// OnCommand.
void PhasePortraitForm::SyncBars() {
  xBar->minimum = view.x.min;
  xBar->maximum = view.x.max;
  xBar->low = view.x.lo;
  xBar->high = view.x.hi;
  yBar->minimum = view.y.min;
  yBar->maximum = view.y.max;
  yBar->low = view.y.lo;
  yBar->high = view.y.hi;
  xBar->Repaint(false);
  yBar->Repaint(false);
}

void PhasePortraitForm::AfterRangeChange(bool keepCrossHair) {
  SyncBars();
  // The cross-hair is kept in pixels, so one that stays keeps its place on the screen until the
  // next mouse move reads out a point again.
  if (!keepCrossHair) crossColumn = crossRow = -1;
  DropPicture();
  plotBox->Repaint(false);
}

void PhasePortraitForm::AutoScale() {
  view.AutoScale(portrait.plots);
  AfterRangeChange(false);
}

void PhasePortraitForm::SetCrossHair(int column, int row) {
  // Mouse moves that hit the same pixel cost no repaint. The cached picture is left alone, as the
  // cross-hair is not part of it.
  if (column == crossColumn && row == crossRow) return;
  crossColumn = column;
  crossRow = row;
  if (plotBox) plotBox->Repaint(false);
}

// ---- Drawing.

void PhasePortraitForm::Draw(HDC dc, int W, int H) {
  // The size of the latest picture is remembered here: PaintPlotBox compares it with the box to
  // see whether the bitmap still fits, and the copies are made in this size.
  view.width = W;
  view.height = H;
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  ::SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);

  HPEN gridPen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  // The left strip holds the widest label of the horizontal lines; the vertical lines start right of it.
  const std::vector<PPGridLine> horizontal = view.HorizontalGridLines();
  // The order matters: the labels are measured in the font selected above, the strip is fitted to
  // them, and only then are the vertical lines asked for. Asked for earlier, they would be placed
  // for the previous strip width.
  view.FitLeftStrip(WidestLabel(dc, horizontal));
  const std::vector<PPGridLine> vertical = view.VerticalGridLines();
  for (const PPGridLine& line : vertical) {
    MoveToEx(dc, line.pixel, 0, nullptr);
    LineTo(dc, line.pixel, H - M::kBottom);
  }
  // Collects the rectangles already taken by text, which the axis letters below must avoid.
  std::vector<PlotRect> labels = DrawColumnLabels(dc, vertical, H - kLabelRow, 0, W, kColumnLabelSpacing);
  for (const PPGridLine& line : horizontal) {
    MoveToEx(dc, view.left, line.pixel, nullptr);
    LineTo(dc, W, line.pixel);
  }
  // The row labels stay above the strip of the column labels.
  const std::vector<PlotRect> rowLabels =
      DrawRowLabels(dc, horizontal, view.left - M::kLabelGap, true, 0, H - M::kBottom, kRowLabelSpacing);
  labels.insert(labels.end(), rowLabels.begin(), rowLabels.end());

  HPEN axisPen = CreatePen(PS_SOLID, kAxisPen, 0);
  SelectObject(dc, axisPen);
  const PlotRect picture = {0, 0, W, H};
  const int c0 = view.Column(0);
  // The y axis is drawn only when x = 0 falls inside the plot area, that is from view.left to W -
  // 1; otherwise neither arrow nor letter appears.
  if (c0 > view.left - 1 && c0 < W) {
    MoveToEx(dc, c0, kAxisStart, nullptr);
    LineTo(dc, c0, H - M::kBottom);
    FillTriangle(dc, {c0, kArrowTip}, {c0 + kArrowHalf, kArrowBase}, {c0 - kArrowHalf, kArrowBase});
    // "y" right of the arrow, or left of it where the picture ends.
    const SIZE size = MeasureLabel(dc, u"y");
    const std::vector<PlotRect> places = {
        {c0 + kAxisLetterGap, 1, c0 + kAxisLetterGap + size.cx, 1 + size.cy},
        {c0 - kAxisLetterGap - size.cx, 1, c0 - kAxisLetterGap, 1 + size.cy}};
    const PlotRect place = places[static_cast<size_t>(ChooseFreePlace(places, picture, labels, {}, 0))];
    DrawLabelAt(dc, place, u"y");
    // The letter joins the taken places, so "x" keeps clear of "y" when the axes meet near the top
    // right corner.
    labels.push_back(place);
  }
  const int r0 = view.Row(0);
  // Row 0 is the top, so this asks whether y = 0 lies above the strip of the column labels.
  if (r0 >= 0 && r0 < H - M::kBottom) {
    MoveToEx(dc, view.left, r0, nullptr);
    LineTo(dc, W - kAxisStart, r0);
    FillTriangle(dc, {W - kArrowTip, r0}, {W - kArrowBase, r0 - kArrowHalf}, {W - kArrowBase, r0 + kArrowHalf});
    // "x" above the arrow, or under it where the picture ends.
    const SIZE size = MeasureLabel(dc, u"x");
    const int right = W - kArrowTip;
    const std::vector<PlotRect> places = {
        {right - size.cx, r0 - size.cy - kAxisLetterGap, right, r0 - kAxisLetterGap},
        {right - size.cx, r0 + kAxisLetterGap, right, r0 + kAxisLetterGap + size.cy}};
    DrawLabelAt(dc, places[static_cast<size_t>(ChooseFreePlace(places, picture, labels, {}, 0))], u"x");
  }
  // The axis pen replaced the grid pen without deleting it, so both are still alive here. The
  // original pen must be back in the DC before they can go.
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);
  DeleteObject(axisPen);

  // Drawn after the grid and the axes, hence over them. The list runs newest first, so where
  // trajectories cross, the older one is painted later and lies on top.
  for (const PPPlot* plot = portrait.plots; plot; plot = plot->next) {
    HPEN pen = CreatePen(PS_SOLID, kTrajectoryPen, plot->colour);
    HGDIOBJ old = SelectObject(dc, pen);
    // A step without `line` moves the pen without drawing, which lets one trajectory consist of
    // separate pieces.
    for (const PPPenStep& step : view.TrajectoryPath(*plot)) {
      if (step.line)
        LineTo(dc, step.column, step.row);
      else
        MoveToEx(dc, step.column, step.row, nullptr);
    }
    SelectAndDelete(dc, old);
  }
  SelectAndDelete(dc, oldFont);
}

// Draws the trajectories only when there is no bitmap of the right size; otherwise it copies the
// cached one and adds the cross-hair and the band. That keeps the repaints caused by mouse moves
// cheap even with many points.
void PhasePortraitForm::PaintPlotBox(HDC dc) {
  RECT r;
  ::GetClientRect(plotBox->hwnd, &r);
  if (r.right <= 0 || r.bottom <= 0) return;
  if (bitmap && (r.right != view.width || r.bottom != view.height)) DropPicture();
  if (!bitmap) {
    bitmap = CreateCompatibleBitmap(dc, r.right, r.bottom);
    bitmapDC = CreateCompatibleDC(dc);
    // If either half fails, the other is released too and nothing is painted; the next paint tries
    // again.
    if (!bitmap || !bitmapDC) {
      DropPicture();
      return;
    }
    SelectObject(bitmapDC, bitmap);
    // Draw paints no background of its own and relies on a white one.
    FillRect(bitmapDC, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    Draw(bitmapDC, r.right, r.bottom);
  }
  BitBlt(dc, 0, 0, view.width, view.height, bitmapDC, 0, 0, SRCCOPY);
  HPEN pen = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // With an opaque white background the gaps of the dotted pen are filled, so the lines stay
  // visible across dark trajectories.
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, 0xFFFFFF);
  if (crossColumn >= 0) {
    MoveToEx(dc, crossColumn, 0, nullptr);
    LineTo(dc, crossColumn, view.height);
    MoveToEx(dc, 0, crossRow, nullptr);
    LineTo(dc, view.width, crossRow);
  }
  if (band.dragging) {
    // Without the empty brush, Rectangle would fill the band and hide the picture beneath it.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, band.x1, band.y1, band.x2, band.y2);
    SelectObject(dc, oldBrush);
  }
  SelectAndDelete(dc, oldPen);
}

// ---- Mouse.

void PhasePortraitForm::ReadOut(int x, int y) {
  PPHit hit;
  if (!view.HitTest(portrait.plots, x, y, &hit)) {
    // The cross-hair goes, but the status bar keeps the values of the last point hit.
    SetCrossHair(-1, -1);
    return;
  }
  // Placed on the point that was found, not under the mouse, so the lines match the numbers shown
  // below.
  SetCrossHair(view.Column(hit.x), view.Row(hit.y));
  char16_t text[kNumberBufferSize];
  statusBar->SetPartText(kStatusLabel, hit.plot->GetLabel());
  statusBar->SetPartText(kStatusX, FormatDouble(hit.x, text, 0));
  statusBar->SetPartText(kStatusY, FormatDouble(hit.y, text, 0));
  statusBar->SetPartText(kStatusT, FormatDouble(hit.t, text, 0));
}

LRESULT PhasePortraitForm::OnPlotBoxMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  // The casts to short keep the sign: a drag that leaves the box on the left may send 0xFFFB,
  // which must become -5 and not 65531.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case QM_LBUTTONDOWN:
      SetCrossHair(-1, -1);
      mouseX = x;
      mouseY = y;
      band.Press(x, y);
      return 0;
    case QM_MOUSEMOVE:
      // While the button is down, moves feed the band only; mouseX and mouseY keep the place of
      // the press and no point is read out.
      if (!band.down) {
        mouseX = x;
        mouseY = y;
        ReadOut(x, y);
      } else if (band.Move(x, y)) {
        plotBox->Repaint(false);
      }
      return 0;
    case QM_LBUTTONUP: {
      // Read before Release, which ends the drag. If the range did not change, a repaint is still
      // needed to wipe the rectangle, whereas a plain click drew none.
      const bool dragging = band.dragging;
      if (band.Release(view))
        AfterRangeChange(false);
      else if (dragging)
        plotBox->Repaint(false);
      return 0;
    }
    case QM_MOUSEWHEEL:
      // For the wheel lParam holds the box's handle, not a position, so the place stored by the
      // last move or press is used.
      if (view.ZoomByWheel(mouseX, mouseY, static_cast<short>(HIWORD(wParam)))) AfterRangeChange(true);
      return 1;
    default:
      return 0;
  }
}

// ---- Table, clipboard, properties.

void PhasePortraitForm::Copy() {
  // Tested here as well, since a caller of this virtual method does not pass through the filter in
  // WndProc.
  if (IsIdle()) CopyTableRows(this, PortraitTable(portrait.plots), false);
}

void PhasePortraitForm::CopyBitmap() {
  // Draws the picture afresh instead of taking it from the screen, so the cross-hair and the band
  // are not in the copy.
  CopyPictureAsBitmap(hwnd, view.width, view.height, [this](HDC dc, int w, int h) { Draw(dc, w, h); });
}

void PhasePortraitForm::CopyMetafile() {
  CopyPictureAsMetafile(hwnd, view.width, view.height, u"Фазовый портрет",
                        [this](HDC dc, int w, int h) { Draw(dc, w, h); });
}

void PhasePortraitForm::Export() {
  if (IsIdle()) ExportTableRows(this, PortraitTable(portrait.plots));
}

void PhasePortraitForm::EditProperties() {
  if (!IsIdle()) return;
  auto* dialog = new PPPropertyDialog(portrait.plots);
  dialog->ShowModal();
  // The dialog changes colours in the trajectories themselves, so the picture is redrawn however
  // it was closed.
  delete dialog;
  crossColumn = crossRow = -1;
  DropPicture();
  plotBox->Repaint(false);
}

// ---- Messages.

bool PhasePortraitForm::IgnoredWhileBusy(UINT message, WPARAM wParam, LPARAM lParam) const {
  if (IsIdle()) return false;
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    for (int busy : kBusyCommands)
      if (id == busy) return true;
    // Other commands pass. kCancelId is not in the list, or the button could not stop the
    // computation.
    return false;
  }
  // The wheel message names its control in lParam, the button and move messages in wParam.
  const bool fromBox = reinterpret_cast<HWND>(message == QM_MOUSEWHEEL ? lParam : wParam) == plotBox->hwnd;
  switch (message) {
    case QM_LBUTTONDOWN:
    case QM_LBUTTONUP:
    case QM_MOUSEMOVE:
    case QM_MOUSEWHEEL:
      return fromBox;
    default:
      return false;
  }
}

LRESULT PhasePortraitForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A result of 0 means handled; -1 makes WndProc pass the command on to the base class.
  const int id = LOWORD(wParam);
  HWND from = reinterpret_cast<HWND>(lParam);
  if (from && from == cancelButton->hwnd) {
    RequestStop();
    return 0;
  }
  if (from && (from == xBar->hwnd || from == yBar->hwnd)) {
    // Only notification codes 0 and 1 are taken as a moved range.
    if (HIWORD(wParam) > 1) return -1;
    // Both bars are read whichever one sent the message. SyncBars is not called, since the bars
    // already hold these values.
    view.x.lo = xBar->low;
    view.x.hi = xBar->high;
    view.y.lo = yBar->low;
    view.y.hi = yBar->high;
    crossColumn = crossRow = -1;
    DropPicture();
    plotBox->Repaint(false);
    return 0;
  }
  switch (id) {
    case kPPAddCommand:
      if (MainForm* main = GetMainForm()) main->ShowPhasePortrait();
      return 0;
    case kPPNextCommand:
      // Asked before endTime grows: Compute would silently refuse a busy root, leaving an end time
      // that no trajectory was computed to. With endTime and period both 10, one press computes up
      // to 20.
      if (!IsSchemeBusy(scheme)) {
        portrait.endTime += portrait.period;
        CalculateAll();
      }
      return 0;
    case kPPZoomOutCommand:
      view.ZoomOut();
      AfterRangeChange(true);
      return 0;
    case kPPZoomInCommand:
      view.ZoomIn();
      AfterRangeChange(true);
      return 0;
    case kPPAutoScaleCommand:
      AutoScale();
      return 0;
    case CMD_PROPERTIES:
      EditProperties();
      return 0;
    case CMD_COPY:
      Copy();
      return 0;
    case kPPCopyBitmapCommand:
      CopyBitmap();
      return 0;
    case kPPCopyMetafileCommand:
      CopyMetafile();
      return 0;
    case kPPExportCommand:
      Export();
      return 0;
    default:
      return -1;
  }
}

LRESULT PhasePortraitForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  if (IgnoredWhileBusy(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_CLOSE:
      // A close while computing ends the computation; the close itself waits for its end.
      if (computing) RequestStop();
      break;
    case WM_COMMAND:
      if (OnCommand(wParam, lParam) == 0) return 0;
      break;
    case QM_PAINT:
      if (reinterpret_cast<HWND>(lParam) == plotBox->hwnd) {
        PaintPlotBox(plotBox->GetDC());
        plotBox->ReleaseDC();
        return 1;
      }
      break;
    case QM_LBUTTONDOWN:
    case QM_LBUTTONUP:
    case QM_MOUSEMOVE:
      if (reinterpret_cast<HWND>(wParam) == plotBox->hwnd) return OnPlotBoxMessage(message, wParam, lParam);
      break;
    case QM_MOUSEWHEEL:
      if (reinterpret_cast<HWND>(lParam) == plotBox->hwnd) return OnPlotBoxMessage(message, wParam, lParam);
      break;
    case QM_SIZE:
      if (reinterpret_cast<HWND>(lParam) == plotBox->hwnd) {
        // The stored column and row belong to the old size. The message still goes on to the base
        // class afterwards.
        crossColumn = crossRow = -1;
        DropPicture();
        plotBox->Repaint(false);
      }
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
