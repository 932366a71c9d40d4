// The macro block's dialog with the program around it: its "Открыть внутреннюю схему" opens the
// inner scheme's editor once and raises it afterwards, and port blocks placed in that editor are
// named through the input box.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "model/macro.h"
#include "model/macro_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/modal_steps_ui.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/framework.h"

namespace {

// A step: the open macro dialog gets `caption` typed (null: left alone) and is left by
// "Открыть внутреннюю схему".
std::function<bool()> OpenInnerScheme(const char16_t* caption) {
  return [=] {
    auto* dialog = OpenForm<blk::MacroPropertyDialog>();
    if (!dialog) return false;
    if (caption) {
      SetWindowTextW(dialog->captionEdit->hwnd, AsWide(caption));
      SendMessageW(dialog->captionEdit->hwnd, EM_SETMODIFY, TRUE, 0);
    }
    for (HWND child = GetWindow(dialog->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      auto* button = dynamic_cast<CQelButton*>(GetQelObject(child));
      if (button && button->modalResult == blk::kMacroOpenInnerScheme) SendMessageW(child, BM_CLICK, 0, 0);
    }
    return true;
  };
}

class MacroEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    main = TheMainForm();
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    outer = dynamic_cast<EditorForm*>(main->ActiveChild());
    ASSERT_NE(outer, nullptr);
  }
  void TearDown() override { CloseAllChildren(); }

  blk::Macro* AddMacro(int32_t x) {
    auto* macro = static_cast<blk::Macro*>(CreateBlock(outer->scheme, "Macro"));
    macro->x = x;
    macro->y = 60;
    return macro;
  }
  // A click, then a double click on the block in its editor, as a user opens its dialog.
  void DoubleClick(EditorForm* editor, blk::Block* block) {
    SendMessageW(main->mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(editor->hwnd), 0);
    const LPARAM at = MAKELPARAM(block->x + 10 - editor->scrollOffset.x, block->y + 10 - editor->scrollOffset.y);
    PostMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(editor->hwnd, WM_LBUTTONUP, 0, at);
    PostMessageW(editor->hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    PumpPending();
  }
  void ClickAt(EditorForm* editor, int x, int y) {
    PostMessageW(editor->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(editor->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    PumpPending();
  }

  MainForm* main = nullptr;
  EditorForm* outer = nullptr;
};

TEST_F(MacroEditorTest, OpeningTheInnerSchemeOpensItsEditorOnceThenRaisesIt) {
  struct Case {
    const char16_t* typed;
    const char16_t* title;
  } cases[] = {{u"Регулятор", u"Регулятор"}, {u"", u"Макроблок"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    blk::Macro* macro = AddMacro(100 + 300 * static_cast<int32_t>(i));
    DriveModal({OpenInnerScheme(cases[i].typed)});
    DoubleClick(outer, macro);
    ASSERT_TRUE(ModalStepsDone()) << i;
    EditorForm* inner = main->FindEditorForm(macro->inner);
    ASSERT_NE(inner, nullptr) << i;
    EXPECT_EQ(WindowText(inner->hwnd), cases[i].title) << i;
    EXPECT_EQ(main->ActiveChild(), inner) << i;
    EXPECT_TRUE(outer->CanUndo()) << i << ": the caption's edit is one undo step";

    const size_t windows = main->Children().size();
    DriveModal({OpenInnerScheme(nullptr)});
    DoubleClick(outer, macro);
    EXPECT_EQ(main->Children().size(), windows) << i << ": the open editor is raised, not opened again";
    EXPECT_EQ(main->ActiveChild(), inner) << i;
  }
}

TEST_F(MacroEditorTest, PortBlocksPlacedInTheInnerEditorAreNamedThroughTheInputBox) {
  blk::Macro* macro = AddMacro(100);
  DriveModal({OpenInnerScheme(nullptr)});
  DoubleClick(outer, macro);
  EditorForm* inner = main->FindEditorForm(macro->inner);
  ASSERT_NE(inner, nullptr);

  SeenInputBox seen;
  inner->SetPlacing("MacroInput");
  DriveModal({AnswerInputBox(u"Задание", &seen)});
  ClickAt(inner, 100, 100);
  inner->SetPlacing("MacroOutput");
  DriveModal({AnswerInputBox(nullptr)});
  ClickAt(inner, 300, 100);
  ASSERT_TRUE(ModalStepsDone());
  EXPECT_EQ(seen.proposed, u"Вх1");
  ASSERT_EQ(macro->InputCount(), 1);
  ASSERT_EQ(macro->OutputCount(), 1);
  EXPECT_EQ(std::u16string(macro->inputs[0]->name), u"Задание");
  EXPECT_EQ(std::u16string(macro->outputs[0]->name), u"Вых1") << "Escape keeps the proposed name";
  // The inner editor goes on: the new port block is selected by a click.
  blk::Block* port = macro->inner->firstBlock;
  ClickAt(inner, port->x + port->width / 2, port->y + port->height / 2);
  EXPECT_TRUE(port->flags & blk::BLOCK_SELECTED);
}

}  // namespace
