// The ribbon: windowless buttons in panels, panels in categories (tabs), and CQelRibbonForm, the
// own-caption form that paints them under its caption bar together with the application button and
// the quick-access bar, hit-tests them, tracks hover and pressing, and posts button clicks to
// itself as WM_COMMAND (wParam = command id | 0x30000, lParam = the button object).
//
// Building a ribbon (the owner, after CQelUserCaptureForm::Create):
//   form->backColor = form->colors.bandBackground;
//   form->padding.top = form->BandHeight();          // the MDI client starts below the ribbon
//   form->appButtonImages[0] = CreateImageFromResource(109);  // normal, hot (111), pressed (110)
//   new CQelMenuItem2(form->applicationMenu, u"&Выход", 0, ID_EXIT, 0, 0);
//   form->applicationMenu->firstRecentCommandId = ID_RECENT;  // entry i posts ID_RECENT + i
//   form->applicationMenu->AddRecentFile(path);
//   auto* home = new CQelRibbonCategory(form, u"Главная");
//   auto* panel = new CQelRibbonPanel(home, u"Файл", 160);
//   auto* open = new CQelRibbonButton(panel, u"Открыть", true, ID_OPEN, u"Открыть схему");
//   open->SetImage(CreateImageFromResource(110));
//   new CQelRibbonButton(form->quickAccessPanel, nullptr, false, ID_SAVE, u"Сохранить");
//   form->LayoutRibbon();        // tabs, panels with Arrange, quick-access buttons
//   home->Select(true);
#pragma once
#include <cstdint>

#include "platform/ribbon_math.h"
#include "ui/user_capture_form.h"

class CImage;
class CQelRibbonForm;
class CQelRibbonPanel;
class CQelRibbonCategory;
class CQelRibbonMainMenu;

// ---- Colours of the ribbon's fixed look (0x00BBGGRR).
struct RibbonColors {
  COLORREF bandBackground = 0xFFDBBF;
  COLORREF bodyStops[4] = {0xF8EDE5, 0xF0DED0, 0xEDD8C7, 0xFFF2E7};
  COLORREF bodyShadow = 0xE8C7AE;
  COLORREF currentTabTop = 0xFEF6EF, currentTabBottom = 0xF6EAE0;
  COLORREF currentTabInnerFrame = 0xFFF9F4, currentTabOuterFrame = 0xE3B28D, currentTabText = 0x8B4215;
  COLORREF currentHotTabTop = 0xFEF6EF, currentHotTabBottom = 0xF6EAE0;
  COLORREF currentHotTabInnerFrame = 0xBDFFFF, currentHotTabOuterFrame = 0x6CBBE7, currentHotTabText = 0x8B4215;
  COLORREF tabText = 0x8B4215;
  COLORREF hotTabTop = 0xFFDEC5, hotTabBottom = 0xA4D3E1;
  COLORREF hotTabInnerFrame = 0xFFEFE2, hotTabOuterFrame = 0xE9BB98, hotTabText = 0x8B4215;
  COLORREF panelFrameLight = 0xF6ECE4, panelFrameDark = 0xDED1C5;
  COLORREF panelCaptionBack = 0xF1D9C1, panelCaptionText = 0xAA6A3E;
  COLORREF hotPanelStops[4] = {0xFFF0E5, 0xFDF1E9, 0xFCEADC, 0xF9E9DD};
  COLORREF hotPanelFrameLight = 0xFFFFFF, hotPanelFrameDark = 0xDABD9A;
  COLORREF hotPanelCaptionBack = 0xFFE4CD, hotPanelCaptionText = 0xAA6A3E;
  COLORREF hotButtonStops[4] = {0xDCFDFF, 0x93E7FF, 0x56D6FF, 0x52D4FF};
  COLORREF hotButtonFrame = 0x76A7C0;
  COLORREF downButtonStops[5] = {0x5D90B1, 0x69B1EE, 0x61A5FD, 0x3D93FC, 0x3EA0FE};
  COLORREF downButtonFrame = 0x54768B;
  COLORREF quickAccessFill = 0xF1EDE8, quickAccessOutline = 0xB8ADAC;
  COLORREF buttonText = 0xAA6A3E, hotButtonText = 0xAA6A3E, disabledButtonText = 0x808080;
};
constexpr float kRibbonBodyPositions[4] = {0.0f, 0.25f, 0.25f, 1.0f};
constexpr float kRibbonHotPanelPositions[4] = {0.0f, 0.2f, 0.2f, 1.0f};
constexpr float kRibbonHotButtonPositions[4] = {0.0f, 0.7f, 0.7f, 1.0f};
constexpr float kRibbonDownButtonPositions[5] = {0.0f, 0.2f, 0.7f, 0.7f, 1.0f};

// ---- Colours of the application menu's popup.
struct AppMenuColors {
  COLORREF outline = 0xCAAF9B;
  COLORREF edgeLight = 0xFFFFFF, edgeDark = 0x907968;
  COLORREF backgroundStops[5] = {0xF7E5D7, 0xEDD6C4, 0xF0D3BD, 0xEACAB2, 0xFFEEC9};
  COLORREF contentFrame[3] = {0xFFFFFF, 0xCAAF9B, 0xCAAF9B};  // 3, 2 and 1 pixels outside the content
  COLORREF mainColumn = 0xFAFAFA;
  COLORREF recentHeaderBack = 0xEFE8DE, recentColumn = 0xEEEEE9, recentHeaderText = 0x6E1532;
  COLORREF recentLines = 0xC5C5C5;
};
constexpr float kAppMenuBackgroundPositions[5] = {0.0f, 0.05f, 0.9f, 0.9f, 1.0f};

// Opacity of a disabled button's picture.
constexpr BYTE kDisabledLargeImageOpacity = 64;
constexpr BYTE kDisabledSmallImageOpacity = 128;
// IsCommandChecked: the id belongs to nobody.
constexpr uint8_t kCommandUnknown = 255;

enum AppButtonState : int32_t { kAppButtonNormal = 0, kAppButtonHot = 1, kAppButtonPressed = 2 };

// A windowless item of a panel, in the form's client coordinates.
class CQelRibbonControl {
 public:
  explicit CQelRibbonControl(CQelRibbonPanel* panel);  // appended to the panel's items
  virtual ~CQelRibbonControl();                         // unlinks; the form forgets it
  CQelRibbonControl(const CQelRibbonControl&) = delete;
  CQelRibbonControl& operator=(const CQelRibbonControl&) = delete;

  virtual void Paint(HDC) {}
  virtual void Show(bool) {}
  virtual void EnableCommand(int, bool) {}
  virtual void CheckCommand(int, bool) {}
  virtual uint8_t IsCommandChecked(int) { return kCommandUnknown; }
  virtual void Moved() {}
  virtual void MouseDown(int, int) {}
  virtual void MouseMove(int, int) {}  // while pressed
  virtual void MouseUp(int, int) {}
  virtual void Hover() {}
  virtual void Leave() {}

  CQelRibbonForm* Form() const;
  bool Contains(int x, int y) const;
  void Invalidate();

  CQelRibbonPanel* panel;
  CQelRibbonControl* next = nullptr;
  CQelRibbonControl* previous = nullptr;
  RECT rect = {0, 0, 32, 32};
};

class CQelRibbonButton : public CQelRibbonControl {
 public:
  // Large: the form's large size; small: small height, 100 wide with a caption, else square.
  CQelRibbonButton(CQelRibbonPanel* panel, const char16_t* text, bool large, int commandId, const char16_t* hintText);
  ~CQelRibbonButton() override;
  void Paint(HDC dc) override;
  void EnableCommand(int id, bool isEnabled) override;
  void CheckCommand(int id, bool isChecked) override;
  uint8_t IsCommandChecked(int id) override;
  void MouseDown(int x, int y) override;
  void MouseUp(int x, int y) override;
  void Hover() override;
  void Leave() override;
  // Takes ownership (null allowed) and prepares the image for drawing.
  void SetImage(CImage* newImage);
  // The width a small button needs to show its picture and caption whole in the ribbon's font;
  // 0 for a large button or one without caption.
  int SmallCaptionWidth() const;
  // Whether it is drawn usable: enabled, on a form that takes input.
  bool LooksEnabled() const;

  bool large;
  bool toggle = false;
  bool checked = false;
  bool pressed = false;
  bool enabled = true;
  int32_t commandId;
  CImage* image = nullptr;
  void* tag = nullptr;  // the owner's data, read back from the WM_COMMAND lParam
  char16_t* text = nullptr;
  char16_t* hintText = nullptr;
};

class CQelRibbonPanel {
 public:
  CQelRibbonPanel(CQelRibbonCategory* category, const char16_t* caption, int width);  // appended
  virtual ~CQelRibbonPanel();  // deletes its items and unlinks itself
  CQelRibbonPanel(const CQelRibbonPanel&) = delete;
  CQelRibbonPanel& operator=(const CQelRibbonPanel&) = delete;
  virtual void Paint(HDC dc);
  virtual void Show(bool visible);
  // Places the items in columns inside the panel (after its x is set), first widening the panel
  // by what its large buttons grew past the metrics' width.
  void Arrange();
  // Widens the panel as created (givenWidth) so that its small buttons' columns show their
  // captions whole in the ribbon's font; nothing when they already do. The owner calls it after
  // giving the buttons their pictures, before the layout.
  void FitSmallCaptions();
  CQelRibbonForm* Form() const;
  RECT Rect() const;
  // The first item under the point, or null.
  CQelRibbonControl* ItemAt(int x, int y) const;

  CQelRibbonCategory* category;
  CQelRibbonPanel* next = nullptr;
  CQelRibbonPanel* previous = nullptr;
  int32_t x = 0;
  int32_t width;       // as arranged
  int32_t givenWidth;  // as created
  char16_t* caption = nullptr;
  CQelRibbonControl* firstItem = nullptr;
  CQelRibbonControl* lastItem = nullptr;
};

class CQelRibbonCategory {
 public:
  // Appended to the form's categories; tab width from the caption in the form's font.
  CQelRibbonCategory(CQelRibbonForm* form, const char16_t* caption);
  virtual ~CQelRibbonCategory();  // deletes its panels, unlinks itself, the form forgets it
  CQelRibbonCategory(const CQelRibbonCategory&) = delete;
  CQelRibbonCategory& operator=(const CQelRibbonCategory&) = delete;
  virtual void Paint(HDC dc, int clientWidth, int clientHeight);
  // Makes this the current category (its panels shown, OnCategoryChanged called) or, for false,
  // hides its panels when it is current.
  void Select(bool select);
  void Unlink();
  RECT TabRect() const;
  // The panel containing the point, or null.
  CQelRibbonPanel* PanelAt(int x, int y) const;

  CQelRibbonForm* form;
  CQelRibbonCategory* next = nullptr;
  CQelRibbonCategory* previous = nullptr;
  CQelRibbonPanel* firstPanel = nullptr;
  CQelRibbonPanel* lastPanel = nullptr;
  int32_t tabX = 0;
  int32_t tabWidth = 0;          // as laid out
  int32_t measuredTabWidth = 0;  // caption + 2 x tab padding
  char16_t* caption = nullptr;  // null for an empty caption
};

class CQelRibbonForm : public CQelUserCaptureForm {
 public:
  CQelRibbonForm();
  ~CQelRibbonForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PaintCaption(HDC dc, int width, int height) override;
  int CaptionHitTest(int x, int y, int width, int height) override;
  // Slots 15-17 reach every button of every category, the quick-access bar and the application menu.
  virtual void EnableCommand(int id, bool enabled);
  virtual void CheckCommand(int id, bool checked);
  // 0 or 1 from the first that knows the id, else kCommandUnknown.
  virtual uint8_t IsCommandChecked(int id);
  // Slot 18: called after the current category changed.
  virtual void OnCategoryChanged() {}

  // The usual layout: tabs from tabsLeft, each category's panels side by side (each arranged),
  // the quick-access buttons in a row. The owner calls it once the ribbon is built.
  void LayoutRibbon();
  // Places the tabs from tabsLeft, squeezed when their measured widths do not fit in the row
  // (which ends before the buttons of a maximised document window when those show); repaints the
  // row when a tab moved.
  void LayoutTabs();
  // Where the tab row ends: at the right margin, or before a maximised document's buttons.
  int TabRowRight();
  int BandHeight() const { return ribbon::BandHeight(metrics); }
  // False while the window is disabled (a modal form or box holds it off): the ribbon then looks
  // disabled as a whole, and nothing on it looks hot.
  bool TakesInput() const;
  RECT AppButtonRect() const;
  HFONT RibbonFont() const;
  void InvalidateRect(const RECT& rect);
  // Opens the application menu (returns when it closes).
  int ShowApplicationMenu();

  CQelRibbonCategory* quickAccessCategory = nullptr;
  bool altArmed = false;
  CImage* appButtonImages[3] = {nullptr, nullptr, nullptr};  // normal, hot, pressed; owned
  int32_t appButtonState = kAppButtonNormal;
  RibbonColors colors;
  ribbon::RibbonMetrics metrics;
  AppMenuColors appMenuColors;
  CQelRibbonCategory* firstCategory = nullptr;
  CQelRibbonCategory* lastCategory = nullptr;
  CQelRibbonCategory* currentCategory = nullptr;
  CQelRibbonCategory* hoveredCategory = nullptr;
  CQelRibbonPanel* hoveredPanel = nullptr;
  CQelRibbonControl* hoveredItem = nullptr;
  CQelRibbonControl* pressedItem = nullptr;
  CQelRibbonPanel* quickAccessPanel = nullptr;
  CQelRibbonMainMenu* applicationMenu = nullptr;

 private:
  void SetAppButtonState(int32_t state);
  CQelRibbonControl* ItemAt(int x, int y) const;
  CQelRibbonCategory* TabAt(int x, int y) const;
  void MouseMoved(int x, int y);
  void MouseLeft();
  // The window was disabled or enabled again: hover states dropped or taken from the cursor, the
  // band repainted.
  void EnabledChanged(bool enabled);
  // A reported key (QM_KEYDOWN, QM_KEYUP) was typed in a window this form owns, not in a document
  // window of its own (lParam: the window, null when unknown).
  bool IsOwnKey(LPARAM addressed) const;
  void PaintQuickAccessShape(HDC dc);
  template <typename Visit>
  void ForEachItem(Visit visit);
};
