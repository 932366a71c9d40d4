// The comment's dialog driven inside its modal loop: the text and the width applied and the height
// fitted to them with the program's own text measuring; the answers that change nothing.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/program_notifier.h"
#include "blocks/comment.h"
#include "model/registry.h"
#include "support/block_harness.h"
#include "tests/blocks/block_dialog_driver_ui.h"
#include "tests/ui/ui_test_support.h"

namespace {

constexpr char16_t kLongText[] =
    u"Регулятор скорости с ограничением интегральной составляющей и фильтром на входе датчика";

// The program's notifier for the test's life: texts measured on the screen.
struct ProgramTextMeasuring {
  ProgramTextMeasuring() { previous = SetNotifier(&notifier); }
  ~ProgramTextMeasuring() { SetNotifier(previous); }
  ProgramNotifier notifier;
  Notifier* previous;
};

int FittedHeight(const char16_t* shown, int width) {
  return std::max(20, GetNotifier().MeasureText(shown, u"Arial", -12, width).height);
}

TEST(CommentDialog, TextAndWidthAppliedAndHeightFitted) {
  BuildBlockPalette();
  struct Case {
    const char* name;
    const wchar_t* typed;   // the memo's new text (null: as it was)
    const wchar_t* width;   // typed into the width (null: as it was)
    const wchar_t* button;  // null: the caption's close button
    const char16_t* text;   // the block's text afterwards (null: none)
    int expectedWidth;
    int calls;
  } cases[] = {
      {"long text, narrow", reinterpret_cast<const wchar_t*>(kLongText), L"150", L"OK", kLongText, 150, 1},
      {"width clamped", nullptr, L"5", L"OK", u"Старый текст", 30, 1},
      {"empty memo", L"", nullptr, L"OK", nullptr, 200, 1},
      {"cancelled", L"новый", L"400", L"Отмена", u"Старый текст", 200, 0},
      {"closed by its caption", L"новый", L"400", nullptr, u"Старый текст", 200, 0},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    ProgramTextMeasuring measuring;
    auto* comment = static_cast<blk::Comment*>(h.Create("Comment"));
    ASSERT_NE(comment, nullptr);
    comment->SetText(u"Старый текст");
    comment->width = 200;
    comment->height = 20;
    ChangeWatch watch;
    std::u16string textAtCall;
    watch.atCall = [&] { textAtCall = comment->text ? comment->text : u""; };
    std::u16string shownText, shownWidth;
    WhenDialogOpens([&](HWND dialog) {
      shownText = WindowText(FindEdit(dialog, 0));
      shownWidth = WindowText(FindEdit(dialog, 1));
      if (c.typed) TypeInto(FindEdit(dialog, 0), c.typed);
      if (c.width) TypeInto(FindEdit(dialog, 1), c.width);
      if (c.button)
        ClickButton(dialog, c.button);
      else
        CloseByCaption(dialog);
    });
    comment->PropertyDialog(WatchChange, &watch);
    EXPECT_FALSE(ForgetDialogSteps()) << c.name;
    PumpPending();
    EXPECT_EQ(shownText, u"Старый текст") << c.name;
    EXPECT_EQ(shownWidth, u"200") << c.name;
    EXPECT_EQ(watch.calls, c.calls) << c.name;
    if (c.calls) {
      EXPECT_EQ(textAtCall, u"Старый текст") << c.name;
    }
    if (c.text) {
      ASSERT_NE(comment->text, nullptr) << c.name;
      EXPECT_EQ(std::u16string(comment->text), c.text) << c.name;
    } else {
      EXPECT_EQ(comment->text, nullptr) << c.name;
    }
    EXPECT_EQ(comment->width, c.expectedWidth) << c.name;
    const int expectedHeight = c.calls ? FittedHeight(comment->ShownText(), c.expectedWidth) : 20;
    EXPECT_EQ(comment->height, expectedHeight) << c.name;
  }
}

// A long text wraps at 150 pixels onto several lines; at 1000 it is one line and keeps the least height.
TEST(CommentDialog, LongTextWrapsAtTheNarrowWidth) {
  ProgramTextMeasuring measuring;
  EXPECT_GT(FittedHeight(kLongText, 150), 2 * FittedHeight(kLongText, 1000));
  EXPECT_EQ(FittedHeight(kLongText, 1000), 20);
}

TEST(CommentDialog, RowsAsLaidOut) {
  BuildBlockPalette();
  BlockHarness h;
  blk::Block* comment = h.Create("Comment");
  RECT window = {}, client = {}, label = {}, memo = {}, widthLabel = {}, widthEdit = {}, ok = {};
  LONG style = 0;
  bool captured = false;  // a screenshot for people to look at
  WhenDialogOpens([&](HWND dialog) {
    GetWindowRect(dialog, &window);
    GetClientRect(dialog, &client);
    style = GetWindowLongW(dialog, GWL_STYLE);
    GetWindowRect(FindWindowExW(dialog, nullptr, nullptr, L"Текст:"), &label);
    GetWindowRect(FindEdit(dialog, 0), &memo);
    GetWindowRect(FindWindowExW(dialog, nullptr, nullptr, L"Ширина блока:"), &widthLabel);
    GetWindowRect(FindEdit(dialog, 1), &widthEdit);
    GetWindowRect(FindButton(dialog, L"OK"), &ok);
    UpdateWindow(dialog);
    CImage shot;
    captured = CaptureWindowPng(dialog, u"comment_dialog.png", &shot);
    ClickButton(dialog, L"Отмена");
  });
  comment->PropertyDialog(nullptr, nullptr);
  PumpPending();
  EXPECT_TRUE(captured);
  EXPECT_EQ(window.right - window.left, 350);
  EXPECT_EQ(window.bottom - window.top, 230);
  EXPECT_TRUE(style & WS_THICKFRAME);
  EXPECT_TRUE(style & WS_MAXIMIZEBOX);
  EXPECT_EQ(memo.right - memo.left, client.right - 16);
  EXPECT_EQ(memo.bottom - memo.top, 80);
  EXPECT_GT(memo.top, label.top);
  EXPECT_GT(widthLabel.top, memo.bottom - 1);
  EXPECT_EQ(widthLabel.top, widthEdit.top);
  EXPECT_EQ(widthEdit.right - widthEdit.left, 100);
  EXPECT_GT(ok.top, widthEdit.bottom - 1);
  EXPECT_LE(ok.bottom, window.bottom);
}

}  // namespace
