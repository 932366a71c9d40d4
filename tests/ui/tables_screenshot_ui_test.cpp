// A form with a grid (header, selection, a toggle column and an open combo editor), a string grid,
// a track bar and both group boxes, saved as a PNG for people to look at; a few text-free pixels
// are checked.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/grid.h"
#include "ui/group_boxes.h"
#include "ui/image.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/track_bar.h"

namespace {

constexpr int kRows = 9;
const char16_t* const kTable[kRows][4] = {
    {u"Параметр", u"Значение", u"Вкл.", u"Единицы"},
    {u"Коэффициент k", u"2.5", u"1", u"мм"},
    {u"Постоянная T1", u"0.04", nullptr, u"с"},
    {u"Постоянная T2", u"0.3", u"1", u"с"},
    {u"Длина звена", u"0.01", nullptr, u"см"},
    {u"Шаг", u"0.001", u"1", u"с"},
    {u"Предел", u"10", nullptr, u"В"},
    {u"Зона", u"0.2", nullptr, u"В"},
    {u"Усиление", u"1", u"1", nullptr},
};

// Answers the grid's text requests from the table above.
class TableForm : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_GRIDNOTIFY && wParam == kGridGetText) {
      const auto* record = reinterpret_cast<const GridNotifyRecord*>(lParam);
      if (record->row < kRows && record->column < 4) return reinterpret_cast<LRESULT>(kTable[record->row][record->column]);
      return 0;
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
};

TEST(Screenshot, GridsTrackBarAndGroupBoxes) {
  auto* form = new TableForm;
  form->Create(nullptr, u"Таблицы и группы", MakePosition(60, 60), 760, 500, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  SetForegroundWindow(form->hwnd);

  auto* table = new CQelGrid(form, true, MakePosition(10, 10), 440, 230);
  table->SetSize(4, kRows);
  table->SetColumnWidth(0, 150);
  table->SetColumnWidth(2, 50);
  table->cellAlignment = {-1, 1, 0, 0};
  table->editorKind = {kEditorText, kEditorText, kEditorToggle, kEditorCombo};
  table->SetColumnPickList(3, u"мм\nсм\nм\nс\nВ");
  table->readOnly = false;

  auto* strings = new CQelStringGrid(form, false, MakePosition(10, 250), 440, 190);
  strings->SetSize(3, 12);
  strings->headerAlignment = {0, 0, 0};
  strings->cellAlignment = {1, 1, -1};
  const char16_t* const heads[] = {u"t, с", u"x(t)", u"Примечание"};
  for (int c = 0; c < 3; ++c) strings->SetCellText(c, 0, heads[c]);
  const char16_t* const times[] = {u"0", u"0.1", u"0.2", u"0.3", u"0.4", u"0.5", u"0.6", u"0.7", u"0.8", u"0.9", u"1"};
  const char16_t* const values[] = {u"0", u"0.181", u"0.33", u"0.451", u"0.55", u"0.632", u"0.7", u"0.753", u"0.798",
                                    u"0.835", u"0.865"};
  for (int r = 1; r < 12; ++r) {
    strings->SetCellText(0, r, times[r - 1]);
    strings->SetCellText(1, r, values[r - 1]);
  }
  strings->SetCellText(2, 6, u"≈ 1 − 1/e");
  strings->SelectCell(1, 6);

  auto* panel = new CQelPanel(form, 0, MakePosition(470, 10), 260, 44, false);
  auto* track = new CQelTrackBar(panel, 0, 0, 0, 0, 0, 0, 100, 35, 0);
  (void)track;

  auto* radios = new CQelRadioGroupBox(form, 31, u"Метод интегрирования", MakePosition(470, 64), 260, 130);
  radios->columnCount = 2;
  ++radios->updateCounter;
  for (const char16_t* name : {u"Эйлер", u"Рунге-Кутта 2", u"Рунге-Кутта 4", u"Адамс", u"Гир"}) radios->AddItem(name);
  radios->Arrange();
  radios->items[2]->Click();
  auto* checks = new CQelCheckGroupBox(form, u"Вывод", MakePosition(470, 204), 260, 100);
  checks->columnCount = 2;
  for (const char16_t* name : {u"График", u"Таблица", u"Файл"}) checks->AddItem(name);
  checks->items[0]->Click();
  checks->items[2]->Click();

  // The combo editor of row 4's unit, opened last: it closes when the focus leaves it.
  table->SelectCell(3, 4);
  table->SetSelection({0, 2, 4, 5});
  table->BeginEdit();
  ASSERT_NE(table->editor, nullptr);
  RedrawWindow(form->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(200);
  table->editor->Send(CB_SHOWDROPDOWN, TRUE);
  COMBOBOXINFO combo = {};
  combo.cbSize = sizeof(combo);
  GetComboBoxInfo(table->editor->hwnd, &combo);
  UpdateWindow(combo.hwndList);
  PumpFor(300);
  EXPECT_TRUE(table->editor->Send(CB_GETDROPPEDSTATE));

  CImage shot;
  ASSERT_TRUE(CaptureWindowPng(form->hwnd, u"tables_and_groups.png", &shot));
  RECT window;
  GetWindowRect(form->hwnd, &window);
  auto pixelOf = [&](CQelControl* control, int x, int y) {
    POINT p = {x, y};
    MapWindowPoints(control->hwnd, nullptr, &p, 1);
    return shot.GetPixel(p.x - window.left, p.y - window.top);
  };
  // The selected rows of the grid carry the selection colour at a text-free spot of column 2.
  RECT cell;
  ASSERT_TRUE(table->GetCellRect(2, 2, &cell));
  EXPECT_EQ(pixelOf(table, cell.left + 2, cell.top + 2), table->selectionColor);
  // The string grid's current cell lies inside its single-cell selection.
  ASSERT_TRUE(strings->GetCellRect(1, 6, &cell));
  EXPECT_EQ(pixelOf(strings, cell.left + 1, cell.top + 1), strings->selectionColor);
  table->EndEdit();
  delete form;
}

}  // namespace
