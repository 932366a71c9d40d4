// The transient-process window: construction, runs with progress and pump, drawing into the
// offscreen bitmap, cursor, zoom, export and clipboard.
#include "analysis/ht_form.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "analysis/axis_labels.h"
#include "analysis/ht_setup_dialog.h"
#include "analysis/plot_clipboard.h"
#include "analysis/plot_helpers.h"
#include "analysis/transient_table.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "blocks/sampling.h"
#include "model/block.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/span.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/speed_button.h"
#include "ui/user_dialogs.h"

// Shared by all windows of this kind. A toggle press writes it, while an already open window keeps
// its layout until its own next toggle, added plots or property edit.
bool g_separatePlots = false;

namespace M = plot_margin;

namespace {

constexpr int kToolbarHeight = 36;
constexpr int kToolbarWidth = 2000;  // wider than any window: the buttons stay on one row
constexpr int kAddButtonWidth = 95;
constexpr int kNextButtonWidth = 80;
constexpr int kButtonSide = 32;
constexpr int kProgressX = 100, kProgressY = 100, kProgressWidth = 200;
constexpr int kAddImage = 158, kNextIdleImage = 145, kNextRunningImage = 144, kSeparateImage = 276;
constexpr int kUndoZoomImage = 146, kZoomInImage = 148, kZoomOutImage = 147, kPropertiesImage = 118;
constexpr int kExportImage = 150, kCopyPictureImage = 151, kCopyDataImage = 103, kExportMenuImage = 152;
constexpr int kUndoZoomMenuImage = 153;
constexpr COLORREF kGridColour = 0xCCCCCC;
constexpr COLORREF kBandXor = 0x110011;
constexpr int kFontHeight = -11;
constexpr int kAxisPen = 2;
constexpr int kCurvePen = 3;
constexpr int kColumnLabelSpacing = 8;  // time labels keep this many pixels apart
constexpr int kRowLabelSpacing = 1;     // value labels this many rows
constexpr int kScrollCentre = 20;
constexpr double kDecimateBelow = 1.0;  // fewer than one column per sample: draw columns

// The status bar: "t:", the time, the curve name, its value, a spare part.
constexpr int kStatusWidths[] = {30, 100, 60, 300, 100};
constexpr signed char kStatusAlignments[] = {1, -1, 1, -1, -1};

// Host of the run loop: progress position and the bounded pump every 1000 steps.
class FormRunHost : public TransientRunHost {
 public:
  explicit FormRunHost(CQelProgressBar* bar) : bar_(bar) {}
  void Pump(uint64_t stepsDone) override {
    // The minimum is taken in 64 bits before the cast, so a step count past the bar's maximum
    // leaves the bar at its end instead of wrapping to a wrong position.
    int32_t position = static_cast<int32_t>(std::min<uint64_t>(stepsDone, static_cast<uint64_t>(bar_->maximum)));
    // Repaints only when the position moves. The pump below runs regardless, because it is what
    // lets a stop click arrive during the run.
    if (position != bar_->position) {
      bar_->position = position;
      bar_->Repaint(false);
    }
    PumpMessages();
  }

 private:
  CQelProgressBar* bar_;
};

// SelectObject returns the object it replaces, so passing the old object restores it and frees the
// one that was in use. GDI objects must be out of the DC before they are deleted.
void SelectAndDelete(HDC dc, HGDIOBJ object) { DeleteObject(SelectObject(dc, object)); }

}  // namespace

HtForm::HtForm(Scheme* root) {
  created = false;
  scheme = root;
  run.root = root;
  doubleBuffered = false;  // the plot has its own bitmap
  Create(u"Переходный процесс", CW_USEDEFAULT, CW_USEDEFAULT);
  // Cleared again after Create, so that WndProc goes on handing messages to the base class until
  // the toolbar, plot box and menu exist. It becomes true only as the last step.
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  BuildToolbar();
  statusBar = new CQelStatusBar(this);
  for (size_t i = 0; i < std::size(kStatusWidths); ++i)
    statusBar->AddPart(kStatusWidths[i], kStatusAlignments[i], i == 0 ? u"t:" : nullptr);
  timeBar = new CQelLengthBar;
  timeBar->color = GetSysColor(COLOR_BTNFACE);
  timeBar->minimum = 0;
  timeBar->maximum = 100;
  timeBar->low = 0;
  timeBar->high = 100;
  timeBar->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, QEL_POS_BOTTOM, 100,
                  GetSystemMetrics(SM_CYHSCROLL) + 2, this);
  plotBox = new CQelPaintBox(this, 0, QEL_POS_FILL, 100, 100);
  plotBox->backColor = kTransparentColor;
  SetWindowLongW(plotBox->hwnd, GWL_STYLE, GetWindowLongW(plotBox->hwnd, GWL_STYLE) | WS_VSCROLL);
  // Windows keeps the old frame after a style change; SWP_FRAMECHANGED makes it recalculate the
  // frame, so the scroll bar added above takes its room from the client area.
  SetWindowPos(plotBox->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  progressBar = new CQelProgressBar(this, MakePosition(kProgressX, kProgressY), kProgressWidth);
  progressBar->SetVisible(false);
  BuildPlotMenu();
  undoZoomButton->Enable(false);
  zoomOutButton->Enable(false);
  Realign();
  UpdateTimeBar();
  created = true;
}

HtForm::~HtForm() {
  // Lowered first, so that a message arriving during teardown goes to the base class and not to
  // handlers that use the bitmap and plots freed here.
  created = false;
  if (bitmap) DeleteObject(bitmap);
  FreePlots(plots);
}

void HtForm::BuildToolbar() {
  auto* bar = new CQelPanel(this, 1, QEL_POS_TOP, kToolbarWidth, kToolbarHeight, true);
  addButton = new CQelSpdBtn(bar, kHtAddCommand, kAddImage, u"Добавить график", false, kAddButtonWidth, kButtonSide,
                             u"Добавить", QEL_POS_AUTO, true);
  new CQelSeparator(bar);
  nextButton = new CQelSpdBtn(bar, kHtNextCommand, kNextIdleImage, u"Расчитать следующий период", false,
                              kNextButtonWidth, kButtonSide, u"Далее", QEL_POS_AUTO, true);
  new CQelSeparator(bar);
  // The command id is 0 here and for the two zoom buttons, so OnCommand recognises these three by
  // their window handle.
  separateButton = new CQelSpdBtn(bar, 0, kSeparateImage, u"Разнести графики", true, kButtonSide, kButtonSide,
                                  nullptr, QEL_POS_AUTO, false);
  separateButton->SetDown(g_separatePlots);
  new CQelSeparator(bar);
  undoZoomButton = new CQelSpdBtn(bar, kHtUndoZoomCommand, kUndoZoomImage, u"Отменить увеличение масштаба", false,
                                  kButtonSide, kButtonSide, nullptr, QEL_POS_AUTO, false);
  zoomInButton = new CQelSpdBtn(bar, 0, kZoomInImage, u"Увеличить масштаб", false, kButtonSide, kButtonSide, nullptr,
                                QEL_POS_AUTO, false);
  zoomOutButton = new CQelSpdBtn(bar, 0, kZoomOutImage, u"Уменьшить масштаб", false, kButtonSide, kButtonSide,
                                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(bar);
  propertiesButton = new CQelSpdBtn(bar, CMD_PROPERTIES, kPropertiesImage, u"Свойства графиков", false, kButtonSide,
                                    kButtonSide, nullptr, QEL_POS_AUTO, false);
  exportButton = new CQelSpdBtn(bar, kHtExportCommand, kExportImage, u"Экспорт в Excel", false, kButtonSide,
                                kButtonSide, nullptr, QEL_POS_AUTO, false);
  KeepToolbarInReach(bar->hwnd);
}

void HtForm::BuildPlotMenu() {
  plotMenu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  new CQelMenuItem2(plotMenu, u"Свойства", kPropertiesImage, CMD_PROPERTIES, 0, 0);
  new CQelMenuItem2(plotMenu, u"-", 0, 0, 0, 0);
  auto* picture = new CQelMenuItem2(plotMenu, u"Копировать картинку", kCopyPictureImage, 0, 0, 0);
  new CQelMenuItem2(picture, u"Копировать как Bitmap (растровое)", 0, kHtCopyBitmapCommand, 0, 0);
  new CQelMenuItem2(picture, u"Копировать как WMF/EMF (векторное)", 0, kHtCopyMetafileCommand, 0, 0);
  new CQelMenuItem2(plotMenu, u"Копировать данные\tCtrl+C", kCopyDataImage, CMD_COPY, 'C', kShortcutCtrl);
  new CQelMenuItem2(plotMenu, u"Экспорт в Excel", kExportMenuImage, kHtExportCommand, 0, 0);
  new CQelMenuItem2(plotMenu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(plotMenu, u"Сбросить масштаб", kUndoZoomMenuImage, kHtUndoZoomCommand, 0, 0);
  plotMenu->EnableCommand(kHtUndoZoomCommand, false);
  // One menu object is both the plot's context menu and the window's shortcut menu, so
  // UpdateButtons and UpdateTimeBar keep item states in a single place.
  plotBox->contextMenu = plotMenu;
  shortcutMenu = plotMenu;
}

// ---- Runs.

void HtForm::AddPlots(ArrayOf<HtPlot*>& incoming) {
  // Must precede the change of the plot list, since hovered is a bare pointer to one of the plots.
  ClearCursorReadout();
  run.time = 0;
  view.time = 0;
  TakePlots(plots, incoming, run.root);  // what it could not take stays with the caller, who frees it
  // The last setting of any window's toggle, which this run takes: the toggle shows it.
  separateButton->SetDown(g_separatePlots);
  // Separate bands need two shown curves. With one, the toggle may be down while the view still
  // uses common axes; UpdateSeparateMode and DrawPicture apply the same limit.
  view.separate = g_separatePlots && CountShown(plots) >= 2;
}

// Calculates one period synchronously: it returns only when RunPeriod is done, but the host pumps
// messages meanwhile, so this window's handlers can run inside this call. The guard refuses a
// missing scheme, a second run of this window and a scheme that is already busy.
void HtForm::CalculatePeriod() {
  Scheme* root = run.root;
  if (!root || !IsIdle() || IsSchemeBusy(root)) return;
  g_calcStep = run.step;  // discrete blocks' transfer functions follow the run
  ClearCursorReadout();   // the old cross-hair belongs to the picture before this period
  // Lowered before UpdateButtons, so the buttons are set for a window that is running. A press of
  // the same button during the run raises it again in OnCommand.
  run.stopFlag = false;
  UpdateButtons();
  Realign();
  plotBox->SetVisible(false);
  RECT client;
  GetClientRect(&client);
  // Centres the bar over the hidden plot. A client 500 wide gives (500 - 200) / 2 = 150; one 150
  // wide would give -25, which is clamped to 0 so the bar's left end stays visible.
  SetWindowPos(progressBar->hwnd, HWND_TOP, std::max(0, (int)(client.right - kProgressWidth) / 2),
               std::max(0, (int)(client.bottom - CQelProgressBar::kHeight) / 2), 0, 0, SWP_NOSIZE);
  progressBar->minimum = 0;
  progressBar->maximum = ProgressRange(run.period, run.step);
  progressBar->position = 0;
  progressBar->SetVisible(true);
  MainForm* main = GetMainForm();
  if (main) main->EnableSchemeForms(root, false, this);
  Enable(true);  // "Далее" stops the run, also where a modal form held the window off
  // Painted now rather than through a pump: messages are dispatched only inside the run, which
  // holds the root's busy mark (a close of the scheme's editor dispatched before would free it).
  UpdateWindow(hwnd);
  FormRunHost host(progressBar);
  {
    // A close of this window dispatched by the run's pump waits for the run's end.
    LoopGuard loop(hwnd, [this] { RequestStop(); }, false);
    // Marks that this frame is still on the stack while messages are dispatched, so code reached
    // from the pump must not destroy the window under it.
    ++runDepth;
    RunPeriod(run, plots, &host);
    --runDepth;
  }
  // The view moves to the stretch just calculated. This has to come before ComputeScales, which
  // works on the view.
  view.viewStart = run.viewStart;
  view.viewEnd = run.time;
  view.time = run.time;
  view.step = run.step;
  ComputeScales();
  if (main) main->EnableSchemeForms(root, true);
  progressBar->SetVisible(false);
  // Raised here too when the run ended by itself, and before UpdateButtons, which reads the idle
  // state.
  run.stopFlag = true;
  UpdateButtons();
  // Must follow UpdateButtons: that one switches the undo-zoom commands off when idle, and this
  // one then sets them from the actual view.
  UpdateTimeBar();
  plotBox->SetVisible(true);
  RenderPlots();
  plotBox->Repaint(false);
}

// Returns false and leaves the window alone while a run or a table transfer is in progress. On
// true the destroy message has already been handled, so the caller must not count on the window
// afterwards.
bool HtForm::CloseIfNoRun() {
  if (RunOnStack() || TableTransferRunning(hwnd) || !hwnd) return false;
  run.stopFlag = true;
  // SendMessage returns only after the message is processed, so no member is touched after this
  // line.
  SendMessageW(hwnd, QM_DESTROY, 2, 0);
  return true;
}

// ---- Scales, buttons, time bar.

void HtForm::ComputeScales() { ::ComputeScales(view, plots); }

// Sets the commands by the idle state. The next button is not disabled during a run, since it then
// serves as the stop button and only changes its image.
void HtForm::UpdateButtons() {
  const bool idle = IsIdle();
  if (MainForm* main = GetMainForm()) main->UpdateCommands(true);
  propertiesButton->Enable(idle);
  exportButton->Enable(idle);
  nextButton->SetImage(CreateImageFromResource(idle ? kNextIdleImage : kNextRunningImage));
  nextButton->Repaint(false);
  // Undo zoom is only ever switched off here; UpdateTimeBar is the place that switches it on.
  if (idle) {
    undoZoomButton->Enable(false);
    plotMenu->EnableCommand(kHtUndoZoomCommand, false);
  }
  plotMenu->EnableCommand(kHtExportCommand, idle);
  plotMenu->EnableCommand(CMD_COPY, idle);
  plotMenu->EnableCommand(kHtCopyBitmapCommand, idle);
  plotMenu->EnableCommand(kHtCopyMetafileCommand, idle);
  plotMenu->EnableCommand(CMD_PROPERTIES, idle);
}

void HtForm::UpdateTimeBar() {
  view.time = run.time;
  timeBar->minimum = 0;
  timeBar->maximum = run.time;
  timeBar->low = view.viewStart;
  timeBar->high = view.viewEnd;
  timeBar->Repaint(false);
  const bool valueZoomed = IsValueZoomed(view);
  const bool zoomed = IsZoomed(view);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  // SIF_DISABLENOSCROLL greys the bar out instead of removing it when there is nothing to scroll.
  // The plot's client width therefore stays the same whether or not the values are zoomed.
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  if (valueZoomed) {
    RECT r;
    ::GetClientRect(plotBox->hwnd, &r);
    // A copy with the current client height, because view.height is refreshed only by rendering,
    // and AfterViewChange calls this method before RenderPlots.
    HtView mapping = view;
    mapping.height = r.bottom;
    // Rows grow downwards, so the largest value gives the smallest scroll position.
    info.nMin = PlainValueToY(mapping, view.rangeMax);
    info.nMax = PlainValueToY(mapping, view.rangeMin);
    RECT w;
    GetWindowRect(plotBox->hwnd, &w);
    info.nPage = static_cast<UINT>(std::max<LONG>(0, w.bottom - w.top - M::kVerticalTotal));
    // The thumb is put back to a fixed position each time. OnVerticalScroll reads only the
    // distance from it, so the bar gives relative moves rather than an absolute place in the
    // range.
    info.nPos = kScrollCentre;
  }
  SetScrollInfo(plotBox->hwnd, SB_VERT, &info, TRUE);
  undoZoomButton->Enable(zoomed);
  plotMenu->EnableCommand(kHtUndoZoomCommand, zoomed);
  // Depends on the time window alone: a zoom in values that still shows the whole run leaves this
  // button disabled.
  zoomOutButton->Enable(view.viewStart > 0 || view.viewEnd < run.time);
}

void HtForm::UpdateSeparateMode() {
  const bool wanted = g_separatePlots && CountShown(plots) > 1;
  // Pressing the toggle with a single shown curve ends here, as the layout would not change.
  if (wanted == view.separate) return;
  view.separate = wanted;
  RenderPlots();
  UpdateTimeBar();
  plotBox->Repaint(false);
}

// The common end of a zoom or scroll: the bars and buttons first, then a new bitmap, then its copy
// to the screen. Changing the view without this leaves the old picture on show.
void HtForm::AfterViewChange() {
  UpdateTimeBar();
  RenderPlots();
  plotBox->Repaint(false);
}

// ---- Drawing.

void HtForm::RenderPlots() {
  // Draws the whole picture once into a bitmap of the plot box's size; PaintPlotBox then only
  // copies it. Call this after a change of view, plots or size, and repaint the box afterwards.
  RECT r;
  ::GetClientRect(plotBox->hwnd, &r);
  view.width = r.right;
  view.height = r.bottom;
  if (bitmap) DeleteObject(bitmap);
  // Cleared at once, so that the early return for an empty box leaves no dead handle; PaintPlotBox
  // and CopyBitmap test for null.
  bitmap = nullptr;
  if (view.width <= 0 || view.height <= 0) return;
  HDC screen = ::GetDC(nullptr);
  // Made from the screen DC: a new memory DC holds a monochrome bitmap, and one compatible with it
  // would lose the colours.
  bitmap = CreateCompatibleBitmap(screen, view.width, view.height);
  HDC dc = CreateCompatibleDC(screen);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bitmap);
  DrawPicture(dc, view.width, view.height);
  // A bitmap can be selected into one DC at a time, so it is released here for PaintPlotBox to
  // select it later.
  SelectObject(dc, old);
  DeleteDC(dc);
}

int HtForm::CurveRow(const HtPlot& plot, double v, int bandTop, int bandHeight) const {
  // The band arguments count only in separate mode, where the curve fills its band by its own
  // range; otherwise the row comes from the view's common range.
  return view.separate ? BandValueToY(bandTop, bandHeight, plot, v) : ValueToY(view, plot, v);
}

// The time grid across every band, its labels under the plot.
void HtForm::DrawTimeGrid(HDC dc, int W, int H) {
  HPEN gridPen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  // The lines are placed with view.left, so DrawPicture has to settle the left margin before
  // calling this method.
  const std::vector<AxisGridLine> lines = TimeGridLines(view);
  for (const AxisGridLine& line : lines) {
    MoveToEx(dc, line.pixel, 0, nullptr);
    LineTo(dc, line.pixel, H - M::kBottom);
  }
  DrawColumnLabels(dc, lines, H - M::kTimeLabelRow, 0, W, kColumnLabelSpacing);
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);
}

// The value grid of one band (a curve's own range in separate mode, else the common view range)
// with its labels, and the band's zero axes.
void HtForm::DrawValueGridAndAxes(HDC dc, int W, int H, int top, int bottom, const HtPlot* bandCurve,
                                  const std::vector<AxisGridLine>& lines) {
  HPEN gridPen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  for (const AxisGridLine& line : lines) {
    MoveToEx(dc, view.left, line.pixel, nullptr);
    LineTo(dc, W - M::kRight, line.pixel);
  }
  // Value labels stay above the time labels.
  DrawRowLabels(dc, lines, view.left - M::kValueLabelGap, true, top, std::min(bottom, H - M::kTimeLabelRow),
                kRowLabelSpacing);
  SelectObject(dc, oldPen);
  DeleteObject(gridPen);
  const int h = bottom - top;
  HPEN axisPen = CreatePen(PS_SOLID, kAxisPen, 0);
  oldPen = SelectObject(dc, axisPen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // With no band curve the zero row comes from the common view range. When zero is out of sight
  // the row falls outside the band, and in separate mode the caller's clip region hides it.
  int y0 = bandCurve ? BandValueToY(top, h, *bandCurve, 0) : PlainValueToY(view, 0);
  int x0 = TimeToX(view, 0);
  // In a band the vertical axis stays 10 pixels clear of both edges: a band from 100 to 300 gets
  // an axis from 290 up to 110.
  int axisTop = bandCurve ? top + 10 : M::kTop;
  int axisBottom = bandCurve ? bottom - 10 : H - M::kBottom;
  MoveToEx(dc, 0, y0, nullptr);
  LineTo(dc, W - M::kRight, y0);
  MoveToEx(dc, x0, axisBottom, nullptr);
  LineTo(dc, x0, axisTop);
  POINT right[] = {{W - 8, y0}, {W - 13, y0 - 4}, {W - 13, y0 + 4}};
  POINT up[] = {{x0, axisTop - 2}, {x0 - 4, axisTop + 3}, {x0 + 4, axisTop + 3}};
  // The arrowheads are filled with the black brush and outlined with a one-pixel pen, as the axis
  // pen would thicken them. Selecting it also frees axisPen from the DC, so both pens can be
  // deleted at the end.
  HPEN thin = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc, thin);
  Polygon(dc, right, 3);
  Polygon(dc, up, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(thin);
  DeleteObject(axisPen);
}

// Draws the visible part of one curve, where sample j stands at time j * step. Dense samples
// become one bar per pixel column and sparse ones a polyline; non-finite samples are skipped in
// both.
void HtForm::DrawCurve(HDC dc, const HtPlot& plot, int bandTop, int bandHeight) {
  const double dt = run.step;
  const double span = view.viewEnd - view.viewStart;
  const int W = view.width;
  // The curve starts near pixel 0, left of the plot's margin, and not at viewStart. With viewStart
  // 10, span 10, left 50 and a plot width of 500 this is 10 - 10 * 49.5 / 500 = 9.01. Time never
  // goes below 0.
  double tl = std::max(0.0, view.viewStart - span * (view.left - 0.5) / PlotWidth(view));
  double tr = std::min(run.time, XToTime(view, W));
  // The index of the last sample at or before tl: 9.01 with a step of 0.1 gives 90.
  double first = std::floor(tl / dt);
  // Written as a negated comparison so that NaN is rejected too: a zero step with tl at 0 gives 0
  // / 0. An empty curve and a start past the last sample also end here, before the cast to an
  // unsigned index.
  if (!(first >= 0) || first >= static_cast<double>(plot.count)) return;
  uint64_t i = static_cast<uint64_t>(first);
  // Estimates the pixels between two samples. For a width of 680 and a span of 10, a step of 0.01
  // gives 600 * 0.01 / 10 = 0.6 and draws bars, while a step of 0.1 gives 6 and draws lines.
  if (span > 0 && (W - 80) * dt / span < kDecimateBelow) {
    // Several samples per pixel column: one filled bar from the lowest to the highest.
    HBRUSH brush = CreateSolidBrush(plot.colour);
    int column = TimeToX(view, tl);
    double low = plot.samples[i], high = low;
    // False while the column has no finite sample yet; low and high mean nothing then, and flush
    // draws nothing.
    bool open = std::isfinite(low);
    auto flush = [&]() {
      if (!open) return;
      // FillRect leaves out the right and bottom edges, so the bar is 3 pixels wide, like the
      // curve pen, and at least 3 high even when low equals high.
      RECT bar = {column - 1, CurveRow(plot, high, bandTop, bandHeight) - 1, column + 2,
                  CurveRow(plot, low, bandTop, bandHeight) + 2};
      FillRect(dc, &bar, brush);
    };
    for (uint64_t j = i + 1; j < plot.count; ++j) {
      double t = static_cast<double>(j) * dt;
      double v = plot.samples[j];
      // The sample joins the open column before its own column is checked, so the first sample of
      // a new column also stretches the previous bar. If column 100 holds 1 to 3 and column 101
      // starts with 7, bar 100 covers 1 to 7 and the two bars meet.
      if (std::isfinite(v)) {
        if (!open) {
          low = high = v;
          open = true;
        } else if (v < low) {
          low = v;
        } else {
          high = std::max(high, v);
        }
      }
      int x = TimeToX(view, t);
      if (x > column) {
        flush();
        column = x;
        low = high = v;
        open = std::isfinite(v);
      }
      // Tested after the sample is used, so the first one past the right edge still counts and the
      // curve runs up to the edge.
      if (t > tr) break;
    }
    // The loop flushes only when a new column starts, so the last column is still pending here.
    flush();
    DeleteObject(brush);
    return;
  }
  HPEN pen = CreatePen(PS_SOLID, kCurvePen, plot.colour);
  HGDIOBJ old = SelectObject(dc, pen);
  bool down = false;
  for (uint64_t j = i; j < plot.count; ++j) {
    // The first vertex has the value of sample i but stands at tl, since that sample may lie left
    // of the picture.
    double t = j == i ? tl : static_cast<double>(j) * dt;
    if (j > i && t > tr) break;
    double v = plot.samples[j];
    if (!std::isfinite(v)) {  // a gap: the line resumes at the next finite sample
      down = false;
      continue;
    }
    int x = TimeToX(view, t), y = CurveRow(plot, v, bandTop, bandHeight);
    if (down) {
      LineTo(dc, x, y);
    } else {
      MoveToEx(dc, x, y, nullptr);
      down = true;
    }
  }
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Draws the complete picture into a given DC, for the window's bitmap and for both clipboard
// copies. It leaves width, height and left in view, and the mouse handling and the cross-hair map
// coordinates with these values afterwards.
void HtForm::DrawPicture(HDC dc, int W, int H) {
  view.width = W;
  view.height = H;
  RECT all = {0, 0, W, H};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  ::SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);
  // Separate bands with two or more shown curves, else one band of common axes.
  struct Band {
    // Null stands for the single band of common axes, which then holds all shown curves.
    const HtPlot* curve;
    int top, height;
    std::vector<AxisGridLine> lines;
  };
  std::vector<Band> bands;
  const int shown = CountShown(plots);
  const bool separate = view.separate;
  // Lowered for the time of drawing when fewer than two curves are shown, because CurveRow reads
  // it. The caller's value is put back at the end.
  view.separate = separate && shown >= 2;
  if (view.separate) {
    for (int64_t j = 0, k = 0; j < plots.count; ++j) {
      const HtPlot* plot = plots.items[j];
      if (!plot->shown) continue;
      Band band = {plot, 0, 0, {}};
      // k counts shown curves only, so a hidden one leaves no empty band: with the second of three
      // hidden, the first and third get bands 0 and 1 of 2.
      BandRows(static_cast<int>(k++), shown, H, &band.top, &band.height);
      band.lines = ValueGridLines(view, plot, band.top, band.height);
      bands.push_back(std::move(band));
    }
  } else {
    bands.push_back({nullptr, 0, H, ValueGridLines(view, nullptr, 0, H)});
  }
  // The plot starts right of the widest value label.
  int widest = 0;
  for (const Band& band : bands) widest = std::max(widest, WidestLabel(dc, band.lines));
  // The order matters: the grid values give the label widths, these give the left margin, and the
  // time mapping used by everything drawn below starts from that margin.
  view.left = LeftMarginFor(widest);
  if (view.separate) {
    COLORREF colour = 0xFFFFFF;
    for (const Band& band : bands) {
      RECT r = {0, band.top, W, band.top + band.height};
      HBRUSH brush = CreateSolidBrush(colour);
      FillRect(dc, &r, brush);
      DeleteObject(brush);
      // XOR makes the background alternate between two colours: 0xFFFFFF becomes 0xEEFFEE, and the
      // next band turns it back.
      colour ^= kBandXor;
    }
  }
  // Drawn after the band backgrounds, which would cover it, and before the curves, which go on
  // top.
  DrawTimeGrid(dc, W, H);
  for (const Band& band : bands) {
    // Keeps a curve, its grid and its axes from running into the neighbouring bands.
    HRGN clip = view.separate ? CreateRectRgn(0, band.top, W, band.top + band.height) : nullptr;
    if (clip) SelectClipRgn(dc, clip);
    DrawValueGridAndAxes(dc, W, H, band.top, band.top + band.height, band.curve, band.lines);
    if (band.curve) {
      DrawCurve(dc, *band.curve, band.top, band.height);
    } else {
      for (int64_t j = 0; j < plots.count; ++j)
        if (plots.items[j]->shown) DrawCurve(dc, *plots.items[j], 0, H);
    }
    if (clip) {
      // A null region removes the clipping. SelectClipRgn works with a copy, so the region itself
      // still has to be deleted here.
      SelectClipRgn(dc, nullptr);
      DeleteObject(clip);
    }
  }
  view.separate = separate;
  SelectAndDelete(dc, oldFont);
}

void HtForm::PaintPlotBox(HDC dc) {
  if (!bitmap) return;
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, 0, 0, view.width, view.height, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  // The zoom rectangle and the cross-hair go over the copied picture and never into the bitmap. A
  // mouse move thus costs a repaint but no new rendering, and the clipboard pictures do not
  // contain them.
  if (zoomDragging) {
    HPEN pen = CreatePen(PS_DOT, 1, 0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // Rectangle fills its inside with the current brush; the null brush leaves the plot visible.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, zoomRect.left, zoomRect.top, zoomRect.right, zoomRect.bottom);
    SelectObject(dc, oldBrush);
    SelectAndDelete(dc, oldPen);
  }
  if (hovered) {
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    int x = TimeToX(view, cursorTime);
    int y = CurveRow(*hovered, cursorValue, hoveredBandTop, hoveredBandHeight);
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, view.height);
    MoveToEx(dc, 0, y, nullptr);
    LineTo(dc, view.width, y);
    SelectAndDelete(dc, oldPen);
  }
}

// ---- Mouse, wheel, scrolling.

void HtForm::ClearCursorReadout() {
  // Resets the pointer together with parts 1 to 3 of the status bar; part 0 keeps its "t:" label.
  hovered = nullptr;
  for (int part = 1; part <= 3; ++part) statusBar->SetPartText(part, u"");
}

void HtForm::OnMouseMove(int x, int y) {
  lastMouse = {x, y};
  // A drag in progress takes all moves: it stretches the rectangle and leaves the cross-hair
  // alone.
  if (zoomDragging) {
    zoomRect.right = x;
    zoomRect.bottom = y;
    plotBox->Repaint(false);
    return;
  }
  if (!IsIdle()) return;
  cursorTime = XToTime(view, x);
  double value = 0;
  int top = 0, h = 0;
  HtPlot* hit = HitTestPlots(view, plots, cursorTime, y, &value, &top, &h);
  // Nothing to show and nothing to erase. When the mouse has just left a curve, hovered is still
  // set, so the code goes on once to remove the cross-hair and empty the status parts.
  if (!hit && !hovered) return;
  hovered = hit;
  hoveredBandTop = top;
  hoveredBandHeight = h;
  cursorValue = value;
  plotBox->Repaint(false);
  char16_t text[kNumberBufferSize];
  statusBar->SetPartText(1, hit ? FormatDouble(cursorTime, text, 0) : u"");
  statusBar->SetPartText(2, hit && hit->name ? hit->name : u"");
  statusBar->SetPartText(3, hit ? FormatDouble(cursorValue, text, 0) : u"");
}

void HtForm::FinishZoomRect(int x, int y) {
  lastMouse = {x, y};
  // A button release without a press in the plot only updates the mouse position.
  if (!zoomDragging) return;
  zoomDragging = false;
  zoomRect.right = x;
  zoomRect.bottom = y;
  if (ZoomToRect(view, zoomRect.left, zoomRect.top, zoomRect.right, zoomRect.bottom)) {
    AfterViewChange();
  } else {
    // The rectangle gave no zoom, so the stored picture is still right and a repaint is enough to
    // wipe the dotted frame.
    plotBox->Repaint(false);
  }
}

void HtForm::OnWheel(WPARAM wParam) {
  // The cast to short keeps the sign: a high word of 0xFF88 is -120, a turn towards the user.
  const int delta = static_cast<short>(HIWORD(wParam));
  if (LOWORD(wParam) & MK_CONTROL) {
    // Zooms about the last mouse position seen over the plot, since only wParam is passed to this
    // method.
    if (delta > 0) ZoomInAt(view, lastMouse.x);
    else if (delta < 0) ZoomOut(view);
    else return;
  } else if (!ScrollByWheel(view, delta)) {
    return;
  }
  AfterViewChange();
}

void HtForm::OnVerticalScroll(WPARAM wParam) {
  // The position is an offset from kScrollCentre: 30 gives 20 - 30 = -10 rows, a move towards
  // lower values. UpdateTimeBar, called through AfterViewChange, then centres the thumb again for
  // the next move.
  int p = ApplyScrollCode(SB_VERT, LOWORD(wParam), plotBox->hwnd);
  if (p == kScrollCentre) return;
  // The offset in rows becomes a share of the visible value range. The divisor is at least 1, so a
  // box lower than the margins does not divide by zero.
  double shift = spans::PartOfSpan(view.viewMin, view.viewMax, kScrollCentre - p,
                                   std::max(view.height - M::kVerticalTotal, 1));
  view.viewMin += shift;
  view.viewMax += shift;
  AfterViewChange();
}

// ---- Table, clipboard, properties.

void HtForm::Export() {
  // The table is built from the curves' samples, which a run is still filling, so export waits for
  // the idle state.
  if (IsIdle()) ExportTableRows(this, TransientTable(plots, run.step));
}

void HtForm::Copy() {
  if (!IsIdle()) return;
  // The 8-bit table for the programs that read it, and the UTF-16 one that keeps every name (a
  // character Windows-1251 lacks stands as '?' in the first).
  if (CopyTableRows(this, TransientTable(plots, run.step), true) == TableTransferResult::kFailed)
    GetUserDialogs().ShowMessage(hwnd, u"Не удалось записать данные в память!", u"Ошибка", MB_ICONERROR);
}

void HtForm::CopyBitmap() {
  // A null bitmap means that the plot box had no area at the last rendering, so there is no size
  // to draw at. The picture is drawn anew and not taken from the bitmap.
  if (!IsIdle() || !bitmap) return;
  CopyPictureAsBitmap(hwnd, view.width, view.height, [this](HDC dc, int w, int h) { DrawPicture(dc, w, h); });
}

void HtForm::CopyMetafile() {
  if (!IsIdle()) return;
  CopyPictureAsMetafile(hwnd, view.width, view.height, u"Переходный процесс",
                        [this](HDC dc, int w, int h) { DrawPicture(dc, w, h); });
}

void HtForm::EditProperties() {
  if (!IsIdle()) return;
  // The negative period selects the dialog's read-only form, where the step is only shown. The
  // curves are changed in place, so scales and picture are rebuilt afterwards whatever button
  // closed it.
  auto* dialog = new HtSetupDialog(run.root, plots, run.step, -1.0, -1.0);
  dialog->ShowModal();
  delete dialog;
  // Back to the whole run before the scales are computed, so they do not come from a zoomed
  // stretch.
  view.viewStart = 0;
  view.viewEnd = run.time;
  ComputeScales();
  UpdateTimeBar();
  RenderPlots();
  plotBox->Repaint(false);
  UpdateButtons();
  // The dialog can change how many curves are shown, so the band layout may have to switch; if it
  // does not, this call does nothing.
  UpdateSeparateMode();
}

// ---- Messages.

LRESULT HtForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Returns 0 for a handled command and -1 to let WndProc pass it on to the base class.
  const int id = LOWORD(wParam);
  const int code = HIWORD(wParam);
  HWND from = reinterpret_cast<HWND>(lParam);
  if (id == kHtAddCommand) {
    if (MainForm* main = GetMainForm()) main->ShowTransientProcess(nullptr, nullptr);
    return 0;
  }
  // Menu commands come with code 0 and accelerators with 1; higher codes are control notifications
  // and are left to the base class, except the ribbon's own code.
  if (code > 1 && code != kRibbonCommandCode) return -1;
  // Menus and accelerators send a null handle, so from is tested before each comparison.
  if (from && from == nextButton->hwnd) {
    if (IsIdle()) CalculatePeriod();
    else run.stopFlag = true;
    return 0;
  }
  if (from && from == zoomInButton->hwnd) {
    ZoomInAt(view, view.width / 2);
    AfterViewChange();
    return 0;
  }
  if (from && from == zoomOutButton->hwnd) {
    ZoomOut(view);
    AfterViewChange();
    return 0;
  }
  if (from && from == separateButton->hwnd) {
    g_separatePlots = separateButton->down;
    UpdateSeparateMode();
    return 0;
  }
  if (from && from == timeBar->hwnd) {
    // The bar is the source of the new time window here, so the buttons are set directly instead
    // of through AfterViewChange, which would write the limits back into the bar.
    view.viewStart = timeBar->low;
    view.viewEnd = timeBar->high;
    bool zoomed = IsZoomed(view);
    undoZoomButton->Enable(zoomed);
    plotMenu->EnableCommand(kHtUndoZoomCommand, zoomed);
    zoomOutButton->Enable(view.viewStart > 0 || view.viewEnd < run.time);
    RenderPlots();
    plotBox->Repaint(false);
    return 0;
  }
  switch (id) {
    case kHtUndoZoomCommand:
      ResetZoom(view);
      AfterViewChange();
      return 0;
    case CMD_PROPERTIES:
      EditProperties();
      return 0;
    case CMD_COPY:
      Copy();
      return 0;
    case kHtCopyBitmapCommand:
      CopyBitmap();
      return 0;
    case kHtCopyMetafileCommand:
      CopyMetafile();
      return 0;
    case kHtExportCommand:
      if (IsIdle()) Export();
      return 0;
    default:
      return -1;
  }
}

LRESULT HtForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Messages arrive while Create is still running, when the child controls used below do not exist
  // yet.
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  // The mouse button and move messages carry the plot box's handle in wParam; paint, scroll, wheel
  // and size carry it in lParam and test it themselves.
  const bool fromBox = plotBox && (reinterpret_cast<HWND>(wParam) == plotBox->hwnd);
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam) == 0) return 0;
      break;
    case QM_PAINT:
      if (plotBox && reinterpret_cast<HWND>(lParam) == plotBox->hwnd) {
        PaintPlotBox(plotBox->GetDC());
        plotBox->ReleaseDC();
        return 1;
      }
      break;
    case QM_LBUTTONDOWN:
      if (!fromBox) break;
      zoomDragging = true;
      // The casts to short keep coordinates left of or above the box negative instead of turning
      // them into values near 65535.
      lastMouse = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      zoomRect = {lastMouse.x, lastMouse.y, lastMouse.x, lastMouse.y};
      // Hides the cross-hair for the time of the drag.
      hovered = nullptr;
      plotBox->Repaint(false);
      return 0;
    case QM_MOUSEMOVE:
      if (!fromBox) break;
      OnMouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case QM_LBUTTONUP:
      if (!fromBox) break;
      FinishZoomRect(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      return 0;
    case QM_VSCROLL:
      if (plotBox && reinterpret_cast<HWND>(lParam) == plotBox->hwnd) {
        OnVerticalScroll(wParam);
        return 0;
      }
      break;
    case QM_MOUSEWHEEL:
      if (plotBox && reinterpret_cast<HWND>(lParam) == plotBox->hwnd) {
        OnWheel(wParam);
        return 1;
      }
      break;
    case QM_SIZE:
      // No rendering during a run: the plot box is hidden then, and CalculatePeriod renders at the
      // current size when it ends.
      if (plotBox && reinterpret_cast<HWND>(lParam) == plotBox->hwnd && IsIdle()) {
        RenderPlots();
        plotBox->Repaint(false);
      }
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
