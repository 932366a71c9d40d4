// The captioned system controls: push buttons (with a modal result), the image button, check
// boxes and radio buttons, all "BUTTON" windows subclassed by the toolkit.
#pragma once
#include "ui/control.h"

class CQelContainer;
class CImage;

// The push buttons' window procedure: closing by modal result, Escape, Enter on the focused button.
LRESULT PushButtonWndProc(CQelControl* button, int modalResult, UINT message, WPARAM wParam, LPARAM lParam);

// Base of the controls that show a caption; it adds nothing.
class CQelTitleControl : public CQelControl {};

class CQelButton : public CQelTitleControl {
 public:
  CQelButton() = default;
  CQelButton(CQelContainer* parent, const char16_t* text, uint8_t buttonStyle, int controlId, uint32_t positionCode,
             int width, int height, const char16_t* hintText, int modalResult);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int modalResult = 0;
};

// A push button that always shows image resource 115; it never closes a form.
class CQelImageButton : public CQelTitleControl {
 public:
  CQelImageButton(CQelContainer* parent, const char16_t* text, int, int, int, int width, int height,
                  const char16_t* hintText);
  ~CQelImageButton() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int modalResult = 0;
  CImage* image = nullptr;
  static constexpr int kImageId = 115;
};

// Colour handling shared by the wrapped controls with an editable value: a solid brush of the
// back colour answers QM_CTLCOLOR.
class SolidBackground {
 public:
  ~SolidBackground();
  void Set(COLORREF color);
  // Colours the DC and returns the brush (0 without one) for QM_CTLCOLOR.
  LRESULT Answer(HDC dc, COLORREF text, COLORREF back) const;
  HBRUSH brush = nullptr;
};

// Not an automatic check box: only Click changes its state.
class CQelCheckBox : public CQelTitleControl {
 public:
  CQelCheckBox(CQelContainer* parent, const char16_t* text, bool checked, int controlId, uint32_t positionCode,
               int width, int height);
  void SetBackColor(COLORREF color) override;
  void Click() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool IsChecked() { return Send(BM_GETCHECK) == BST_CHECKED; }

  SolidBackground background;
};

// Exclusive among every radio sibling of its parent (there are no groups within a parent).
class CQelRadio : public CQelTitleControl {
 public:
  CQelRadio(CQelContainer* parent, const char16_t* text, int controlId, uint32_t positionCode, int width);
  void SetBackColor(COLORREF color) override;
  void Click() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  bool IsChecked() { return Send(BM_GETCHECK) == BST_CHECKED; }

  SolidBackground background;
  static constexpr int kHeight = 18;
};
