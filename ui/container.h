// CQelContainer: a control with children, docked to its edges, anchored on resize, or placed in
// rows by a flow cursor; CQelFlowCursor: the flow layout of one container.
#pragma once
#include "platform/layout_math.h"
#include "ui/control.h"

class CQelContainer;

// Places controls created with QEL_POS_AUTO in rows inside the container's layout rectangle.
// The arithmetic lives in layout::FlowState; this adds the windows.
class CQelFlowCursor : public layout::FlowState {
 public:
  explicit CQelFlowCursor(CQelContainer* owner);
  POINT Place(int width, int height);
  void NewLine();
  void BeginColumn(int width);
  void EndColumns();
  void BeginCenteredRows();
  void CenterRows();

  HWND marker = nullptr;
  CQelContainer* container;
};

class CQelContainer : public CQelControl {
 public:
  CQelContainer();
  ~CQelContainer() override;
  void GetClientRect(RECT* rect) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void Realign();  // slot 11

  CQelFlowCursor* GetFlowCursor();
  // True when a child asks for a drop shadow (computed once).
  bool HasShadowedChildren();
  // Paints what the container draws around its children: the shadows of shadow-flagged children.
  void PaintDecorations(HDC dc);

  int lastClientWidth = 0;
  int lastClientHeight = 0;
  CQelFlowCursor* flowCursor = nullptr;
  uint8_t shadowCache = kShadowUnknown;
  RECT layoutRect = {0, 0, 1000, 1000};
  RECT padding = {0, 0, 0, 0};

  static constexpr uint8_t kShadowUnknown = 255;
};
