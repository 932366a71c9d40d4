// View points and junctions in the program: placing and naming a view point (its dialog), and
// the drawing of both.
#include <windows.h>

#include "model/points_ui.h"

#include <cstdlib>

#include "model/point_names.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/edits.h"
#include "ui/labels.h"
#include "ui/painter.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace blk {

namespace {

constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kPointColour = 0xCC0000;
// The point's dot spans these pixels from its left edge, 5 above and below its middle; the name
// starts right of it, 8 pixels above the middle.
constexpr int32_t kDotLeft = 7;
constexpr int32_t kDotRight = 17;
constexpr int32_t kDotHalfHeight = 5;
constexpr int32_t kNameLeft = 21;
constexpr int32_t kNameRise = 8;
// The junction's dot: from 3 pixels before its middle to 4 after (GDI excludes the far edge).
constexpr int32_t kJunctionDotBefore = 3;
constexpr int32_t kJunctionDotAfter = 4;

constexpr int kDialogWidth = 300;
constexpr int kDialogHeight = 140;
constexpr int kEditWidth = 270;
constexpr int kEditHeight = 21;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;

}  // namespace

void Point::OnInsert() {
  TakeFreeName();  // with A..Z all taken the point stays unnamed
  ChooseRandomColour();
  // A new point exists only once its name is confirmed; the editor looks for it again by its id.
  if (PropertyDialog(nullptr, nullptr) != kModalOk) delete this;
}

void Point::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  painter->SetBrush(kPointColour);
  painter->SetPenColor(kPointColour);
  const int32_t cy = y + height / 2;
  Ellipse(dc, x + kDotLeft, cy - kDotHalfHeight, x + kDotRight, cy + kDotHalfHeight);
  if (!name || !*name) return;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kBlack);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TextOutW(dc, x + kNameLeft, cy - kNameRise, AsWide(name), static_cast<int>(StringLength(name)));
}

int Point::PropertyDialog(ChangeCallback onChange, void* userValue) {
  // The window owns the dialog object.
  return (new PointPropDialog(this, onChange, userValue))->ShowModal();
}

PointPropDialog::PointPropDialog(Point* point, ChangeCallback onChange, void* userValue)
    : point(point), onChange(onChange), userValue(userValue) {
  Create(nullptr, u"Точка", QEL_POS_CENTERSCREEN, kDialogWidth, kDialogHeight, 0, false, false, true, true);
  created = false;  // no message is handled while the controls are built
  GetFlowCursor()->BeginCenteredRows();
  new CQelLabel(this, u"Введите название точки:", QEL_POS_AUTO, false, kMeasureFromText, kMeasureFromText, -1);
  GetFlowCursor()->NewLine();
  nameEdit = new CQelEdit(this, 0, QEL_POS_AUTO, kEditWidth, kEditHeight, false, 0);
  GetFlowCursor()->NewLine();
  new CQelButton(this, u"OK", BS_DEFPUSHBUTTON, kPointDialogOk, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, 0);
  new CQelButton(this, u"Отмена", 0, 0, QEL_POS_AUTO, kButtonWidth, kButtonHeight, nullptr, kModalCancel);
  GetFlowCursor()->CenterRows();
  SetWindowTextW(nameEdit->hwnd, AsWide(point->name ? point->name : u""));
  SetFocus(nameEdit->hwnd);
  created = true;
}

void PointPropDialog::Accept() {
  if (accepted) return;  // a second OK on its way before the close: the name is given already
  char16_t* text = nameEdit->GetText();  // null when empty
  const TypedPointName read = ReadTypedPointName(point, text);
  std::free(text);
  if (!read.refusal.empty()) {
    GetUserDialogs().ShowMessage(hwnd, read.refusal.c_str(), u"Ошибка", MB_ICONERROR);
    SetFocus(nameEdit->hwnd);
    return;
  }
  if (onChange) onChange(userValue);
  point->SetName(read.name.c_str());
  point->FitWidthToName();
  accepted = true;
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
}

LRESULT PointPropDialog::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (created && message == WM_COMMAND && LOWORD(wParam) == kPointDialogOk) {
    Accept();
    return 0;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

void LinkPoint::Draw(CQelPainter* painter) {
  HDC dc = painter->dc;
  const int32_t cx = x + width / 2;
  const int32_t cy = y + height / 2;
  painter->SetPen(PS_SOLID, 0, kBlack);
  MoveToEx(dc, x, cy, nullptr);
  LineTo(dc, x + width, cy);
  painter->SetBrush(kBlack);
  Ellipse(dc, cx - kJunctionDotBefore, cy - kJunctionDotBefore, cx + kJunctionDotAfter, cy + kJunctionDotAfter);
}

}  // namespace blk
