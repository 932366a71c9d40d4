// CQelSpdBtn: the flat speed button (image and/or text, hover and pressed frames, optional toggle,
// image strips with a frame per state).
#pragma once
#include "ui/buttons.h"

// Set by the own-caption form: speed buttons made afterwards draw over their parent.
extern bool g_transparentSpeedButtons;

class CQelSpdBtn : public CQelTitleControl {
 public:
  CQelSpdBtn(CQelContainer* parent, int commandId, int imageId, const char16_t* hintText, bool toggle, int width,
             int height, const char16_t* text, uint32_t positionCode, bool textBeside);
  ~CQelSpdBtn() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Takes ownership (null allowed); an image at least twice as wide as high is a strip of square frames.
  void SetImage(CImage* newImage);
  void SetDown(bool value);
  // The width its picture and caption need side by side (or one above the other) in its font; 0
  // without a caption (a picture button keeps the size it was given).
  int CaptionWidthNeeded() const;

  enum State : int32_t { kNormal = 0, kHot = 1, kDown = 2 };
  bool captured = false;
  bool down = false;
  CImage* image = nullptr;
  int32_t commandId;
  int32_t state = kNormal;
  bool toggle;
  bool textBeside;
  int32_t frameCount = 1;
  COLORREF hotColor = 0xFF6600;
  COLORREF baseColor = kTransparentColor;  // -1: the parent's background

 private:
  void SetState(int32_t value);
  void Paint();
  void DrawImage(HDC dc, int x, int y, bool enabled);
  int ImageWidth() const;
};
