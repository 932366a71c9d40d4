// The vector-length block as the user meets it: placed with two components, then resized in its
// input-count dialog (at least one component).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "blocks/math_functions.h"
#include "model/registry.h"
#include "support/block_harness.h"
#include "tests/blocks/block_dialog_driver_ui.h"
#include "tests/ui/ui_test_support.h"

namespace {

TEST(VectorLengthDialog, PlacedWithTwoComponentsThenResized) {
  BuildBlockPalette();
  struct Case {
    const char* name;
    const wchar_t* typed;
    std::vector<std::u16string> names;
  } cases[] = {
      {"eight components", L"8", {u"x", u"y", u"z", u"w", u"u", u"v", u"Вх6", u"Вх7"}},
      {"one at least", L"0", {u"x"}},
  };
  for (const Case& c : cases) {
    BlockHarness h;
    blk::Block* block = h.Create("Math_len");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->InputCount(), 0) << c.name;  // a new block gets its inputs when placed
    block->OnInsert();
    ASSERT_EQ(NamesOf(block->inputs), (std::vector<std::u16string>{u"x", u"y"})) << c.name;
    EXPECT_EQ(block->height, 40) << c.name;
    ChangeWatch watch;
    WhenDialogOpens([&](HWND dialog) {
      TypeInto(FindEdit(dialog, 0), c.typed);
      ClickButton(dialog, L"OK");
    });
    block->PropertyDialog(WatchChange, &watch);
    EXPECT_FALSE(ForgetDialogSteps()) << c.name;
    PumpPending();
    EXPECT_EQ(watch.calls, 1) << c.name;
    EXPECT_EQ(NamesOf(block->inputs), c.names) << c.name;
    EXPECT_EQ(block->height, 15 * static_cast<int>(c.names.size()) + 10) << c.name;
  }
}

}  // namespace
