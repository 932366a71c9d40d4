// The log frequency responses window: toolbar with units, the two pictures with their range
// bars, the cursor read-out, copies and export.
#include "analysis/lfr_form.h"

#include <cmath>
#include <iterator>
#include <vector>

#include "analysis/circuit_clipboard.h"
#include "analysis/circuit_dialog.h"
#include "analysis/limits.h"
#include "analysis/plot_clipboard.h"
#include "analysis/plot_helpers.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "app/table_export.h"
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
constexpr int kCurvePen = 3;
constexpr int kAxisPen = 2;
constexpr int kDecadeFirst = -6, kDecadeLast = 13;
constexpr double kFullLow = -3.0, kFullHigh = 12.0, kViewLow = -2.0, kViewHigh = 5.0;

const char16_t* const kFrequencyUnits[] = {u"lg(рад/сек)", u"lg(Гц) "};
const char16_t* const kAmplitudeUnits[] = {u"дБ (20·lg(K))", u"дБ (10·lg(K))", u"K (разы)"};
const char16_t* const kPhaseUnits[] = {u"Градусы", u"рад"};

const WSCustomData* CurveData(const CircuitPlot* plot) { return dynamic_cast<const WSCustomData*>(plot->data); }

void SelectAndDelete(HDC dc, HGDIOBJ object) { DeleteObject(SelectObject(dc, object)); }

CQelLengthBar* MakeRangeBar(CQelContainer* parent, uint32_t position, bool vertical, double low, double high) {
  auto* bar = new CQelLengthBar;
  bar->color = GetSysColor(COLOR_BTNFACE);
  bar->vertical = vertical;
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
  return index < 0 ? 0 : static_cast<int>(index);
}

}  // namespace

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
  const int shared = GetClientHeight() - kToolbarHeight - (status.bottom - status.top) - frequencyBarHeight;
  upperPanel = new CQelPanel(this, 0, QEL_POS_TOP, 100, std::max(shared / 2, 1), false);
  amplitudeBar = MakeRangeBar(upperPanel, QEL_POS_RIGHT, true, 0.0, 1.0);
  amplitudeBox = new CQelPaintBox(upperPanel, 0, QEL_POS_FILL, 100, 100);
  splitter = new CQelHSplitter(this, QEL_POS_TOP);
  splitter->minimumSize = kSplitterReserve;
  splitter->endReserve = kSplitterReserve;
  auto* lower = new CQelPanel(this, 0, QEL_POS_FILL, 100, 100, false);
  frequencyBar = MakeRangeBar(lower, QEL_POS_BOTTOM, false, kFullLow, kFullHigh);
  frequencyBar->low = kViewLow;
  frequencyBar->high = kViewHigh;
  phaseBar = MakeRangeBar(lower, QEL_POS_RIGHT, true, -kPi / 2, 0.0);
  phaseBox = new CQelPaintBox(lower, 0, QEL_POS_FILL, 100, 100);
  amplitudeBox->contextMenu = MakeCurvePictureMenu(kLfrCopyAmplitudeBitmapCommand, kLfrCopyAmplitudeMetafileCommand, kLfrExportCommand);
  phaseBox->contextMenu = MakeCurvePictureMenu(kLfrCopyPhaseBitmapCommand, kLfrCopyPhaseMetafileCommand, kLfrExportCommand);
  Realign();
  created = true;
}

LFRForm::~LFRForm() {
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
                               static_cast<int>(std::size(kFrequencyUnits)), g_lfrFrequencyUnit);
  amplitudeUnit = MakeUnitList(bar, u"Ед.изм.амплитуды:", kLfrAmplitudeUnitId, kAmplitudeUnits,
                               static_cast<int>(std::size(kAmplitudeUnits)), g_lfrAmplitudeUnit);
  phaseUnit = MakeUnitList(bar, u"Ед.изм.фазы:", kLfrPhaseUnitId, kPhaseUnits, static_cast<int>(std::size(kPhaseUnits)),
                           g_lfrPhaseUnit);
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
  if (!LfrRecalculate(plots, Columns(r.right), g_lfrAmplitudeUnit, ranges)) return;
  amplitudeBar->minimum = amplitudeBar->low = ranges.amplitudeLow;
  amplitudeBar->maximum = amplitudeBar->high = ranges.amplitudeHigh;
  phaseBar->minimum = phaseBar->low = ranges.phaseLow;
  phaseBar->maximum = phaseBar->high = ranges.phaseHigh;
  amplitudeBar->Repaint(false);
  phaseBar->Repaint(false);
  amplitudeBox->Repaint(false);
  phaseBox->Repaint(false);
}

void LFRForm::UpdateCursor() {
  if (cursorX < 0) return;
  RECT r;
  ::GetClientRect(amplitudeBox->hwnd, &r);
  const double omega = Columns(r.right).Frequency(cursorX);
  char16_t text[L::kCursorTextChars];
  LfrFrequencyText(omega, g_lfrFrequencyUnit, text);
  statusBar->SetPartText(1, text);
  int k = 0;
  for (CircuitPlot* plot = plots; plot; plot = plot->next, ++k) {
    LfrCursorCurve(plot, omega, g_lfrAmplitudeUnit, g_lfrPhaseUnit, text);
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
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  ::SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);
  SIZE ten = {0, 0};
  GetTextExtentPoint32W(dc, L"10", 2, &ten);
  const LfrColumns columns = Columns(W);
  const bool hertz = g_lfrFrequencyUnit == LFR_HERTZ;
  const double hertzShift = hertz ? std::log10(2 * kPi) : 0.0;

  // Decade lines.
  HPEN gridPen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ oldPen = SelectObject(dc, gridPen);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  for (int i = kDecadeFirst; i <= kDecadeLast; ++i) {
    const int x = columns.X(i + hertzShift);
    if (x < 0) continue;
    if (x > W) break;
    MoveToEx(dc, x, 0, nullptr);
    LineTo(dc, x, H - kBottomRows);
    const std::u16string exponent = FormatString(u"%d", i);
    SIZE e = {0, 0};
    GetTextExtentPoint32W(dc, AsWide(exponent.c_str()), static_cast<int>(exponent.size()), &e);
    const int labelX = x - (ten.cx + e.cx) / 2;
    TextOutW(dc, labelX, H - 23, L"10", 2);
    TextOutW(dc, labelX + ten.cx, H - 28, AsWide(exponent.c_str()), static_cast<int>(exponent.size()));
  }

  // Horizontal grid over the drawn range.
  CQelLengthBar* bar = phase ? phaseBar : amplitudeBar;
  double low = bar->low, high = bar->high;
  LfrDrawnRange(low, high);
  const int axisX = columns.X(hertzShift);
  const bool labelsLeft = axisX < -19 || axisX > 99;
  const double step = phase ? LfrPhaseGridStep(high - low) : GetAxisStep(high - low);
  double lines[L::kLfrMaxGridLines];
  const int lineCount = LfrGridLines(low, high, step, H, lines);
  SetTextAlign(dc, (labelsLeft ? TA_RIGHT : TA_LEFT) | TA_TOP);
  for (int n = 0; n < lineCount; ++n) {
    const int y = LfrValueY(lines[n], low, high, H);
    MoveToEx(dc, labelsLeft ? kFarLabelX + kLabelLineGap : 0, y, nullptr);
    LineTo(dc, labelsLeft ? W : W - kFarLabelX - kLabelLineGap, y);
    char16_t number[kNumberBufferSize];
    std::u16string label;
    if (phase && g_lfrPhaseUnit == LFR_DEGREES) label = std::u16string(FormatDouble(lines[n] * 180 / kPi, number, 0)) + u"°";
    else label = FormatDouble(lines[n], number, 0);
    TextOutW(dc, labelsLeft ? kFarLabelX : W - kFarLabelX, y - ten.cy / 2, AsWide(label.c_str()),
             static_cast<int>(label.size()));
  }
  SelectAndDelete(dc, oldPen);

  // Axes.
  HPEN axisPen = CreatePen(PS_SOLID, kAxisPen, 0);
  oldPen = SelectObject(dc, axisPen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  MoveToEx(dc, axisX, kAxisTop, nullptr);
  LineTo(dc, axisX, H - kBottomRows);
  const int y0 = LfrValueY(0.0, low, high, H);
  MoveToEx(dc, 0, y0, nullptr);
  LineTo(dc, W - 8, y0);
  HPEN thin = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc, thin);
  POINT up[] = {{axisX, 8}, {axisX + 3, 15}, {axisX - 3, 15}};
  POINT right[] = {{W - 6, y0}, {W - 13, y0 + 3}, {W - 13, y0 - 3}};
  Polygon(dc, up, 3);
  Polygon(dc, right, 3);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(thin);
  DeleteObject(axisPen);
  const char16_t* title = phase ? (g_lfrPhaseUnit == LFR_DEGREES ? u"ФЧХ [°]" : u"ФЧХ [рад]")
                        : g_lfrAmplitudeUnit == LFR_DECIBEL       ? u"ЛАЧХ [дБ]"
                        : g_lfrAmplitudeUnit == LFR_POWER_DECIBEL ? u"ЛАЧХ [дБp]"
                                                                  : u"АЧХ [Ед]";
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, axisX + kTitleGap, kAxisTop, AsWide(title), static_cast<int>(StringLength(title)));
  const char16_t* unit = hertz ? u"Гц" : u"рад/сек";
  SetTextAlign(dc, TA_RIGHT | TA_TOP);
  TextOutW(dc, W - 6, y0 - ten.cy - 3, AsWide(unit), static_cast<int>(StringLength(unit)));

  // Curves: a column without a value breaks the line, which resumes after it.
  double previous = 0.0;
  for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
    const WSCustomData* data = CurveData(plot);
    if (!data) continue;
    HPEN pen = CreatePen(PS_SOLID, kCurvePen, plot->colour);
    HGDIOBJ old = SelectObject(dc, pen);
    bool down = false;
    for (int i = 0; i < W; ++i) {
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
        v = LfrAmplitudeInUnit(a, g_lfrAmplitudeUnit);
      }
      const int y = LfrValueY(v, low, high, H);
      if (down) LineTo(dc, i, y);
      else MoveToEx(dc, i, y, nullptr);
      down = true;
    }
    SelectAndDelete(dc, old);
  }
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
    LfrDrawnRange(low, high);
    for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
      HPEN curvePen = CreatePen(PS_DOT, 1, plot->colour);
      old = SelectObject(dc, curvePen);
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
  if (!scheme || IsSchemeBusy(scheme)) return;
  auto* dialog = new CircuitDialog(scheme, u"Добавить контур для ЛАЧХ/ФЧХ", false, false, false);
  if (dialog->ShowModal() != kModalOk) return;
  AddPlot(MakeLfrPlot(dialog->result.transferFunction));
}

void LFRForm::EditProperties() {
  (new CircuitPropertyDialog(plots))->ShowModal();
  int k = 0;
  for (CircuitPlot* plot = plots; plot; plot = plot->next, ++k)
    if (2 + 2 * k < statusBar->partCount) statusBar->SetPartText(2 + 2 * k, plot->name ? plot->name : u"");
  amplitudeBox->Repaint(false);
  phaseBox->Repaint(false);
}

bool LFRForm::WriteTable(CStream* stream) {
  RECT r;
  ::GetClientRect(amplitudeBox->hwnd, &r);
  return WriteLfrTable(stream, plots, Columns(r.right), g_lfrFrequencyUnit, g_lfrAmplitudeUnit, g_lfrPhaseUnit);
}

void LFRForm::Copy() {
  CopyUnicodeText(hwnd, [this](CStream& stream) { return WriteTable(&stream); });
}

void LFRForm::Export() {
  ExportTable([this](CStream& stream) { return WriteTable(&stream); });
}

void LFRForm::CopyPicture(bool phase, bool metafile) {
  CQelPaintBox* box = phase ? phaseBox : amplitudeBox;
  RECT r;
  ::GetClientRect(box->hwnd, &r);
  auto paint = [this, phase](HDC dc, int w, int h) { PaintPicture(dc, w, h, phase); };
  if (metafile) CopyPictureAsMetafile(hwnd, r.right, r.bottom, phase ? u"ФЧХ" : u"АЧХ", paint);
  else CopyPictureAsBitmap(hwnd, r.right, r.bottom, paint);
}

LRESULT LFRForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND from = HIWORD(wParam) == kRibbonCommandCode ? nullptr : reinterpret_cast<HWND>(lParam);
  if (from && from == frequencyBar->hwnd) {
    Recalculate();
    return 0;
  }
  if (from && (from == amplitudeBar->hwnd || from == phaseBar->hwnd)) {
    (from == amplitudeBar->hwnd ? amplitudeBox : phaseBox)->Repaint(false);
    return 0;
  }
  if (HIWORD(wParam) == CBN_SELCHANGE && from) {
    if (from == frequencyUnit->hwnd || from == amplitudeUnit->hwnd) {
      g_lfrFrequencyUnit = SelectedUnit(frequencyUnit);
      g_lfrAmplitudeUnit = SelectedUnit(amplitudeUnit);
      Recalculate();
      return 0;
    }
    if (from == phaseUnit->hwnd) {
      g_lfrPhaseUnit = SelectedUnit(phaseUnit);
      phaseBox->Repaint(false);
      return 0;
    }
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
  const HWND box = reinterpret_cast<HWND>(message == QM_PAINT || message == QM_SIZE ? lParam : wParam);
  const bool amplitude = amplitudeBox && box == amplitudeBox->hwnd;
  const bool phase = phaseBox && box == phaseBox->hwnd;
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam) == 0) return 0;
      break;
    case QM_PAINT:
      if (!amplitude && !phase) break;
      PaintScreen(amplitude ? amplitudeBox : phaseBox, phase);
      return 1;
    case QM_MOUSEMOVE:
      if (!amplitude && !phase) break;
      cursorX = static_cast<short>(LOWORD(lParam));
      UpdateCursor();
      amplitudeBox->Repaint(false);
      phaseBox->Repaint(false);
      return 0;
    case QM_SIZE:
      if (amplitude || phase) (amplitude ? amplitudeBox : phaseBox)->Repaint(false);
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
