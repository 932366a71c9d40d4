// The test dump's lines of the phase-portrait windows and of an open phase-portrait setup dialog.
#include <windows.h>
#include <commctrl.h>

#include "analysis/phase_portrait_form.h"
#include "analysis/phase_portrait_setup_dialog.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "model/format.h"
#include "ui/framework.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/spin_edit.h"

namespace {

// Writes the state of the phase-portrait windows and the setup dialog as key/value lines.
// DumpPhasePortraits walks the main form's children and the global form list, picks the matching
// classes by dynamic_cast and passes each to its writer, which calls the supplied callback once
// per line. Counts and ranges are read from the objects, while status texts and list items are
// asked from the controls themselves.
std::u16string StatusPart(CQelStatusBar* bar, int part) {
  // Zero-filled, so a message that writes nothing leaves an empty text.
  wchar_t text[256] = {};
  bar->Send(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
  std::u16string s = reinterpret_cast<const char16_t*>(text);
  size_t start = s.find_first_not_of(u'\t');  // the alignment's leading TABs
  // A text of nothing but TABs gives npos, for which substr would throw, so it becomes an empty
  // string here.
  return start == std::u16string::npos ? std::u16string() : s.substr(start);
}

std::u16string ListItems(CQelListView* list) {
  std::u16string items;
  const int count = static_cast<int>(list->Send(LVM_GETITEMCOUNT));
  // The separator goes before every item but the first: a, b, c give "a|b|c", and an empty list
  // gives an empty string.
  for (int i = 0; i < count; ++i) items += (i ? u"|" : u"") + GetItemSubText(list, i, 0);
  return items;
}

// "portrait\tindex-free window handle\tcomputing\tendTime\tperiod", then "trajectory\tlabel\tcolour\tcount"
// in list order, "xrange"/"yrange" (whole and shown), "cross\tcolumn\trow" and "status\tpart\ttext".
void DumpWindow(PhasePortraitForm* w, const std::function<void(const char*, const std::u16string&)>& line) {
  // %.17g carries enough digits to tell any two different doubles apart.
  line("portrait", FormatString(u"%lld\t%d\t%.17g\t%.17g", static_cast<long long>(reinterpret_cast<intptr_t>(w->hwnd)),
                                w->computing ? 1 : 0, w->portrait.endTime, w->portrait.period));
  for (const PPPlot* p = w->portrait.plots; p; p = p->next)
    line("trajectory", FormatString(u"%s\t%06X\t%lld", p->GetLabel(), static_cast<unsigned>(p->colour),
                                    static_cast<long long>(p->points.count)));
  // Taken from the bar, not from the view, so the line shows what SyncBars or a drag left in the
  // control.
  line("xrange", FormatString(u"%.17g\t%.17g\t%.17g\t%.17g", w->xBar->minimum, w->xBar->maximum, w->xBar->low,
                              w->xBar->high));
  line("yrange", FormatString(u"%.17g\t%.17g\t%.17g\t%.17g", w->yBar->minimum, w->yBar->maximum, w->yBar->low,
                              w->yBar->high));
  line("cross", FormatString(u"%d\t%d", w->crossColumn, w->crossRow));
  for (int part = 0; part < w->statusBar->partCount; ++part)
    line("status", FormatString(u"%d\t%s", part, StatusPart(w->statusBar, part).c_str()));
}

// "ppsetup\tX items\tY items\tvariables\tX selected\tY selected\tvariable selected\tOK enabled".
void DumpSetup(PhasePortraitSetupDialog* d, const std::function<void(const char*, const std::u16string&)>& line) {
  line("ppsetup", FormatString(u"%s\t%s\t%s\t%d\t%d\t%d\t%d", ListItems(d->xList).c_str(), ListItems(d->yList).c_str(),
                               ListItems(d->variableList).c_str(), GetSelectedItem(d->xList),
                               GetSelectedItem(d->yList), GetSelectedItem(d->variableList),
                               IsWindowEnabled(d->okButton->hwnd) ? 1 : 0));
}

}  // namespace

void DumpPhasePortraits(const std::function<void(const char* key, const std::u16string& value)>& line) {
  if (MainForm* main = GetMainForm())
    for (CustomMDIChild* child : main->Children())
      if (auto* w = dynamic_cast<PhasePortraitForm*>(child)) DumpWindow(w, line);
  // DumpSetup follows the dialog's list and button pointers, hence the test of `created`.
  for (int64_t i = 0; i < g_formList.count; ++i)
    if (auto* d = dynamic_cast<PhasePortraitSetupDialog*>(g_formList.items[i]); d && d->created) DumpSetup(d, line);
}
