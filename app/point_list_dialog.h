// PointListDialog: the modal list of the view points of a scheme tree; the chosen point is shown
// in its editor while the dialog stays open.
#pragma once
#include "model/array.h"
#include "ui/form.h"

class CQelListView;
namespace blk {
class Point;
}

constexpr int CMD_SHOW_POINT = 17716;

class PointListDialog : public CQelForm {
 public:
  // One item per point in the array's order; the points stay the scheme's.
  explicit PointListDialog(ArrayOf<blk::Point*>& points);
  ~PointListDialog() override = default;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  CQelListView* list = nullptr;
};
