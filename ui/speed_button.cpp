// Speed button: states from the mouse and SetDown, frames by state, image strips, disabled look.
#include "ui/speed_button.h"

#include <algorithm>
#include <vector>

#include "model/text.h"
#include "ui/caption_fit.h"
#include "ui/container.h"
#include "ui/draw_helpers.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/image_prepare.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"

// Draws a flat button from two separate facts: state, the look of the moment (normal, hot or
// down), and down, the latch of a toggle that outlasts the mouse. Mouse messages and SetDown
// change them and ask for a repaint; Paint then lays a tinted frame, the picture and the caption
// over one another. A press sets captured, and only a release that finds it set can change the
// latch. CaptionWidthNeeded and Paint share the margins, so a change to the layout in one must be
// made in the other.
bool g_transparentSpeedButtons = false;

namespace {

// A caption beside the picture: the picture's left margin and the gap after it; the caption
// keeps the same margin on its right.
constexpr int kBesideImageLeft = 8, kBesideTextGap = 8;
// A caption under the picture (or alone): its margin on each side.
constexpr int kCentredTextMargin = 4;

}  // namespace

CQelSpdBtn::CQelSpdBtn(CQelContainer* parent, int command, int imageId, const char16_t* hintText, bool isToggle,
                       int width, int height, const char16_t* text, uint32_t positionCode, bool beside)
    : commandId(command), toggle(isToggle), textBeside(beside) {
  backColor = kTransparentColor;
  if (imageId != 0) {
    // A failed load leaves the button without a picture, which the measuring and painting code
    // allows for.
    if (CImage* loaded = CreateImageFromResource(imageId)) SetImage(loaded);
  }
  SetHintText(hintText);
  // A gradient parent must show through the button, so it gets the transparent style even when the
  // global switch is off.
  const DWORD exStyle = (parent && parent->gradient) || g_transparentSpeedButtons ? WS_EX_TRANSPARENT : 0;
  Create(exStyle, nullptr, text, WS_CHILD | WS_VISIBLE, positionCode, width, height, parent);
  if (hwnd) SetWindowLongW(hwnd, GWL_ID, commandId);
}

CQelSpdBtn::~CQelSpdBtn() {
  delete image;
  image = nullptr;
}

// The old image is deleted first, so newImage must not be the one already held. Nothing is
// repainted here.
void CQelSpdBtn::SetImage(CImage* newImage) {
  delete image;
  image = newImage;
  frameCount = 1;
  if (image && image->GetHeight() > 0 && image->GetWidth() >= 2 * image->GetHeight()) {
    // Whole division gives the number of frames: 64x16 has 4, while 31x16 misses the test above
    // and stays a single picture.
    frameCount = image->GetWidth() / image->GetHeight();
  }
  PrepareImage(image);
}

// Changes the latch from code, with no click involved. Clearing it on a hovered button gives the
// normal look, not the hot one, until another mouse message changes the state.
void CQelSpdBtn::SetDown(bool value) {
  if (value == down) return;
  if (value) {
    if (state != kDown) {
      state = kDown;
      down = true;
    }
  } else if (state != kNormal) {
    state = kNormal;
    down = false;
  }
  Repaint(true);
}

// Changes the look alone, never the latch, and repaints only on a real change, so repeated mouse
// messages cause no flicker.
void CQelSpdBtn::SetState(int32_t value) {
  if (state == value) return;
  state = value;
  Repaint(true);
}

LRESULT CQelSpdBtn::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // A second click soon after the first on the same spot comes as a double click: for a button it
  // is a press like any other, as a standard button takes it (a toggle opened and closed again).
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  switch (message) {
    case QM_MOUSEENTER:
      SetState(kHot);
      break;
    case QM_MOUSELEAVE:
      // A latched toggle goes back to its pressed look when the mouse leaves; hovering had
      // replaced it with the hot one.
      if (down) {
        SetState(kDown);
      } else {
        SetState(kNormal);
      }
      break;
    case WM_LBUTTONDOWN:
      captured = true;
      SetState(kDown);
      break;
    case WM_LBUTTONUP: {
      if (!captured) return 0;  // a release without a press on this button is no click
      RECT r;
      ::GetClientRect(hwnd, &r);
      // The coordinates are read as signed: with the mouse captured, a release left of or above
      // the button gives negative values, which as unsigned words would be large positive ones.
      const POINT p = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const bool inside = PtInRect(&r, p) != FALSE;
      // Dragging off the button before the release cancels the click: the latch keeps its value
      // and the look returns to it.
      if (toggle) {
        if (inside) {
          down = !down;
          SetState(down ? kDown : kHot);
        } else {
          SetState(down ? kDown : kNormal);
        }
      } else {
        // A button that is no toggle does not stay down: a release clears even a latch set through
        // SetDown.
        down = false;
        SetState(inside ? kHot : kNormal);
      }
      captured = false;
      // Released under the mouse, the button looks hovered whether or not the timer saw the mouse
      // come (it does not follow it while the press holds the capture).
      if (inside) TakeHover(this);
      break;
    }
    case WM_PAINT:
      Paint();
      return 0;
    default:
      break;
  }
  // The base class gets the release after the latch and look are updated, so whatever it does sees
  // the new values.
  return CQelControl::WndProc(message, wParam, lParam);
}

// A grey copy of an indexed image for the disabled look: each palette channel c becomes
// (c - 208) / 4 + 208 (0 -> 156, 208 -> 208, 255 -> 219); the top-left colour keys out.
static void DrawGreyCopy(const CImage& source, HDC dc, int x, int y) {
  // Works on a copy because changing the palette would grey the button's own image for good. Only
  // images of 8 bits per pixel or fewer come here; deeper ones have no palette to shade.
  CImage grey;
  if (!grey.Create(source.GetWidth(), source.GetHeight(), source.GetBPP())) return;
  // Rounds up to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes. Rows are copied one by
  // one through their addresses, so the padding and direction of the rows do not matter.
  const int rowBytes = (source.GetWidth() * source.GetBPP() + 7) / 8;
  for (int row = 0; row < source.GetHeight(); ++row) {
    std::copy_n(static_cast<const BYTE*>(source.GetPixelAddress(0, row)), rowBytes,
                static_cast<BYTE*>(grey.GetPixelAddress(0, row)));
  }
  const int entries = source.GetMaxColorTableEntries();
  std::vector<RGBQUAD> table(static_cast<size_t>(entries));
  source.GetColorTable(0, static_cast<UINT>(entries), table.data());
  // Subtracting 48 equals adding 208 modulo 256: for 0, -52 - 48 = -100, which the mask turns into
  // 156.
  auto shade = [](BYTE c) { return static_cast<BYTE>(((c - 208) / 4 - 48) & 0xFF); };
  for (RGBQUAD& q : table) {
    q.rgbRed = shade(q.rgbRed);
    q.rgbGreen = shade(q.rgbGreen);
    q.rgbBlue = shade(q.rgbBlue);
  }
  grey.SetColorTable(0, static_cast<UINT>(entries), table.data());
  // Read after the new table is set, so the key is a shaded colour and can match the shaded
  // entries. The search is needed because SetTransparentColor takes a palette index, not a colour.
  const COLORREF key = grey.GetPixel(0, 0);
  for (int i = 0; i < entries; ++i) {
    if (RGB(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue) == key) {
      grey.SetTransparentColor(i);
      break;
    }
  }
  grey.Draw(dc, x, y);
}

// Needs a loaded image; Paint checks this. In a strip, frame 0 is the normal look, frame 1 the
// disabled and frame 2 the hot one. A pressed button uses frame 0, as does a hovered one whose
// strip has only two frames.
void CQelSpdBtn::DrawImage(HDC dc, int x, int y, bool enabled) {
  const int h = image->GetHeight();
  if (frameCount >= 2) {
    const int fw = image->GetWidth() / frameCount;
    int frame = 0;
    if (!enabled) {
      frame = 1;
    } else if (state == kHot && frameCount >= 3) {
      frame = 2;
    }
    // For a hot 48x16 strip the frames are 16 wide, and the source runs from x 32 to 48.
    const RECT source = {frame * fw, 0, frame * fw + fw, h};
    const RECT destination = {x, y, x + fw, y + h};
    image->Draw(dc, destination, source);
  } else if (enabled) {
    if (image->GetBPP() > 8) {
      image->AlphaBlend(dc, x, y, 255);
    } else {
      image->Draw(dc, x, y);
    }
  } else if (image->GetBPP() > 8) {
    // With no disabled frame to use, a deep image is faded to about a quarter of its opacity (64
    // of 255).
    image->AlphaBlend(dc, x, y, 64);
  } else {
    DrawGreyCopy(*image, dc, x, y);
  }
}

int CQelSpdBtn::ImageWidth() const {
  if (!image) return 0;
  return frameCount >= 2 ? image->GetWidth() / frameCount : image->GetWidth();
}

// With a 16-pixel picture and a 50-pixel caption, side by side needs 8 + 16 + 8 + 50 + 8 = 90; one
// above the other needs 50 + 2 * 4 = 58.
int CQelSpdBtn::CaptionWidthNeeded() const {
  const int length = hwnd ? GetWindowTextLengthW(hwnd) : 0;
  if (length <= 0) return 0;
  std::vector<wchar_t> text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), length + 1);
  const int textWidth = TextWidthInFont(font ? font->handle : nullptr, text.data(), length);
  if (textBeside)
    return (image ? kBesideImageLeft + ImageWidth() + kBesideTextGap : 0) + textWidth + kBesideImageLeft;
  return std::max(ImageWidth(), textWidth) + 2 * kCentredTextMargin;
}

void CQelSpdBtn::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT r;
  ::GetClientRect(hwnd, &r);
  const bool enabled = IsWindowEnabled(hwnd) != FALSE;
  // -1 means no frame. A hovered toggle that is latched gets 64, between the plain hover's 32 and
  // the pressed 128, so both facts stay visible.
  int opacity = -1;
  if (state == kDown) opacity = 128;
  if (state == kHot) opacity = down ? 64 : 32;
  COLORREF base = baseColor;
  // The transparent marker is no real colour to blend with, so the parent's background stands in,
  // and the system's button face where the parent has none either.
  if (opacity >= 0 && base == kTransparentColor) {
    CQelControl* parent = GetQelObject(GetParent(hwnd));
    base = parent ? parent->backColor : GetSysColor(COLOR_BTNFACE);
    if (base == kTransparentColor) base = GetSysColor(COLOR_BTNFACE);
  }
  if (opacity >= 0) {
    HPEN pen = CreatePen(PS_SOLID, 1, hotColor);
    HBRUSH brush = CreateSolidBrush(BlendColor(base, hotColor, opacity));
    HGDIOBJ savedPen = SelectObject(dc, pen), savedBrush = SelectObject(dc, brush);
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    // The old pen and brush go back first, since GDI objects must not be deleted while selected.
    SelectObject(dc, savedPen);
    SelectObject(dc, savedBrush);
    DeleteObject(pen);
    // In the normal state with no base colour, nothing is filled and the existing background
    // stays.
    DeleteObject(brush);
  } else if (baseColor != kTransparentColor) {
    HBRUSH brush = CreateSolidBrush(baseColor);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  }

  std::vector<wchar_t> text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
  GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()));
  HGDIOBJ savedFont = SelectObject(dc, font->handle);
  SIZE textSize = {0, 0};
  if (text[0]) GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size() - 1), &textSize);
  const int imageWidth = ImageWidth();
  const int imageHeight = image ? image->GetHeight() : 0;
  const int clientHeight = r.bottom - r.top;
  // Side by side, the taller part sets the height; stacked, both count with a gap of 2. In a
  // client height of 60, a 24-pixel picture and a 14-pixel caption take 40, so the picture starts
  // at 10 and the caption at 36.
  const int contentHeight = textBeside ? std::max<int>(textSize.cy, imageHeight) : textSize.cy + 2 + imageHeight;
  const int contentTop = (clientHeight - contentHeight) / 2;
  if (image && !image->IsNull()) {
    const int x = textBeside ? kBesideImageLeft : (r.right - imageWidth) / 2;
    const int y = textBeside ? (clientHeight - imageHeight) / 2 : contentTop;
    DrawImage(dc, x, y, enabled);
  }
  if (text[0]) {
    ::SetTextColor(dc, enabled ? textColor : BlendColor(backColor, 0x000000, 64));
    // Keeps the text from painting a box of background colour over the frame's tint.
    SetBkMode(dc, TRANSPARENT);
    if (textBeside) {
      const int x = image ? kBesideImageLeft + imageWidth + kBesideTextGap : 0;
      TextOutW(dc, x, (clientHeight - textSize.cy) / 2, text.data(), static_cast<int>(text.size() - 1));
    } else {
      const int y = image ? contentTop + imageHeight + 2 : contentTop;
      TextOutW(dc, (r.right - textSize.cx) / 2, y, text.data(), static_cast<int>(text.size() - 1));
    }
  }
  SelectObject(dc, savedFont);
  EndPaint(hwnd, &paint);
}
