// CQelLengthBar: a range bar with a stretchable thumb choosing the visible part [low, high] of
// [minimum, maximum]; it tells its owner form with WM_COMMAND(id, bar) whenever the mouse changes it.
#pragma once
#include "platform/layout_math.h"
#include "ui/control.h"

class CQelLengthBar : public CQelControl {
 public:
  CQelLengthBar();
  ~CQelLengthBar() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Length along the bar in pixels, and the thumb for the current values (clamps low and high).
  int GetTrackLength();
  layout::ThumbSpan GetThumb();

  int dragPart = -1;
  int grabOffset = 0;
  double minimum = 0, maximum = 100;
  double low = 0, high = 100;
  bool vertical = false;
  bool inverted = false;
  COLORREF color;

 private:
  layout::RangeState State() const;
  void Store(const layout::RangeState& state);
  void Paint(HDC dc);
  void Notify();
};
