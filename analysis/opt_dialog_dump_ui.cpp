// The optimisation dialog's lines of the program's test dump.
#include <cstdint>

#include "analysis/opt_dialog.h"
#include "model/format.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/grid.h"
#include "ui/group_boxes.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/spin_edit.h"
#include "ui/tab_control.h"
#include "ui/track_bar.h"

namespace {

// The handle is written as a signed decimal number; a null control or a null hwnd gives 0.
std::u16string Handle(const CQelControl* control) {
  return FormatString(u"%lld", static_cast<long long>(reinterpret_cast<intptr_t>(control ? control->hwnd : nullptr)));
}

std::u16string Text(const CQelControl* control) {
  // The buffer starts zeroed, so a null control, a null hwnd or a failed call gives an empty
  // string. The 256 includes the terminator, so a longer caption is cut at 255 characters.
  wchar_t text[256] = {};
  if (control && control->hwnd) GetWindowTextW(control->hwnd, text, 256);
  return AsU16(text);
}

// The control's own shown state (a control on a tab not selected keeps it).
bool Shown(const CQelControl* control) {
  // Tests the style bit itself: IsWindowVisible would also need every parent to be visible and
  // would report controls on a hidden page as hidden.
  return control && control->hwnd && (GetWindowLongW(control->hwnd, GWL_STYLE) & WS_VISIBLE) != 0;
}

// A grid's cells, row by row: "key\trow\ttext\ttext...", and for `withRects` the rectangles.
void DumpGrid(CQelGrid* grid, const char* key, bool withRects,
              const std::function<void(const char*, const std::u16string&)>& line) {
  // With `withRects`, a row's opt_cell lines come out before the row's own line, since the row is
  // written only once its last cell has been gathered.
  for (int row = 0; row < grid->rowCount; ++row) {
    std::u16string cells = FormatString(u"%d", row);
    for (int column = 0; column < grid->columnCount; ++column) {
      // The text is appended at once because the dialog answers number cells with a pointer into
      // one shared buffer, which the next number overwrites.
      const char16_t* text = grid->GetCellText(column, row);
      cells += u"\t";
      // A null text, such as that of an unticked box, adds nothing after its TAB, so the later
      // columns keep their place.
      cells += text ? text : u"";
      RECT r;
      if (withRects && grid->GetCellRect(column, row, &r))
        line("opt_cell", FormatString(u"%d\t%d\t%d\t%d\t%d\t%d", row, column, static_cast<int>(r.left),
                                      static_cast<int>(r.top), static_cast<int>(r.right), static_cast<int>(r.bottom)));
    }
    line(key, cells);
  }
}

}  // namespace

void WriteOptDialogDump(const std::function<void(const char* key, const std::u16string& value)>& line) {
  OptDialog* d = FindOptDialog();
  // Without an open dialog nothing at all is written, not even opt_busy.
  if (!d || !d->hwnd) return;
  line("opt", Handle(d));
  line("opt_busy", d->Busy() ? u"1" : u"0");
  line("opt_tab", FormatString(u"%d\t%d", static_cast<int>(d->tabs->activeTab), static_cast<int>(d->tabs->tabCount)));
  const struct {
    const char16_t* name;
    CQelControl* control;
  } kControls[] = {
      {u"input", d->inputPointBox},   {u"inputMin", d->inputMinEdit},     {u"inputMax", d->inputMaxEdit},
      {u"inputLevels", d->inputLevelsEdit}, {u"output", d->outputPointBox}, {u"outputKind", d->outputKindBox},
      {u"load", d->loadCheck},         {u"loadPoint", d->loadPointBox},   {u"step", d->stepEdit},
      {u"period", d->periodEdit},      {u"grid", d->variableGrid},        {u"method", d->methodBox},
      {u"gridPoints", d->gridPointsEdit}, {u"iterations", d->iterationsEdit}, {u"quality", d->qualityBox},
      {u"targets", d->targetsGroup},   {u"weights", d->weightsGroup},     {u"weight0", d->weightBars[0]},
      {u"weight1", d->weightBars[1]},  {u"weight2", d->weightBars[2]},    {u"weight3", d->weightBars[3]},
      {u"progress", d->progressPanel}, {u"stop", d->stopButton},          {u"transient", d->transientButton},
      {u"results", d->resultGrid},     {u"apply", d->applyButton},
  };
  for (const auto& c : kControls) {
    // The result grid and its apply button are null until a multi-criteria search has built their
    // tab; such entries get no line.
    if (!c.control) continue;
    line("opt_control", std::u16string(c.name) + u"\t" + Handle(c.control) + u"\t" + (Shown(c.control) ? u"1" : u"0"));
  }
  for (int i = 0; i < 4; ++i) line("opt_weight", FormatString(u"%d\t", i) + Text(d->weightLabels[i]));
  line("opt_progress", FormatString(u"%d", static_cast<int>(d->progressBar->position)));
  for (int i = 0; i < 5; ++i) line("opt_figure", FormatString(u"%d\t", i) + Text(d->figureLabels[i]));
  DumpGrid(d->variableGrid, "opt_row", true, line);
  if (d->resultGrid) DumpGrid(d->resultGrid, "opt_result", false, line);
  // The sort order is held in globals, so it is written even when there is no result grid.
  line("opt_sort", FormatString(u"%d\t%d", g_optSortColumn, g_optSortDirection));
}
