// Push buttons, the image button, check boxes and radio buttons: commands per input kind, modal
// results by Enter and Escape, radio exclusivity across every radio sibling.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/wide.h"
#include "tests/ui/ui_test_support.h"
#include "ui/buttons.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

namespace {

// A left click as the mouse gives it: press and release inside the control.
void ClickInside(HWND window) {
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
  SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
}

void PressSpace(HWND window) {
  SetFocus(window);
  SendMessageW(window, WM_KEYDOWN, VK_SPACE, 0x00390001);
  SendMessageW(window, WM_CHAR, VK_SPACE, 0x00390001);
  SendMessageW(window, WM_KEYUP, VK_SPACE, 0xC0390001);
}

int CommandsFrom(const RecordingForm* form, HWND control) {
  int n = 0;
  for (const RecordedMessage& m : form->log) n += m.message == WM_COMMAND && m.lParam == reinterpret_cast<LPARAM>(control);
  return n;
}

TEST(Buttons, CommandsPerControlAndInputKind) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelButton(form, u"Кнопка", 0, 41, QEL_POS_AUTO, 80, 25, nullptr, 0);
  auto* check = new CQelCheckBox(form, u"Флажок", false, 42, QEL_POS_AUTO, 100, 18);
  auto* radio = new CQelRadio(form, u"Выбор", 43, QEL_POS_AUTO, 100);
  struct Case {
    const char* name;
    CQelControl* control;
    bool mouse;
    int commands;
    UINT checkAfter;  // BM_GETCHECK afterwards (buttons: unchecked)
  } cases[] = {
      // One click is one command: the framework's Click, the native BN_CLICKED is suppressed.
      {"button click", button, true, 1, BST_UNCHECKED},
      {"check click", check, true, 1, BST_CHECKED},
      {"radio click", radio, true, 1, BST_CHECKED},
      // Keys give Click's command and the native BN_CLICKED; owners read the state.
      {"button space", button, false, 1, BST_UNCHECKED},
      {"check space", check, false, 2, BST_UNCHECKED},
      {"radio space", radio, false, 2, BST_CHECKED},
  };
  for (const Case& c : cases) {
    form->log.clear();
    if (c.mouse) {
      ClickInside(c.control->hwnd);
    } else {
      PressSpace(c.control->hwnd);
    }
    PumpPending();
    EXPECT_EQ(CommandsFrom(form, c.control->hwnd), c.commands) << c.name;
    EXPECT_EQ(c.control->Send(BM_GETCHECK), c.checkAfter) << c.name;
    const RecordedMessage* command = form->Last(WM_COMMAND);
    ASSERT_NE(command, nullptr) << c.name;
    EXPECT_EQ(LOWORD(command->wParam), GetDlgCtrlID(c.control->hwnd)) << c.name;
  }
  delete form;
}

TEST(Buttons, EnterOnModalButtonClosesWithItsResultAndEscapeFindsCancel) {
  RecordingForm* form = MakeOwnerForm();
  auto* ok = new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalOk);
  auto* cancel = new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalCancel);
  SetFocus(ok->hwnd);
  PostMessageW(ok->hwnd, WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(form->ShowModal(), kModalOk);
  EXPECT_EQ(form->Count(WM_COMMAND), 1);  // forwarded to the owner with the button's id (0)
  EXPECT_EQ(form->Last(WM_COMMAND)->wParam, 0u);
  EXPECT_EQ(SendMessageW(cancel->hwnd, QM_WANTESCAPE, 0, 0), 1);
  EXPECT_EQ(SendMessageW(ok->hwnd, QM_WANTESCAPE, 0, 0), 0);
  PumpPending();

  RecordingForm* dialog = MakeOwnerForm();
  auto* dialogCancel = new CQelButton(dialog, u"Отмена", 0, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalCancel);
  SetFocus(dialogCancel->hwnd);
  PostMessageW(dialogCancel->hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(dialog->ShowModal(), kModalCancel);
  PumpPending();
}

TEST(Buttons, EnterOnAFocusedButtonActsAsAClickWithItsId) {
  RecordingForm* form = MakeOwnerForm();
  auto* help = new CQelButton(form, u"Помощь", 0, 8192, QEL_POS_AUTO, 90, 28, nullptr, 0);
  SetFocus(help->hwnd);
  help->Send(WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  ASSERT_EQ(form->Count(WM_COMMAND), 1);
  EXPECT_EQ(LOWORD(form->Last(WM_COMMAND)->wParam), 8192);
  EXPECT_EQ(form->Last(WM_COMMAND)->lParam, reinterpret_cast<LPARAM>(help->hwnd));
  help->Enable(false);
  help->Send(WM_KEYDOWN, VK_RETURN, 0);
  PumpPending();
  EXPECT_EQ(form->Count(WM_COMMAND), 1);  // a disabled button ignores Enter
  delete form;
}

TEST(Buttons, ImageButtonShowsItsPictureAndNeverCloses) {
  RecordingForm* form = MakeOwnerForm();
  auto* button = new CQelImageButton(form, u"", 7, 8, 9, 40, 30, u"Подсказка");
  EXPECT_EQ(GetDlgCtrlID(button->hwnd), 0);
  EXPECT_EQ(button->modalResult, 0);
  ASSERT_NE(button->image, nullptr);
  EXPECT_NE(button->Send(BM_GETIMAGE, IMAGE_BITMAP), 0);
  EXPECT_EQ(GetWindowLongW(button->hwnd, GWL_STYLE) & BS_BITMAP, BS_BITMAP);
  ClickInside(button->hwnd);
  PumpPending();
  EXPECT_EQ(form->Count(WM_COMMAND), 1);
  EXPECT_TRUE(IsWindow(form->hwnd));
  EXPECT_EQ(SendMessageW(button->hwnd, QM_WANTESCAPE, 0, 0), 0);
  delete form;
}

// Enter with the keyboard on a check box, a radio button or a closed drop-down list presses the
// dialog's default button, as from a field: it neither ticks the box nor leaves the user with a key
// that does nothing (the table dialogs' interpolation list and the code generator's language list
// took Enter and did nothing with it).
TEST(Buttons, EnterOnACheckBoxARadioOrAClosedListPressesTheDefaultButton) {
  for (const std::string kind : {"check box", "radio", "closed list"}) {
    RecordingForm* form = MakeOwnerForm();
    new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalOk);
    new CQelButton(form, u"Отмена", 0, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalCancel);
    CQelControl* control = nullptr;
    if (kind == "check box") {
      control = new CQelCheckBox(form, u"Флажок", false, 42, QEL_POS_AUTO, 100, 18);
    } else if (kind == "radio") {
      control = new CQelRadio(form, u"Выбор", 43, QEL_POS_AUTO, 100);
    } else {
      auto* list = new CQelComboBox(form, 0, false, QEL_POS_AUTO, 100, 21);
      list->AddItem(u"Первый", 0);
      list->AddItem(u"Второй", 1);
      list->Send(CB_SETCURSEL, 0);
      control = list;
    }
    SetFocus(control->hwnd);
    PostMessageW(control->hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    PostMessageW(control->hwnd, WM_KEYDOWN, VK_ESCAPE, 0x00010001);  // ends the loop where Enter did not
    EXPECT_EQ(form->ShowModal(), kModalOk) << kind;
    if (kind == "closed list") {
      EXPECT_EQ(control->Send(CB_GETCURSEL), 0) << kind;
    } else {
      EXPECT_EQ(control->Send(BM_GETCHECK), BST_UNCHECKED) << kind;
    }
    MSG left;  // the Escape the loop did not need
    while (PeekMessageW(&left, control->hwnd, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
    delete form;
  }
}

// An open list takes Enter to choose its item, and the dialog stays.
TEST(Buttons, EnterOnAnOpenListChoosesItsItem) {
  RecordingForm* form = MakeOwnerForm();
  new CQelButton(form, u"OK", BS_DEFPUSHBUTTON, 0, QEL_POS_AUTO, 80, 25, nullptr, kModalOk);
  auto* list = new CQelComboBox(form, 0, false, QEL_POS_AUTO, 100, 21);
  list->AddItem(u"Первый", 0);
  list->AddItem(u"Второй", 1);
  list->Send(CB_SETCURSEL, 0);
  ShowWindow(form->hwnd, SW_SHOW);
  SetActiveWindow(form->hwnd);
  SetFocus(list->hwnd);
  list->Send(CB_SHOWDROPDOWN, TRUE);
  ASSERT_TRUE(list->Send(CB_GETDROPPEDSTATE));
  PostMessageW(list->hwnd, WM_KEYDOWN, VK_RETURN, 0x001C0001);
  PostMessageW(form->hwnd, WM_CLOSE, kModalCancel, 0);
  EXPECT_EQ(form->ShowModal(), kModalCancel) << "Enter chose the item, not OK";
  EXPECT_FALSE(list->Send(CB_GETDROPPEDSTATE));
  delete form;
}

TEST(Buttons, RadioUnchecksEveryRadioSiblingAndMakesItATabStop) {
  RecordingForm* form = MakeOwnerForm();
  auto* first = new CQelRadio(form, u"Один", 1, QEL_POS_AUTO, 80);
  auto* second = new CQelRadio(form, u"Два", 2, QEL_POS_AUTO, 80);
  // A radio button made outside the toolkit, and a check box that must be left alone.
  HWND foreign = CreateWindowExW(0, L"BUTTON", L"Чужой", WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON, 0, 100, 80, 18,
                                 form->hwnd, nullptr, g_instance, nullptr);
  auto* check = new CQelCheckBox(form, u"Флажок", true, 3, QEL_POS_AUTO, 80, 18);
  SendMessageW(foreign, BM_SETCHECK, BST_CHECKED, 0);
  first->Send(BM_SETCHECK, BST_CHECKED);
  SetWindowLongW(first->hwnd, GWL_STYLE, GetWindowLongW(first->hwnd, GWL_STYLE) & ~WS_TABSTOP);
  second->Click();
  EXPECT_EQ(second->Send(BM_GETCHECK), BST_CHECKED);
  EXPECT_EQ(first->Send(BM_GETCHECK), BST_UNCHECKED);
  EXPECT_EQ(SendMessageW(foreign, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(check->Send(BM_GETCHECK), BST_CHECKED);
  EXPECT_TRUE(GetWindowLongW(first->hwnd, GWL_STYLE) & WS_TABSTOP);
  EXPECT_TRUE(GetWindowLongW(foreign, GWL_STYLE) & WS_TABSTOP);
  delete form;
}

TEST(Buttons, EditableValueControlsAnswerCtlColorWithTheirBrush) {
  RecordingForm* form = MakeOwnerForm();
  auto* check = new CQelCheckBox(form, u"Флажок", false, 1, QEL_POS_AUTO, 80, 18);
  check->SetBackColor(0x00FF00);
  check->SetTextColor(0x0000FF);
  HDC dc = GetDC(check->hwnd);
  const LRESULT brush = check->Send(QM_CTLCOLOR, reinterpret_cast<WPARAM>(dc));
  EXPECT_EQ(brush, reinterpret_cast<LRESULT>(check->background.brush));
  EXPECT_NE(brush, 0);
  EXPECT_EQ(GetBkColor(dc), 0x00FF00u);
  EXPECT_EQ(GetTextColor(dc), 0x0000FFu);
  ReleaseDC(check->hwnd, dc);
  delete form;
}

}  // namespace
