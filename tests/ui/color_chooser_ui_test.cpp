// The colour chooser through the replaceable dialog layer: the request it makes, cancel, and the
// custom colours kept from one call to the next.
#include <windows.h>
#include <commdlg.h>

#include <gtest/gtest.h>

#include "tests/ui/ui_test_support.h"
#include "ui/framework.h"
#include "ui/user_dialogs.h"

namespace {

class ColourDialogs : public RecordingDialogs {
 public:
  bool PickColor(CHOOSECOLORW* request) override {
    ++calls;
    seen = *request;
    hintsDuringDialog = g_hintsEnabled;
    firstCustomBefore = request->lpCustColors[0];
    request->lpCustColors[0] = 0x123456;  // the user defines a custom colour
    if (!choose) return false;
    request->rgbResult = 0x00AA55;
    return true;
  }
  int calls = 0;
  bool choose = true;
  CHOOSECOLORW seen = {};
  bool hintsDuringDialog = true;
  COLORREF firstCustomBefore = 0;
};

TEST(ColorChooser, RequestCancelAndCustomColoursKept) {
  RecordingForm* form = MakeOwnerForm();
  ColourDialogs dialogs;
  SetUserDialogs(&dialogs);
  g_hintsEnabled = true;
  EXPECT_EQ(form->PickColor(0x0000FF), 0x00AA55u);
  EXPECT_EQ(dialogs.seen.lStructSize, sizeof(CHOOSECOLORW));
  EXPECT_EQ(dialogs.seen.hwndOwner, form->hwnd);
  EXPECT_EQ(dialogs.seen.rgbResult, 0x0000FFu);  // preselected
  EXPECT_EQ(dialogs.seen.Flags, static_cast<DWORD>(CC_RGBINIT | CC_FULLOPEN | CC_ANYCOLOR));
  EXPECT_FALSE(dialogs.hintsDuringDialog);
  EXPECT_TRUE(g_hintsEnabled);

  dialogs.choose = false;
  EXPECT_EQ(form->PickColor(0x0000FF), kTransparentColor);  // cancelled
  EXPECT_EQ(dialogs.firstCustomBefore, 0x123456u);          // shown again in the next call
  EXPECT_EQ(dialogs.calls, 2);
  g_hintsEnabled = false;
  SetUserDialogs(&g_recordingDialogs);
  delete form;
}

}  // namespace
