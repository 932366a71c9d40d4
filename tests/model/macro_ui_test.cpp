// Macro blocks in the program: their drawing, their dialog (caption, own tick, help), placing
// port blocks in an inner scheme and naming them through the input box, driven from inside the
// modal loops.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/macro.h"
#include "model/macro_ui.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "platform/wide.h"
#include "support/modal_steps_ui.h"
#include "support/user_steps_ui.h"
#include "support/recording_notifier.h"
#include "tests/model/canvas_ui.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/image.h"
#include "ui/labels.h"
#include "ui/spin_edit.h"
#include "ui/user_dialogs.h"

// The GUI test program's support (its header's PainterCanvas would clash with this folder's): dispatches
// every waiting message; saves a window as the screen shows it in the screenshot folder.
void PumpPending();
bool CaptureWindowPng(HWND window, const char16_t* fileName, CImage* shot);

namespace {

TEST(MacroDrawing, LilacBoxWithTheCaptionInBlue) {
  Scheme scheme;
  blk::Macro macro(&scheme);
  macro.SetRect(10, 10, 220, 80);
  PainterCanvas canvas(250, 100);
  canvas.painter->SetFont(new CQelFont(u"Arial", -12, FW_NORMAL));
  macro.Draw(canvas.painter);
  EXPECT_EQ(canvas.At(14, 14), 0xCCCCFFu);
  EXPECT_EQ(canvas.At(10, 50), 0x000000u);
  RECT caption = {15, 11, 225, 89};
  EXPECT_TRUE(canvas.HasColour(caption, 0xFF0000));
}

void CountChange(void* count) { ++*static_cast<int*>(count); }

TEST(MacroPortInsert, PortBlocksBecomeNamedPortsAndFitTheirNames) {
  RecordingNotifier notifier;  // 7 pixels a character
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  blk::Block* placed[4] = {CreateBlock(macro->inner, "MacroInput"), CreateBlock(macro->inner, "MacroInput"),
                           CreateBlock(macro->inner, "MacroOutput"), CreateBlock(macro->inner, "MacroInput")};
  // Each placing offers the new name in the input box; Escape keeps it.
  std::vector<SeenInputBox> seen(4);
  for (int i = 0; i < 4; ++i) {
    DriveModal({AnswerInputBox(nullptr, &seen[i])});
    placed[i]->OnInsert();
    PumpPending();
    ASSERT_TRUE(ModalStepsDone()) << i;
  }
  ASSERT_EQ(macro->InputCount(), 3);
  ASSERT_EQ(macro->OutputCount(), 1);
  EXPECT_EQ(std::u16string(macro->inputs[0]->name), u"Вх1");
  EXPECT_EQ(std::u16string(macro->inputs[1]->name), u"Вх2");
  EXPECT_EQ(std::u16string(macro->inputs[2]->name), u"Вх3");
  EXPECT_EQ(std::u16string(macro->outputs[0]->name), u"Вых1");
  EXPECT_EQ(seen[1].proposed, u"Вх2");
  EXPECT_EQ(seen[2].proposed, u"Вых1");
  EXPECT_EQ(seen[0].title, std::u16string(placed[0]->displayName));
  EXPECT_EQ(seen[0].texts.at(0), u"Введите название входа:");
  EXPECT_EQ(seen[2].texts.at(0), u"Введите название выхода:");
  EXPECT_EQ(placed[0]->width, 3 * 7 + 22);
  EXPECT_EQ(placed[2]->width, 4 * 7 + 14);
  EXPECT_EQ(macro->height, 80);
  EXPECT_EQ(macro->inputPorts[2], placed[3]);
}

TEST(MacroPortDialog, RenamesThePortAndCancelKeepsTheName) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  auto* input = static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"));
  auto* output = static_cast<blk::MacroOutput*>(CreateBlock(macro->inner, "MacroOutput"));
  ASSERT_TRUE(input->AttachAsNewPort() && output->AttachAsNewPort());
  struct Case {
    blk::Block* block;
    const char16_t* typed;  // null: Escape
    const char16_t* name;   // the port's name afterwards
    int32_t width;
    int changes;
  } cases[] = {
      {input, u"Скорость", u"Скорость", 8 * 7 + 22, 1},
      {input, nullptr, u"Скорость", 8 * 7 + 22, 0},
      {output, u"y", u"y", 7 + 14, 1},
      {output, nullptr, u"y", 7 + 14, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    c.block->width = 99;  // recomputed after every answer
    int changes = 0;
    DriveModal({AnswerInputBox(c.typed)});
    const int result = c.block->PropertyDialog(&CountChange, &changes);
    PumpPending();
    EXPECT_EQ(result, c.typed ? kModalOk : kModalCancel) << i;
    const char16_t* name = c.block == input ? macro->inputs[0]->name : macro->outputs[0]->name;
    EXPECT_EQ(std::u16string(name), c.name) << i;
    EXPECT_EQ(c.block->width, c.width) << i;
    EXPECT_EQ(changes, c.changes) << i;
  }
}

// The messages the program shows, answered at once.
class MacroPortMessages : public UserDialogs {
 public:
  MacroPortMessages() : previous_(&GetUserDialogs()) { SetUserDialogs(this); }
  ~MacroPortMessages() override { SetUserDialogs(previous_); }
  int ShowMessage(HWND, const char16_t* text, const char16_t*, UINT) override {
    messages.push_back(text ? text : u"");
    return IDOK;
  }
  std::vector<std::u16string> messages;

 private:
  UserDialogs* previous_;
};

// A step: the open input box's field typed over with `text` and its OK clicked, as a user does;
// what the box proposed in `seen`.
std::function<bool()> TypeIntoInputBox(const wchar_t* text, std::u16string* seen) {
  return [=] {
    CQelForm* box = OpenForm<CQelForm>();
    HWND edit = GetFocus();
    if (!box || !edit || GetParent(edit) != box->hwnd) return false;
    *seen = WindowText(edit);
    UserTypeOver(edit, text);
    UserClickButtonReleasedInLoop(FindWindowExW(box->hwnd, nullptr, nullptr, L"OK"));
    return true;
  };
}

// A port renamed in the input box to the name the other input has, or to one alike it (Latin "B"
// and "x" beside the Cyrillic "Вх1"), is refused naming both, and the box asks again with the text
// typed; a free name is taken, without the blank typed after it. The change comes once, with the
// name taken.
TEST(MacroPortDialog, ANameLikeAnotherInputsIsRefusedNamingBoth) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  auto* first = static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"));
  auto* second = static_cast<blk::MacroInput*>(CreateBlock(macro->inner, "MacroInput"));
  ASSERT_TRUE(first->AttachAsNewPort() && second->AttachAsNewPort());
  MacroPortMessages shown;
  std::u16string proposed[3];
  DriveModal({TypeIntoInputBox(L"Вх1", &proposed[0]), TypeIntoInputBox(L"Bx1", &proposed[1]),
              TypeIntoInputBox(L"Скорость ", &proposed[2])});
  int changes = 0;
  EXPECT_EQ(second->PropertyDialog(&CountChange, &changes), kModalOk);
  FinishModalSteps();
  EXPECT_EQ(shown.messages,
            (std::vector<std::u16string>{u"Вход с названием \"Вх1\" (кириллица) уже существует!",
                                         u"Название \"Bx1\" (латиница) похоже на название входа \"Вх1\" (кириллица)!"}));
  EXPECT_EQ(proposed[0], u"Вх2");
  EXPECT_EQ(proposed[1], u"Вх1") << "the box asks again with the text typed";
  EXPECT_EQ(proposed[2], u"Bx1");
  EXPECT_EQ(std::u16string(macro->inputs[1]->name), u"Скорость");
  EXPECT_EQ(changes, 1);
}

TEST(MacroPortInsert, PortBlockInARootSchemeStaysUnattached) {
  RecordingNotifier notifier;
  Scheme root;
  blk::MacroInput input(&root);
  blk::MacroOutput output(&root);
  input.OnInsert();
  output.OnInsert();
  EXPECT_EQ(input.portIndex, -1);
  EXPECT_EQ(output.portIndex, -1);
  EXPECT_EQ(input.width, 20);
  EXPECT_EQ(input.GetPortName(), nullptr);
}

// What the macro dialog showed when a step found it.
struct SeenMacroDialog {
  std::u16string title, caption, tick;
  bool boxChecked = false;
  std::vector<int> tickRowShown;  // before the first click of the box, then after each
};

// How many of the tick row's two controls show: 0 or 2, never 1.
int TickRowShown(blk::MacroPropertyDialog* dialog) {
  return (IsWindowVisible(dialog->tickLabel->hwnd) ? 1 : 0) + (IsWindowVisible(dialog->tickEdit->hwnd) ? 1 : 0);
}

// A step: records the open macro dialog, clicks its own-tick box `clicks` times, types the
// caption and tick when given, then leaves with `ending` (a button's result, or 0 for the
// caption's close button).
std::function<bool()> AnswerMacroDialog(SeenMacroDialog* seen, int clicks, const char16_t* caption,
                                        const char16_t* tick, int ending) {
  return [=] {
    auto* dialog = OpenForm<blk::MacroPropertyDialog>();
    if (!dialog) return false;
    seen->title = WindowText(dialog->hwnd);
    seen->caption = WindowText(dialog->captionEdit->hwnd);
    seen->tick = WindowText(dialog->tickEdit->hwnd);
    seen->boxChecked = dialog->ownTickBox->IsChecked();
    seen->tickRowShown = {TickRowShown(dialog)};
    for (int i = 0; i < clicks; ++i) {
      SendMessageW(dialog->ownTickBox->hwnd, BM_CLICK, 0, 0);
      PumpPending();  // the box reports its click by a posted command
      seen->tickRowShown.push_back(TickRowShown(dialog));
    }
    // Typed as a user would: the edits are marked modified.
    auto type = [](HWND edit, const char16_t* text) {
      SetWindowTextW(edit, AsWide(text));
      SendMessageW(edit, EM_SETMODIFY, TRUE, 0);
    };
    if (caption) type(dialog->captionEdit->hwnd, caption);
    if (tick) type(dialog->tickEdit->hwnd, tick);
    for (HWND child = GetWindow(dialog->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      auto* button = dynamic_cast<CQelButton*>(GetQelObject(child));
      if (ending != 0 && button && button->modalResult == ending) {
        SendMessageW(child, BM_CLICK, 0, 0);
        return true;
      }
    }
    PostMessageW(dialog->hwnd, WM_CLOSE, 0, 0);
    return true;
  };
}

TEST(MacroDialog, TheOwnTickRowFollowsItsBox) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  Scheme root;
  auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
  SeenMacroDialog seen;
  bool captured = false;
  auto capture = [&captured] {
    auto* dialog = OpenForm<blk::MacroPropertyDialog>();
    CImage shot;
    captured = dialog && CaptureWindowPng(dialog->hwnd, u"macro_dialog.png", &shot);
    return dialog != nullptr;
  };
  DriveModal({capture, AnswerMacroDialog(&seen, 3, nullptr, u"0.004", kModalOk)});
  int changes = 0;
  EXPECT_EQ(macro->PropertyDialog(&CountChange, &changes), kModalOk);
  PumpPending();
  EXPECT_EQ(seen.title, u"Макроблок");
  EXPECT_EQ(seen.caption, u"Макроблок");
  EXPECT_EQ(seen.tick, u"0.001") << "proposed while the macro has no own tick";
  EXPECT_FALSE(seen.boxChecked);
  EXPECT_EQ(seen.tickRowShown, (std::vector<int>{0, 2, 0, 2}));
  EXPECT_EQ(macro->ownTick, 0.004);
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(captured);

  // Opened again: the box is checked, the row shown with the tick; unticking drops the own tick.
  DriveModal({AnswerMacroDialog(&seen, 1, nullptr, nullptr, kModalOk)});
  EXPECT_EQ(macro->PropertyDialog(&CountChange, &changes), kModalOk);
  PumpPending();
  EXPECT_TRUE(seen.boxChecked);
  EXPECT_EQ(seen.tick, u"0.004");
  EXPECT_EQ(seen.tickRowShown, (std::vector<int>{2, 0}));
  EXPECT_EQ(macro->ownTick, -1.0);
  EXPECT_EQ(changes, 2);
}

TEST(MacroDialog, EveryEndingButCancelAppliesTheEdits) {
  RecordingNotifier notifier;
  BuildBlockPalette();
  struct Case {
    const char* name;
    const char16_t* typed;  // null: the caption is left alone
    int ending;
    const char16_t* caption;  // afterwards (null: none)
    int changes;
  } cases[] = {
      {"OK", u"Регулятор", kModalOk, u"Регулятор", 1},
      {"Отмена", u"Регулятор", kModalCancel, u"Макроблок", 0},
      {"caption close", u"Регулятор", kModalClosed, u"Регулятор", 1},
      {"OK without an edit", nullptr, kModalOk, u"Макроблок", 0},
      {"OK with an empty caption", u"", kModalOk, nullptr, 1},
  };
  for (const Case& c : cases) {
    Scheme root;
    auto* macro = static_cast<blk::Macro*>(CreateBlock(&root, "Macro"));
    SeenMacroDialog seen;
    int changes = 0;
    DriveModal({AnswerMacroDialog(&seen, 0, c.typed, nullptr, c.ending)});
    EXPECT_EQ(macro->PropertyDialog(&CountChange, &changes), c.ending) << c.name;
    PumpPending();
    if (c.caption) {
      ASSERT_NE(macro->caption, nullptr) << c.name;
      EXPECT_EQ(std::u16string(macro->caption), c.caption) << c.name;
    } else {
      EXPECT_EQ(macro->caption, nullptr) << c.name;
    }
    EXPECT_EQ(changes, c.changes) << c.name;
    EXPECT_EQ(macro->ownTick, -1.0) << c.name;
  }
}

TEST(MacroDialog, HelpOpensTheMacroPage) {
  RecordingNotifier notifier;
  ScopedDialogLog log;
  Scheme root;
  blk::Macro macro(&root);
  DriveModal({[] {
                auto* dialog = OpenForm<blk::MacroPropertyDialog>();
                if (!dialog) return false;
                for (HWND child = GetWindow(dialog->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
                  if (WindowText(child) == u"Помощь") SendMessageW(child, BM_CLICK, 0, 0);
                PumpPending();
                return true;
              },
              [] {
                auto* dialog = OpenForm<blk::MacroPropertyDialog>();
                if (dialog) PostMessageW(dialog->hwnd, WM_CLOSE, kModalCancel, 0);
                return dialog != nullptr;
              }});
  EXPECT_EQ(macro.PropertyDialog(nullptr, nullptr), kModalCancel);
  PumpPending();
  ASSERT_EQ(log.helpTopics.size(), 1u);
  const std::u16string& topic = log.helpTopics[0];
  EXPECT_EQ(topic.substr(topic.size() - 13), u"::/Macro.html");
}

}  // namespace
