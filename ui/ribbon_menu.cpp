// The application menu: the recent-file list, and the wide popup with its main column, the recent
// column and the application button continued into it.
#include "ui/ribbon_menu.h"

#include "platform/file.h"
#include "platform/wide.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/frame_paint.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/ribbon.h"

// ---- CQelRibbonMainMenu.

CQelRibbonMainMenu::CQelRibbonMainMenu(CQelRibbonForm* owner)
    : CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0), ownerForm(owner) {}

namespace {
// Two existing files are one only when they are the same file (two names that differ in letter
// case are two files in a folder that tells case apart); a path that names nothing now is the
// same as one spelled alike but for case, as Windows reads it.
bool SameRecentFile(const char16_t* listed, const char16_t* added) {
  if (FileExists(listed) && FileExists(added)) return IsSameFile(listed, added);
  return menu::EqualIgnoringCase(listed, added);
}
}  // namespace

void CQelRibbonMainMenu::AddRecentFile(const char16_t* path) {
  menu::AddRecentPath(recentPaths, path, recentLimit, SameRecentFile);
}

// Returns 0 without opening anything when the form has no window. The popup's place is worked out
// from the form in Measure, so no position is computed here.
int CQelRibbonMainMenu::ShowMenu() {
  if (!ownerForm || !ownerForm->hwnd) return 0;
  return RunPopupMenu(new CQelRibbonMenuBar(this, ownerForm), 0, 0);
}

// ---- CQelRibbonMenuBar.

constexpr char16_t kRecentHeader[] = u"Последние файлы";

// Builds the recent entries anew for each opening, in a container of their own, so the application
// menu's items stay as the owner made them. Entry i carries firstRecentCommandId + i: the third
// file has i = 2 and posts the first id plus 2, which the owner can use as an index into
// recentPaths.
CQelRibbonMenuBar::CQelRibbonMenuBar(CQelRibbonMainMenu* mainMenu, CQelRibbonForm* form)
    : CQelMenuBar2(mainMenu, form, nullptr),
      ribbonForm(form),
      recentContainer(new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0)) {
  for (size_t i = 0; i < mainMenu->recentPaths.size(); ++i) {
    const std::u16string caption = menu::RecentCaption(static_cast<int>(i), mainMenu->recentPaths[i]);
    new CQelMenuItem2(recentContainer, caption.c_str(), 0, mainMenu->firstRecentCommandId + static_cast<int>(i), 0, 0);
  }
}

CQelRibbonMenuBar::~CQelRibbonMenuBar() {
  delete recentContainer;
  recentContainer = nullptr;
  // A cleared owner means the form is going away.
  if (owner && ribbonForm) {
    // Takes back the pressed look however the popup was closed. The form's Alt handling relies on
    // this, as it sets the state to pressed and does not reset it itself.
    ribbonForm->appButtonState = kAppButtonNormal;
    ribbonForm->InvalidateRect(ribbonForm->AppButtonRect());
  }
}

// The first list is taken by value, so appending to it leaves the caller's list unchanged.
static std::vector<CQelMenuItem2*> Concatenated(std::vector<CQelMenuItem2*> a, const std::vector<CQelMenuItem2*>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Ignores the position it is given and opens the popup at the left edge of the form's client area,
// menuOffset below its top. Paint depends on that place to line up the application button.
void CQelRibbonMenuBar::Measure(int, int) {
  const ribbon::RibbonMetrics& m = ribbonForm->metrics;
  const std::vector<CQelMenuItem2*> items = ChildrenOf(menu);
  const std::vector<CQelMenuItem2*> recent = ChildrenOf(recentContainer);
  const menu::PopupGeometry g =
      menu::MeasureAppMenu(MeasureItemsOf(items), MeasureItemsOf(recent),
                           {m.menuIconColumn, m.menuItemHeight, m.menuTop, m.menuMargin},
                           [](const char16_t* caption, bool) { return MenuTextWidth(caption, false); });
  // The order, main items first and recent ones after them, has to match the order of the two
  // lists given to MeasureAppMenu. Paint also counts on it when it reads itemRects by the index of
  // a main item.
  ApplyGeometry(g, Concatenated(items, recent));
  mainEntryCount = g.mainEntryCount;
  recentColumnX = g.recentColumnX;
  recentColumnWidth = g.recentColumnWidth;
  POINT origin = {0, 0};
  ClientToScreen(ribbonForm->hwnd, &origin);
  Show(origin.x, origin.y + m.menuOffset, width, height, false);
}

// Paints from the outside in: the outline, the raised edge one pixel in, the gradient from two
// pixels in, then the two columns with their frame. The items come last, over the column colours.
void CQelRibbonMenuBar::Paint(HDC dc) {
  const AppMenuColors& c = ribbonForm->appMenuColors;
  const ribbon::RibbonMetrics& m = ribbonForm->metrics;
  FrameRectColor(dc, 0, 0, width, height, c.outline);
  DrawFrame3DColors(dc, 1, 1, width - 1, height - 1, kNoColor, static_cast<int>(c.edgeLight), static_cast<int>(c.edgeDark));
  FillGradientStops(dc, 2, 2, width - 2, height - 2, c.backgroundStops, kAppMenuBackgroundPositions, 5);
  const int left = m.menuMargin, top = m.menuTop, right = width - m.menuMargin, bottom = height - m.menuMargin;
  for (int outside = 3; outside >= 1; --outside) {
    // The index runs against the distance: 3 pixels outside takes contentFrame[0], and 1 pixel
    // outside takes contentFrame[2].
    FrameRectColor(dc, left - outside, top - outside, right + outside, bottom + outside, c.contentFrame[3 - outside]);
  }
  FillSolidRect(dc, left, top, recentColumnX, bottom, c.mainColumn);
  const int headerBottom = top + menu::kRecentHeaderHeight;
  FillSolidRect(dc, recentColumnX, top, right, headerBottom, c.recentHeaderBack);
  FillSolidRect(dc, recentColumnX, headerBottom, right, bottom, c.recentColumn);
  HGDIOBJ savedFont = SelectObject(dc, g_menuBoldFont->handle);
  SetBkMode(dc, OPAQUE);
  SetBkColor(dc, c.recentHeaderBack);
  ::SetTextColor(dc, c.recentHeaderText);
  RECT header = {recentColumnX, top, right, headerBottom};
  DrawTextW(dc, AsWide(kRecentHeader), -1, &header, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The DC must not keep the shared bold font selected, and the items painted below should not
  // inherit it.
  SelectObject(dc, savedFont);

  // The application button continues into the popup.
  const int state = ribbonForm->appButtonState >= kAppButtonNormal && ribbonForm->appButtonState <= kAppButtonPressed
                        ? ribbonForm->appButtonState
                        : kAppButtonNormal;
  // The popup starts menuOffset below the form's client top, so subtracting it puts the picture at
  // the same place on the screen as in the form. With appButtonY = 2 and menuOffset = 24 it is
  // drawn at -22, and only its lower part shows, joining the upper part in the form. The x needs
  // no change, since both left edges coincide.
  const int buttonX = m.appButtonX, buttonY = m.appButtonY - m.menuOffset;
  if (CImage* image = ribbonForm->appButtonImages[state]) image->Draw(dc, buttonX, buttonY);
  if (g_appIcon) {
    DrawIconEx(dc, buttonX + ribbon::kAppIconInset, buttonY + ribbon::kAppIconInset, g_appIcon, ribbon::kAppIconSize,
               ribbon::kAppIconSize, 0, nullptr, DI_NORMAL);
  }
  DrawLineColour(dc, recentColumnX, top, recentColumnX, bottom, c.recentLines);
  DrawLineColour(dc, recentColumnX, headerBottom, right, headerBottom, c.recentLines);

  const std::vector<CQelMenuItem2*> items = ChildrenOf(menu);
  // itemRects holds the recent entries after the main ones, so the loop ends with the main items;
  // the second test covers a rectangle list that is shorter. Only separators and disabled items
  // are painted here, without a highlight. The loop over entries below paints the selectable ones.
  for (size_t i = 0; i < items.size() && i < itemRects.size(); ++i) {
    if (items[i]->IsSeparator()) {
      DrawLineColour(dc, left, itemRects[i].top, recentColumnX, itemRects[i].top, c.recentLines);
    } else if (!items[i]->enabled) {
      PaintItem(dc, items[i], &itemRects[i], false, width);
    }
  }
  for (int i = 0; i < entryCount; ++i) PaintItem(dc, entries[i].item, &entries[i].rect, i == selected, width);
}

// The last parameter, the popup's width, is not used: everything is placed from the item's own
// rectangle.
void CQelRibbonMenuBar::PaintItem(HDC dc, CQelMenuItem2* item, const RECT* rect, bool highlighted, int) {
  const RECT& r = *rect;
  const int iconColumn = ribbonForm->metrics.menuIconColumn;
  if (highlighted) DrawMenuHighlight(dc, r);
  if (item->image) {
    // Centres the picture in the icon column: a 32 pixel picture in a column of 40 starts 4 pixels
    // in.
    const int x = r.left + (iconColumn - item->image->GetWidth()) / 2;
    const int y = (r.top + r.bottom - item->image->GetHeight()) / 2;
    item->image->AlphaBlend(dc, x, y, item->enabled ? 255 : kDisabledLargeImageOpacity);
  }
  // Recent entries have no icon column, so their text starts 8 pixels from the edge. Main items
  // start after the column and keep 16 pixels free on the right, where the submenu arrow goes.
  const bool recent = item->parent == recentContainer;
  const RECT text = recent ? RECT{r.left + 8, r.top, r.right - 8, r.bottom}
                           : RECT{r.left + iconColumn + 8, r.top, r.right - 16, r.bottom};
  DrawMenuCaption(dc, item, text, highlighted, r.right - 16);
  // Taking 16 off the height centres the arrow: in a row from 0 to 40 it starts at 12.
  if (item->firstChild) DrawSubmenuArrow(dc, r.right - 18, (r.top + r.bottom - 16) / 2);
}
