// The view point's naming dialog: the name must be given and free over the whole scheme tree.
#pragma once
#include "ui/form.h"  // <windows.h> before any block header, as everywhere in the program

#include "model/block.h"

class CQelEdit;

namespace blk {

class Point;

// Control id of the dialog's OK button: the name is checked before the dialog closes.
constexpr int kPointDialogOk = 20480;

class PointPropDialog : public CQelForm {
 public:
  PointPropDialog(Point* point, ChangeCallback onChange, void* userValue);
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  Point* point;
  ChangeCallback onChange;
  void* userValue;
  CQelEdit* nameEdit = nullptr;
  bool accepted = false;

 private:
  // OK: refuses an empty or taken name with a message and keeps the dialog open; otherwise names
  // the point, fits its width and closes with result 1.
  void Accept();
};

}  // namespace blk
