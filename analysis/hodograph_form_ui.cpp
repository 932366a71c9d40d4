// The hodograph window: toolbar, painting of the complex plane, mouse read-out and zooms,
// conclusions, copies and export.
#include "analysis/hodograph_form.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "analysis/axis_labels.h"
#include "analysis/circuit_clipboard.h"
#include "analysis/circuit_dialog.h"
#include "analysis/limits.h"
#include "analysis/plot_clipboard.h"
#include "analysis/plot_helpers.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "model/block.h"
#include "model/format.h"
#include "model/nonlinearity.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/trig.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/splitter.h"

namespace L = analysis_limits;

namespace {

// Shows hodograph curves in a window and lets the user scale, inspect, copy and export them.
// AddPlot links a curve into the list that the form owns and the view shares, adds its conclusion
// to the text pane and asks for a repaint. Painting goes from WndProc through PaintScreen to
// Paint, which sets the picture size in the view's plane before anything is mapped; the copies
// call Paint directly and so leave out the mouse marks. Toolbar, menu and mouse input change the
// view's scale or visibility flags, then repaint. Until the constructor has finished, messages go
// straight to the base class.
constexpr int kToolbarHeight = 32;
constexpr int kToolbarWidth = 2000;  // wider than any window: the buttons stay on one row
constexpr int kImageSide = 28;
constexpr int kTextButtonWidth = 90;
constexpr int kCaptionGap = 16;  // the speed button's room before and after its caption
constexpr int kTextPaneHeight = 50;
constexpr COLORREF kTextPaneColour = 0xE0E0E0;
constexpr int kAddImage = 158, kZoomInImage = 148, kZoomOutImage = 147, kAutoScaleImage = 146;
constexpr int kPropertiesImage = 118, kExportImage = 150, kHodographImage = 182, kEkkuImage = 183;
constexpr COLORREF kGridColour = 0xCCCCCC;
constexpr COLORREF kMinusOneColour = 0x00CC00;
constexpr COLORREF kEkkuColour = 0x3300F0;
constexpr COLORREF kPopovRed = 0x0000FF;
constexpr COLORREF kPopovGreen = 0x00CC00;
constexpr COLORREF kPopovLineColour = 0x66CC00;
// WritePopovVerdict leaves either 100 or an angle between -π and 0, so any threshold between them
// tells the cases apart.
constexpr double kNoPopovLine = 10.0;  // angles above this say "no line"
constexpr int kFontHeight = -11;
constexpr int kLeftStop = 40;
constexpr int kLabelRight = 38;
constexpr int kLabelGap = 2;            // the top row's labels start this far right of the value labels
constexpr int kTopLabelRow = 2;
constexpr int kColumnLabelSpacing = 8;  // labels along the top keep this many pixels apart
constexpr int kRowLabelSpacing = 1;     // value labels this many rows
constexpr int kNumberChars = 32;
constexpr int kMaxGridLines = 1000;  // far more than the step gives (about ten a side)
constexpr int kCurvePen = 3;
constexpr int kAxisPen = 2;
constexpr int kArrowSpacing = 60;
constexpr double kArrowBack = 8.0;
constexpr double kArrowSide = 6.0;
constexpr int kDrawMargin = 16;  // pen widths and arrow heads beyond the picture's edge
constexpr int kMinusOneRadius = 3;
constexpr int kPopovRadius = 4;
constexpr int kRubberBandThreshold = 8;
constexpr int kMarkerTop = 20;

// Curve name, "Aмпл.:" (a Latin A), magnitude, phase, ω, f, complex value, a spare part.
struct StatusPart {
  int width;
  signed char alignment;
  const char16_t* text;
};
// OnMouseMove addresses the values by position (0, 2, 4, 6, 8 and 10), so inserting or reordering
// parts means changing those indices too.
constexpr StatusPart kStatusParts[] = {
    {90, 0, nullptr},  {45, 1, u"Aмпл.:"},       {60, -1, nullptr}, {60, 1, u"Фаза [°]:"},
    {60, -1, nullptr}, {70, 1, u"ω [рад/сек]:"}, {70, -1, nullptr}, {40, 1, u"f [Гц]:"},
    {70, -1, nullptr}, {20, 1, u"XY:"},          {90, -1, nullptr}, {100, 0, nullptr},
};

// Gives null when the curve carries no data or data of another type; the drawing loops skip such a
// curve.
const HodoCustomData* CurveData(const CircuitPlot* plot) { return dynamic_cast<const HodoCustomData*>(plot->data); }

// SelectObject returns the object it displaces, so passing the old object back both restores it
// and yields the temporary one for deletion. A GDI object must be out of the DC before it is
// deleted.
void SelectAndDelete(HDC dc, HGDIOBJ object) { DeleteObject(SelectObject(dc, object)); }

// Widens a text toggle whose picture and caption need more than the toolbar's text-button width
// (the button draws its picture at 8 and its caption 16 after the picture); answers by how much.
int FitCaption(CQelSpdBtn* button) {
  if (!button->hwnd || !button->font) return 0;
  wchar_t text[64] = {};
  const int length = GetWindowTextW(button->hwnd, text, 64);
  HDC dc = ::GetDC(button->hwnd);
  HGDIOBJ old = SelectObject(dc, button->font->handle);
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, text, length, &size);
  SelectObject(dc, old);
  ::ReleaseDC(button->hwnd, dc);
  // The image holds its frames side by side, so one frame's width is what counts. A 28-pixel frame
  // and a 60-pixel caption need 28 + 16 + 60 + 16 = 120 pixels; a 90-pixel button is then widened
  // and 30 returned.
  const int picture = button->image ? button->image->GetWidth() / std::max(button->frameCount, 1) + kCaptionGap : 0;
  const int needed = picture + size.cx + kCaptionGap;
  RECT r;
  ::GetClientRect(button->hwnd, &r);
  if (needed <= r.right) return 0;
  SetWindowPos(button->hwnd, nullptr, 0, 0, needed, r.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return needed - r.right;
}

}  // namespace

CircuitPlot* MakeHodographPlot(ContourResult& contour, bool popov, bool harmonicBalance) {
  auto* plot = new CircuitPlot;
  if (MainForm* main = GetMainForm()) plot->SetName(main->lastFromPoint.c_str(), main->lastToPoint.c_str());
  auto* data = new HodoCustomData;
  plot->SetData(data);
  ZeroPoleForm form;
  // The form is a working copy for this call: Calculate empties its roots when it is done.
  form.AssignTransferFunction(contour.transferFunction);
  data->hodograph.Calculate(form, popov);  // a curve short of memory shows the points it has
  if (harmonicBalance && contour.nonlinearPart) data->ekku.Calculate(contour.nonlinearPart, contour.steadyValue);
  // Otherwise the bound keeps its default of -1, which makes GetConclusion write no verdict and
  // DrawPopov draw nothing for this curve.
  if (popov) data->popovBound = contour.popovBound;
  return plot;
}

HodographForm::HodographForm(Scheme* root, const char16_t* title) {
  created = false;
  scheme = root;
  Create(title ? title : u"Годограф", CW_USEDEFAULT, CW_USEDEFAULT);
  // Lowered again after Create so that WndProc keeps to the base class while the toolbar, panes
  // and paint box it relies on are still null.
  created = false;
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  BuildToolbar();
  statusBar = new CQelStatusBar(this);
  for (const StatusPart& part : kStatusParts) statusBar->AddPart(part.width, part.alignment, part.text);
  textPane = new CQelMemo(this, 0, QEL_POS_BOTTOM, 100, kTextPaneHeight, 0, true, false, true, 0, false);
  SetWindowLongW(textPane->hwnd, GWL_EXSTYLE, GetWindowLongW(textPane->hwnd, GWL_EXSTYLE) | WS_EX_CLIENTEDGE);
  SetWindowLongW(textPane->hwnd, GWL_STYLE, GetWindowLongW(textPane->hwnd, GWL_STYLE) | WS_VSCROLL);
  // Frame styles set through SetWindowLongW are cached by the system; SWP_FRAMECHANGED makes the
  // new edge and scroll bar take effect.
  SetWindowPos(textPane->hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  // Zero raises the edit control's text limit to its maximum, since conclusions of successive
  // curves pile up in the pane.
  textPane->Send(EM_SETLIMITTEXT, 0);
  textPane->SetBackColor(kTextPaneColour);
  splitter = new CQelHSplitter(this, QEL_POS_BOTTOM);
  // The pane and its splitter stay hidden until AddPlot has a first conclusion to show.
  textPane->SetVisible(false);
  splitter->SetVisible(false);
  paintBox = new CQelPaintBox(this, 0, QEL_POS_FILL, 100, 100);
  paintBox->backColor = 0xFFFFFF;
  BuildPaintMenu();
  Realign();
  created = true;
}

HodographForm::~HodographForm() {
  // Messages that arrive during destruction then bypass this class's handlers, which would read
  // the curves being deleted.
  created = false;
  DeleteCircuitPlots(plots);
}

void HodographForm::BuildToolbar() {
  auto* bar = new CQelPanel(this, 1, QEL_POS_TOP, kToolbarWidth, kToolbarHeight, true);
  new CQelSpdBtn(bar, kHodographAddCommand, kAddImage, u"Добавить дополнительный график годографа на существующий",
                 false, kTextButtonWidth, kImageSide, u"Добавить", QEL_POS_AUTO, true);
  new CQelSeparator(bar);
  new CQelSpdBtn(bar, kHodographZoomInCommand, kZoomInImage, u"Увеличить масштаб", false, kImageSide, kImageSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(bar, kHodographZoomOutCommand, kZoomOutImage, u"Уменьшить масштаб", false, kImageSide, kImageSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSpdBtn(bar, kHodographAutoScaleCommand, kAutoScaleImage, u"Авто масштаб", false, kImageSide, kImageSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(bar);
  new CQelSpdBtn(bar, CMD_PROPERTIES, kPropertiesImage, u"Свойства графиков", false, kImageSide, kImageSide, nullptr,
                 QEL_POS_AUTO, false);
  new CQelSpdBtn(bar, kHodographExportCommand, kExportImage, u"Экспорт в Excel", false, kImageSide, kImageSide,
                 nullptr, QEL_POS_AUTO, false);
  new CQelSeparator(bar);
  // Both toggles have command id 0, so OnCommand recognises them by window handle and not by
  // number.
  hodographToggle = new CQelSpdBtn(bar, 0, kHodographImage, u"Отображать годографы линейной части", true,
                                   kTextButtonWidth, kImageSide, u"Годограф", QEL_POS_AUTO, true);
  hodographToggle->SetDown(true);
  ekkuToggle = new CQelSpdBtn(bar, 0, kEkkuImage,
                              u"Отображать эквивалентный комплексный коэф.усиления нелинейной части системы", true,
                              kTextButtonWidth, kImageSide, u"-1/Wнч(A)", QEL_POS_AUTO, true);
  // Stays disabled until AddPlot receives a curve with -1/Wнч(A) points.
  ekkuToggle->Enable(false);
  // The flow placed the second toggle after the first one's width: it moves by what that grew.
  POINT next = ekkuToggle->GetPosition();
  // The first toggle has to be fitted before the second is moved, because the shift is the growth
  // that FitCaption returns.
  next.x += FitCaption(hodographToggle);
  ekkuToggle->SetPosition(next);
  FitCaption(ekkuToggle);
  KeepToolbarInReach(bar->hwnd);
}

void HodographForm::BuildPaintMenu() {
  paintMenu = MakeCurvePictureMenu(kHodographCopyBitmapCommand, kHodographCopyMetafileCommand, kHodographExportCommand);
  paintBox->contextMenu = paintMenu;
  shortcutMenu = paintMenu;
}

// ---- Curves and scale.

void HodographForm::AddPlot(CircuitPlot* plot) {
  if (!plot) return;
  // Walking to the last link keeps the curves in the order added, which is also their painting
  // order: later curves lie on top.
  CircuitPlot** tail = &plots;
  while (*tail) tail = &(*tail)->next;
  *tail = plot;
  // Needed for the first curve, when the head of the list changes from null; later additions leave
  // the head as it was.
  view.plots = plots;
  auto* data = dynamic_cast<HodoCustomData*>(plot->data);
  // Applies to the first curve with such points. Once the button is enabled, further curves leave
  // the user's choice of showing or hiding them alone.
  if (data && data->ekku.count > 0 && !IsWindowEnabled(ekkuToggle->hwnd)) {
    ekkuToggle->Enable(true);
    ekkuToggle->SetDown(true);
    view.showEkku = true;
  }
  char16_t text[L::kConclusionChars];
  // Has to run before the repaint: besides the text it sets popovLineAngle, which DrawPopov reads.
  // A null result means an empty text, and the pane is left as it is.
  if (data && data->GetConclusion(plot->name, text)) {
    // Shown first: a hidden edit has no lines to show, and scrolling to a caret there leaves the
    // first text out of sight once it appears.
    if (!IsWindowVisible(textPane->hwnd)) {
      textPane->SetVisible(true);
      splitter->SetVisible(true);
      Realign();
    }
    const int length = GetWindowTextLengthW(textPane->hwnd);
    // An empty selection at the end makes EM_REPLACESEL append instead of overwriting earlier
    // conclusions. The length is read again afterwards to put the caret behind the new text and
    // scroll to it.
    textPane->Send(EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    textPane->Send(EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(AsWide(text)));
    const int end = GetWindowTextLengthW(textPane->hwnd);
    textPane->Send(EM_SETSEL, static_cast<WPARAM>(end), static_cast<LPARAM>(end));
    textPane->Send(EM_SCROLLCARET);
  }
  paintBox->Repaint(false);
}

void HodographForm::AutoScale() {
  RECT client;
  ::GetClientRect(hwnd, &client);
  view.AutoScale(client.right, client.bottom);
  paintBox->Repaint(false);
}

void HodographForm::Zoom(int delta) {
  if (delta == 0) return;
  view.Zoom(delta);
  // Marks the scale as the user's own, so that ToggleChanged repaints without recomputing it.
  manualScale = true;
  paintBox->Repaint(false);
}

void HodographForm::ToggleChanged() {
  view.showHodograph = hodographToggle->down;
  // A disabled toggle counts as off whatever its pressed state.
  view.showEkku = ekkuToggle->down && IsWindowEnabled(ekkuToggle->hwnd);
  if (manualScale) paintBox->Repaint(false);
  else AutoScale();
}

// ---- Painting.

void HodographForm::DrawGrid(HDC dc, int w, int h, int textHeight) {
  const HodographPlane& plane = view.plane;
  // The step is chosen from half the picture's width in plane units and used for both directions,
  // so the grid cells are square. At 800 pixels and a scale of 200 that half is 2 units.
  const double a = GetAxisStep(0.5 * w / plane.scale);
  if (!(std::isfinite(a) && a > 0)) return;
  HPEN pen = CreatePen(PS_SOLID, 1, kGridColour);
  HGDIOBJ old = SelectObject(dc, pen);
  char16_t text[kNumberChars];
  const int top = textHeight + 4;
  std::vector<AxisGridLine> columns, rows;
  // The buffer is shared by all labels, so each one is returned as a string of its own before the
  // next overwrites it.
  auto label = [&](double v) {
    blk::FormatBlockNumber(text, kNumberChars, v);
    return std::u16string(text);
  };
  // Draws line k and reports whether it was inside the picture; false ends the run in that
  // direction. The bounds are tested on the double, before the cast to int.
  auto vertical = [&](int k) {
    const double x = plane.X(k * a);
    if (x > w || x < kLeftStop) return false;
    const int xi = static_cast<int>(x);
    MoveToEx(dc, xi, top, nullptr);
    LineTo(dc, xi, h);
    columns.push_back({xi, k * a, k, label(k * a)});
    return true;
  };
  auto horizontal = [&](int k) {
    const double y = plane.Y(k * a);
    if (y < top || y > h) return false;
    const int yi = static_cast<int>(y);
    MoveToEx(dc, kLeftStop, yi, nullptr);
    LineTo(dc, w, yi);
    rows.push_back({yi, k * a, k, label(k * a)});
    return true;
  };
  // Runs outwards from the origin, first to one side and then to the other. With a width of 800,
  // scale 200 and, say, a step of 0.5, k = 0 to 4 give x = 400 to 800 and k = -1 to -3 give 300 to
  // 100; k = -4 falls left of kLeftStop and stops the run.
  for (int k = 0; k < kMaxGridLines && vertical(k); ++k) {}
  for (int k = -1; k > -kMaxGridLines && vertical(k); --k) {}
  for (int k = 0; k < kMaxGridLines && horizontal(k); ++k) {}
  for (int k = -1; k > -kMaxGridLines && horizontal(k); --k) {}
  SelectAndDelete(dc, old);
  // The labels lie whole inside the picture and apart: the top row's right of the value labels'
  // strip, the strip's below the top row.
  DrawColumnLabels(dc, columns, kTopLabelRow, kLabelRight + kLabelGap, w, kColumnLabelSpacing);
  DrawRowLabels(dc, rows, kLabelRight, true, top, h, kRowLabelSpacing);
}

void HodographForm::DrawAxes(HDC dc, int w, int h, int textHeight) {
  HPEN pen = CreatePen(PS_SOLID, kAxisPen, 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // Integer halves match HodographPlane::X(0) and Y(0), so the axes pass exactly through the
  // mapped origin.
  const int cx = w / 2, cy = h / 2;
  MoveToEx(dc, kLeftStop, cy, nullptr);
  // The thick line stops short of the edge so that its blunt end stays under the arrow head, whose
  // tip is at w - 5.
  LineTo(dc, w - 8, cy);
  MoveToEx(dc, cx, textHeight + 12, nullptr);
  LineTo(dc, cx, h);
  HPEN thin = CreatePen(PS_SOLID, 1, 0);
  SelectObject(dc, thin);
  POINT right[] = {{w - 5, cy}, {w - 9, cy + 4}, {w - 9, cy - 4}};
  POINT up[] = {{cx, textHeight + 10}, {cx + 4, textHeight + 14}, {cx - 4, textHeight + 14}};
  Polygon(dc, right, 3);
  Polygon(dc, up, 3);
  // Takes the thin pen out of the DC before both pens are deleted. The black brush is a stock
  // object and needs no deletion.
  SelectObject(dc, oldPen);
  DeleteObject(thin);
  DeleteObject(pen);
  // The point (-1; j0).
  PicturePoint p;
  if (MapPlanePoint(view.plane, -1.0, 0.0, kDrawMargin, p)) {
    HBRUSH green = CreateSolidBrush(kMinusOneColour);
    HPEN greenPen = CreatePen(PS_SOLID, 1, kMinusOneColour);
    HGDIOBJ b = SelectObject(dc, green);
    HGDIOBJ q = SelectObject(dc, greenPen);
    // The right and bottom bounds of Ellipse are exclusive; the extra 1 centres the dot on its
    // pixel, 7 pixels wide for a radius of 3.
    Ellipse(dc, p.x - kMinusOneRadius, p.y - kMinusOneRadius, p.x + kMinusOneRadius + 1, p.y + kMinusOneRadius + 1);
    SelectObject(dc, b);
    SelectObject(dc, q);
    DeleteObject(green);
    DeleteObject(greenPen);
    // At small scales the point moves close to the vertical axis and its caption would run into
    // it. A scale of 200 puts the point 200 pixels left of the axis and the caption is drawn; a
    // scale of 15 leaves it out.
    if (p.x < cx - 20) {
      SetTextAlign(dc, TA_CENTER | TA_TOP);
      TextOutW(dc, p.x, cy - textHeight - 5, L"(-1;j0)", 7);
    }
  }
  SelectObject(dc, oldBrush);
}

// A polyline of complex values, each segment clipped to the picture, with an arrow head at a
// point whenever it lies more than 60 pixels from the last arrow (at first the curve's start).
void HodographForm::DrawPolyline(HDC dc, const double* re, const double* im, int64_t count, COLORREF colour) {
  if (count <= 0) return;
  const HodographPlane& plane = view.plane;
  HPEN pen = CreatePen(PS_SOLID, kCurvePen, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  // Arrow spacing is measured on unclipped doubles, since points far outside the picture may not
  // fit an integer.
  double arrowX = plane.X(re[0]), arrowY = plane.Y(im[0]);
  for (int64_t i = 1; i < count; ++i) {
    PicturePoint seg[2];
    if (MapPlaneSegment(plane, re[i - 1], im[i - 1], re[i], im[i], kDrawMargin, seg)) {
      MoveToEx(dc, seg[0].x, seg[0].y, nullptr);
      LineTo(dc, seg[1].x, seg[1].y);
    }
    const double x = plane.X(re[i]), y = plane.Y(im[i]);
    if (!(std::fabs(x - arrowX) > kArrowSpacing || std::fabs(y - arrowY) > kArrowSpacing)) continue;
    // The position is taken over before the visibility test, so spacing carries on along parts of
    // the curve outside the picture.
    arrowX = x;
    arrowY = y;
    PicturePoint tip;
    if (!MapPlanePoint(plane, re[i], im[i], 0, tip)) continue;
    const double dx = x - plane.X(re[i - 1]), dy = y - plane.Y(im[i - 1]);
    const double length = std::hypot(dx, dy);
    // Coinciding points give no direction, and an overflowing distance would give a useless one.
    if (!(length > 0) || !std::isfinite(length)) continue;
    const double ux = dx / length, uy = dy / length;
    for (int side = -1; side <= 1; side += 2) {
      MoveToEx(dc, tip.x, tip.y, nullptr);
      // Each barb goes 8 pixels back along the segment and 6 to one side. For a segment running
      // right, the ends are at (-8, -6) and (-8, +6) from the tip.
      LineTo(dc, static_cast<int>(tip.x - kArrowBack * ux - side * kArrowSide * uy),
             static_cast<int>(tip.y - kArrowBack * uy + side * kArrowSide * ux));
    }
  }
  SelectAndDelete(dc, old);
}

void HodographForm::DrawPopov(HDC dc, int w, int h) {
  const HodographPlane& plane = view.plane;
  for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
    const HodoCustomData* data = CurveData(plot);
    if (!data || !(data->popovBound > 0)) continue;
    const double p = -1.0 / data->popovBound;
    if (data->popovLineAngle < kNoPopovLine) {
      // Half the line's length is the picture's diagonal in plane units: 800 × 600 at a scale of
      // 200 gives 1000 / 200 = 5. Through a point inside the picture the line thus reaches beyond
      // the edges both ways, and MapPlaneSegment trims it.
      const double reach = std::sqrt(static_cast<double>(w) * w + static_cast<double>(h) * h) / plane.scale;
      const double c = trig::Cos(data->popovLineAngle) * reach, s = trig::Sin(data->popovLineAngle) * reach;
      PicturePoint seg[2];
      if (MapPlaneSegment(plane, p - c, -s, p + c, s, kDrawMargin, seg)) {
        HPEN pen = CreatePen(PS_SOLID, kAxisPen, kPopovLineColour);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, seg[0].x, seg[0].y, nullptr);
        LineTo(dc, seg[1].x, seg[1].y);
        SelectAndDelete(dc, old);
      }
    }
    PicturePoint point;
    if (!MapPlanePoint(plane, p, 0.0, kDrawMargin, point)) continue;
    // Red marks a bound for which no line was found, green one with a line. The point is drawn in
    // both cases, the line just in the second.
    const COLORREF colour = data->popovLineAngle > kNoPopovLine ? kPopovRed : kPopovGreen;
    HBRUSH brush = CreateSolidBrush(colour);
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    Ellipse(dc, point.x - kPopovRadius, point.y - kPopovRadius, point.x + kPopovRadius + 1, point.y + kPopovRadius + 1);
    SelectObject(dc, oldBrush);
    SelectAndDelete(dc, oldPen);
    DeleteObject(brush);
  }
}

void HodographForm::Paint(HDC dc, int w, int h) {
  // The size must be set first because all mapping below centres the origin with it. It stays in
  // the view after painting.
  view.plane.width = w;
  view.plane.height = h;
  RECT all = {0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HFONT font = CreateFontW(kFontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Arial");
  HGDIOBJ oldFont = SelectObject(dc, font);
  ::SetTextColor(dc, 0);
  SetBkMode(dc, TRANSPARENT);
  SIZE zero = {0, 0};
  GetTextExtentPoint32W(dc, L"0", 1, &zero);
  DrawGrid(dc, w, h, zero.cy);
  DrawAxes(dc, w, h, zero.cy);
  // The two buffers are reused from curve to curve and hold plain real and imaginary parts, so
  // DrawPolyline needs no knowledge of which kind of curve it draws.
  std::vector<double> re, im;
  for (const CircuitPlot* plot = plots; plot; plot = plot->next) {
    const HodoCustomData* data = CurveData(plot);
    if (!data) continue;
    if (view.showHodograph && data->hodograph.count > 0) {
      re.resize(static_cast<size_t>(data->hodograph.count));
      im.resize(re.size());
      for (int64_t i = 0; i < data->hodograph.count; ++i) HodographPointValue(data->hodograph.items[i], re[i], im[i]);
      DrawPolyline(dc, re.data(), im.data(), data->hodograph.count, plot->colour);
    }
    if (view.showEkku && data->ekku.count > 0) {
      re.resize(static_cast<size_t>(data->ekku.count));
      im.resize(re.size());
      for (int64_t i = 0; i < data->ekku.count; ++i) {
        re[i] = data->ekku.items[i].re;
        im[i] = data->ekku.items[i].im;
      }
      DrawPolyline(dc, re.data(), im.data(), data->ekku.count, kEkkuColour);
    }
  }
  // Drawn last, so Popov points and lines lie over the curves, and independently of both toggles.
  DrawPopov(dc, w, h);
  SelectAndDelete(dc, oldFont);
}

void HodographForm::PaintScreen() {
  RECT r;
  ::GetClientRect(paintBox->hwnd, &r);
  HDC dc = paintBox->GetDC();
  Paint(dc, r.right, r.bottom);
  HPEN pen = CreatePen(PS_DOT, 1, 0);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int w = r.right, h = r.bottom;
  // The band runs from the dragged corner to its mirror image about the picture's centre. With w =
  // 801 and corner.x = 100 the other side is 800 - 100 = 700, symmetric about the origin's column
  // 400. The null brush leaves the curves visible inside it.
  if (rubberBand) Rectangle(dc, corner.x, corner.y, w / 2 * 2 - corner.x, h / 2 * 2 - corner.y);
  PicturePoint marker;
  // The marker is kept in plane coordinates, so it follows its curve point through zooms and
  // resizing and is not drawn while that point is off the picture.
  if (markerShown && MapPlanePoint(view.plane, markerRe, markerIm, 0, marker)) {
    MoveToEx(dc, kLeftStop, marker.y, nullptr);
    LineTo(dc, w, marker.y);
    MoveToEx(dc, marker.x, kMarkerTop, nullptr);
    LineTo(dc, marker.x, h);
  }
  SelectObject(dc, oldBrush);
  SelectAndDelete(dc, oldPen);
  paintBox->ReleaseDC();
}

// ---- Mouse.

void HodographForm::OnMouseMove(int x, int y) {
  if (pressed) {
    // Until the mouse has moved more than 8 pixels in both directions, corner still holds the
    // place of the press, so a plain click never changes the scale. After that, corner follows the
    // mouse.
    if (!rubberBand && std::abs(x - corner.x) > kRubberBandThreshold && std::abs(y - corner.y) > kRubberBandThreshold)
      rubberBand = true;
    if (rubberBand) {
      corner = {x, y};
      paintBox->Repaint(false);
    }
    return;
  }
  HodographHit hit;
  if (!view.HitTest(x, y, hit)) {
    // Repaints just when a marker has to disappear; otherwise moving over empty ground costs no
    // redraw. The status bar keeps its last values.
    if (markerShown) {
      markerShown = false;
      paintBox->Repaint(false);
    }
    return;
  }
  markerShown = true;
  markerRe = hit.re;
  markerIm = hit.im;
  char16_t text[kNumberBufferSize];
  const char16_t* name = hit.plot && hit.plot->name ? hit.plot->name : u"";
  // For a hodograph point the parameter is ω, shown in rad/s and, divided by 2π, in Hz. In the
  // other branch it is the oscillation amplitude and goes into the magnitude part.
  if (hit.kind == HODOGRAPH_HIT_CURVE) {
    statusBar->SetPartText(0, name);
    statusBar->SetPartText(2, FormatDouble(hit.magnitude, text, 3));
    statusBar->SetPartText(4, FormatDouble(hit.angle * 180.0 / 3.141592653589793, text, 2));
    statusBar->SetPartText(6, FormatDouble(hit.parameter, text, 0));
    statusBar->SetPartText(8, FormatDouble(hit.parameter / (2 * 3.141592653589793), text, 0));
  } else {
    statusBar->SetPartText(0, FormatString(u"%s-НЧ", name).c_str());
    statusBar->SetPartText(2, FormatDouble(hit.parameter, text, 3));
    // Phase and frequencies do not apply to -1/Wнч(A), so values left from an earlier hodograph
    // hit are cleared.
    for (int part : {4, 6, 8}) statusBar->SetPartText(part, u"");
  }
  statusBar->SetPartText(10, FormatString(u"%hs + j%hs", FormatFixedNumber(markerRe, 2).c_str(),
                                          FormatFixedNumber(markerIm, 2).c_str()).c_str());
  paintBox->Repaint(false);
}

void HodographForm::OnButtonUp() {
  pressed = false;
  // Releasing without a drag ends here with the scale untouched.
  if (!rubberBand) return;
  rubberBand = false;
  manualScale = true;
  view.RubberBandScale(corner.x, corner.y);
  paintBox->Repaint(false);
}

// ---- Commands.

void HodographForm::AddContour() {
  if (!scheme || IsSchemeBusy(scheme) || IsBusy()) return;
  auto* dialog = new CircuitDialog(scheme, u"Добавить контур для годографа", false, false, false);
  if (dialog->ShowModal() != kModalOk) return;
  ContourResult contour;
  dialog->TakeResult(contour);
  // With both options off, the added curve has neither a Popov bound nor -1/Wнч(A) points, so it
  // brings no conclusion text and leaves the second toggle as it was.
  AddPlot(MakeHodographPlot(contour, false, false));
}

void HodographForm::EditProperties() {
  if (IsBusy()) return;
  (new CircuitPropertyDialog(plots))->ShowModal();
  // Repaints whatever the dialog's result, since it works directly on the curves of this window.
  paintBox->Repaint(false);
}

void HodographForm::Copy() {
  if (!IsBusy()) CopyTableRows(this, HodographTable(view), false);
}

void HodographForm::CopyBitmap() {
  RECT r;
  ::GetClientRect(paintBox->hwnd, &r);
  // Rendering goes through Paint at the paint box's current size, so the copy matches the screen
  // apart from the rubber band and marker, which PaintScreen adds.
  CopyPictureAsBitmap(hwnd, r.right, r.bottom, [this](HDC dc, int w, int h) { Paint(dc, w, h); });
}

void HodographForm::CopyMetafile() {
  RECT r;
  ::GetClientRect(paintBox->hwnd, &r);
  CopyPictureAsMetafile(hwnd, r.right, r.bottom, u"Годограф", [this](HDC dc, int w, int h) { Paint(dc, w, h); });
}

void HodographForm::Export() {
  if (!IsBusy()) ExportTableRows(this, HodographTable(view));
}

LRESULT HodographForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  // For a ribbon command lParam is not taken as a window handle, so such a command is matched by
  // its number alone.
  HWND from = HIWORD(wParam) == kRibbonCommandCode ? nullptr : reinterpret_cast<HWND>(lParam);
  if (from && (from == hodographToggle->hwnd || from == ekkuToggle->hwnd)) {
    ToggleChanged();
    return 0;
  }
  switch (LOWORD(wParam)) {
    case kHodographAddCommand:
      AddContour();
      return 0;
    case kHodographZoomInCommand:
      Zoom(1);
      return 0;
    case kHodographZoomOutCommand:
      Zoom(-1);
      return 0;
    case kHodographAutoScaleCommand:
      // Gives up the user's own scale, so later toggle changes fit the picture automatically
      // again.
      manualScale = false;
      AutoScale();
      return 0;
    case CMD_PROPERTIES:
      EditProperties();
      return 0;
    case CMD_COPY:
      Copy();
      return 0;
    case kHodographCopyBitmapCommand:
      CopyBitmap();
      return 0;
    case kHodographCopyMetafileCommand:
      CopyMetafile();
      return 0;
    case kHodographExportCommand:
      Export();
      return 0;
    default:
      // Tells WndProc that the command was not handled here, which passes it on to the base class.
      return -1;
  }
}

LRESULT HodographForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CustomMDIChild::WndProc(message, wParam, lParam);
  // The forwarded button and move messages carry the sending control's handle in wParam, while
  // QM_PAINT, QM_MOUSEWHEEL and QM_SIZE carry it in lParam.
  const bool fromBox = paintBox && reinterpret_cast<HWND>(wParam) == paintBox->hwnd;
  // The cast to short keeps the sign, because a drag can leave the box to the left or above and
  // give negative coordinates.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_COMMAND:
      if (OnCommand(wParam, lParam) == 0) return 0;
      break;
    case QM_PAINT:
      if (paintBox && reinterpret_cast<HWND>(lParam) == paintBox->hwnd) {
        PaintScreen();
        return 1;
      }
      break;
    case QM_LBUTTONDOWN:
      if (!fromBox) break;
      // The press is only recorded; OnMouseMove decides later whether it becomes a rubber band.
      corner = {x, y};
      pressed = true;
      return 0;
    case QM_MOUSEMOVE:
      if (!fromBox) break;
      OnMouseMove(x, y);
      return 0;
    case QM_LBUTTONUP:
      if (!fromBox) break;
      OnButtonUp();
      return 0;
    case WM_MOUSEWHEEL:
      // The high word is a signed wheel distance, so turning the wheel back gives a negative
      // delta, like the zoom-out command.
      Zoom(static_cast<short>(HIWORD(wParam)));
      return 0;
    case QM_MOUSEWHEEL:
      if (paintBox && reinterpret_cast<HWND>(lParam) == paintBox->hwnd) {
        Zoom(static_cast<short>(HIWORD(wParam)));
        return 1;
      }
      break;
    case QM_SIZE:
      // The origin lies at the picture's centre, so a new size moves the whole picture and not
      // merely the newly exposed strip. The base class still receives the message.
      if (paintBox && reinterpret_cast<HWND>(lParam) == paintBox->hwnd) paintBox->Repaint(false);
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
