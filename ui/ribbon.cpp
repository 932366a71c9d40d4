// Ribbon items, panels and categories: linking, layout of a panel's buttons, painting, and the
// button's press, toggle and click.
#include "ui/ribbon.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "model/text.h"
#include "platform/wide.h"
#include "ui/frame_paint.h"
#include "ui/image.h"
#include "ui/image_prepare.h"
#include "ui/qel_messages.h"

namespace {

// Items, panels and categories are kept in doubly linked lists held by first and last pointers.
template <typename Node>
void AppendNode(Node* node, Node*& first, Node*& last) {
  // The node's own next pointer is not written here, so it must already be null, or walks along
  // the list would run past its end.
  node->previous = last;
  if (last) {
    last->next = node;
  } else {
    first = node;
  }
  last = node;
}

// Takes the addresses of the list's ends, null when the node has no owner. Unlinking a node a
// second time changes nothing, because its links are null by then and neither end points to it; a
// category relies on this when Unlink has run before its destructor.
template <typename Node>
void UnlinkNode(Node* node, Node** first, Node** last) {
  if (node->previous) node->previous->next = node->next;
  if (node->next) node->next->previous = node->previous;
  if (first && *first == node) *first = node->next;
  if (last && *last == node) *last = node->previous;
  // Cleared last, since the ends above are moved to these neighbours.
  node->next = node->previous = nullptr;
}

void DrawTextIn(HDC dc, const char16_t* text, RECT r, UINT format) {
  if (text) DrawTextW(dc, AsWide(text), -1, &r, format);
}

}  // namespace

// ---- CQelRibbonControl.

CQelRibbonControl::CQelRibbonControl(CQelRibbonPanel* owner) : panel(owner) {
  if (panel) AppendNode<CQelRibbonControl>(this, panel->firstItem, panel->lastItem);
}

// Takes the item out of its panel and out of the form's mouse state, so that neither keeps a
// pointer to a deleted item. The form is reached through the panel and its category, so both must
// still exist here.
CQelRibbonControl::~CQelRibbonControl() {
  UnlinkNode<CQelRibbonControl>(this, panel ? &panel->firstItem : nullptr, panel ? &panel->lastItem : nullptr);
  if (CQelRibbonForm* form = Form()) {
    if (form->hoveredItem == this) form->hoveredItem = nullptr;
    if (form->pressedItem == this) form->pressedItem = nullptr;
  }
}

CQelRibbonForm* CQelRibbonControl::Form() const { return panel ? panel->Form() : nullptr; }

// The right and bottom edges do not count: with a rect from 10 to 32, x = 31 is inside and 32 is
// not, so two buttons that touch never both claim a point.
bool CQelRibbonControl::Contains(int x, int y) const {
  const POINT p = {x, y};
  return PtInRect(&rect, p) != FALSE;
}

void CQelRibbonControl::Invalidate() {
  if (CQelRibbonForm* form = Form()) form->InvalidateRect(rect);
}

// ---- CQelRibbonButton.

// A large button's caption keeps this far from its sides.
static constexpr int kLargeCaptionInset = 2;
// A small button: its picture and caption start this far from the left and from each other; the
// caption ends this far from the right.
static constexpr int kSmallCaptionGap = 4;
static constexpr int kSmallCaptionRightInset = 2;
static constexpr int kSmallPictureSize = 16;

// Widths in the ribbon's font of pieces of a text, measured on one screen DC: `measure` gets a
// function (start, length) -> width and returns what the caller wants.
template <typename Measure>
static int MeasureInRibbonFont(const CQelRibbonForm* form, Measure measure) {
  if (!form) return 0;
  HDC dc = GetDC(nullptr);
  if (!dc) return 0;
  HGDIOBJ savedFont = SelectObject(dc, form->RibbonFont());
  const int result = measure([dc](const char16_t* start, size_t length) {
    SIZE size = {0, 0};
    // A piece that cannot be measured counts as 0 wide, so the caller falls back on its minimum
    // width.
    return GetTextExtentPoint32W(dc, AsWide(start), static_cast<int>(length), &size) ? static_cast<int>(size.cx) : 0;
  });
  SelectObject(dc, savedFont);
  ReleaseDC(nullptr, dc);
  return result;
}

// The width of a one-line text in the ribbon's font; 0 for none.
static int TextWidth(const CQelRibbonForm* form, const char16_t* text) {
  if (!text) return 0;
  return MeasureInRibbonFont(form, [text](auto width) { return width(text, StringLength(text)); });
}

// The widest row a large button's caption needs in the ribbon's font. The button has room for two
// rows under its picture: a caption that sets its lines with "\n" shows each line on one row; one
// without wraps between words, never inside one.
static int WidestCaptionRow(const CQelRibbonForm* form, const char16_t* caption) {
  if (!caption) return 0;
  bool setLines = false;
  // One line break anywhere switches the whole caption to fixed lines, and its spaces then no
  // longer split it.
  for (const char16_t* c = caption; *c; ++c) setLines = setLines || *c == u'\n';
  return MeasureInRibbonFont(form, [caption, setLines](auto width) {
    int widest = 0;
    // "Open file" is measured as "Open" and "file", while "Save\nall files" is measured as "Save"
    // and "all files".
    for (const char16_t* piece = caption; *piece;) {
      const char16_t* end = piece;
      while (*end && *end != u'\n' && (setLines || *end != u' ')) ++end;
      // Two separators in a row give an empty piece, which is not measured.
      if (end > piece) widest = std::max(widest, width(piece, static_cast<size_t>(end - piece)));
      // Steps over the separator, but stays on the terminating null so that the loop ends.
      piece = *end ? end + 1 : end;
    }
    return widest;
  });
}

CQelRibbonButton::CQelRibbonButton(CQelRibbonPanel* owner, const char16_t* caption, bool isLarge, int command,
                                   const char16_t* hint)
    : CQelRibbonControl(owner), large(isLarge), commandId(command), text(CopyString(caption)), hintText(CopyString(hint)) {
  // The base constructor has already set the panel, so Form() works here; a button without a form
  // takes the default metrics.
  const CQelRibbonForm* form = Form();
  const ribbon::RibbonMetrics m = form ? form->metrics : ribbon::RibbonMetrics();
  if (large) {
    // The rect carries only a size until the panel's Arrange places it. A widest row of 60 asks
    // for 60 + 2 * 2 = 64 pixels, and the metrics' width applies if that is larger.
    rect = {0, 0, std::max(m.largeButtonWidth, WidestCaptionRow(form, caption) + 2 * kLargeCaptionInset), m.largeButtonHeight};
  } else {
    rect = {0, 0, caption ? ribbon::kSmallCaptionedButtonWidth : m.smallButtonWidth, m.smallButtonHeight};
  }
}

CQelRibbonButton::~CQelRibbonButton() {
  delete image;
  std::free(text);
  std::free(hintText);
}

// The button takes ownership and deletes the image it held, so an image must not be shared between
// buttons or passed again to the button that already has it. The rect is left as it is, and no
// repaint is requested.
void CQelRibbonButton::SetImage(CImage* newImage) {
  delete image;
  image = newImage;
  PrepareImage(image);
}

// The width at which the caption shows in full, or 0 for a button that makes no such demand. A 16
// pixel picture and a 60 pixel text need 4 + (16 + 4) + 60 + 2 = 86.
int CQelRibbonButton::SmallCaptionWidth() const {
  if (large || !text) return 0;
  const int picture = image ? image->GetWidth() + kSmallCaptionGap : 0;
  return kSmallCaptionGap + picture + TextWidth(Form(), text) + kSmallCaptionRightInset;
}

// Ignores ids other than its own, so a caller can offer the same command to one button after
// another; an unchanged state causes no repaint.
void CQelRibbonButton::EnableCommand(int id, bool isEnabled) {
  if (id != commandId || enabled == isEnabled) return;
  enabled = isEnabled;
  Invalidate();
}

void CQelRibbonButton::CheckCommand(int id, bool isChecked) {
  if (id != commandId || checked == isChecked) return;
  checked = isChecked;
  Invalidate();
}

// Has three answers, so that a caller can tell an unchecked button from one that belongs to
// another command.
uint8_t CQelRibbonButton::IsCommandChecked(int id) { return id == commandId ? (checked ? 1 : 0) : kCommandUnknown; }

// Combines the button's own state with the form's: while the form takes no input the button is
// drawn greyed, yet its enabled flag is kept.
bool CQelRibbonButton::LooksEnabled() const {
  const CQelRibbonForm* form = Form();
  return enabled && form && form->TakesInput();
}

void CQelRibbonButton::MouseDown(int, int) {
  if (!enabled) return;
  pressed = true;
  Invalidate();
}

// The click happens on release, not on press: letting go outside the button only takes back the
// pressed look, with no toggle and no command.
void CQelRibbonButton::MouseUp(int x, int y) {
  if (!enabled) return;
  pressed = false;
  if (!Contains(x, y)) {
    Invalidate();
    return;
  }
  // Flipped before the command is posted, so its handler already finds the new state.
  if (toggle) checked = !checked;
  Invalidate();
  CQelRibbonForm* form = Form();
  if (form && form->hwnd) {
    // Posted rather than sent, so the handler runs after this method has returned. Command 100
    // travels as 0x30064, the id in the low word and the ribbon code in the high word; an id must
    // therefore fit in 16 bits. The button has to exist still when a handler uses lParam.
    PostMessageW(form->hwnd, WM_COMMAND, static_cast<WPARAM>(commandId) | (kRibbonCommandCode << 16),
                 reinterpret_cast<LPARAM>(this));
  }
}

void CQelRibbonButton::Hover() {
  CQelRibbonForm* form = Form();
  if (enabled) Invalidate();
  // The hint is set for a disabled button too; only the repaint is skipped, as such a button has
  // no hot look.
  if (form) form->SetHintText(hintText);
}

void CQelRibbonButton::Leave() {
  if (enabled) Invalidate();
}

void CQelRibbonButton::Paint(HDC dc) {
  CQelRibbonForm* form = Form();
  if (!form) return;
  const RibbonColors& c = form->colors;
  const bool usable = LooksEnabled();
  const bool hot = usable && form->hoveredItem == this;
  const RECT& r = rect;
  // Checked and pressed share one look, which takes precedence over the hot one.
  if (checked || pressed) {
    FillGradientStops(dc, r.left, r.top, r.right, r.bottom, c.downButtonStops, kRibbonDownButtonPositions, 5);
    FrameRectColor(dc, r.left, r.top, r.right, r.bottom, c.downButtonFrame);
  } else if (hot) {
    FillGradientStops(dc, r.left, r.top, r.right, r.bottom, c.hotButtonStops, kRibbonHotButtonPositions, 4);
    FrameRectColor(dc, r.left, r.top, r.right, r.bottom, c.hotButtonFrame);
  }
  ::SetTextColor(dc, !usable ? c.disabledButtonText : (checked || hot) ? c.hotButtonText : c.buttonText);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ savedFont = SelectObject(dc, form->RibbonFont());
  // A small button shows its picture at most kSmallPictureSize square (the quick-access bar shares
  // the application menu's large pictures).
  const int side = large ? 0 : kSmallPictureSize;
  const int imageW = image ? (large ? image->GetWidth() : std::min(image->GetWidth(), side)) : 0;
  const int imageH = image ? (large ? image->GetHeight() : std::min(image->GetHeight(), side)) : 0;
  if (large) {
    // Centred across the button: a 32 pixel picture between 10 and 70 starts at (10 + 70 - 32) / 2
    // = 24.
    if (image) image->AlphaBlend(dc, (r.left + r.right - imageW) / 2, r.top + 4, usable ? 255 : kDisabledLargeImageOpacity);
    DrawTextIn(dc, text, {r.left + kLargeCaptionInset, r.top + 4 + imageH, r.right - kLargeCaptionInset, r.bottom - 2},
               DT_CENTER | DT_WORDBREAK | DT_NOPREFIX | DT_END_ELLIPSIS);
  } else {
    int textLeft = r.left + kSmallCaptionGap;
    if (image) {
      // A picture without a caption is centred. With a caption, a button at left 10 puts a 16
      // pixel picture at 14 and the text at 14 + 16 + 4 = 34.
      const int x = text ? r.left + kSmallCaptionGap : (r.left + r.right - imageW) / 2;
      image->AlphaBlendWithin(dc, x, (r.top + r.bottom - imageH) / 2, side, usable ? 255 : kDisabledSmallImageOpacity);
      textLeft = x + imageW + kSmallCaptionGap;
    }
    DrawTextIn(dc, text, {textLeft, r.top + 2, r.right - kSmallCaptionRightInset, r.bottom - 2},
               DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  SelectObject(dc, savedFont);
}

// ---- CQelRibbonPanel.

CQelRibbonPanel::CQelRibbonPanel(CQelRibbonCategory* owner, const char16_t* text, int panelWidth)
    : category(owner), width(panelWidth), givenWidth(panelWidth), caption(CopyString(text)) {
  if (category) AppendNode(this, category->firstPanel, category->lastPanel);
}

// Items go first, because their destructors still use this panel's list and reach the form through
// it.
CQelRibbonPanel::~CQelRibbonPanel() {
  while (firstItem) delete firstItem;  // each item unlinks itself
  std::free(caption);
  UnlinkNode(this, category ? &category->firstPanel : nullptr, category ? &category->lastPanel : nullptr);
  if (CQelRibbonForm* form = Form()) {
    if (form->hoveredPanel == this) form->hoveredPanel = nullptr;
  }
}

CQelRibbonForm* CQelRibbonPanel::Form() const { return category ? category->form : nullptr; }

// Only x and width belong to the panel; top and bottom come from the form's metrics, so all panels
// of a form stand at the same height.
RECT CQelRibbonPanel::Rect() const {
  const CQelRibbonForm* form = Form();
  const ribbon::RibbonMetrics m = form ? form->metrics : ribbon::RibbonMetrics();
  return {x, ribbon::PanelTop(m), x + width, ribbon::PanelBottom(m)};
}

CQelRibbonControl* CQelRibbonPanel::ItemAt(int px, int py) const {
  for (CQelRibbonControl* item = firstItem; item; item = item->next) {
    if (item->Contains(px, py)) return item;
  }
  return nullptr;
}

void CQelRibbonPanel::Show(bool visible) {
  for (CQelRibbonControl* item = firstItem; item; item = item->next) item->Show(visible);
}

// Hands the item sizes to the layout functions in list order and copies the resulting places back
// by index, so the list must not change in between. The panel's x has to be set beforehand, as the
// items are placed relative to the ribbon and not to the panel.
void CQelRibbonPanel::Arrange() {
  const CQelRibbonForm* form = Form();
  const ribbon::RibbonMetrics m = form ? form->metrics : ribbon::RibbonMetrics();
  std::vector<ribbon::ArrangeItem> boxes;
  for (CQelRibbonControl* item = firstItem; item; item = item->next) {
    boxes.push_back({item->rect.right - item->rect.left, item->rect.bottom - item->rect.top, 0, 0, 0, 0});
  }
  // Starts from givenWidth and not from the last width, so that repeated layouts do not build on
  // an earlier widening.
  width = ribbon::WidenedPanelWidth(m, givenWidth, boxes.data(), boxes.size());
  ribbon::Arrange(m, x, width, boxes.data(), boxes.size());
  size_t i = 0;
  for (CQelRibbonControl* item = firstItem; item; item = item->next, ++i) {
    item->rect = {boxes[i].left, boxes[i].top, boxes[i].right, boxes[i].bottom};
    // Called once the new rect is in place, so the item can act on it.
    item->Moved();
  }
}

// Raises givenWidth by what the small captions need beyond the normal widening: if that gives 120
// and the captions ask for 150, givenWidth grows by 30. It reads captions and pictures, so those
// must be set first, and items move only at the next Arrange.
void CQelRibbonPanel::FitSmallCaptions() {
  const CQelRibbonForm* form = Form();
  const ribbon::RibbonMetrics m = form ? form->metrics : ribbon::RibbonMetrics();
  std::vector<ribbon::ArrangeItem> boxes;
  std::vector<int> needs;
  for (CQelRibbonControl* item = firstItem; item; item = item->next) {
    boxes.push_back({item->rect.right - item->rect.left, item->rect.bottom - item->rect.top, 0, 0, 0, 0});
    const auto* button = dynamic_cast<const CQelRibbonButton*>(item);
    // An entry is added for other items as well, with 0 for no demand, to keep both arrays in
    // step.
    needs.push_back(button ? button->SmallCaptionWidth() : 0);
  }
  const int widened = ribbon::WidenedPanelWidth(m, givenWidth, boxes.data(), boxes.size());
  givenWidth += ribbon::SmallCaptionPanelWidth(m, widened, boxes.data(), needs.data(), boxes.size()) - widened;
}

void CQelRibbonPanel::Paint(HDC dc) {
  CQelRibbonForm* form = Form();
  if (!form) return;
  const RibbonColors& c = form->colors;
  const bool hot = form->TakesInput() && form->hoveredPanel == this;
  const RECT r = Rect();
  if (hot) FillGradientStops(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, c.hotPanelStops, kRibbonHotPanelPositions, 4);
  // The caption strip is taken from the bottom of the panel and painted over the hot gradient.
  const int captionTop = r.bottom - form->metrics.panelCaptionHeight;
  const RECT strip = {r.left + 1, captionTop, r.right - 1, r.bottom - 1};
  FillSolidRect(dc, strip.left, strip.top, strip.right, strip.bottom, hot ? c.hotPanelCaptionBack : c.panelCaptionBack);
  if (caption) {
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, hot ? c.hotPanelCaptionText : c.panelCaptionText);
    HGDIOBJ savedFont = SelectObject(dc, form->RibbonFont());
    DrawTextIn(dc, caption, strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, savedFont);
  }
  const COLORREF light = hot ? c.hotPanelFrameLight : c.panelFrameLight;
  const COLORREF dark = hot ? c.hotPanelFrameDark : c.panelFrameDark;
  DrawRoundFrame(dc, r.left, r.top, r.right, r.bottom, 2, light, dark, kNoShadow);
  // The second frame swaps light and dark and lies one pixel outside Rect(), so a repaint of the
  // panel has to cover that extra pixel.
  DrawRoundFrame(dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1, 3, dark, light, kNoShadow);
  for (CQelRibbonControl* item = firstItem; item; item = item->next) item->Paint(dc);
}

// ---- CQelRibbonCategory.

CQelRibbonCategory::CQelRibbonCategory(CQelRibbonForm* owner, const char16_t* text)
    : form(owner), caption(text && text[0] ? CopyString(text) : nullptr) {
  if (!form) return;
  AppendNode(this, form->firstCategory, form->lastCategory);
  // A 40 pixel caption with a padding of 10 makes a tab of 60; without a caption only the padding
  // remains.
  measuredTabWidth = tabWidth = TextWidth(form, caption) + 2 * form->metrics.tabPadding;
}

// Panels are deleted while the category still holds its form, since their destructors and those of
// their items look it up to clear the hover and press pointers.
CQelRibbonCategory::~CQelRibbonCategory() {
  while (firstPanel) delete firstPanel;
  Unlink();
  std::free(caption);
  if (form) {
    if (form->currentCategory == this) form->currentCategory = nullptr;
    if (form->hoveredCategory == this) form->hoveredCategory = nullptr;
  }
}

// Removes the category from the form's list but keeps its form pointer and panels, so the
// destructor can still clear the form's references.
void CQelRibbonCategory::Unlink() {
  UnlinkNode(this, form ? &form->firstCategory : nullptr, form ? &form->lastCategory : nullptr);
}

RECT CQelRibbonCategory::TabRect() const {
  const ribbon::RibbonMetrics& m = form->metrics;
  const int top = ribbon::TabTop(m);
  return {tabX, top, tabX + tabWidth, top + m.tabHeight};
}

// Gives null for a point in a gap between panels.
CQelRibbonPanel* CQelRibbonCategory::PanelAt(int px, int py) const {
  const POINT p = {px, py};
  for (CQelRibbonPanel* panel = firstPanel; panel; panel = panel->next) {
    const RECT r = panel->Rect();
    if (PtInRect(&r, p)) return panel;
  }
  return nullptr;
}

// Selecting a category hides the panels of the current one, makes itself current and then shows
// its own. Deselecting only hides panels and leaves currentCategory for the caller to replace.
void CQelRibbonCategory::Select(bool select) {
  if (!form) return;
  if (!select) {
    if (form->currentCategory != this) return;
    for (CQelRibbonPanel* panel = firstPanel; panel; panel = panel->next) panel->Show(false);
    return;
  }
  if (form->currentCategory == this) return;
  // Must come before the assignment below, because Select(false) does nothing for a category that
  // is not current.
  if (form->currentCategory) form->currentCategory->Select(false);
  form->currentCategory = this;
  // Called after the switch, so the form sees the new category as current.
  form->OnCategoryChanged();
  const ribbon::RibbonMetrics& m = form->metrics;
  const int top = ribbon::TabTop(m);
  // Covers the whole tab row as well as the body, as both the old and the new tab change their
  // look.
  form->InvalidateRect({0, top, form->GetClientWidth(), top + m.tabHeight + m.bodyHeight});
  for (CQelRibbonPanel* panel = firstPanel; panel; panel = panel->next) panel->Show(true);
}

void CQelRibbonCategory::Paint(HDC dc, int clientWidth, int) {
  const ribbon::RibbonMetrics& m = form->metrics;
  const RibbonColors& c = form->colors;
  const RECT tab = TabRect();
  const bool hot = form->TakesInput() && form->hoveredCategory == this;
  const bool current = form->currentCategory == this;
  COLORREF textColour = hot ? c.hotTabText : c.tabText;
  if (current) {
    FillGradientStops(dc, m.marginLeft + 1, tab.bottom + 1, clientWidth - m.marginRight - 1, tab.bottom + m.bodyHeight - 1,
                      c.bodyStops, kRibbonBodyPositions, 4);
    DrawRoundFrame(dc, m.marginLeft + 1, tab.bottom, clientWidth - m.marginRight - 1, tab.bottom + m.bodyHeight - 1, 2,
                   c.currentTabOuterFrame, c.currentTabOuterFrame, static_cast<int>(c.bodyShadow));
    // Reaches one pixel below the tab, over the top line of the body frame drawn just before, so
    // the current tab opens into the body. Drawn in the other order, that line would cut the tab
    // off.
    FillGradientRect(dc, tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom + 1, hot ? c.currentHotTabTop : c.currentTabTop,
                     hot ? c.currentHotTabBottom : c.currentTabBottom, kGradientVertical);
    DrawLineColour(dc, tab.right + 1, tab.top + 5, tab.right + 1, tab.bottom, c.bodyShadow);
    const COLORREF inner = hot ? c.currentHotTabInnerFrame : c.currentTabInnerFrame;
    const COLORREF outer = hot ? c.currentHotTabOuterFrame : c.currentTabOuterFrame;
    DrawRoundTabFrame(dc, tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom + 1, 2, inner, inner);
    DrawRoundTabFrame(dc, tab.left, tab.top, tab.right, tab.bottom + 1, 3, outer, outer);
    textColour = hot ? c.currentHotTabText : c.currentTabText;
  } else if (hot) {
    FillGradientRect(dc, tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom - 1, c.hotTabTop, c.hotTabBottom,
                     kGradientVertical);
    DrawRoundTabFrame(dc, tab.left + 1, tab.top + 1, tab.right - 1, tab.bottom - 1, 2, c.hotTabInnerFrame, c.hotTabInnerFrame);
    DrawRoundTabFrame(dc, tab.left, tab.top, tab.right, tab.bottom + 1, 3, c.hotTabOuterFrame, c.hotTabOuterFrame);
  }
  SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, textColour);
  HGDIOBJ savedFont = SelectObject(dc, form->RibbonFont());
  DrawTextIn(dc, caption, tab, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  SelectObject(dc, savedFont);
  // Other categories paint just their tab. The panels come last, because the body gradient would
  // cover them.
  if (current) {
    for (CQelRibbonPanel* panel = firstPanel; panel; panel = panel->next) panel->Paint(dc);
  }
}
