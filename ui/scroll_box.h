// CQelScrollBox: a container whose children scroll inside it, with scroll bars sized to the
// extent of its visible children.
#pragma once
#include "ui/container.h"

class CQelScrollBox : public CQelContainer {
 public:
  CQelScrollBox(CQelContainer* parent, uint32_t positionCode, int width, int height);
  // The whole scrollable area (or the visible one when that is larger): children lay out over it.
  void GetClientRect(RECT* rect) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void UpdateScrollRange();
  void SetScrollExtent(int contentWidth, int contentHeight);
  void ScrollTo(int x, int y);
  // Content extent of a bar: its range maximum minus minimum.
  int GetExtent(int bar);

  int scrollX = 0;
  int scrollY = 0;
  bool autoRange = true;
  static constexpr int kPadding = 8;
};
