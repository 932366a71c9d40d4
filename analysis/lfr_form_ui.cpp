// The log frequency responses window: toolbar with units, the two pictures with their range
// bars, the cursor read-out, copies and export.
#include "analysis/lfr_form.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>
#include <vector>

#include "analysis/axis_labels.h"
#include "analysis/circuit_clipboard.h"
#include "analysis/circuit_dialog.h"
#include "analysis/limits.h"
#include "analysis/plot_clipboard.h"
#include "analysis/plot_helpers.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "model/format.h"
#include "model/root_forms.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"

namespace L = analysis_limits;

namespace {

// Shows the amplitude and phase responses of a list of curves as two pictures over one frequency
// view. The range bars hold the view: Recalculate sets the value bars from the curves, and
// painting reads the bars and evaluates the curves again for the size at hand. A unit picked in a
// list goes through OnUnitChanged and ShowUnits, and PublishUnits then passes it to the other
// windows. A mouse move sets cursorX, UpdateCursor stores the values under it in the plots and the
// status bar, and PaintScreen draws them over the picture.
constexpr double kPi = 3.141592653589793;
constexpr int kToolbarHeight = 32;
constexpr int kToolbarWidth = 2000;
constexpr int kAddWidth = 100;
constexpr int kButtonHeight = 28;
constexpr int kComboWidth = 110;
constexpr int kComboHeight = 22;
constexpr int kSplitterReserve = 100;
constexpr int kAddImage = 158, kPropertiesImage = 118, kExportImage = 150;
constexpr COLORREF kGridColour = 0xCCCCCC;
constexpr int kFontHeight = -11;
constexpr int kBottomRows = 30;     // under the picture: the abscissa labels
constexpr int kAxisTop = 10;
constexpr int kTitleGap = 7;
constexpr int kFarLabelX = 58;     // labels at the left when the ordinate axis lies far from it
constexpr int kLabelLineGap = 2;
constexpr int kLabelInset = 2;     // value labels keep this far from the picture's edge
constexpr int kTenRow = 23;        // "10" of a decade label starts this far above the bottom
constexpr int kExponentRow = 28;   // and its exponent this far
constexpr int kDecadeLabelSpacing = 8;  // decade labels keep this many pixels apart
constexpr int kRowLabelSpacing = 1;     // value labels this many rows
constexpr int kUnitRight = 6;      // the abscissa's unit ends this far left of the picture's edge
constexpr int kUnitGap = 3;        // and lies this far above the abscissa
constexpr int kPlaceStride = 8;    // a title moved along its row moves by this many pixels
constexpr int kCurveReach = 2;     // titles and labels keep this far from the curves (their pen is 3 wide)
constexpr int kCurvePen = 3;
constexpr int kAxisPen = 2;
// Wide enough for the whole frequency bar, -3 to 12, in both units. In hertz the lines move right
// by log10 2π, about 0.798, so the visible ones run from -3 (at -2.2) to 11 (at 11.8).
constexpr int kDecadeFirst = -6, kDecadeLast = 13;
constexpr double kFullLow = -3.0, kFullHigh = 12.0, kViewLow = -2.0, kViewHigh = 5.0;

// The order in these three lists must match the LFR_ unit constants, because a list's selected
// index is used directly as the unit.
const char16_t* const kFrequencyUnits[] = {u"lg(рад/сек)", u"lg(Гц) "};
const char16_t* const kAmplitudeUnits[] = {u"дБ (20·lg(K))", u"дБ (10·lg(K))", u"K (разы)"};
const char16_t* const kPhaseUnits[] = {u"Градусы", u"рад"};

const WSCustomData* CurveData(const CircuitPlot* plot) { return dynamic_cast<const WSCustomData*>(plot->data); }

// Selects the given object back into the DC and deletes the one it displaces. A GDI object must
// not be deleted while it is selected, so callers pass the old object to get rid of their own.
void SelectAndDelete(HDC dc, HGDIOBJ object) { DeleteObject(SelectObject(dc, object)); }

CQelLengthBar* MakeRangeBar(CQelContainer* parent, uint32_t position, bool vertical, double low, double high) {
  auto* bar = new CQelLengthBar;
  bar->color = GetSysColor(COLOR_BTNFACE);
  bar->vertical = vertical;
  // The view starts as the full range. These fields are set before Create, so the bar has its
  // range by the time it can be painted.
  bar->minimum = bar->low = low;
  bar->maximum = bar->high = high;
  const int thickness = (vertical ? GetSystemMetrics(SM_CXVSCROLL) : GetSystemMetrics(SM_CYHSCROLL)) + 2;
  bar->Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, position, vertical ? thickness : 100,
              vertical ? 100 : thickness, parent);
  return bar;
}

CQelComboBox* MakeUnitList(CQelContainer* parent, const char16_t* caption, int id, const char16_t* const* items,
                           int count, int selected) {
  new CQelLabel(parent, caption, QEL_POS_AUTO, false, kMeasureFromText, kComboHeight, 1);
  auto* combo = new CQelComboBox(parent, id, false, QEL_POS_AUTO, kComboWidth, kComboHeight);
  for (int i = 0; i < count; ++i) combo->AddItem(items[i], i);
  combo->Send(CB_SETCURSEL, static_cast<WPARAM>(selected));
  return combo;
}

int SelectedUnit(CQelComboBox* combo) {
  const LRESULT index = combo->Send(CB_GETCURSEL);
  // CB_GETCURSEL answers -1 when nothing is selected; that counts as the first unit.
  return index < 0 ? 0 : static_cast<int>(index);
}


// One curve as drawn: one vertex per column, a column without a value breaking the line.
struct CurveLines {
  COLORREF colour;
  // A line is created together with its first vertex, so none is empty, and painting relies on
  // that when it takes front().
  std::vector<PlotPolyline> lines;
};

// The curves of a picture of height H over [low, high]: the amplitude in its unit, or the phase
// unwrapped across columns and on from one curve to the next.
std::vector<CurveLines> CurvesAsLines(const CircuitPlot* first, const LfrColumns& columns, double low, double high,
                                      int H, bool phase, int amplitudeUnit) {
  std::vector<CurveLines> curves;
  // Starts at 0 and carries over gaps and from curve to curve, exactly as in LfrRecalculate, so
  // the unwrapped phases fit the range computed there.
  double previous = 0.0;
  for (const CircuitPlot* plot = first; plot; plot = plot->next) {
    const WSCustomData* data = CurveData(plot);
    if (!data) continue;
    CurveLines curve = {plot->colour, {}};
    bool down = false;
    for (int i = 0; i < columns.width; ++i) {
      double a, phi;
      if (!LfrResponse(data->form, columns.Frequency(i), a, phi)) {
        down = false;
        continue;
      }
      double v;
      if (phase) {
        phi = LfrUnwrap(phi, previous);
        previous = phi;
        v = phi;
      } else {
        v = LfrAmplitudeInUnit(a, amplitudeUnit);
      }
      // A new line starts at the first good column and after a gap: if columns 0 to 2 and 4 to 9
      // have values and 3 has none, the curve becomes two lines.
      if (!down) curve.lines.emplace_back();
      curve.lines.back().push_back({i, LfrValueY(v, low, high, H)});
      down = true;
    }
    curves.push_back(std::move(curve));
  }
  return curves;
}

// The decade lines with their labels "10" and the exponent raised beside it, centred under the
// line, kept inside the picture and thinned where they would meet. Returns the labels' rectangles.
std::vector<PlotRect> DrawDecades(HDC dc, const LfrColumns& columns, double hertzShift, int H) {
  const SIZE ten = MeasureLabel(dc, u"10");
  std::vector<AxisLabel> labels;
  std::vector<std::u16string> exponents;
  for (int i = kDecadeFirst; i <= kDecadeLast; ++i) {
    // The view is kept in rad/s, so in hertz the line for 10^i is looked up at i + 0.798. In the
    // default view, 1000 pixels wide, the line for 10^0 is at 286 in rad/s and at 400 in hertz.
    const int x = columns.X(i + hertzShift);
    // Decades left of the picture are skipped; since x grows with i, the first one past the right
    // edge ends the loop.
    if (x < 0) continue;
    if (x > columns.width) break;
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, H - kBottomRows);
    // Exponents and labels are added in step, so exponents[k] belongs to labels[k] in the drawing
    // loop below. A label's width covers both the 10 and its exponent.
    exponents.push_back(FormatString(u"%d", i));
    AxisLabel label;
    label.index = i;
    label.line = x;
    label.size = ten.cx + MeasureLabel(dc, exponents.back()).cx;
    labels.push_back(label);
  }
  PlaceAxisLabels(labels, 0, columns.width, kDecadeLabelSpacing);
  std::vector<PlotRect> drawn;
  for (size_t k = 0; k < labels.size(); ++k) {
    if (!labels[k].shown) continue;
    const int x = labels[k].start;
    DrawLabelAt(dc, {x, H - kTenRow, x + ten.cx, H - kTenRow + ten.cy}, u"10");
    DrawLabelAt(dc, {x + ten.cx, H - kExponentRow, x + labels[k].size, H - kExponentRow + ten.cy}, exponents[k]);
    // One rectangle from the top of the exponent to the bottom of the 10, so that titles placed
    // later avoid both.
    drawn.push_back({x, H - kExponentRow, x + labels[k].size, H - kTenRow + ten.cy});
  }
  return drawn;
}

// The horizontal grid over the drawn range [low, high] with its labels: at the left, right-aligned,
// when the ordinate axis lies far from it, else at the right; the strip they take holds the widest.
// A label that the axes or the curves (`crossing`) would strike through moves just off its row,
// off the `axes` at least.
std::vector<PlotRect> DrawValueGrid(HDC dc, int W, int H, double low, double high, bool phase, int phaseUnit,
                                    bool labelsLeft, const std::vector<PlotPolyline>& crossing,
                                    const std::vector<PlotPolyline>& axes) {
  const double step = phase ? LfrPhaseGridStep(high - low) : GetAxisStep(high - low);
  // Sized by the same limit at which LfrGridLines stops writing.
  double values[L::kLfrMaxGridLines];
  const int count = LfrGridLines(low, high, step, H, values);
  const AxisLabelFormat format = ChooseAxisLabelFormat(low, high, step);
  std::vector<AxisGridLine> lines;
  for (int n = 0; n < count; ++n) {
    char16_t number[kNumberBufferSize];
    std::u16string label;
    // Phase values and their step stay in radians in both units, and the degrees appear in the
    // text alone: a line at π/4 is labelled 45°.
    if (!phase) label = FormatAxisLabel(values[n], format);
    else if (phaseUnit == LFR_DEGREES) label = std::u16string(FormatDouble(values[n] * 180 / kPi, number, 0)) + u"°";
    else label = FormatDouble(values[n], number, 0);
    lines.push_back({LfrValueY(values[n], low, high, H), values[n], AxisGridIndex(values[n], step), label});
  }
  // The widest label has to be known before a line is drawn, because the lines stop short of the
  // strip. With labels at the right, W = 1000 and the least strip of 58, they run from 0 to 940.
  const int strip = std::max(kFarLabelX, WidestLabel(dc, lines) + kLabelInset);
  for (const AxisGridLine& line : lines) {
    MoveToEx(dc, labelsLeft ? strip + kLabelLineGap : 0, line.pixel, nullptr);
    LineTo(dc, labelsLeft ? W : W - strip - kLabelLineGap, line.pixel);
  }
  // Above the decade labels.
  return DrawRowLabels(dc, lines, labelsLeft ? strip : W - strip, labelsLeft, 0, H - kExponentRow, kRowLabelSpacing,
                       crossing, kCurveReach, axes);
}

}  // namespace

// The caller owns the result until it hands it to AddPlot. The name is read from the main window
// at this moment, so call it while the last points are still those of this contour. Without a main
// window SetName is not called, and users of the name allow for null.
CircuitPlot* MakeLfrPlot(const TransferFunction& w) {
  auto* plot = new CircuitPlot;
  if (MainForm* main = GetMainForm()) plot->SetName(main->lastFromPoint.c_str(), main->lastToPoint.c_str());
  ZeroPoleForm form;
  form.AssignTransferFunction(w);
  plot->SetData(new WSCustomData(form));
  return plot;
}

LFRForm::LFRForm(Scheme* root) {
  created = false;
  scheme = root;
  Create(u"Амплитудно-частотная и фазово-частотная характеристики", CW_USEDEFAULT, CW_USEDEFAULT);
  // Cleared again after Create: OnCommand uses the bars and lists without null checks, so WndProc
  // must not reach it before they exist.
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  BuildToolbar();
  statusBar = new CQelStatusBar(this);
  statusBar->AddPart(60, 0, u"Частота:");
  statusBar->AddPart(120, -1, nullptr);
  // The two pictures share the height the tool bar, the status bar and the frequency bar leave.
  RECT status = {};
  GetWindowRect(statusBar->hwnd, &status);
  const int frequencyBarHeight = GetSystemMetrics(SM_CYHSCROLL) + 2;
  // With a client height of 700, a status bar of 22 and a frequency bar of 19, 700 - 32 - 22 - 19
  // = 627 remains and the upper panel gets 313. A very low window could make this negative, hence
  // the minimum of 1 below.
  const int shared = GetClientHeight() - kToolbarHeight - (status.bottom - status.top) - frequencyBarHeight;
  upperPanel = new CQelPanel(this, 0, QEL_POS_TOP, 100, std::max(shared / 2, 1), false);
  amplitudeBar = MakeRangeBar(upperPanel, QEL_POS_RIGHT, true, 0.0, 1.0);
  amplitudeBox = new CQelPaintBox(upperPanel, 0, QEL_POS_FILL, 100, 100);
  splitter = new CQelHSplitter(this, QEL_POS_TOP);
  splitter->minimumSize = kSplitterReserve;
  splitter->endReserve = kSplitterReserve;
  auto* lower = new CQelPanel(this, 0, QEL_POS_FILL, 100, 100, false);
  frequencyBar = MakeRangeBar(lower, QEL_POS_BOTTOM, false, kFullLow, kFullHigh);
  // MakeRangeBar made the view equal to the full range; here it is narrowed to the decades shown
  // at first, while the ends stay within reach.
  frequencyBar->low = kViewLow;
  frequencyBar->high = kViewHigh;
  // The same range LfrRecalculate gives when there are no curves, as is 0 to 1 for the amplitude
  // bar above.
  phaseBar = MakeRangeBar(lower, QEL_POS_RIGHT, true, -kPi / 2, 0.0);
  phaseBox = new CQelPaintBox(lower, 0, QEL_POS_FILL, 100, 100);
  amplitudeBox->contextMenu = MakeCurvePictureMenu(kLfrCopyAmplitudeBitmapCommand, kLfrCopyAmplitudeMetafileCommand, kLfrExportCommand);
  phaseBox->contextMenu = MakeCurvePictureMenu(kLfrCopyPhaseBitmapCommand, kLfrCopyPhaseMetafileCommand, kLfrExportCommand);
  shortcutMenu = amplitudeBox->contextMenu;
  Realign();
  // From here on WndProc handles messages itself, so it stays the last step.
  created = true;
}

LFRForm::~LFRForm() {
  // Messages during teardown then go to the base class and can't reach the curves freed on the
  // next line.
  created = false;
  DeleteCircuitPlots(plots);
}

void LFRForm::BuildToolbar() {
  auto* bar = new CQelPanel(this, 1, QEL_POS_TOP, kToolbarWidth, kToolbarHeight, true);
  new CQelSpdBtn(bar, kLfrAddCommand, kAddImage, u"Наложить еще один график ЛАЧХ/ФЧХ на существующий", false,
                 kAddWidth, kButtonHeight, u"Добавить", QEL_POS_AUTO, true);
  new CQelSpdBtn(bar, CMD_PROPERTIES, kPropertiesImage, u"Свойства графиков", false, kButtonHeight, kButtonHeight,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(bar, kLfrExportCommand, kExportImage, u"Экспорт в Excel", false, kButtonHeight, kButtonHeight,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(bar);
  frequencyUnit = MakeUnitList(bar, u"Ед.изм.частоты:", kLfrFrequencyUnitId, kFrequencyUnits,
                               static_cast<int>(std::size(kFrequencyUnits)), units.frequency);
  amplitudeUnit = MakeUnitList(bar, u"Ед.изм.амплитуды:", kLfrAmplitudeUnitId, kAmplitudeUnits,
                               static_cast<int>(std::size(kAmplitudeUnits)), units.amplitude);
  phaseUnit = MakeUnitList(bar, u"Ед.изм.фазы:", kLfrPhaseUnitId, kPhaseUnits, static_cast<int>(std::size(kPhaseUnits)),
                           units.phase);
  KeepToolbarInReach(bar->hwnd);
}

// ---- Curves, ranges and cursor.

bool LFRForm::AddPlot(CircuitPlot* plot) {
  CircuitPlot** tail = &plots;
  while (*tail) tail = &(*tail)->next;
  *tail = plot;
  ++curveCount;
  statusBar->AddPart(120, 1, (std::u16string(plot->name ? plot->name : u"") + u":").c_str());
  statusBar->AddPart(140, -1, nullptr);
  Recalculate();
  return true;
}

// The bar holds log10 of ω in rad/s whichever frequency unit is chosen; hertz changes the labels
// and texts, not the columns.
LfrColumns LFRForm::Columns(int pictureWidth) const {
  LfrColumns columns;
  columns.f0 = frequencyBar->low;
  columns.f1 = frequencyBar->high;
  columns.width = pictureWidth;
  return columns;
}

void LFRForm::Recalculate() {
  RECT r;
  ::GetClientRect(amplitudeBox->hwnd, &r);
  LfrRanges ranges;
  // With a picture of no width nothing is computed, and the bars keep the ranges they had.
  if (!LfrRecalculate(plots, Columns(r.right), units.amplitude, ranges)) return;
  // Both the limits and the view are set, so a zoom made by hand on the value bars is lost here.
  amplitudeBar->minimum = amplitudeBar->low = ranges.amplitudeLow;
  amplitudeBar->maximum = amplitudeBar->high = ranges.amplitudeHigh;
  phaseBar->minimum = phaseBar->low = ranges.phaseLow;
  phaseBar->maximum = phaseBar->high = ranges.phaseHigh;
  amplitudeBar->Repaint(false);
  phaseBar->Repaint(false);
  amplitudeBox->Repaint(false);
  phaseBox->Repaint(false);
}

LFRForm::UnitsView LFRForm::TakeUnitsView() const {
  return {units,
          {amplitudeBar->minimum, amplitudeBar->low, amplitudeBar->high, amplitudeBar->maximum},
          {phaseBar->minimum, phaseBar->low, phaseBar->high, phaseBar->maximum}};
}

void LFRForm::ShowUnitsView(const UnitsView& view) {
  units = view.units;
  frequencyUnit->Send(CB_SETCURSEL, static_cast<WPARAM>(units.frequency));
  amplitudeUnit->Send(CB_SETCURSEL, static_cast<WPARAM>(units.amplitude));
  phaseUnit->Send(CB_SETCURSEL, static_cast<WPARAM>(units.phase));
  // Has to come before the loop: it sets both value bars to the computed ranges, and the loop then
  // puts the saved ones back over them.
  Recalculate();
  // In these pairs the arrays decay to pointers into view, so view must stay alive and unchanged
  // throughout; callers pass *beforeUnitList and reset it afterwards.
  for (auto [bar, range] : {std::pair{amplitudeBar, view.amplitudeRange}, std::pair{phaseBar, view.phaseRange}}) {
    bar->minimum = range[0];
    bar->low = range[1];
    bar->high = range[2];
    bar->maximum = range[3];
    bar->Repaint(false);
  }
  amplitudeBox->Repaint(false);
  phaseBox->Repaint(false);
  UpdateCursor();
}

void LFRForm::ShowUnits(const LfrUnits& shown) {
  // With equal units there is nothing to redraw, and a range set by hand survives.
  if (shown == units) return;
  // The amplitude's ranges follow its unit, and the frequency's whole view (the value ranges
  // computed anew); the phase is drawn in its unit from the same values.
  const bool rangesFollow = shown.frequency != units.frequency || shown.amplitude != units.amplitude;
  units = shown;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so setting the lists from here doesn't lead back into
  // OnUnitChanged.
  for (auto [list, unit] : {std::pair{frequencyUnit, units.frequency}, std::pair{amplitudeUnit, units.amplitude},
                            std::pair{phaseUnit, units.phase}})
    if (SelectedUnit(list) != unit) list->Send(CB_SETCURSEL, static_cast<WPARAM>(unit));
  if (rangesFollow) Recalculate();
  else phaseBox->Repaint(false);
  UpdateCursor();
}

void LFRForm::OnUnitChanged(CQelComboBox* list) {
  // While a list is open, each highlight is applied to the view saved when it opened, not to the
  // one on screen, so passing over several items leaves no trace of the earlier ones.
  UnitsView view = beforeUnitList ? *beforeUnitList : TakeUnitsView();
  const int unit = SelectedUnit(list);
  // Refers into the local copy, so it still holds the old unit for the comparison below. If the
  // list opened on dB and the highlight went to K and back, dB equals it and the saved view
  // returns, ranges set by hand included.
  int& changed = list == frequencyUnit ? view.units.frequency : list == amplitudeUnit ? view.units.amplitude
                                                                                      : view.units.phase;
  // The unit in force, highlighted again in the open list, shows the view it had.
  if (beforeUnitList && unit == changed) {
    ShowUnitsView(*beforeUnitList);
    return;
  }
  changed = unit;
  ShowUnits(view.units);
  // Chosen in the closed box (its arrow keys); from the open list once it closes on the choice.
  if (!beforeUnitList) PublishUnits();
}

void LFRForm::PublishUnits() {
  // Stored before the loop, because TakeProgramUnits reads the program's units. It only shows them
  // and doesn't publish, so windows don't call each other in circles.
  SetProgramLfrUnits(units);
  MainForm* main = GetMainForm();
  if (!main) return;
  for (CustomMDIChild* child : main->Children())
    if (auto* other = dynamic_cast<LFRForm*>(child); other && other != this) other->TakeProgramUnits();
}

void LFRForm::TakeProgramUnits() { ShowUnits(ProgramLfrUnits()); }

void LFRForm::UpdateCursor() {
  // cursorX is -1 until the mouse first moves over a picture, and there is nothing to read out
  // before that.
  if (cursorX < 0) return;
  RECT r;
  ::GetClientRect(amplitudeBox->hwnd, &r);
  // The amplitude picture's width serves for both pictures, so one column means one frequency in
  // the read-out wherever the mouse is.
  const double omega = Columns(r.right).Frequency(cursorX);
  char16_t text[L::kCursorTextChars];
  LfrFrequencyText(omega, units.frequency, text);
  statusBar->SetPartText(1, text);
  int k = 0;
  for (CircuitPlot* plot = plots; plot; plot = plot->next, ++k) {
    // Besides the text this stores the values in the plot, the amplitude in the current unit. That
    // is why a change of unit has to end with UpdateCursor: PaintScreen would otherwise place the
    // old number on the new scale.
    LfrCursorCurve(plot, omega, units.amplitude, units.phase, text);
    if (3 + 2 * k < statusBar->partCount) statusBar->SetPartText(3 + 2 * k, text);
  }
}

// ---- Painting.

void LFRForm::PaintPicture(HDC dc, int W, int H, bool phase) {
  if (phase) phaseHeight = H;
  else amplitudeHeight = H;
  width = W;
  RECT all = {0, 0, W, H};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Selected before anything is measured, since label sizes come from the font in the DC.
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  ::SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);
  const LfrColumns columns = Columns(W);
  const bool hertz = units.frequency == LFR_HERTZ;
  // 1 Hz is 2π rad/s, so on the rad/s axis the hertz decades lie log10 2π, about 0.798, further
  // right.
  const double hertzShift = hertz ? std::log10(2 * kPi) : 0.0;
  CQelLengthBar* bar = phase ? phaseBar : amplitudeBar;
  double low = bar->low, high = bar->high;
  LfrDrawnRange(low, high);
  // The curves are worked out first: the titles go where none of them runs.
  const std::vector<CurveLines> curves = CurvesAsLines(plots, columns, low, high, H, phase, units.amplitude);

  // The axes and the curves: labels and titles keep off them.
  const int axisX = columns.X(hertzShift);
  const int y0 = LfrValueY(0.0, low, high, H);
  // These are the lines drawn under "Axes" below; a change of their ends there has to be made here
  // too, or labels would avoid the wrong place.
  const std::vector<PlotPolyline> axes = {{{axisX, kAxisTop}, {axisX, H - kBottomRows}}, {{0, y0}, {W - 8, y0}}};
  std::vector<PlotPolyline> obstacles = axes;
  for (const CurveLines& curve : curves) obstacles.insert(obstacles.end(), curve.lines.begin(), curve.lines.end());

  HPEN gridPen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  std::vector<PlotRect> labels = DrawDecades(dc, columns, hertzShift, H);
  // Value labels go to the left unless the ordinate axis would run through them there. In the
  // default view at 1000 pixels the axis is at 286, so they stand left; if the view starts at 10^0
  // the axis is at 0 and they move to the right.
  const std::vector<PlotRect> valueLabels =
      DrawValueGrid(dc, W, H, low, high, phase, units.phase, axisX < -19 || axisX > 99, obstacles, axes);
  labels.insert(labels.end(), valueLabels.begin(), valueLabels.end());
  SelectAndDelete(dc, oldPen);

  // Axes.
  HPEN axisPen = CreatePen(PS_SOLID, kAxisPen, 0);
  oldPen = SelectObject(dc, axisPen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  MoveToEx(dc, axisX, kAxisTop, nullptr);
  LineTo(dc, axisX, H - kBottomRows);
  MoveToEx(dc, 0, y0, nullptr);
  LineTo(dc, W - 8, y0);
  HPEN thin = CreatePen(PS_SOLID, 1, 0);
  // Replaces the axis pen so the arrowheads get thin outlines. Its return value can be dropped:
  // oldPen still holds the DC's first pen, and once that is back both pens can be deleted.
  SelectObject(dc, thin);
  POINT up[] = {{axisX, 8}, {axisX + 3, 15}, {axisX - 3, 15}};
  POINT right[] = {{W - 6, y0}, {W - 13, y0 + 3}, {W - 13, y0 - 3}};
  Polygon(dc, up, 3);
  Polygon(dc, right, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(thin);
  DeleteObject(axisPen);

  // The abscissa's unit at its arrow, above it or else under it, and the title beside the
  // ordinate's arrow, each moved along its rows to where no curve, axis or label lies.
  const PlotRect picture = {0, 0, W, H};
  const std::u16string unit = hertz ? u"Гц" : u"рад/сек";
  const SIZE unitSize = MeasureLabel(dc, unit);
  const int unitLeft = W - kUnitRight - unitSize.cx;
  // Positions above the axis come first in the list and those under it are appended. With W = 1000
  // and a text 40 wide, the starting position is 954.
  std::vector<PlotRect> places = PlacesAlongRows(unitLeft, y0 - unitSize.cy - kUnitGap, y0 - kUnitGap, unitSize.cx,
                                                 unitSize.cy, 0, W, kPlaceStride, unitSize.cy);
  const std::vector<PlotRect> below = PlacesAlongRows(unitLeft, y0 + kUnitGap + 1, y0 + kUnitGap + 1 + unitSize.cy,
                                                      unitSize.cx, unitSize.cy, 0, W, kPlaceStride, unitSize.cy);
  places.insert(places.end(), below.begin(), below.end());
  // The list can be empty, and then there is no element to pick and the unit is left out.
  if (!places.empty()) {
    const PlotRect place = places[static_cast<size_t>(ChooseFreePlace(places, picture, labels, obstacles, kCurveReach))];
    DrawLabelAt(dc, place, unit);
    // Added to the occupied places so that the title below doesn't land on the unit.
    labels.push_back(place);
  }
  const std::u16string title = phase ? (units.phase == LFR_DEGREES ? u"ФЧХ [°]" : u"ФЧХ [рад]")
                               : units.amplitude == LFR_DECIBEL       ? u"ЛАЧХ [дБ]"
                               : units.amplitude == LFR_POWER_DECIBEL ? u"ЛАЧХ [дБp]"
                                                                      : u"АЧХ [Ед]";
  const SIZE titleSize = MeasureLabel(dc, title);
  places = PlacesAlongRows(axisX + kTitleGap, kAxisTop, H - kBottomRows, titleSize.cx, titleSize.cy, 0, W,
                           kPlaceStride, titleSize.cy);
  if (!places.empty())
    DrawLabelAt(dc, places[static_cast<size_t>(ChooseFreePlace(places, picture, labels, obstacles, kCurveReach))],
                title);

  // Drawn last, so the grid and the axes don't cut through the curves.
  for (const CurveLines& curve : curves) {
    HPEN pen = CreatePen(PS_SOLID, kCurvePen, curve.colour);
    HGDIOBJ old = SelectObject(dc, pen);
    for (const PlotPolyline& line : curve.lines) {
      MoveToEx(dc, line.front().x, line.front().y, nullptr);
      for (size_t i = 1; i < line.size(); ++i) LineTo(dc, line[i].x, line[i].y);
    }
    SelectAndDelete(dc, old);
  }
  // Puts the DC's own font back and deletes the one created above.
  SelectAndDelete(dc, oldFont);
}

void LFRForm::PaintScreen(CQelPaintBox* box, bool phase) {
  RECT r;
  ::GetClientRect(box->hwnd, &r);
  HDC dc = box->GetDC();
  PaintPicture(dc, r.right, r.bottom, phase);
  if (cursorX >= 0) {
    HPEN pen = CreatePen(PS_DOT, 1, 0);
    HGDIOBJ old = SelectObject(dc, pen);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, cursorX, 0, nullptr);
    LineTo(dc, cursorX, r.bottom);
    SelectAndDelete(dc, old);
    double low = (phase ? phaseBar : amplitudeBar)->low, high = (phase ? phaseBar : amplitudeBar)->high;
    // The same widening as in PaintPicture, so the dotted lines use the scale of the curves and
    // the mapping has a span even for a flat view.
    LfrDrawnRange(low, high);
    for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
      HPEN curvePen = CreatePen(PS_DOT, 1, plot->colour);
      old = SelectObject(dc, curvePen);
      // The level line runs from the left edge to the cursor at the value UpdateCursor stored for
      // this curve.
      const int y = LfrValueY(phase ? plot->cursorPhase : plot->cursorAmplitude, low, high, r.bottom);
      MoveToEx(dc, 0, y, nullptr);
      LineTo(dc, cursorX, y);
      SelectAndDelete(dc, old);
    }
  }
  box->ReleaseDC();
}

// ---- Commands.

void LFRForm::AddContour() {
  // A table copy or export still running reads the curves, so none may be added meanwhile, and the
  // contour is not chosen from a scheme that is busy.
  if (!scheme || IsSchemeBusy(scheme) || IsBusy()) return;
  auto* dialog = new CircuitDialog(scheme, u"Добавить контур для ЛАЧХ/ФЧХ", false, false, false);
  if (dialog->ShowModal() != kModalOk) return;
  AddPlot(MakeLfrPlot(dialog->result.transferFunction));
}

void LFRForm::EditProperties() {
  if (IsBusy()) return;
  (new CircuitPropertyDialog(plots))->ShowModal();
  // The dialog works on the plots themselves, so the name parts are refreshed however it was
  // closed.
  int k = 0;
  for (CircuitPlot* plot = plots; plot; plot = plot->next, ++k)
    if (2 + 2 * k < statusBar->partCount) statusBar->SetPartText(2 + 2 * k, plot->name ? plot->name : u"");
  amplitudeBox->Repaint(false);
  phaseBox->Repaint(false);
}

// One row for each pixel column of the amplitude picture: at 900 pixels the table has 901 rows
// with its heading. It points at this window's plots, which is why changes are held back while
// IsBusy is true.
LfrTable LFRForm::Table() const {
  RECT r;
  ::GetClientRect(amplitudeBox->hwnd, &r);
  return LfrTable(plots, Columns(r.right), units.frequency, units.amplitude, units.phase);
}

void LFRForm::Copy() {
  if (!IsBusy()) CopyTableRows(this, Table(), false);
}

void LFRForm::Export() {
  if (!IsBusy()) ExportTableRows(this, Table());
}

void LFRForm::CopyPicture(bool phase, bool metafile) {
  CQelPaintBox* box = phase ? phaseBox : amplitudeBox;
  RECT r;
  ::GetClientRect(box->hwnd, &r);
  // The copy has the size of the picture on screen but is painted afresh, so the cursor lines are
  // not in it.
  auto paint = [this, phase](HDC dc, int w, int h) { PaintPicture(dc, w, h, phase); };
  if (metafile) CopyPictureAsMetafile(hwnd, r.right, r.bottom, phase ? u"ФЧХ" : u"АЧХ", paint);
  else CopyPictureAsBitmap(hwnd, r.right, r.bottom, paint);
}

// Returns 0 for a command it has dealt with and -1 for the rest, which WndProc then passes to the
// base class.
LRESULT LFRForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  // For a ribbon command lParam is not taken as a window handle, so it is recognised by its id in
  // the switch below.
  HWND from = HIWORD(wParam) == kRibbonCommandCode ? nullptr : reinterpret_cast<HWND>(lParam);
  if (from && from == frequencyBar->hwnd) {
    // A new frequency view covers other columns, so the value ranges are computed again; moving a
    // value bar changes just the view of its own picture, and a repaint is enough.
    Recalculate();
    return 0;
  }
  if (from && (from == amplitudeBar->hwnd || from == phaseBar->hwnd)) {
    (from == amplitudeBar->hwnd ? amplitudeBox : phaseBox)->Repaint(false);
    return 0;
  }
  for (CQelComboBox* list : {frequencyUnit, amplitudeUnit, phaseUnit}) {
    if (!from || from != list->hwnd) continue;
    // Saved before the first highlight can change anything; OnUnitChanged and QM_LISTCLOSED go
    // back to this view.
    if (HIWORD(wParam) == CBN_DROPDOWN) beforeUnitList = TakeUnitsView();
    if (HIWORD(wParam) == CBN_SELCHANGE) OnUnitChanged(list);
    return 0;
  }
  switch (LOWORD(wParam)) {
    case kLfrAddCommand:
      AddContour();
      return 0;
    case CMD_PROPERTIES:
      EditProperties();
      return 0;
    case CMD_COPY:
      Copy();
      return 0;
    case kLfrExportCommand:
      Export();
      return 0;
    case kLfrCopyAmplitudeBitmapCommand:
    case kLfrCopyPhaseBitmapCommand:
      CopyPicture(LOWORD(wParam) == kLfrCopyPhaseBitmapCommand, false);
      return 0;
    case kLfrCopyAmplitudeMetafileCommand:
    case kLfrCopyPhaseMetafileCommand:
      CopyPicture(LOWORD(wParam) == kLfrCopyPhaseMetafileCommand, true);
      return 0;
    default:
      return -1;
  }
}

LRESULT LFRForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  // The paint and size messages carry the box's handle in lParam, the mouse message in wParam
  // because its lParam holds the position.
  const HWND box = reinterpret_cast<HWND>(message == QM_PAINT || message == QM_SIZE ? lParam : wParam);
  const bool amplitude = amplitudeBox && box == amplitudeBox->hwnd;
  const bool phase = phaseBox && box == phaseBox->hwnd;
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam) == 0) return 0;
      break;
    case QM_LISTCLOSED:
      if (beforeUnitList) {
        // A wParam of 0 means the list closed without a choice, and the saved view comes back.
        // Otherwise the highlighted unit is already on show and just has to be published. The
        // saved view is reset after this, since ShowUnitsView reads it by reference.
        if (wParam == 0) ShowUnitsView(*beforeUnitList);
        else PublishUnits();
      }
      beforeUnitList.reset();
      return 1;
    case QM_PAINT:
      if (!amplitude && !phase) break;
      PaintScreen(amplitude ? amplitudeBox : phaseBox, phase);
      return 1;
    case QM_MOUSEMOVE:
      if (!amplitude && !phase) break;
      // The cast to short keeps the sign: a position one pixel left of the box arrives as 0xFFFF
      // and must become -1, which hides the cursor, not 65535.
      cursorX = static_cast<short>(LOWORD(lParam));
      // Comes before the repaints, because PaintScreen draws the values it stores in the plots.
      UpdateCursor();
      amplitudeBox->Repaint(false);
      phaseBox->Repaint(false);
      return 0;
    case QM_SIZE:
      // The whole picture depends on its size, so it is redrawn in full; the message then still
      // goes to the base class.
      if (amplitude || phase) (amplitude ? amplitudeBox : phaseBox)->Repaint(false);
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
