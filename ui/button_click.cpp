// Telling a click on a push button from the focus moved onto it.
#include "ui/button_click.h"

#include "ui/buttons.h"
#include "ui/framework.h"

CQelButton* PushButtonBeingClicked(HWND window) {
  auto* button = dynamic_cast<CQelButton*>(GetQelObject(window));
  return button && GetKeyState(VK_LBUTTON) < 0 ? button : nullptr;
}
