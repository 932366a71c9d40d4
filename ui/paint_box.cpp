// Paint box (QM_PAINT to the owner, nested DC use) and image box (fitted drawing, margins).
#include "ui/paint_box.h"

#include "ui/container.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/qel_messages.h"

// Leaves the drawing to the owner form, which gets QM_PAINT with the box's window handle in
// lParam. WM_PAINT stores its DC in currentDC for the length of Paint, and nested GetDC calls
// share it. Outside painting, the first GetDC fetches a window DC and the matching last ReleaseDC
// gives it back. The image box replaces Paint to draw its margins and picture first, then lets the
// owner draw on top.
CQelPaintBox::CQelPaintBox(CQelContainer* parent, int, uint32_t positionCode, int width, int height) {
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, positionCode, width, height, parent);
}

LRESULT CQelPaintBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message != WM_PAINT) return CQelControl::WndProc(message, wParam, lParam);
  PAINTSTRUCT paint;
  currentDC = BeginPaint(hwnd, &paint);
  // The paint cycle holds one use itself, so balanced GetDC and ReleaseDC calls never bring the
  // count to 0 and pass the BeginPaint DC to ::ReleaseDC.
  dcUseCount = 1;
  try {
    Paint();
  } catch (...) {
    // The owner's drawing failed; the paint cycle still ends.
  }
  EndPaint(hwnd, &paint);
  currentDC = nullptr;
  dcUseCount = 0;
  return 0;
}

void CQelPaintBox::Paint() {
  SendMessageW(GetOwnerForm(hwnd), QM_PAINT, 0, reinterpret_cast<LPARAM>(hwnd));
}

HDC CQelPaintBox::GetDC() {
  if (dcUseCount == 0) currentDC = ::GetDC(hwnd);
  ++dcUseCount;
  return currentDC;
}

void CQelPaintBox::ReleaseDC() {
  if (dcUseCount <= 0) return;
  if (--dcUseCount == 0) {
    ::ReleaseDC(hwnd, currentDC);
    currentDC = nullptr;
  }
}

CQelImageBox::CQelImageBox(CQelContainer* parent, uint32_t positionCode, int width, int height, bool size, bool fitted)
    : CQelPaintBox(parent, 0, positionCode, width, height), autoSize(size), fit(fitted) {}

CQelImageBox::~CQelImageBox() {
  delete image;
  image = nullptr;
}

void CQelImageBox::SetImage(CImage* newImage) {
  delete image;
  image = newImage;
  // The window takes the image's pixel size but keeps its position, as SWP_NOMOVE makes the two
  // zeros ignored.
  if (image && autoSize && hwnd) {
    SetWindowPos(hwnd, nullptr, 0, 0, image->GetWidth(), image->GetHeight(), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Repaint(true);
}

void CQelImageBox::Paint() {
  HDC dc = GetDC();
  SetStretchBltMode(dc, HALFTONE);
  // Without a drawable image nothing is filled and the owner gets no QM_PAINT. The size checks
  // also keep the MulDiv divisors below above zero.
  if (!image || image->IsNull() || image->GetWidth() <= 0 || image->GetHeight() <= 0) {
    ReleaseDC();
    return;
  }
  RECT r;
  GetClientRect(&r);
  const int cw = r.right - r.left, ch = r.bottom - r.top;
  int w = image->GetWidth(), h = image->GetHeight(), x = r.left, y = r.top;
  if (fit) {
    w = cw;
    // Fits the width first, then the height if that is too tall. A 200 x 100 image in a 100 x 40
    // box gives h = 50, which exceeds 40, so h = 40, w = 80 and x = 10.
    h = MulDiv(cw, image->GetHeight(), image->GetWidth());
    if (h > ch) {
      h = ch;
      w = MulDiv(ch, image->GetWidth(), image->GetHeight());
    }
    x = r.left + (cw - w) / 2;
    y = r.top + (ch - h) / 2;
  }
  HBRUSH brush = CreateSolidBrush(backColor);
  // Left, top, bottom and right margins, leaving out the image area so it is not painted twice. An
  // unfitted image larger than the box yields empty or inverted strips, which the loop skips.
  const RECT strips[] = {{r.left, r.top, x, r.bottom}, {x, r.top, x + w, y}, {x, y + h, x + w, r.bottom},
                         {x + w, r.top, r.right, r.bottom}};
  for (const RECT& strip : strips) {
    if (strip.right > strip.left && strip.bottom > strip.top) FillRect(dc, &strip, brush);
  }
  DeleteObject(brush);
  image->Draw(dc, x, y, w, h);
  // Sent while this method still holds its DC use, so an owner calling GetDC on the box draws into
  // the same DC, over the image.
  SendMessageW(GetOwnerForm(hwnd), QM_PAINT, 0, reinterpret_cast<LPARAM>(hwnd));
  ReleaseDC();
}
