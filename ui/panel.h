// CQelPanel: the general container panel (padding, raised/sunken/flat frame, gradient from its
// parent's colour) and CQelSeparator, the one-pixel line between controls of a flow row.
#pragma once
#include "ui/container.h"

class CQelPanel : public CQelContainer {
 public:
  // frameStyle: above 0 raised, below 0 sunken, 0 none.
  CQelPanel(CQelContainer* parent, signed char frameStyle, uint32_t positionCode, int width, int height,
            bool gradient);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool flatFrame = false;
  signed char frameStyle;
  static constexpr int kLowGradientHeight = 45;  // gradient panels lower than this are toolbars
};

class CQelSeparator : public CQelControl {
 public:
  explicit CQelSeparator(CQelContainer* parent);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  static constexpr int kSideGap = 3;
};
