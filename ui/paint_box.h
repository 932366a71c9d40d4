// CQelPaintBox: an empty control its owner form paints on QM_PAINT, with a use-counted DC;
// CQelImageBox: a paint box showing an owned image at its own size or fitted, drawn over by the owner.
#pragma once
#include "ui/control.h"

class CQelContainer;
class CImage;

class CQelPaintBox : public CQelControl {
 public:
  CQelPaintBox(CQelContainer* parent, int, uint32_t positionCode, int width, int height);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Paint();  // slot 11

  // During WM_PAINT the BeginPaint DC; otherwise the window's DC, released by the last ReleaseDC.
  HDC GetDC();
  void ReleaseDC();

  HDC currentDC = nullptr;
  int32_t dcUseCount = 0;
};

class CQelImageBox : public CQelPaintBox {
 public:
  CQelImageBox(CQelContainer* parent, uint32_t positionCode, int width, int height, bool autoSize, bool fit);
  ~CQelImageBox() override;
  void Paint() override;
  // Takes ownership (null allowed).
  void SetImage(CImage* newImage);

  CImage* image = nullptr;
  bool autoSize;
  bool fit;
};
