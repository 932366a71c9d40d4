// Push buttons, the image button, check boxes and radio buttons.
#include "ui/buttons.h"

#include <cwchar>

#include "ui/container.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/image_prepare.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"

LRESULT PushButtonWndProc(CQelControl* button, int modalResult, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND window = button->hwnd;
  // A second click soon after the first on the same spot comes as a double click: for a push
  // button it is a press like any other (OK clicked again once a dialog showed a corrected value).
  if (message == WM_LBUTTONDBLCLK) message = WM_LBUTTONDOWN;
  switch (message) {
    case QM_COMMAND:
      if (HIWORD(wParam) == BN_CLICKED && modalResult != 0) {
        PostMessageW(GetOwnerForm(window), WM_CLOSE, static_cast<WPARAM>(modalResult), 0);
        return 0;
      }
      break;
    case QM_WANTESCAPE:
      if (modalResult == kModalCancel) {
        PostMessageW(GetOwnerForm(window), WM_CLOSE, static_cast<WPARAM>(kModalCancel), 0);
        return 1;
      }
      return 0;
    case WM_KEYDOWN:
      // The core reflects this back as QM_COMMAND and forwards it to the owner form. The command
      // carries the button's id, so that an owner dispatching on ids acts on Enter as on a click.
      if (wParam == VK_RETURN && GetFocus() == window && IsWindowEnabled(window)) {
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(window), BN_CLICKED), reinterpret_cast<LPARAM>(window));
      }
      break;
    default:
      break;
  }
  return button->CQelControl::WndProc(message, wParam, lParam);
}

CQelButton::CQelButton(CQelContainer* parent, const char16_t* text, uint8_t buttonStyle, int controlId,
                       uint32_t positionCode, int width, int height, const char16_t* hintText, int result)
    : modalResult(result) {
  Create(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | buttonStyle, positionCode, width, height, parent);
  if (hwnd) SetWindowLongW(hwnd, GWL_ID, controlId);
  if (hintText) SetHintText(hintText);
}

LRESULT CQelButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return PushButtonWndProc(this, modalResult, message, wParam, lParam);
}

CQelImageButton::CQelImageButton(CQelContainer* parent, const char16_t* text, int, int, int, int width, int height,
                                 const char16_t* hintText) {
  Create(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_BITMAP, QEL_POS_AUTO, width, height, parent);
  if (hintText) SetHintText(hintText);
  image = CreateImageFromResource(kImageId);
  PrepareImage(image);
  if (hwnd && image) Send(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(static_cast<HBITMAP>(*image)));
}

CQelImageButton::~CQelImageButton() {
  delete image;
  image = nullptr;
}

LRESULT CQelImageButton::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  return PushButtonWndProc(this, modalResult, message, wParam, lParam);
}

// ---- Solid background of the editable controls.

SolidBackground::~SolidBackground() {
  if (brush) DeleteObject(brush);
}

void SolidBackground::Set(COLORREF color) {
  if (brush) DeleteObject(brush);
  brush = color == kTransparentColor ? nullptr : CreateSolidBrush(color);
}

LRESULT SolidBackground::Answer(HDC dc, COLORREF text, COLORREF back) const {
  ::SetTextColor(dc, text);
  ::SetBkColor(dc, back);
  return reinterpret_cast<LRESULT>(brush);
}

// ---- Check box.

CQelCheckBox::CQelCheckBox(CQelContainer* parent, const char16_t* text, bool checked, int controlId,
                           uint32_t positionCode, int width, int height) {
  Create(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_CHECKBOX, positionCode, width, height, parent);
  if (!hwnd) return;
  SetWindowLongW(hwnd, GWL_ID, controlId);
  Send(BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED);
}

void CQelCheckBox::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  background.Set(color);
}

void CQelCheckBox::Click() {
  if (!hwnd) return;
  Send(BM_SETCHECK, Send(BM_GETCHECK) == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
  CQelControl::Click();
}

LRESULT CQelCheckBox::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QM_CTLCOLOR) return background.Answer(reinterpret_cast<HDC>(wParam), textColor, backColor);
  if (message == WM_CHAR && wParam == VK_SPACE) Click();  // Enter is the dialog's default button
  return CQelControl::WndProc(message, wParam, lParam);
}

// ---- Radio button.

CQelRadio::CQelRadio(CQelContainer* parent, const char16_t* text, int controlId, uint32_t positionCode, int width) {
  Create(0, L"BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_RADIOBUTTON, positionCode, width, kHeight,
         parent);
  if (hwnd) SetWindowLongW(hwnd, GWL_ID, controlId);
}

void CQelRadio::SetBackColor(COLORREF color) {
  CQelControl::SetBackColor(color);
  background.Set(color);
}

// Every radio button of the parent, made by the toolkit or not, is unchecked.
void CQelRadio::Click() {
  if (!hwnd) return;
  Send(BM_SETCHECK, BST_CHECKED);
  for (HWND sibling = GetWindow(hwnd, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling == hwnd) continue;
    wchar_t className[16] = {};
    GetClassNameW(sibling, className, 16);
    const LONG style = GetWindowLongW(sibling, GWL_STYLE);
    if (_wcsicmp(className, L"Button") != 0 || (style & 0xF) != BS_RADIOBUTTON) continue;
    SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    SetWindowLongW(sibling, GWL_STYLE, style | WS_TABSTOP);
  }
  CQelControl::Click();
}

LRESULT CQelRadio::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == QM_CTLCOLOR) return background.Answer(reinterpret_cast<HDC>(wParam), textColor, backColor);
  if (message == WM_KEYDOWN && wParam == VK_SPACE) Click();  // Enter is the dialog's default button
  return CQelControl::WndProc(message, wParam, lParam);
}
