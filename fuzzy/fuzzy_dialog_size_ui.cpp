// The fuzzy dialog's least size: what its pages' rows need as built, with the tree and the editors
// as large as the user has dragged them, so that sizing the window or dragging a splitter never
// takes away the panel under the editors or a row of a panel.
#include <algorithm>

#include "fuzzy/fuzzy_dialog_ui.h"
#include "platform/layout_math.h"
#include "ui/control.h"
#include "ui/framework.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/scroll_box.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"

namespace {

// The rule text keeps a few lines in view at the least.
constexpr int kLeastRuleTextHeight = 60;

int WindowHeight(HWND window) {
  RECT r;
  GetWindowRect(window, &r);
  return r.bottom - r.top;
}

// What a container's rows need: the right and bottom edges of its placed controls (a docked tool
// bar's row counts too) below what is docked at its top and bottom; a filled child asks `fillLeast`.
SIZE ContentExtent(HWND container, int fillLeast) {
  SIZE need = {0, 0};
  int docked = 0;
  for (HWND child = GetWindow(container, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    CQelControl* object = GetQelObject(child);
    const uint32_t code = object ? object->position : 0;
    if (code == QEL_POS_TOP || code == QEL_POS_BOTTOM) {
      docked += WindowHeight(child);
      if (GetWindow(child, GW_CHILD)) need.cx = std::max(need.cx, ContentExtent(child, 0).cx);
    } else if (code == QEL_POS_FILL) {
      docked += fillLeast;
    } else {
      const RECT r = RectInParent(child);
      need.cx = std::max<LONG>(need.cx, r.right + layout::kFlowSpacing);
      need.cy = std::max<LONG>(need.cy, r.bottom + layout::kFlowSpacing);
    }
  }
  need.cy = std::max<LONG>(need.cy, docked);
  return need;
}

SIZE Larger(SIZE a, SIZE b) { return {std::max(a.cx, b.cx), std::max(a.cy, b.cy)}; }

}  // namespace

void FuzzyDialog::MeasureLeastSizes() {
  leastPanels = Larger(ContentExtent(rulesPanel->hwnd, kLeastRuleTextHeight),
                       Larger(ContentExtent(variablePanel->hwnd, 0), ContentExtent(functionPanel->hwnd, 0)));
  leastParametersPage = ContentExtent(tabs->pages[1]->hwnd, 0);
  // Neither splitter may take the panels' least room either.
  treeSplitter->endReserve = leastPanels.cx + kSplitterThickness;
  editorSplitter->endReserve = leastPanels.cy + kSplitterThickness;
}

SIZE FuzzyDialog::LeastClientSize() {
  RECT client;
  ::GetClientRect(hwnd, &client);
  CQelContainer* knowledge = tabs->pages[0];
  RECT page;
  ::GetClientRect(knowledge->hwnd, &page);
  RECT side, box;
  GetWindowRect(treeSide->hwnd, &side);
  GetWindowRect(editorBox->hwnd, &box);
  const SIZE knowledgeNeed = {side.right - side.left + kSplitterThickness + leastPanels.cx,
                              box.bottom - box.top + kSplitterThickness + leastPanels.cy};
  const SIZE need = Larger(knowledgeNeed, leastParametersPage);
  // The tabs and the frame around the page stay as they are.
  return {client.right - page.right + need.cx, client.bottom - page.bottom + need.cy};
}
