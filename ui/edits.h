// The edit family: CQelCustomEdit (colours, Ctrl+A, typed characters shown to the owner form),
// the single-line CQelEdit and the multi-line CQelMemo.
#pragma once
#include "ui/buttons.h"

class CQelCustomEdit : public CQelControl {
 public:
  CQelCustomEdit();
  void SetBackColor(COLORREF color) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A new heap copy of the text (the caller frees it), or null when the text is empty.
  char16_t* GetText();
  void SetSelection(int start, int end);

  SolidBackground background;
  // A single-line field: the focus given by a dialog's opening, by Tab or by a program selects its
  // whole text, so that typing replaces it; a click into the field places the caret.
  bool selectAllOnFocus = false;

 private:
  bool focusByClick = false;  // the field's own button-down is giving it the focus
};

class CQelEdit : public CQelCustomEdit {
 public:
  CQelEdit() { selectAllOnFocus = true; }
  CQelEdit(CQelContainer* parent, int, uint32_t positionCode, int width, int height, bool readOnly, int maxLength);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CQelCustomMemo : public CQelCustomEdit {
 public:
  CQelCustomMemo(bool wantReturn, bool wantTab) : wantReturn(wantReturn), wantTab(wantTab) {}
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  bool wantReturn;
  bool wantTab;
};

class CQelMemo : public CQelCustomMemo {
 public:
  CQelMemo(CQelContainer* parent, int, uint32_t positionCode, int width, int height, int maxLength, bool wordWrap,
           bool readOnly, bool wantReturn, int, bool wantTab);
  // Appends at the end with undo allowed; null does nothing.
  void AppendText(const char16_t* text);
};
