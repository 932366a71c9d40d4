// A gallery form holding every control of the toolkit, captured from the screen and saved as a PNG
// for people to look at; a few text-free pixels are checked.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/image.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/scroll_box.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"

namespace {

// Draws a small plot into its paint box.
class GalleryForm : public RecordingForm {
 public:
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The paint box reports its painting to the owner with its window in lParam. The null test
    // matters because the form is shown before plot is assigned; until then this message goes to
    // the base class.
    if (message == QM_PAINT && plot && reinterpret_cast<HWND>(lParam) == plot->hwnd) {
      HDC dc = plot->GetDC();
      RECT r;
      ::GetClientRect(plot->hwnd, &r);
      FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      // A COLORREF holds blue in the high byte, so this is red 0, green 0x60, blue 0xC0.
      HPEN pen = CreatePen(PS_SOLID, 2, 0xC06000);
      HGDIOBJ saved = SelectObject(dc, pen);
      MoveToEx(dc, 0, r.bottom - 4, nullptr);
      // Draws a parabola scaled to the area. For 120 by 80 the divisor is 14400 / 80 + 1 = 181, so
      // the last point, x = 116, rises 13456 / 181 = 74 and lands at y = 2, still inside. The + 1
      // also keeps the divisor above zero in a narrow, tall area.
      for (int x = 0; x < r.right; x += 4) LineTo(dc, x, r.bottom - 4 - (x * x) / (r.right * r.right / r.bottom + 1));
      // The old pen goes back first, since a pen still selected into a device context cannot be
      // deleted.
      SelectObject(dc, saved);
      DeleteObject(pen);
      plot->ReleaseDC();
      return 0;
    }
    return RecordingForm::WndProc(message, wParam, lParam);
  }
  CQelPaintBox* plot = nullptr;
};

CQelPanel* MakeColumn(CQelContainer* parent, uint32_t position, int width) {
  return new CQelPanel(parent, 0, position, width, 0, false);
}

TEST(Screenshot, GalleryOfEveryControl) {
  auto* form = new GalleryForm;
  form->Create(nullptr, u"Галерея элементов", MakePosition(40, 40), 940, 620, 0, true, true, true, true);
  ShowWindow(form->hwnd, SW_SHOW);
  // The picture is copied from the screen, so a window lying over the form would end up in it.
  SetForegroundWindow(form->hwnd);

  // Toolbar: speed buttons (one down, one with text beside its picture) and a separator.
  auto* toolbar = new CQelPanel(form, 0, QEL_POS_TOP, 940, 40, true);
  new CQelSpdBtn(toolbar, 201, 102, u"Открыть", false, 30, 30, nullptr, QEL_POS_AUTO, false);
  auto* down = new CQelSpdBtn(toolbar, 202, 103, u"Сетка", true, 30, 30, nullptr, QEL_POS_AUTO, false);
  down->SetDown(true);
  auto* hot = new CQelSpdBtn(toolbar, 203, 105, u"Масштаб", false, 30, 30, nullptr, QEL_POS_AUTO, false);
  // Sets the hot look directly, so the picture does not depend on where the mouse is.
  hot->state = CQelSpdBtn::kHot;
  new CQelSeparator(toolbar);
  new CQelSpdBtn(toolbar, 204, 112, u"Пуск", false, 90, 30, u"Пуск", QEL_POS_AUTO, true);
  auto* disabled = new CQelSpdBtn(toolbar, 205, 113, u"Стоп", false, 30, 30, nullptr, QEL_POS_AUTO, false);
  disabled->Enable(false);

  auto* status = new CQelStatusBar(form);
  status->AddPart(160, -1, u"Готово");
  status->AddPart(200, 0, u"Такт 0.001");
  status->AddPart(100, 1, u"100%");

  // Left: tree view, then a splitter.
  CQelPanel* left = MakeColumn(form, QEL_POS_LEFT, 170);
  left->padding = {0, 0, 0, 0};
  auto* tree = new CQelTreeView(left);
  HTREEITEM root = tree->InsertItem(TVI_ROOT, 0, u"Схема", 0, -1, 0);
  tree->InsertItem(root, 0, u"Звено", 0, -1, 0);
  tree->InsertItem(root, 0, u"Сумматор", 0, -1, 0);
  // Sent after the children are inserted, because expanding an item that has none does nothing.
  tree->Send(TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
  new CQelVSplitter(form, QEL_POS_LEFT);

  // Right: list view over a scroll box, with a splitter between.
  CQelPanel* right = MakeColumn(form, QEL_POS_RIGHT, 240);
  right->padding = {0, 0, 0, 0};
  auto* list = new CQelListView(right, QEL_POS_TOP, 240, 150, WS_VISIBLE | LVS_REPORT);
  list->InsertColumn(0, u"Переменная", 120);
  list->InsertColumn(1, u"Значение", 100);
  for (const char16_t* name : {u"k", u"T1", u"T2", u"tau"}) list->AddItem(name, 0, 0);
  list->SelectItem(1);
  new CQelHSplitter(right, QEL_POS_TOP);
  auto* scroll = new CQelScrollBox(right, QEL_POS_FILL, 240, 300);
  right->Realign();
  new CQelLabel(scroll, u"Прокручиваемое содержимое", QEL_POS_AUTO, false, 300, 18, -1);
  // Placed at y = 420, below the box's requested height of 300, so that there is something to
  // scroll to. The extent check at the end of the test relies on this position.
  new CQelButton(scroll, u"Далеко внизу", 0, 0, MakePosition(40, 420), 120, 26, nullptr, 0);
  form->Realign();

  // Middle: a tab control whose first page holds the standard controls.
  auto* tabs = new CQelTabControl(form, 500, 500, QEL_POS_FILL);
  form->Realign();
  tabs->AddTab(u"Элементы");
  tabs->AddTab(u"Параметры");
  tabs->AddTab(u"Рисунки");
  // The controls below are parented to the page, not to the tab control, so they belong to the
  // first tab.
  CQelContainer* page = tabs->pages[0];
  tabs->Realign();
  new CQelLabel(page, u"Коэффициент:", QEL_POS_AUTO, false, kMeasureFromText, 22, -1);
  auto* spin = new CQelSpinEdit(page, 1, false, 1e-6, 1e6, 10, 0, 120);
  spin->SetValue(2.5);
  new CQelCheckBox(page, u"Флажок", true, 2, QEL_POS_AUTO, 90, 22);
  // Controls created with QEL_POS_AUTO take their place from the page's flow cursor, so creation
  // order sets the layout and NewLine starts the next row.
  page->GetFlowCursor()->NewLine();
  auto* edit = new CQelEdit(page, 0, QEL_POS_AUTO, 150, 22, false, 0);
  edit->Send(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"Однострочный текст"));
  auto* combo = new CQelComboBox(page, 3, false, QEL_POS_AUTO, 150, 22);
  combo->AddItem(u"Эйлер", 0);
  combo->AddItem(u"Рунге-Кутта", 0);
  // The index counts from zero, so this shows the second entry. CB_SETCURSEL sends no
  // selection-change notification to the parent.
  combo->Send(CB_SETCURSEL, 1);
  page->GetFlowCursor()->NewLine();
  auto* first = new CQelRadio(page, u"Вариант 1", 4, QEL_POS_AUTO, 100);
  new CQelRadio(page, u"Вариант 2", 5, QEL_POS_AUTO, 100);
  first->Click();
  page->GetFlowCursor()->NewLine();
  auto* memo = new CQelMemo(page, 0, QEL_POS_AUTO, 320, 70, 0, true, false, true, 0, false);
  memo->AppendText(u"Многострочный текст:\r\nвторая строка");
  page->GetFlowCursor()->NewLine();
  auto* progress = new CQelProgressBar(page, QEL_POS_AUTO, 320);
  // The pixel check at the end samples near the bar's left edge, so the value must be large enough
  // for the filled part to reach it.
  progress->position = 37;
  page->GetFlowCursor()->NewLine();
  auto* info = new CQelInfoBox(page, u"Информационное окно с длинным текстом, который переносится по словам.",
                               QEL_POS_AUTO, 320, 50, 0);
  (void)info;
  page->GetFlowCursor()->NewLine();
  auto* image = new CQelImageBox(page, QEL_POS_AUTO, 120, 80, false, true);
  image->backColor = 0xF0F0F0;
  image->SetImage(CreateImageFromResource(159));
  // From here on the form's WndProc recognises this box's paint reports and draws the curve.
  form->plot = new CQelPaintBox(page, 0, QEL_POS_AUTO, 120, 80);
  new CQelImageButton(page, u"", 0, 0, 0, 36, 36, u"Картинка");
  page->GetFlowCursor()->NewLine();
  new CQelButton(page, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, 90, 28, nullptr, kModalOk);
  new CQelButton(page, u"Отмена", 0, 0, QEL_POS_AUTO, 90, 28, nullptr, kModalCancel);

  // Sent once all the controls exist, and handled before the redraw below starts.
  SendMessageW(form->hwnd, QM_ENDLAYOUT, 0, 0);
  // RDW_UPDATENOW paints the form and its children before returning; the pumping that follows
  // handles messages still queued and gives the display time to show the result.
  RedrawWindow(form->hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  PumpFor(300);

  RECT r;
  // This is the whole window with its frame, in screen coordinates. Its corner becomes pixel (0,
  // 0) of the picture, so later checks subtract r.left and r.top.
  GetWindowRect(form->hwnd, &r);
  CImage shot;
  ASSERT_TRUE(shot.Create(r.right - r.left, r.bottom - r.top, 32));
  HDC screen = GetDC(nullptr);
  HDC dc = shot.GetDC();
  BitBlt(dc, 0, 0, r.right - r.left, r.bottom - r.top, screen, r.left, r.top, SRCCOPY);
  shot.ReleaseDC();
  ReleaseDC(nullptr, screen);
  // GDI may batch drawing calls, so the copy is completed before the picture's pixels are read.
  GdiFlush();
  CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
  EXPECT_TRUE(shot.SavePng(u"" DALV_SCREENSHOT_DIR "/controls_gallery.png"));

  // Text-free pixels: the progress bar's filled part and the scroll box's scrolled content range.
  POINT bar = {4, 3};
  // Maps the point from the bar's client area to the screen. With the bar's client corner at (300,
  // 400) and the form at (40, 40), it becomes (304, 403) and pixel (264, 363) of the picture.
  MapWindowPoints(progress->hwnd, nullptr, &bar, 1);
  EXPECT_EQ(shot.GetPixel(bar.x - r.left, bar.y - r.top), progress->barColor);
  // The low button starts at 420 and is 26 high, so content that includes it must extend past 420.
  EXPECT_GT(scroll->GetExtent(SB_VERT), 420);
  // Destroying the form's window destroys its child windows, and these delete their bound objects,
  // so the controls created above need no delete of their own.
  delete form;
}

}  // namespace
