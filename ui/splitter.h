// Splitters: thin bars between docked children that resize their docked neighbour by dragging.
#pragma once
#include "ui/container.h"

class CQelSplitterBase : public CQelControl {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool dragging = false;
  int minimumSize = 10;
  int minimumPosition = 0;
  int endReserve = 0;

 protected:
  explicit CQelSplitterBase(bool vertical) : vertical(vertical) {}
  void DragTo(int mouse);
  void Paint();
  bool vertical;  // a vertical bar moves left and right
};

// For QEL_POS_LEFT or QEL_POS_RIGHT; with another code it paints but resizes nothing.
class CQelVSplitter : public CQelSplitterBase {
 public:
  CQelVSplitter(CQelContainer* parent, uint32_t positionCode);
};

// For QEL_POS_TOP or QEL_POS_BOTTOM.
class CQelHSplitter : public CQelSplitterBase {
 public:
  CQelHSplitter(CQelContainer* parent, uint32_t positionCode);
};

constexpr int kSplitterThickness = 6;
constexpr int kSplitterLength = 100;
constexpr int kVSplitterCursor = 10;
constexpr int kHSplitterCursor = 9;
