// The input-count dialog of the adder, the multiplier and the logic gates, driven inside its modal
// loop: the count applied with the links kept and the names each class gives, the answers that
// change nothing, and the dialog as the user sees it.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "blocks/arithmetic.h"
#include "model/registry.h"
#include "support/block_harness.h"
#include "tests/blocks/block_dialog_driver_ui.h"
#include "tests/ui/ui_test_support.h"

namespace {

TEST(InputCountDialog, AnswersApplyTheCountOrNothing) {
  BuildBlockPalette();
  struct Case {
    const char* name;
    const char* className;
    int before;
    const wchar_t* typed;
    const wchar_t* button;  // null: the caption's close button
    int after;
    const char16_t* inputName;   // every input's name
    const char16_t* outputName;  // the output's name
  } cases[] = {
      {"adder 2 to 5", "Summator", 2, L"5", L"OK", 5, u"+", nullptr},
      {"adder 3 to 2", "Summator", 3, L"2", L"OK", 2, u"+", nullptr},
      {"NAND 2 to 5", "AndNotBlock", 2, L"5", L"OK", 5, nullptr, u"НЕ"},
      {"multiplier below the minimum", "Multiplier", 3, L"1", L"OK", 2, nullptr, nullptr},
      {"AND above the maximum", "AndBlock", 2, L"300", L"OK", 255, nullptr, nullptr},
      {"NOR cancelled", "OrNotBlock", 2, L"7", L"Отмена", 2, nullptr, u"НЕ"},
      {"adder closed by its caption", "Summator", 3, L"7", nullptr, 3, u"+", nullptr},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* source = h.Create("Summator");
    auto* block = static_cast<blk::MultiInputBlock*>(h.Create(c.className));
    ASSERT_NE(block, nullptr) << c.name;
    block->SetInputCount(c.before);
    for (int i = 0; i < c.before; ++i) BlockHarness::Connect(source, 0, block, i);
    ChangeWatch watch;
    int countAtCall = -1;
    watch.atCall = [&] { countAtCall = block->InputCount(); };
    std::u16string title, shown;
    WhenDialogOpens([&](HWND dialog) {
      title = WindowText(dialog);
      shown = WindowText(FindEdit(dialog, 0));
      TypeInto(FindEdit(dialog, 0), c.typed);
      if (c.button)
        ClickButton(dialog, c.button);
      else
        CloseByCaption(dialog);
    });
    const int result = block->PropertyDialog(WatchChange, &watch);
    EXPECT_FALSE(ForgetDialogSteps()) << c.name;
    PumpPending();
    const bool confirmed = c.button && std::wstring(c.button) == L"OK";
    EXPECT_EQ(result, confirmed ? 1 : 2) << c.name;
    EXPECT_EQ(title, block->displayName) << c.name;
    EXPECT_EQ(shown, std::u16string(1, static_cast<char16_t>(u'0' + c.before))) << c.name;
    // One snapshot, taken before the change; none for an answer that is not OK.
    EXPECT_EQ(watch.calls, confirmed ? 1 : 0) << c.name;
    if (confirmed) {
      EXPECT_EQ(countAtCall, c.before) << c.name;
    }
    ASSERT_EQ(block->InputCount(), c.after) << c.name;
    EXPECT_EQ(block->height, 15 * c.after + 10) << c.name;
    for (int i = 0; i < c.after; ++i) {
      const blk::Input* input = block->inputs[i];
      EXPECT_EQ(input->connected.get(), i < c.before ? source->outputs[0] : nullptr) << c.name << " input " << i;
      if (c.inputName) {
        ASSERT_NE(input->name, nullptr) << c.name;
        EXPECT_EQ(std::u16string(input->name), c.inputName) << c.name << " input " << i;
      }
    }
    if (c.outputName) {
      EXPECT_EQ(std::u16string(block->outputs[0]->name), c.outputName) << c.name;
    }
  }
}

TEST(InputCountDialog, ShowsItsRowsAndOpensTheBlockHelp) {
  BuildBlockPalette();
  BlockHarness h;
  blk::Block* gate = h.Create("AndBlock");
  g_recordingDialogs.helpTopics.clear();
  RECT window = {}, label = {}, edit = {}, ok = {}, help = {};
  HWND focus = nullptr, countEdit = nullptr;
  bool captured = false;  // a screenshot for people to look at
  WhenDialogOpens([&](HWND dialog) {
    GetWindowRect(dialog, &window);
    GetWindowRect(FindWindowExW(dialog, nullptr, nullptr, L"Число входов:"), &label);
    countEdit = FindEdit(dialog, 0);
    GetWindowRect(countEdit, &edit);
    GetWindowRect(FindButton(dialog, L"OK"), &ok);
    GetWindowRect(FindButton(dialog, L"Помощь"), &help);
    UpdateWindow(dialog);
    CImage shot;
    captured = CaptureWindowPng(dialog, u"input_count_dialog.png", &shot);
    focus = GetFocus();
    ClickButton(dialog, L"Помощь");  // the dialog stays open
    TypeInto(countEdit, L"3");
    ClickButton(dialog, L"OK");
  });
  gate->PropertyDialog(nullptr, nullptr);
  PumpPending();
  EXPECT_TRUE(captured);
  EXPECT_EQ(gate->InputCount(), 3);
  ASSERT_EQ(g_recordingDialogs.helpTopics.size(), 1u);
  EXPECT_EQ(g_recordingDialogs.helpTopics[0], u"Z:\\dalv2023.chm::/AndBlock.html");
  EXPECT_EQ(window.right - window.left, 330);
  EXPECT_EQ(window.bottom - window.top, 130);
  EXPECT_EQ(focus, countEdit);
  EXPECT_EQ(label.top, edit.top);  // one row: the label, then the count
  EXPECT_GT(edit.left, label.left);
  EXPECT_EQ(edit.right - edit.left, 70);
  EXPECT_EQ(ok.right - ok.left, 90);
  EXPECT_EQ(ok.bottom - ok.top, 28);
  // Both rows are centred in the dialog.
  const int middle = (window.left + window.right) / 2;
  EXPECT_NEAR((label.left + edit.right) / 2, middle, 6);
  EXPECT_NEAR((ok.left + help.right) / 2, middle, 6);
}

}  // namespace
