// CQelRibbonForm: building blocks' owner, painting of the band, hit testing, hover and pressing,
// Alt for the application menu, and the command broadcasts.
#include "ui/ribbon.h"

#include <objidl.h>
#include <gdiplus.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/frame_paint.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/qel_messages.h"
#include "ui/ribbon_menu.h"
#include "ui/speed_button.h"

namespace gp = Gdiplus::DllExports;

// The width of the quick-access bar's panel: wide enough for every quick-access button.
constexpr int kQuickAccessPanelWidth = 1000;
constexpr int kQuickAccessButtonInset = 4;

// Builds the parts that the other methods use without a null test: PaintCaption, ItemAt and
// ForEachItem read quickAccessPanel directly, and the command broadcasts call applicationMenu. The
// window itself does not exist yet at this point.
CQelRibbonForm::CQelRibbonForm() {
  captionHeight = metrics.captionHeight;
  quickAccessCategory = new CQelRibbonCategory(this, nullptr);
  // The category's constructor appends it to the form's list, so it is taken out again here. Left
  // in, it would take part in the tab layout, and ForEachItem would visit the quick-access buttons
  // twice.
  quickAccessCategory->Unlink();
  quickAccessPanel = new CQelRibbonPanel(quickAccessCategory, nullptr, kQuickAccessPanelWidth);
  applicationMenu = new CQelRibbonMainMenu(this);
}

// Deleting quickAccessCategory also deletes the panel in it, so quickAccessPanel is only cleared.
// The loop over firstCategory ends because a category unlinks itself when deleted, which moves
// firstCategory on to the next one.
CQelRibbonForm::~CQelRibbonForm() {
  delete quickAccessCategory;
  quickAccessCategory = nullptr;
  quickAccessPanel = nullptr;
  delete applicationMenu;
  applicationMenu = nullptr;
  while (firstCategory) delete firstCategory;
  for (CImage*& image : appButtonImages) {
    delete image;
    image = nullptr;
  }
}

bool CQelRibbonForm::TakesInput() const { return hwnd && IsWindowEnabled(hwnd); }

HFONT CQelRibbonForm::RibbonFont() const { return (font ? font : g_menuFont)->handle; }

// Does nothing before the window exists, so the layout and state methods can call it at that
// stage. FALSE leaves the background unerased.
void CQelRibbonForm::InvalidateRect(const RECT& rect) {
  if (hwnd) ::InvalidateRect(hwnd, &rect, FALSE);
}

RECT CQelRibbonForm::AppButtonRect() const {
  return {metrics.appButtonX, metrics.appButtonY, metrics.appButtonX + metrics.appButtonWidth,
          metrics.appButtonY + metrics.appButtonHeight};
}

// Lays out every category from the same left edge, since their panels are shown one category at a
// time. It can be run again after buttons change, because all positions are computed afresh.
void CQelRibbonForm::LayoutRibbon() {
  LayoutTabs();
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next) {
    int panelX = metrics.panelGap + 1 + metrics.marginLeft;
    for (CQelRibbonPanel* panel = category->firstPanel; panel; panel = panel->next) {
      // x has to be set before Arrange, which places the items relative to it, and width may be
      // read only afterwards, when it has grown to its final value. With a panelGap of 3, a panel
      // arranged to 160 puts the next one 160 + 3 + 2 = 165 further right.
      panel->x = panelX;
      panel->Arrange();  // may widen the panel to its buttons
      panelX += panel->width + metrics.panelGap + 2;
    }
  }
  int x = metrics.quickAccessLeft + kQuickAccessButtonInset;
  // Centres the buttons in the bar's height: a bar 26 high with buttons 22 high gives y = 2.
  const int y = (metrics.quickAccessHeight - metrics.smallButtonHeight) / 2;
  for (CQelRibbonControl* item = quickAccessPanel->firstItem; item; item = item->next) {
    // Each button here gets the small square size, whatever rectangle it had before; Moved follows
    // once the new rectangle is in place.
    item->rect = {x, y, x + metrics.smallButtonWidth, y + metrics.smallButtonHeight};
    x += metrics.smallButtonWidth;
    item->Moved();
  }
}

// Starts from the right margin and moves left to stand tabGap before the leftmost of the document
// buttons that are showing.
int CQelRibbonForm::TabRowRight() {
  int right = GetClientWidth() - metrics.marginRight;
  for (CQelSpdBtn* button : {childCloseButton, childRestoreButton, childMinimizeButton}) {
    // Tests the button's own WS_VISIBLE bit. IsWindowVisible would also ask the parents and answer
    // no while the form itself is still hidden, and the tabs would then be laid out too wide.
    if (!button || !button->hwnd || !(GetWindowLongW(button->hwnd, GWL_STYLE) & WS_VISIBLE)) continue;
    right = std::min(right, static_cast<int>(button->GetPosition().x) - metrics.tabGap);
  }
  return right;
}

// Works in two passes, because the width of one tab depends on all the others: first the measured
// widths are collected, then the fitted ones are handed out in the same list order.
// measuredTabWidth stays untouched, so tabs squeezed in a narrow window can widen again later.
void CQelRibbonForm::LayoutTabs() {
  std::vector<int> measured, widths;
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next)
    measured.push_back(category->measuredTabWidth);
  widths.resize(measured.size());
  ribbon::FitTabWidths(metrics, metrics.tabsLeft, TabRowRight(), measured.data(), widths.data(), measured.size());
  bool moved = false;
  int tabX = metrics.tabsLeft;
  size_t i = 0;
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next, ++i) {
    // The comparison must come before the two assignments below, which overwrite the old place.
    moved = moved || category->tabX != tabX || category->tabWidth != widths[i];
    category->tabX = tabX;
    category->tabWidth = widths[i];
    tabX += widths[i] + metrics.tabGap;
  }
  // The whole row is repainted, as a tab that moved leaves its old place to be cleared as well.
  if (moved) {
    const int top = ribbon::TabTop(metrics);
    InvalidateRect({0, top, GetClientWidth(), top + metrics.tabHeight});
  }
}

// Visits the items of the listed categories in order, then the quick-access items, which are in no
// listed category. A visitor that returns false ends the whole walk, not just the current panel.
// The next pointer is read after the visit, so a visitor must not delete the item it is given.
template <typename Visit>
void CQelRibbonForm::ForEachItem(Visit visit) {
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next) {
    for (CQelRibbonPanel* panel = category->firstPanel; panel; panel = panel->next) {
      for (CQelRibbonControl* item = panel->firstItem; item; item = item->next) {
        if (!visit(item)) return;
      }
    }
  }
  for (CQelRibbonControl* item = quickAccessPanel->firstItem; item; item = item->next) {
    if (!visit(item)) return;
  }
}

// The visitor returns true throughout, so that several buttons sharing one id, such as one in a
// panel and one in the quick-access bar, all change together.
void CQelRibbonForm::EnableCommand(int id, bool enabled) {
  ForEachItem([&](CQelRibbonControl* item) {
    item->EnableCommand(id, enabled);
    return true;
  });
  applicationMenu->EnableCommand(id, enabled);
}

void CQelRibbonForm::CheckCommand(int id, bool checked) {
  ForEachItem([&](CQelRibbonControl* item) {
    item->CheckCommand(id, checked);
    return true;
  });
  applicationMenu->CheckCommand(id, checked);
}

// The walk goes on while the answer is kCommandUnknown. If the first button answers 255 and the
// second 0, it stops there and returns 0, and the menu is not asked. With no items at all the
// initial value stands and the menu decides.
uint8_t CQelRibbonForm::IsCommandChecked(int id) {
  uint8_t answer = kCommandUnknown;
  ForEachItem([&](CQelRibbonControl* item) {
    answer = item->IsCommandChecked(id);
    return answer == kCommandUnknown;
  });
  return answer != kCommandUnknown ? answer : applicationMenu->IsCommandChecked(id);
}

int CQelRibbonForm::ShowApplicationMenu() { return applicationMenu->ShowMenu(); }

// The early return matters because MouseMoved calls this on each move; the button is repainted
// only when its look changes.
void CQelRibbonForm::SetAppButtonState(int32_t state) {
  if (appButtonState == state) return;
  appButtonState = state;
  InvalidateRect(AppButtonRect());
}

int CQelRibbonForm::CaptionHitTest(int x, int y, int, int) {
  return caption::RibbonCaptionHitTest(x, y, captionHeight, iconSize, metrics.quickAccessLeft, metrics.quickAccessWidth,
                                       metrics.quickAccessHeight);
}

// ---- Painting.

// 0xAARRGGBB of GDI+ from a COLORREF, opaque.
static uint32_t ToArgb(COLORREF c) { return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu); }

// The quick-access bar: a shape that rises from the application button's circle along the top of
// the caption and ends in a half circle. It is drawn at kQuickAccessOversampling times the size
// and averaged down, so its edge comes out smooth whether or not the GDI+ at hand smooths paths
// itself (Wine's does not), then copied to the DC.
constexpr int kQuickAccessOversampling = 4;

// Works in coordinates relative to left, the bitmap's left edge. The curved left end belongs to a
// circle of radius r centred at (0, h), at the bottom left of the bitmap. For h = 20 and x0 = 50,
// r is 24 and left is 26, so the bar's bottom edge starts at x = 24.
void CQelRibbonForm::PaintQuickAccessShape(HDC dc) {
  const int h = metrics.quickAccessHeight, x0 = metrics.quickAccessLeft, w = metrics.quickAccessWidth;
  const double r = 1.2 * h;
  const int left = static_cast<int>(x0 - r);
  const int bitmapW = x0 - left + h + w + 1, bitmapH = h + 1;
  RECT area = {left, 0, left + bitmapW, bitmapH};
  // Skips the costly drawing when the area is clipped away. Without GDI+ the shape is left out,
  // and PaintCaption still paints the buttons.
  if (!RectVisible(dc, &area) || !EnsureGdiplus()) return;

  const int s = kQuickAccessOversampling, bigW = bitmapW * s, bigH = bitmapH * s;
  const COLORREF back = CaptionActive() ? activeCaptionColor : inactiveCaptionColor;
  // The final copy is opaque and has no mask, so the canvas starts out in the caption's current
  // colour; the pixels outside the shape then match the caption, and its edge blends into it.
  std::vector<uint32_t> big(static_cast<size_t>(bigW) * static_cast<size_t>(bigH), ToArgb(back));
  Gdiplus::GpBitmap* canvas = nullptr;
  Gdiplus::GpGraphics* graphics = nullptr;
  Gdiplus::GpPath* path = nullptr;
  // The GDI+ bitmap draws straight into the vector's memory, so big must outlive canvas. The
  // stride is bigW * 4 because each pixel takes four bytes.
  gp::GdipCreateBitmapFromScan0(bigW, bigH, bigW * 4, PixelFormat32bppRGB, reinterpret_cast<BYTE*>(big.data()), &canvas);
  if (canvas && gp::GdipGetImageGraphicsContext(canvas, &graphics) == Gdiplus::Ok &&
      gp::GdipCreatePath(Gdiplus::FillModeAlternate, &path) == Gdiplus::Ok) {
    gp::GdipSetSmoothingMode(graphics, Gdiplus::SmoothingModeAntiAlias);
    // Both transforms are prepended, so a point is first shifted by half a unit and then
    // multiplied by s. A line one unit wide at y = 0 is centred on 0.5 * 4 = 2 and fills big rows
    // 0 to 3, exactly row 0 of the result.
    gp::GdipScaleWorldTransform(graphics, static_cast<float>(s), static_cast<float>(s), Gdiplus::MatrixOrderPrepend);
    // Lines on whole coordinates then cover whole pixels of the result.
    gp::GdipTranslateWorldTransform(graphics, 0.5f, 0.5f, Gdiplus::MatrixOrderPrepend);
    const double pi = 3.14159265358979323846;
    const int box = static_cast<int>(2 * r);
    // GDI+ angles grow clockwise, so the negative sweep climbs from (r, h) to the top edge. With h
    // = 20 and r = 24 it is asin(20 / 24), about 56 degrees, and ends at x = sqrt(576 - 400),
    // about 13, where the top line begins.
    gp::GdipAddPathArcI(path, static_cast<int>(-r), static_cast<int>(h - r), box, box, 0.0f,
                        static_cast<float>(-std::asin(h / r) * 180.0 / pi));
    gp::GdipAddPathLineI(path, static_cast<int>(std::sqrt(r * r - h * h) + left) - left, 0, x0 + w - left, 0);
    const int halfH = h / 2;
    // The half circle turns clockwise from the top edge to the bottom edge; the line after it runs
    // back to the arc's starting point.
    gp::GdipAddPathArcI(path, x0 + w - halfH - left, 0, 2 * halfH, h, -90.0f, 180.0f);
    gp::GdipAddPathLineI(path, x0 + w - left, h, x0 - left, h);
    gp::GdipClosePathFigure(path);
    Gdiplus::GpSolidFill* fill = nullptr;
    Gdiplus::GpPen* pen = nullptr;
    gp::GdipCreateSolidFill(ToArgb(colors.quickAccessFill), &fill);
    gp::GdipCreatePen1(ToArgb(colors.quickAccessOutline), 1.0f, Gdiplus::UnitWorld, &pen);
    // The fill goes first so that the outline stays whole on top of it.
    if (fill) gp::GdipFillPath(graphics, fill, path);
    if (pen) gp::GdipDrawPath(graphics, pen, path);
    if (fill) gp::GdipDeleteBrush(fill);
    if (pen) gp::GdipDeletePen(pen);
  }
  // The GDI+ objects are released before the pixels in big are read, and also before the early
  // return below.
  if (path) gp::GdipDeletePath(path);
  if (graphics) gp::GdipDeleteGraphics(graphics);
  if (canvas) gp::GdipDisposeImage(canvas);

  void* bits = nullptr;
  // Rows run from the top down, which lets the loop address a pixel as y * bitmapW + x.
  HBITMAP bitmap = CreateTopDownDib(dc, bitmapW, bitmapH, &bits);
  if (!bitmap) return;
  auto* out = static_cast<uint32_t*>(bits);
  for (int y = 0; y < bitmapH; ++y) {
    for (int x = 0; x < bitmapW; ++x) {
      uint32_t sum[3] = {0, 0, 0};
      for (int dy = 0; dy < s; ++dy) {
        const uint32_t* row = &big[static_cast<size_t>(y * s + dy) * static_cast<size_t>(bigW) + static_cast<size_t>(x * s)];
        for (int dx = 0; dx < s; ++dx) {
          for (int c = 0; c < 3; ++c) sum[c] += row[dx] >> (8 * c) & 0xFFu;
        }
      }
      const uint32_t n = static_cast<uint32_t>(s * s);
      // Averages each channel over the s * s = 16 samples. Adding n / 2 rounds to nearest: a sum
      // of 1000 gives 1008 / 16 = 63, where plain division would give 62.
      out[y * bitmapW + x] = (sum[0] + n / 2) / n | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n) << 16;
    }
  }
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ savedBitmap = SelectObject(memory, bitmap);
  BitBlt(dc, left, 0, bitmapW, bitmapH, memory, 0, 0, SRCCOPY);
  // A bitmap cannot be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(memory, savedBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

// Paints from back to front: the base caption, the band's background, the quick-access shape and
// its buttons, the application button with the icon on it, then the categories. A step moved
// earlier would be covered by those after it.
void CQelRibbonForm::PaintCaption(HDC dc, int width, int height) {
  CQelUserCaptureForm::PaintCaption(dc, width, height);
  FillSolidRect(dc, 0, captionHeight, width, BandHeight(), colors.bandBackground);
  PaintQuickAccessShape(dc);
  for (CQelRibbonControl* item = quickAccessPanel->firstItem; item; item = item->next) item->Paint(dc);
  // The state indexes an array of three images, so a value outside 0 to 2 falls back to the normal
  // picture. A disabled window shows the normal one too.
  const bool known = appButtonState >= kAppButtonNormal && appButtonState <= kAppButtonPressed;
  const int state = known && TakesInput() ? appButtonState : kAppButtonNormal;
  if (CImage* image = appButtonImages[state]) image->Draw(dc, metrics.appButtonX, metrics.appButtonY);
  if (g_appIcon) {
    DrawIconEx(dc, metrics.appButtonX + ribbon::kAppIconInset, metrics.appButtonY + ribbon::kAppIconInset, g_appIcon,
               ribbon::kAppIconSize, ribbon::kAppIconSize, 0, nullptr, DI_NORMAL);
  }
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next) {
    category->Paint(dc, width, height);
  }
}

// ---- Mouse.

CQelRibbonControl* CQelRibbonForm::ItemAt(int x, int y) const {
  // The quick-access bar is asked first and needs no current category. In the band, an item is
  // found only through the panel of the current category that contains the point.
  if (CQelRibbonControl* item = quickAccessPanel->ItemAt(x, y)) return item;
  if (!currentCategory) return nullptr;
  CQelRibbonPanel* panel = currentCategory->PanelAt(x, y);
  return panel ? panel->ItemAt(x, y) : nullptr;
}

CQelRibbonCategory* CQelRibbonForm::TabAt(int x, int y) const {
  const POINT p = {x, y};
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next) {
    const RECT tab = category->TabRect();
    // PtInRect leaves out the right and bottom edges: a tab from 10 to 60 is hit at 59 but not at
    // 60.
    if (PtInRect(&tab, p)) return category;
  }
  return nullptr;
}

// Lets callers invalidate a tab that may be null: the empty rectangle repaints nothing, so no test
// is needed.
static RECT TabOrEmpty(const CQelRibbonCategory* category) { return category ? category->TabRect() : RECT{0, 0, 0, 0}; }

void CQelRibbonForm::MouseMoved(int x, int y) {
  // While an item is pressed it receives all the moves, and the hover state stays as it was.
  if (pressedItem) {
    pressedItem->MouseMove(x, y);
    return;
  }
  // The ribbon holds the hover from its first move on, not from the hover timer's next tick: a
  // hand that clicks a button and moves on before that tick (the command's window opening
  // meanwhile) still takes the hover away, and no group, tab or button stays lit.
  TakeHover(this);
  // A pressed application button keeps its look until the button-up, even when the mouse slides
  // off it.
  if (appButtonState != kAppButtonPressed) {
    const RECT app = AppButtonRect();
    const POINT p = {x, y};
    SetAppButtonState(PtInRect(&app, p) ? kAppButtonHot : kAppButtonNormal);
  }
  CQelRibbonControl* item = ItemAt(x, y);
  CQelRibbonCategory* tab = TabAt(x, y);
  CQelRibbonPanel* panel = currentCategory ? currentCategory->PanelAt(x, y) : nullptr;
  // Both the old and the new place need repainting, one to lose the highlight and one to gain it.
  // The same holds for the panel below.
  if (tab != hoveredCategory) {
    InvalidateRect(TabOrEmpty(hoveredCategory));
    InvalidateRect(TabOrEmpty(tab));
    hoveredCategory = tab;
  }
  if (panel != hoveredPanel) {
    if (hoveredPanel) InvalidateRect(hoveredPanel->Rect());
    if (panel) InvalidateRect(panel->Rect());
    hoveredPanel = panel;
  }
  if (item != hoveredItem) {
    CQelRibbonControl* old = hoveredItem;
    // hoveredItem is changed before Leave and Hover run, so both see the new state. The hint is
    // cleared between them; clearing it after Hover would wipe a hint that the new item sets.
    hoveredItem = item;
    if (old) old->Leave();
    SetHintText(nullptr);
    if (item) item->Hover();
  }
}

void CQelRibbonForm::MouseLeft() {
  InvalidateRect(TabOrEmpty(hoveredCategory));
  if (hoveredPanel) InvalidateRect(hoveredPanel->Rect());
  hoveredCategory = nullptr;
  hoveredPanel = nullptr;
  CQelRibbonControl* old = hoveredItem;
  hoveredItem = nullptr;
  if (old) old->Leave();
  SetHintText(nullptr);
  // Only the hot state is dropped. A pressed button waits for its button-up, or stays pressed
  // while its menu is open.
  if (appButtonState == kAppButtonHot) SetAppButtonState(kAppButtonNormal);
}

void CQelRibbonForm::EnabledChanged(bool enabled) {
  if (!enabled) {
    // The mouse cannot reach a disabled window, and whatever it goes over meanwhile (the modal
    // form) is no part of the ribbon: no hover survives the disabling.
    MouseLeft();
    altArmed = false;
    // MouseLeft spares a pressed button, so the state is reset here in any case.
    SetAppButtonState(kAppButtonNormal);
  } else {
    POINT cursor;
    // No mouse move need follow the enabling, so the hover is taken from where the cursor is now,
    // and only if this very window lies under it, not a child or another window.
    if (GetCursorPos(&cursor) && WindowFromPoint(cursor) == hwnd && ScreenToClient(hwnd, &cursor)) {
      MouseMoved(cursor.x, cursor.y);  // the item it makes hot goes back when the mouse moves on
    }
  }
  // The whole band is repainted because its look depends on TakesInput, not just on the hovered
  // parts.
  InvalidateRect({0, 0, GetClientWidth(), BandHeight()});
}

static bool IsAltKey(WPARAM key) { return key == VK_MENU || key == VK_LMENU || key == VK_RMENU; }

bool CQelRibbonForm::IsOwnKey(LPARAM addressed) const {
  HWND window = reinterpret_cast<HWND>(addressed);
  return !window || GetOwnerForm(window) == hwnd;
}

LRESULT CQelRibbonForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (TakesRestoringClick(message)) return 0;
  // The casts to short keep the sign: with the mouse captured, a point left of the window arrives
  // as 0xFFFB and must become -5, not 65531. The values mean something only for the mouse
  // messages.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const POINT p = {x, y};
  switch (message) {
    case WM_MOUSEMOVE:
      MouseMoved(x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The class asks for double clicks, but the ribbon has none: a second quick click at the
      // same place (a palette button pressed and released, a tab right after a click there) is
      // one more click, not a message to drop.
      if (pressedItem) {  // a button-up that never came
        CQelRibbonControl* lost = pressedItem;
        // Cleared before MouseUp, so that messages handled during that call no longer find the
        // item pressed.
        pressedItem = nullptr;
        lost->MouseUp(x, y);
      }
      const RECT app = AppButtonRect();
      if (PtInRect(&app, p)) SetAppButtonState(kAppButtonPressed);
      if (CQelRibbonCategory* tab = TabAt(x, y)) {
        // A click on the tab that is already current selects nothing and goes on to the tests
        // below.
        if (tab != currentCategory) {
          tab->Select(true);
          return 0;
        }
      }
      if (CQelRibbonControl* item = ItemAt(x, y)) {
        pressedItem = item;
        item->MouseDown(x, y);
        // With the capture held, the button-up arrives here even when the mouse is released
        // outside the window.
        SetCapture(hwnd);
        return 0;
      }
      break;
    }
    case WM_LBUTTONUP:
      if (appButtonState == kAppButtonPressed) {
        const RECT app = AppButtonRect();
        // The menu opens on release and only if the mouse is still on the button, so a press can
        // be cancelled by sliding off. The call returns when the menu closes, and until then the
        // button stays pressed.
        if (PtInRect(&app, p)) {
          if (GetCapture() == hwnd) ReleaseCapture();
          ShowApplicationMenu();
        }
        SetAppButtonState(kAppButtonNormal);
      }
      if (pressedItem) {
        CQelRibbonControl* item = pressedItem;
        pressedItem = nullptr;
        item->MouseUp(x, y);
        // Released only if this window still holds it, as MouseUp may have led to another window
        // taking the capture.
        if (GetCapture() == hwnd) ReleaseCapture();
        return 0;
      }
      break;
    case QM_MOUSELEAVE:
      MouseLeft();
      break;
    case QM_KEYDOWN:
      FollowCaptionActivation();
      if (IsAltKey(wParam)) {
        // Only a button in its normal state is armed. The repeated key-downs of a held Alt find it
        // hot and change nothing. Another key pressed meanwhile disarms it, so Alt with F4 does
        // not open the menu on release.
        if (appButtonState == kAppButtonNormal) {
          SetAppButtonState(kAppButtonHot);
          altArmed = true;
        }
      } else if (altArmed) {
        altArmed = false;
        if (appButtonState == kAppButtonHot) SetAppButtonState(kAppButtonNormal);
      }
      // A key of a document window comes here for Alt alone: its shortcuts and F1 are the
      // document's own, answered there.
      if (!IsOwnKey(lParam)) return 0;
      if (applicationMenu->HandleShortcut(hwnd, static_cast<int>(wParam))) return kKeyTaken;
      break;
    case WM_SIZE:
    case QM_MDICHILDSTATE: {
      // The base places the caption buttons and shows or hides a maximised document's buttons.
      const LRESULT result = CQelUserCaptureForm::WndProc(message, wParam, lParam);
      // LayoutTabs reads those buttons through TabRowRight, so it has to follow the base. The case
      // returns by itself because a break would hand the message to the base a second time.
      LayoutTabs();
      return result;
    }
    case WM_ENABLE:
      EnabledChanged(wParam != FALSE);
      break;
    case QM_KEYUP:
      if (IsAltKey(wParam) && altArmed) {
        // Disarmed before the menu opens, since ShowApplicationMenu runs until it closes and
        // messages arrive meanwhile. The pressed look is taken back by the popup's destructor.
        altArmed = false;
        SetAppButtonState(kAppButtonPressed);
        ShowApplicationMenu();
      }
      if (!IsOwnKey(lParam)) return 0;
      break;
    default:
      break;
  }
  return CQelUserCaptureForm::WndProc(message, wParam, lParam);
}
