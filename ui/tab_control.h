// CQelTabControl: the toolkit's own tab control, a row of slanted tabs along the top edge with one
// page container per tab below them; only the active tab's page is visible.
#pragma once
#include <vector>

#include "ui/container.h"

class CQelTabControl : public CQelContainer {
 public:
  CQelTabControl(CQelContainer* parent, int width, int height, uint32_t positionCode);
  ~CQelTabControl() override;
  // The page area: below the tab row, inside the padding.
  void GetClientRect(RECT* rect) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // A tab choice reports itself on the button press; the release is no second command.
  void Click() override {}

  int AddTab(const char16_t* caption);
  // Removes the last tab (its caption and page); the active tab moves to the new last one when it was removed.
  void RemoveLastTab();
  void ResizeTabArrays();
  // Shows the tab's page; notifies nobody.
  void SetActiveTab(int index);
  // Index of the tab at a point of the client area (after the first painting), or -1.
  int HitTest(int x, int y) const;

  bool withPages = true;
  int32_t tabCount = 0;
  int32_t activeTab = -1;
  int32_t tabHeight = 20;
  std::vector<char16_t*> captions;
  std::vector<CQelContainer*> pages;
  std::vector<int32_t> tabRightEdges;
  COLORREF activeTabColor;
  COLORREF inactiveTabColor;
  COLORREF stripColor;
  COLORREF lineColor;
  COLORREF activeTextColor = 0x000000;
  COLORREF inactiveTextColor = 0x000000;

 private:
  void Paint();
};
