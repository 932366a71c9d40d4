// Window-free arithmetic of the own-caption form: where its painted bar counts as caption, icon or
// client for the window manager, and where its caption buttons go.
#pragma once

namespace caption {

// Hit-test answers (the window manager's HT* codes); kHitUndecided leaves it to the default handling.
constexpr int kHitUndecided = -2;
constexpr int kHitClient = 1;
constexpr int kHitCaption = 2;
constexpr int kHitSystemMenu = 3;

// The edge strip (pixels) that stays with the sizing border at the top and left of the bar.
constexpr int kEdgeStrip = 4;
// WM_NCHITTEST measures y from a frame this much below the window rectangle's top (a Windows 10
// frame; Wine's is thinner, so tests use synthetic coordinates).
constexpr int kHitTestFrameAllowance = 8;
// The system buttons keep this much free space at the right end of the bar.
constexpr int kButtonsRightInset = 4;
// The three buttons of a maximized MDI child, right to left under the bar.
constexpr int kChildButtonWidth = 25;
constexpr int kChildButtonHeight = 20;
constexpr int kChildButtonsRightOffset = 29;

// x and y relative to the window's top-left corner (y already reduced by the frame allowance).
// Right of the edge strip: the top strip is border, the icon box is the system menu; anything else
// is caption over the bar's height.
int CaptionHitTest(int x, int y, int captionHeight, int iconSize);

// The ribbon form's override: the application button and the quick-access bar (up to half a bar
// height past its right end) take ordinary mouse messages; elsewhere CaptionHitTest decides.
int RibbonCaptionHitTest(int x, int y, int captionHeight, int iconSize, int quickAccessLeft, int quickAccessWidth,
                         int quickAccessHeight);

// Places the close, maximize and minimize buttons (in this order) from the right: a width below 0
// marks a missing button, which takes no place. A narrow form places them at negative x.
struct CaptionButtonPlaces {
  int x[3];              // left edge of each button (0 for a missing one)
  int buttonsWidth;      // client width minus the leftmost button's x
  int childX[3];         // the child close, restore and minimize buttons
};
CaptionButtonPlaces PlaceCaptionButtons(int clientWidth, const int widths[3]);

}  // namespace caption
