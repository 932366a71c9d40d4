// The window list dialog and the frame's window-list command.
#include "ui/mdi_select_form.h"

#include <vector>

#include "ui/framework.h"
#include "ui/list_controls.h"
#include "ui/qel_messages.h"

CMDISelectForm::CMDISelectForm(CQelForm* frame, int* chosen) : result(chosen) {
  StartHoverTimer();
  if (!g_mainForm) g_mainForm = this;
  CQelControl::Create(0, nullptr, u"Выберите окно",
         WS_POPUP | WS_CLIPCHILDREN | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX, QEL_POS_CENTERSCREEN,
         520, 320, frame);
  created = false;
  padding = {4, 4, 4, 4};
  listBox = new CQelListBox;
  listBox->Create(WS_EX_CLIENTEDGE, L"LISTBOX", nullptr,
                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | WS_HSCROLL | LBS_WANTKEYBOARDINPUT, QEL_POS_FILL, 0, 0, this);
  HWND client = frame ? frame->mdiClient : nullptr;
  for (HWND child = client ? GetWindow(client, GW_CHILD) : nullptr; child; child = GetWindow(child, GW_HWNDNEXT)) {
    std::vector<wchar_t> title(static_cast<size_t>(GetWindowTextLengthW(child)) + 1, L'\0');
    GetWindowTextW(child, title.data(), static_cast<int>(title.size()));
    listBox->Send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.data()));
  }
  listBox->Send(LB_SETCURSEL, 0);
  SetFocus(listBox->hwnd);  // the arrows move in the list from the start
  closesOnEscape = true;
  Realign();
  created = true;
}

void CMDISelectForm::ChooseSelected() {
  const LRESULT selection = listBox->Send(LB_GETCURSEL);
  if (selection < 0) return;
  if (result) *result = static_cast<int>(selection);
  PostMessageW(hwnd, WM_CLOSE, kModalOk, 0);
}

LRESULT CMDISelectForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const bool fromList = listBox && reinterpret_cast<HWND>(lParam) == listBox->hwnd;
  if (message == WM_NOTIFY && listBox && reinterpret_cast<NMHDR*>(lParam)->hwndFrom == listBox->hwnd &&
      reinterpret_cast<NMHDR*>(lParam)->code == static_cast<UINT>(NM_DBLCLK)) {
    ChooseSelected();
    return 0;
  }
  // The list asks about each key it gets: Enter chooses like a double click; the other keys do
  // what a list does with them (-1), the arrows moving the selection.
  if (message == WM_VKEYTOITEM && fromList) {
    if (LOWORD(wParam) != VK_RETURN) return -1;
    ChooseSelected();
    return -2;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}

bool ShowWindowList(CQelForm* frame) {
  if (!frame || !frame->mdiClient) return false;
  int chosen = -1;
  auto* dialog = new CMDISelectForm(frame, &chosen);  // destroyed by its own close path
  if (dialog->ShowModal() != kModalOk || chosen < 0) return false;
  // The same order the list was filled in.
  HWND child = GetWindow(frame->mdiClient, GW_CHILD);
  for (int i = 0; child && i < chosen; ++i) child = GetWindow(child, GW_HWNDNEXT);
  if (!child) return false;
  SendMessageW(frame->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(child), 0);
  return true;
}
