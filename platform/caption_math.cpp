// Own-caption form arithmetic (see caption_math.h).
#include "platform/caption_math.h"

namespace caption {

// Turns a point into a hit-test answer and a client width into button positions, from the
// arguments and the header's constants alone. The ribbon test claims its own area first, then
// falls back to the plain one.
int CaptionHitTest(int x, int y, int captionHeight, int iconSize) {
  if (x > kEdgeStrip) {
    if (y < kEdgeStrip) return kHitUndecided;
    if (x < iconSize + kEdgeStrip && y < iconSize) return kHitSystemMenu;
  }
  return y >= kEdgeStrip && y < captionHeight ? kHitCaption : kHitUndecided;
}

int RibbonCaptionHitTest(int x, int y, int captionHeight, int iconSize, int quickAccessLeft, int quickAccessWidth,
                         int quickAccessHeight) {
  // With quickAccessLeft 40, width 100 and height 24, x from 4 to 151 is client.
  if (y >= kEdgeStrip && y < captionHeight && x >= kEdgeStrip &&
      x < quickAccessLeft + quickAccessWidth + quickAccessHeight / 2) {
    return kHitClient;
  }
  return CaptionHitTest(x, y, captionHeight, iconSize);
}

CaptionButtonPlaces PlaceCaptionButtons(int clientWidth, const int widths[3]) {
  CaptionButtonPlaces places = {};
  int x = clientWidth - kButtonsRightInset;
  for (int i = 0; i < 3; ++i) {
    if (widths[i] < 0) continue;
    // For client width 800 and widths 30, -1, 20, x starts at 796; the places become 766, 0 and
    // 746, and buttonsWidth 54.
    x -= widths[i];
    places.x[i] = x;
  }
  places.buttonsWidth = clientWidth - x;
  for (int i = 0; i < 3; ++i) places.childX[i] = clientWidth - kChildButtonsRightOffset - i * kChildButtonWidth;
  return places;
}

}  // namespace caption
