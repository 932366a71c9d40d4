// The coder's and decoder's dialog (port count and binary mode) driven inside its modal loop, and
// the counter's dialog followed by the configuration of its outputs.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "blocks/arithmetic.h"
#include "blocks/counters.h"
#include "model/registry.h"
#include "support/block_harness.h"
#include "tests/blocks/block_dialog_driver_ui.h"
#include "tests/ui/ui_test_support.h"

namespace {

using Names = std::vector<std::u16string>;

// Opens the real dialog of a coder or decoder, types a port count, may tick the binary box, and
// leaves by a button or the caption. The steps are registered before PropertyDialog because that
// call runs the modal loop, and the results are checked once it has returned. A neighbouring
// summator is wired to the first three ports beforehand, so each case also shows that existing
// links outlive the change or the cancel.
TEST(CoderDialog, CountAndBinaryModeApplied) {
  BuildBlockPalette();
  struct Case {
    const char* name;
    const char* className;
    const wchar_t* typed;
    bool tickBinary;
    const wchar_t* button;  // null: the caption's close button
    Names counted;          // the ports the user counts: the coder's inputs, the decoder's outputs
    // The side that follows from the count and the mode: a lone Q, or one port per bit. Five needs
    // three bits (101), three needs two (11).
    Names other;
    int calls;
  } cases[] = {
      {"coder 3 to 5", "Coder", L"5", false, L"OK", {u"1", u"2", u"3", u"4", u"5"}, {u"Q"}, 1},
      {"coder 3 to 5 in binary", "Coder", L"5", true, L"OK", {u"1", u"2", u"3", u"4", u"5"}, {u"Q0", u"Q1", u"Q2"}, 1},
      {"coder closed by its caption", "Coder", L"5", true, nullptr, {u"1", u"2", u"3"}, {u"Q"}, 0},
      {"decoder 3 to 5", "Decoder", L"5", false, L"OK", {u"1", u"2", u"3", u"4", u"5"}, {u"Q"}, 1},
      {"decoder 3 in binary", "Decoder", L"3", true, L"OK", {u"1", u"2", u"3"}, {u"Q0", u"Q1"}, 1},
      {"decoder cancelled", "Decoder", L"5", true, L"Отмена", {u"1", u"2", u"3"}, {u"Q"}, 0},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create(c.className);
    auto* neighbour = static_cast<blk::MultiInputBlock*>(h.Create("Summator"));
    ASSERT_NE(block, nullptr) << c.name;
    const bool coder = std::string(c.className) == "Coder";
    // Reads the ports anew at each call, so it serves for the state inside the callback as well as
    // after the dialog.
    auto counted = [&] { return coder ? NamesOf(block->inputs) : NamesOf(block->outputs); };
    neighbour->SetInputCount(3);
    for (int i = 0; i < 3; ++i) {
      // A coder takes all three inputs from the summator's one output; a decoder sends each output
      // to an input of its own.
      if (coder)
        BlockHarness::Connect(neighbour, 0, block, i);
      else
        BlockHarness::Connect(block, i, neighbour, i);
    }
    ChangeWatch watch;
    size_t countAtCall = 0;
    watch.atCall = [&] { countAtCall = counted().size(); };
    std::u16string title, shown;
    bool labelled = false;
    WhenDialogOpens([&](HWND dialog) {
      title = WindowText(dialog);
      shown = WindowText(FindEdit(dialog, 0));
      labelled = FindWindowExW(dialog, nullptr, nullptr, coder ? L"Число входов:" : L"Число выходов:") &&
                 SendMessageW(FindButton(dialog, coder ? L"Выход в двоичном коде" : L"Вход в двоичном коде"),
                              BM_GETCHECK, 0, 0) == BST_UNCHECKED;
      // Typed and ticked in the cancelled cases too, so that there is something to discard.
      TypeInto(FindEdit(dialog, 0), c.typed);
      if (c.tickBinary) {
        HWND box = FindButton(dialog, coder ? L"Выход в двоичном коде" : L"Вход в двоичном коде");
        SendMessageW(box, WM_CHAR, VK_SPACE, 0);
      }
      if (c.button)
        ClickButton(dialog, c.button);
      else
        CloseByCaption(dialog);
    });
    block->PropertyDialog(WatchChange, &watch);
    EXPECT_FALSE(ForgetDialogSteps()) << c.name;
    PumpPending();
    EXPECT_EQ(title, block->displayName) << c.name;
    EXPECT_EQ(shown, u"3") << c.name;
    EXPECT_TRUE(labelled) << c.name;
    EXPECT_EQ(watch.calls, c.calls) << c.name;
    // The callback comes before the ports change: going from 3 to 5, it still sees 3. Without a
    // call countAtCall stays 0, hence the condition.
    if (c.calls) {
      EXPECT_EQ(countAtCall, 3u) << c.name;
    }
    EXPECT_EQ(counted(), c.counted) << c.name;
    EXPECT_EQ(coder ? NamesOf(block->outputs) : NamesOf(block->inputs), c.other) << c.name;
    const int n = static_cast<int>(c.counted.size());
    // Five ports give 85 and three give 55; the floor of 40 would matter for one port.
    EXPECT_EQ(block->height, std::max(40, 15 * n + 10)) << c.name;
    // Just the first three ports were linked; ports added by the dialog have no link to check.
    for (int i = 0; i < std::min(n, 3); ++i) {
      const blk::Input* link = coder ? block->inputs[i] : neighbour->inputs[i];
      EXPECT_EQ(link->connected.get(), coder ? neighbour->outputs[0] : block->outputs[i]) << c.name << " link " << i;
    }
  }
}

TEST(CoderDialog, RowsAsLaidOut) {
  BuildBlockPalette();
  BlockHarness h;
  blk::Block* coder = h.Create("Coder");
  RECT window = {}, label = {}, edit = {}, box = {}, ok = {}, help = {};
  bool captured = false;  // a screenshot for people to look at
  WhenDialogOpens([&](HWND dialog) {
    // Measured while the dialog is open, as its windows are gone once PropertyDialog returns. A
    // control that is not found leaves its rectangle zero, which the checks below would catch.
    GetWindowRect(dialog, &window);
    GetWindowRect(FindWindowExW(dialog, nullptr, nullptr, L"Число входов:"), &label);
    GetWindowRect(FindEdit(dialog, 0), &edit);
    GetWindowRect(FindButton(dialog, L"Выход в двоичном коде"), &box);
    GetWindowRect(FindButton(dialog, L"OK"), &ok);
    GetWindowRect(FindButton(dialog, L"Помощь"), &help);
    // Paints any pending area at once, so the capture does not show an unpainted dialog.
    UpdateWindow(dialog);
    CImage shot;
    captured = CaptureWindowPng(dialog, u"coder_dialog.png", &shot);
    ClickButton(dialog, L"Отмена");
  });
  coder->PropertyDialog(nullptr, nullptr);
  PumpPending();
  EXPECT_TRUE(captured);
  EXPECT_EQ(window.right - window.left, 340);
  EXPECT_EQ(window.bottom - window.top, 150);
  EXPECT_EQ(label.right - label.left, 110);
  EXPECT_EQ(label.top, edit.top);
  EXPECT_EQ(edit.right - edit.left, 70);
  EXPECT_EQ(box.right - box.left, 200);
  EXPECT_GT(box.top, edit.bottom);
  EXPECT_GT(ok.top, box.bottom);
  // Each row centred; the box stands 118 pixels into its row.
  const int middle = (window.left + window.right) / 2;
  EXPECT_NEAR((label.left + edit.right) / 2, middle, 6);
  // Subtracting 118 puts the row's left edge in place of the box's. The box's own middle lies 59
  // pixels to the right of the row's.
  EXPECT_NEAR((box.left - 118 + box.right) / 2, middle, 6);
  EXPECT_NEAR((ok.left + help.right) / 2, middle, 6);
}

// The counter's parameters are edited in the standard dialog; whatever its answer, the outputs
// are then configured for the mode and the maximum (255: eight bits).
TEST(CounterDialog, OutputsConfiguredAfterTheStandardDialog) {
  // The two cases reach binary mode by different ways, a tick confirmed with OK and a flag set
  // beforehand with the dialog cancelled, and both must end with eight outputs.
  BuildBlockPalette();
  struct Case {
    const char* name;
    bool binaryBefore;  // the mode set on the block, without configuring its outputs
    bool tickBinary;    // "Выход в двоичном коде" ticked in the dialog
    const wchar_t* button;
    int calls;
  } cases[] = {
      {"binary chosen, OK", false, true, L"OK", 1},
      {"binary already, cancelled", true, false, L"Отмена", 0},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    auto* counter = static_cast<blk::Counter*>(h.Create("Counter"));
    ASSERT_EQ(counter->OutputCount(), 1) << c.name;
    // Changes the flag alone: the block still has its single output when the dialog opens, so the
    // eight found later come from PropertyDialog.
    counter->binary = c.binaryBefore;
    ChangeWatch watch;
    int outputsAtCall = 0;
    watch.atCall = [&] { outputsAtCall = counter->OutputCount(); };
    WhenDialogOpens([&](HWND dialog) {
      if (c.tickBinary) SendMessageW(FindButton(dialog, L"Выход в двоичном коде"), WM_CHAR, VK_SPACE, 0);
      ClickButton(dialog, c.button);
    });
    counter->PropertyDialog(WatchChange, &watch);
    EXPECT_FALSE(ForgetDialogSteps()) << c.name;
    PumpPending();
    EXPECT_EQ(watch.calls, c.calls) << c.name;
    // With OK the callback still sees one output, so it runs before the outputs are configured.
    // Cancelling makes no call and leaves outputsAtCall at 0.
    if (c.calls) {
      EXPECT_EQ(outputsAtCall, 1) << c.name;
    }
    EXPECT_TRUE(counter->binary) << c.name;
    EXPECT_EQ(NamesOf(counter->outputs), (Names{u"Q0", u"Q1", u"Q2", u"Q3", u"Q4", u"Q5", u"Q6", u"Q7"})) << c.name;
    // Eight outputs of 20 each make 160, and the reset input follows the new bottom edge to 151.
    EXPECT_EQ(counter->height, 160) << c.name;
    EXPECT_EQ(counter->inputs[2]->connectorY, 151) << c.name;
  }
}

}  // namespace
