// CQelControl::PickColor: the colour dialog with the process-wide custom colours.
#include <windows.h>
#include <commdlg.h>

#include <cstdlib>

#include "ui/control.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

static constexpr int kCustomColorCount = 16;
static COLORREF* s_customColors = nullptr;  // allocated at the first use, kept until the process ends

COLORREF CQelControl::PickColor(COLORREF initial) {
  if (!s_customColors) {
    s_customColors = static_cast<COLORREF*>(std::calloc(kCustomColorCount, sizeof(COLORREF)));
    if (!s_customColors) return initial;
  }
  CHOOSECOLORW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = hwnd;
  request.hInstance = reinterpret_cast<HWND>(g_instance);
  request.rgbResult = initial;
  request.lpCustColors = s_customColors;
  request.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR;
  g_hintsEnabled = false;  // a tooltip must not appear over the dialog
  const bool chosen = GetUserDialogs().PickColor(&request);
  g_hintsEnabled = true;
  return chosen ? request.rgbResult : kTransparentColor;
}
