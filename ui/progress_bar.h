// CQelProgressBar: a percentage bar drawn by the toolkit (the text turns into the back colour
// where the bar covers it).
#pragma once
#include "ui/control.h"

class CQelContainer;

class CQelProgressBar : public CQelControl {
 public:
  CQelProgressBar(CQelContainer* parent, uint32_t positionCode, int width);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t position = 0;
  COLORREF barColor = 0xFF0000;
  static constexpr int kHeight = 22;
};
