// CQelUserCaptureForm: a top-level form without the system caption. It paints its own caption bar
// across the top of the client area, places its own close, maximize and minimize speed buttons,
// answers the hit test so that the bar drags the window, and carries three buttons that close,
// restore and minimize the active maximized MDI child. The ribbon form builds on it.
#pragma once
#include <string>

#include "platform/caption_math.h"
#include "ui/form.h"

class CQelSpdBtn;

// The caption buttons' pictures.
constexpr int kCloseImageId = 102;
constexpr int kMaximizeImageId = 112;
constexpr int kMinimizeImageId = 113;
constexpr int kRestoreImageId = 119;
// The form's window style: a popup with a sizing frame and a minimize box, no system caption (the
// maximised form carries the caption style instead of its frame).
constexpr DWORD kUserCaptionStyle = 0x82060000;
constexpr int kUserCaptionFormWidth = 800;
constexpr int kUserCaptionFormHeight = 600;
// The program's main window is found by this title (and the framework's class).
constexpr char16_t kMainFormTitle[] = u"Тавлек 2023";
constexpr int kMinimumTrackSize = 400;
constexpr int kMaximumTrackExtra = 16;  // the maximum tracking size exceeds the work area by this much
constexpr int kTitleLength = 256;       // characters of the title read for painting
// The outline of the minimised form's box, which sets it off from whatever lies around it.
constexpr COLORREF kMinimisedOutlineColour = 0x8B4215;

enum CaptionTitleAlignment : int32_t { kTitleCentred = 0, kTitleRight = 1, kTitleLeft = 2 };

class CQelUserCaptureForm : public CQelForm {
 public:
  CQelUserCaptureForm();
  ~CQelUserCaptureForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Slot 13: paints the bar over the full client width (the ribbon form's override uses the height),
  // in the active colours while the program is the active one.
  virtual void PaintCaption(HDC dc, int width, int height);
  // Slot 14: x and y relative to the window's top-left corner, y already reduced by the frame
  // allowance; HTCAPTION, HTSYSMENU, HTCLIENT or caption::kHitUndecided for the default handling.
  virtual int CaptionHitTest(int x, int y, int width, int height);

  // Creates the window "Тавлек 2023" (800 x 600, placed by the system) and the six caption buttons;
  // the first form created becomes g_mainForm. Speed buttons created afterwards are transparent.
  void Create();
  // Places the system buttons from the right edge and the child buttons under the bar; swaps the
  // maximize button's picture and hint when the maximized state changed since the last call.
  void LayoutCaptionButtons();
  // Repaints the bar (later, through WM_PAINT).
  void InvalidateCaption();
  // Repaints the bar when the window's text has changed since it last looked. The text changes
  // behind the form's back too: the MDI client writes "title - [document]" into it while a
  // document is maximized, and only redraws the frame, which this form does not have.
  void FollowTitle();
  // Draws the bar, and the active document's caption, again where the program's place in front
  // differs from how they were drawn: Wine tells the program nothing when the front comes back to
  // its window while the window stayed its active one (another program's window that had the front
  // went meanwhile).
  void FollowCaptionActivation();
  // Whether the bar shows the active colours: while the program is the active one and the form
  // is not held off by a modal form or box.
  bool CaptionActive() const;
  // What the minimised form's box shows: the active document's name first (the box is narrow, and
  // the name is what tells two minimised programs apart), then the program's title.
  std::u16string MinimisedTitle() const;

  bool maximized = false;
  int32_t maximizeImageId = 0;
  int32_t restoreImageId = 0;
  CQelSpdBtn* closeButton = nullptr;
  CQelSpdBtn* maximizeButton = nullptr;
  CQelSpdBtn* minimizeButton = nullptr;
  CQelSpdBtn* childCloseButton = nullptr;
  CQelSpdBtn* childRestoreButton = nullptr;
  CQelSpdBtn* childMinimizeButton = nullptr;
  COLORREF activeCaptionColor = 0xFFFFFF;
  COLORREF activeCaptionTextColor = 0x000000;
  COLORREF inactiveCaptionColor = 0xFFFFFF;
  COLORREF inactiveCaptionTextColor = 0xC0C0C0;
  int32_t captionButtonWidth;
  int32_t captionButtonHeight;
  int32_t captionHeight;
  int32_t titleLeftMargin = 0;   // the main window sets it past its quick-access bar
  int32_t titleRightMargin = 0;
  int32_t captionButtonsWidth = 0;
  int32_t titleAlignment = kTitleCentred;
  int32_t iconSize;              // 0 or less: no icon
  std::u16string followedTitle;  // the window's text when FollowTitle last looked
  bool captionDrawnActive = false;  // how PaintCaption last drew the bar

 protected:
  // True when a mouse message belongs to the click that restored the minimised form: its release
  // and, within the double-click time, a second press at that place. They are taken by the form,
  // as the window they would otherwise reach (what lies under the box in the restored window, the
  // quick-access bar among them) was not shown when the user clicked. Called first by every
  // override of WndProc that handles mouse messages.
  bool TakesRestoringClick(UINT message);

 private:
  void ShowChildButtons();
  bool HandleChildButton(HWND button);
  // The caption style and the frame follow the maximised state: maximised, the form carries the
  // caption style and no frame (see FollowMaximised in the source).
  void FollowMaximised();
  bool FramelessMaximised() const;
  // The frame a restored form has on each side.
  SIZE FrameWidth() const;
  // The minimised form (without a window manager the system leaves it on the screen as a small box
  // of the form's frame, which the form paints and answers itself).
  bool HandleMinimised(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
  void PaintMinimised();
  void RestoreByClick(POINT at);  // at: the press, on the screen
  void EndRestoringClick();
  // The keyboard leaves the form's hidden windows while it is minimised; coming back, the active
  // document is active again and the keyboard back where it was. Coming back ends with the form
  // restored and active, in either order: a window manager restores a window before it activates
  // it, or activates it while still minimised.
  void FollowMinimised(bool minimised);
  void FollowActivation(WPARAM activation);  // of WM_ACTIVATE
  void ComeBackActive();
  void DrawTitle(HDC dc, const wchar_t* title, RECT r, UINT alignment, bool active);

  bool restoringClick = false;      // the restoring click's presses are still being taken
  POINT restoringClickAt = {0, 0};  // where it was, on the screen
  // The window that had the keyboard when the form was last deactivated or minimised: a window
  // manager deactivates a window before it minimises it, which leaves no focus to keep then.
  HWND focusBeforeMinimised = nullptr;
  bool wasMinimised = false;
  bool comingBack = false;  // restored from minimised, and not yet active since
};
