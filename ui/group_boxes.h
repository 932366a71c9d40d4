// Group boxes: CQelGroupBox draws an etched frame with a caption and lays its children out inside
// it; CQelCheckGroupBox and CQelRadioGroupBox own check boxes or radio buttons in a grid of cells.
#pragma once
#include <vector>

#include "ui/container.h"

class CQelGroupBox : public CQelContainer {
 public:
  CQelGroupBox(CQelContainer* parent, const char16_t* caption, uint32_t positionCode, int width, int height);
  // The rectangle inside the frame, below the caption.
  void GetClientRect(RECT* rect) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 protected:
  CQelGroupBox() = default;
  void CreateBox(CQelContainer* parent, int controlId, const char16_t* caption, uint32_t positionCode, int width,
                 int height);

 private:
  void Paint();
};

// The items of a check or radio group box, laid out in columnCount columns. A caller adding many
// items raises updateCounter first; Arrange lowers it and lays everything out once.
class CQelItemGroupBox : public CQelGroupBox {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  // Index of the new item; laid out at once unless an update is open.
  int AddItem(const char16_t* text);
  void Arrange();

  int itemCount = 0;
  int updateCounter = 0;
  std::vector<CQelControl*> items;  // child windows: deleted with them
  int columnCount = 1;
  static constexpr int kItemWidth = 100;
  static constexpr int kItemHeight = 18;

 protected:
  virtual CQelControl* MakeItem(const char16_t* text) = 0;
  bool repaintOnArrange = false;
};

class CQelCheckGroupBox : public CQelItemGroupBox {
 public:
  CQelCheckGroupBox(CQelContainer* parent, const char16_t* caption, uint32_t positionCode, int width, int height);

 protected:
  CQelControl* MakeItem(const char16_t* text) override;
};

class CQelRadioGroupBox : public CQelItemGroupBox {
 public:
  CQelRadioGroupBox(CQelContainer* parent, int controlId, const char16_t* caption, uint32_t positionCode, int width,
                    int height);
  // Index of the first checked radio button, or -1.
  int GetItemIndex();

 protected:
  CQelControl* MakeItem(const char16_t* text) override;
};
