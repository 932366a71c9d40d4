// "Свойства графиков" of the phase-portrait window: one row per trajectory with its colour, chosen
// in place through the colour dialog, and its label.
#include "analysis/phase_portrait_form.h"

#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/grid.h"
#include "ui/qel_messages.h"

namespace {

// Shows a linked list of trajectories in a two-column grid, below one heading row, and lets the
// user recolour them. The grid asks for everything through QM_GRIDNOTIFY: WndProc finds the
// trajectory for the row with RowPlot, then paints the cell, returns its text or runs the colour
// choice. A chosen colour is written straight into the trajectory, so the list must outlive the
// dialog.
constexpr int kDialogWidth = 350;
constexpr int kDialogHeight = 300;
constexpr int kMargin = 8;
constexpr int kButtonRowHeight = 40;
constexpr int kColourColumnWidth = 50;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
constexpr int kCellInset = 2;
constexpr int kNoEditor = 99;  // an editor kind the grid does not know: it opens nothing
constexpr int kOkResult = 2;   // the caller uses no result: OK closes like the caption's X
const char16_t* const kHeaders[] = {u"Цвет", u"Название"};

}  // namespace

PPPropertyDialog::PPPropertyDialog(PPPlot* first) : plots(first) {
  // While this flag is false WndProc passes every message to CQelForm, so a notification arriving
  // during construction never reaches the unfinished grid.
  created = false;
  Create(nullptr, u"Свойства графиков", QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, false, false, true,
         true);
  created = false;
  padding = {kMargin, kMargin, kMargin, kMargin};
  // Counting starts at 1 for the heading row: three trajectories give four rows, an empty list
  // gives the heading alone.
  int rows = 1;
  for (PPPlot* p = plots; p; p = p->next) ++rows;
  grid = new CQelGrid(this, true, QEL_POS_TOP, kDialogWidth, GetClientHeight() - kButtonRowHeight);
  grid->SetSize(2, rows);
  grid->SetColumnWidth(0, kColourColumnWidth);
  grid->fitColumn = 1;
  grid->readOnly = false;
  grid->rangeSelection = false;
  grid->editorKind = {kEditorText, kEditorText};
  grid->UpdateScrollBars();
  GetFlowCursor()->NewLine();
  GetFlowCursor()->BeginCenteredRows();
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kOkResult);
  GetFlowCursor()->CenterRows();
  created = true;
}

// Row 1 is the first trajectory, so row 3 follows `next` twice. The heading row, negative rows and
// rows past the end give null, which the callers test.
PPPlot* PPPropertyDialog::RowPlot(int row) const {
  if (row < 1) return nullptr;
  PPPlot* p = plots;
  for (int i = 1; p && i < row; ++i) p = p->next;
  return p;
}

bool PPPropertyDialog::DrawCell(const GridNotifyRecord& record) {
  RECT r = *record.rect;
  InflateRect(&r, -kCellInset, -kCellInset);
  PPPlot* plot = RowPlot(record.row);
  if (plot && record.column == 0) {
    HBRUSH brush = CreateSolidBrush(plot->colour);
    FillRect(record.dc, &r, brush);
    // A brush is created for each painted colour cell, so it has to be deleted here or every
    // repaint would leak a GDI handle.
    DeleteObject(brush);
    return true;
  }
  const char16_t* text = nullptr;
  if (record.row == 0 && record.column >= 0 && record.column < 2) text = kHeaders[record.column];
  else if (plot && record.column == 1) text = plot->GetLabel();
  // A cell with no text still counts as drawn, and its area is left as it was.
  if (!text) return true;
  InflateRect(&r, -kCellInset, -kCellInset);
  SetBkMode(record.dc, TRANSPARENT);
  DrawTextW(record.dc, AsWide(text), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  return true;
}

LRESULT PPPropertyDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created || message != QM_GRIDNOTIFY) return CQelForm::WndProc(message, wParam, lParam);
  auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
  if (!record || record->grid != grid) return CQelForm::WndProc(message, wParam, lParam);
  PPPlot* plot = RowPlot(record->row);
  switch (static_cast<int>(wParam)) {
    case kGridDrawCell:
      return DrawCell(*record) ? 1 : 0;
    case kGridEditorKind:
      // Column 0 opens the colour dialog when an edit starts; the labels are read-only.
      if (plot && record->column == 0) {
        COLORREF chosen = grid->PickColor(plot->colour);
        if (chosen != kTransparentColor) {
          plot->colour = chosen;
          grid->InvalidateCell(record->column, record->row);
        }
      }
      // Returned for both columns, so no in-place editor opens; by now the colour, if any was
      // chosen, is already stored and its cell invalidated.
      return kNoEditor;
    case kGridGetText:
      if (record->row == 0 && record->column >= 0 && record->column < 2)
        return reinterpret_cast<LRESULT>(kHeaders[record->column]);
      if (plot && record->column == 1) return reinterpret_cast<LRESULT>(plot->GetLabel());
      return 0;
    case kGridSetText:
      return 1;
    default:
      return 0;
  }
}
