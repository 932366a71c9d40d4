// CMDISelectForm: the modal "Выберите окно" dialog listing the document windows of a frame's MDI
// client; a double click or Enter picks one, the arrows move in the list. CQelForm opens it on the
// window-list command.
#pragma once
#include "ui/form.h"

class CQelListBox;

class CMDISelectForm : public CQelForm {
 public:
  // The chosen index (in the MDI client's window order) is stored through `result`.
  CMDISelectForm(CQelForm* frame, int* result);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CQelListBox* listBox = nullptr;
  int* result;

 private:
  // The list's selection becomes the result and the dialog closes with OK; nothing without one.
  void ChooseSelected();
};

// Runs the window list of a frame form and activates the chosen document window; true when one was chosen.
bool ShowWindowList(CQelForm* frame);
