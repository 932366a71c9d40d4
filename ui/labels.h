// The toolkit's own text controls: the label (transparent on gradients, sized from its text) and
// the information box (a framed, word-wrapped note on a pale yellow ground).
#pragma once
#include "ui/buttons.h"

// A width or height of this value is measured from the text.
constexpr int kMeasureFromText = static_cast<int>(0x80000000u);

class CQelLabel : public CQelTitleControl {
 public:
  // alignment: 0 centred, above 0 right, below 0 left.
  CQelLabel(CQelContainer* parent, const char16_t* text, uint32_t positionCode, bool stackNext, int width, int height,
            signed char alignment);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  signed char alignment;
  static constexpr int kDefaultWidth = 10;
  static constexpr int kDefaultHeight = 18;
};

class CQelInfoBox : public CQelTitleControl {
 public:
  // alignment: 0 centred, 1 right, anything else left.
  CQelInfoBox(CQelContainer* parent, const char16_t* text, uint32_t positionCode, int width, int height,
              uint8_t alignment);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  uint8_t alignment;
  COLORREF frameColor = 0;
  static constexpr COLORREF kBackColor = 0xCCFFFF;
  static constexpr int kMargin = 4;
};
