// The frequency windows' lines of the program's test dump.
#include "analysis/circuit_dump.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "analysis/circuit_dialog.h"
#include "analysis/contour_transfer_form.h"
#include "analysis/hodograph_form.h"
#include "analysis/lfr_form.h"
#include "app/main_form.h"
#include "app/report_list.h"
#include "model/format.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/group_boxes.h"
#include "ui/length_bar.h"
#include "ui/list_controls.h"
#include "ui/paint_box.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"

namespace {

// Turns the open frequency windows into lines of a key and TAB-separated values for the test dump.
// FrequencyDumpLines walks the main form's MDI children, tells their kind by dynamic_cast and
// writes one or more lines for each kind it knows, with AddCurves and AddStatus adding the shared
// parts. The child's position in that list opens its lines and ties them together; a child of
// another kind writes nothing but still uses up its number. Contour dialogs are not MDI children,
// so they come last, from the form list, and are told apart by their window handle. The values are
// read from the live windows and controls at the moment of the call.
long long Handle(HWND window) { return static_cast<long long>(reinterpret_cast<intptr_t>(window)); }

// Gives two fields, width and height: a client rectangle starts at 0,0, so right and bottom are
// the size. A null window gives "0", TAB, "0", which keeps the number of fields constant.
std::u16string Size(HWND window) {
  RECT r = {0, 0, 0, 0};
  if (window) ::GetClientRect(window, &r);
  return FormatString(u"%d\t%d", static_cast<int>(r.right), static_cast<int>(r.bottom));
}

// No selection gives an empty text, so the field stays in its place in the line.
std::u16string Selection(CQelListView* list) {
  const int selected = GetSelectedItem(list);
  return selected >= 0 ? GetItemSubText(list, selected, 0) : u"";
}

std::u16string WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  // One character more than the text for the terminator that GetWindowTextW writes: a text of 5
  // needs a buffer of 6, and the resize below cuts it back to 5.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(window, &text[0], length + 1);
  text.resize(static_cast<size_t>(length));
  return AsU16(text.c_str());
}

// Each part's text as the bar shows it (the alignment tabs dropped).
void AddStatus(DumpLines& out, int index, CQelStatusBar* bar) {
  for (int part = 0; part < bar->partCount; ++part) {
    wchar_t text[512] = {};
    // The low word of the answer is the length, the high word a drawing style. SB_GETTEXTW takes
    // no buffer size, so the length is tested first: 511 characters and the terminator just fit,
    // and a longer part is dumped as empty.
    if (LOWORD(bar->Send(SB_GETTEXTLENGTHW, static_cast<WPARAM>(part))) < 512)
      bar->Send(SB_GETTEXTW, static_cast<WPARAM>(part), reinterpret_cast<LPARAM>(text));
    std::u16string shown = AsU16(text);
    while (!shown.empty() && shown[0] == u'\t') shown.erase(0, 1);
    out.emplace_back("status", FormatString(u"%d\t%d\t%s", index, part, shown.c_str()));
  }
}

void AddCurves(DumpLines& out, int index, const CircuitPlot* plots) {
  for (const CircuitPlot* p = plots; p; p = p->next) {
    // These starting values, -1 for the counts and the bound and 100 for the angle, stay in the
    // line when the curve carries no HodoCustomData.
    long long points = -1, ekku = -1;
    double bound = -1, angle = 100;
    // The cast of a null data pointer is null too, so curves without data need no test of their
    // own.
    if (auto* data = dynamic_cast<const HodoCustomData*>(p->data)) {
      points = data->hodograph.count;
      ekku = data->ekku.count;
      bound = data->popovBound;
      angle = data->popovLineAngle;
    }
    // 17 significant digits are enough to read back exactly the same double.
    out.emplace_back("curve", FormatString(u"%d\t%s\t%u\t%lld\t%lld\t%.17g\t%.17g", index, p->name ? p->name : u"",
                                           static_cast<unsigned>(p->colour), points, ekku, bound, angle));
  }
}

}  // namespace

DumpLines FrequencyDumpLines(MainForm* main) {
  DumpLines out;
  std::vector<CustomMDIChild*> children = main->Children();
  for (size_t i = 0; i < children.size(); ++i) {
    // Counted over all children, so the numbers of the dumped windows may have gaps: with another
    // kind of window in second place, the lines carry 0 and 2.
    const int index = static_cast<int>(i);
    // Size supplies two fields, so the line has one field more than its format has places.
    if (auto* h = dynamic_cast<HodographForm*>(children[i])) {
      // index, window, scale, manual, toggles (down/enabled), text pane shown, paint box size, pane text
      out.emplace_back("hodograph",
                       FormatString(u"%d\t%lld\t%.17g\t%d\t%d\t%d\t%d\t%d\t%s", index, Handle(h->hwnd), h->view.plane.scale,
                                    h->manualScale ? 1 : 0, h->hodographToggle->down ? 1 : 0,
                                    h->ekkuToggle->down ? 1 : 0, IsWindowEnabled(h->ekkuToggle->hwnd) ? 1 : 0,
                                    IsWindowVisible(h->textPane->hwnd) ? 1 : 0, Size(h->paintBox->hwnd).c_str()));
      out.emplace_back("conclusion", FormatString(u"%d\t%s", index, WindowText(h->textPane->hwnd).c_str()));
      AddCurves(out, index, h->plots);
      AddStatus(out, index, h->statusBar);
    } else if (auto* l = dynamic_cast<LFRForm*>(children[i])) {
      // index, window, amplitude box size, phase box size, units, cursor, the three views
      out.emplace_back(
          "lfr", FormatString(u"%d\t%lld\t%s\t%s\t%d\t%d\t%d\t%d\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g\t%.17g", index,
                              Handle(l->hwnd), Size(l->amplitudeBox->hwnd).c_str(), Size(l->phaseBox->hwnd).c_str(),
                              l->units.frequency, l->units.amplitude, l->units.phase, l->cursorX, l->frequencyBar->low,
                              l->frequencyBar->high, l->amplitudeBar->low, l->amplitudeBar->high, l->phaseBar->low,
                              l->phaseBar->high));
      // The handles of the three unit controls let a reader of the dump address them directly.
      out.emplace_back("lfrunits", FormatString(u"%d\t%lld\t%lld\t%lld", index, Handle(l->frequencyUnit->hwnd),
                                                Handle(l->amplitudeUnit->hwnd), Handle(l->phaseUnit->hwnd)));
      AddCurves(out, index, l->plots);
      AddStatus(out, index, l->statusBar);
    } else if (auto* w = dynamic_cast<WSForm*>(children[i])) {
      // index, window, result, factored ready, form, selections, "Вывести" enabled and its window
      out.emplace_back("ws", FormatString(u"%d\t%lld\t%d\t%d\t%d\t%s\t%s\t%d\t%lld", index, Handle(w->hwnd),
                                          w->hasResult ? 1 : 0, w->factoredReady ? 1 : 0,
                                          w->formChoice->GetItemIndex(), Selection(w->fromList).c_str(),
                                          Selection(w->toList).c_str(), IsWindowEnabled(w->calculateButton->hwnd) ? 1 : 0,
                                          Handle(w->calculateButton->hwnd)));
    }
  }
  for (int64_t i = 0; i < g_formList.count; ++i) {
    auto* d = dynamic_cast<CircuitDialog*>(g_formList.items[i]);
    // The cast leaves out other kinds of form. A dialog without a window has no controls to read,
    // and one that is closing no longer counts as open.
    if (!d || !d->hwnd || d->closing) continue;
    // window, title, selections, harmonic box (-1 none), steady value, list windows
    out.emplace_back("contour",
                     FormatString(u"%lld\t%s\t%s\t%s\t%d\t%.17g\t%lld\t%lld", Handle(d->hwnd), WindowText(d->hwnd).c_str(),
                                  Selection(d->fromList).c_str(), Selection(d->toList).c_str(),
                                  d->harmonicBalanceCheck ? (d->harmonicBalanceCheck->IsChecked() ? 1 : 0) : -1,
                                  d->steadyEdit ? d->steadyEdit->GetValue() : 0.0, Handle(d->fromList->hwnd),
                                  Handle(d->toList->hwnd)));
  }
  return out;
}
