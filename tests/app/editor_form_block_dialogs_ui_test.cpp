// The scheme editor around the block dialogs, each opened by the editor's Properties command: a
// dialog confirmed as it showed (OK, Enter, or its caption's close for the dialogs without OK)
// leaves the mark and the undo list as they were; one real change marks the scheme and is one undo
// step that gives the scheme back as it was.
#include "app/editor_form.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_form.h"
#include "app/program_notifier.h"
#include "app_test_env.h"
#include "blocks/comment.h"
#include "blocks/tables.h"
#include "comm/comm_editors_ui.h"
#include "comm/packet_dialog_ui.h"
#include "comm/packet_item_dialog_ui.h"
#include "comm/uart.h"
#include "model/block.h"
#include "model/points.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "platform/wide.h"
#include "script/script_dialog_ui.h"
#include "ui/framework.h"
#include "support/child_windows_ui.h"
#include "support/modal_steps_ui.h"
#include "support/user_steps_ui.h"
#include "support/window_text_ui.h"
#include "tests/blocks/block_dialog_driver_ui.h"

// A namespace of its own: the test programs build their files together.
namespace editor_block_dialogs {

std::string SchemeBytes(Scheme* scheme) {
  CMemoryStream stream;
  EXPECT_TRUE(scheme->Save(&stream, false));
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

// The dialog's button of that caption, on a panel of it too, clicked as the mouse does.
void Click(HWND dialog, const wchar_t* caption) {
  for (HWND button : ChildWindowsOfClass(dialog, L"Button"))
    if (WindowText(button) == AsU16(caption)) {
      SendMessageW(button, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 4));
      SendMessageW(button, WM_LBUTTONUP, 0, MAKELPARAM(4, 4));
      return;
    }
  ADD_FAILURE() << "no button " << Utf8(AsU16(caption));
}

// Enter pressed in the field that has the focus, through the dialog's loop.
void PressEnter(HWND) {
  PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
  PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0);
}

void ClickOk(HWND dialog) { Click(dialog, L"OK"); }

// The number the first field shows, one more typed over it, and OK.
void CountOneMoreAndOk(HWND dialog) {
  HWND count = ChildWindowsOfClass(dialog, L"Edit").at(0);
  const int shown = std::atoi(Utf8(WindowText(count)).c_str());
  TypeInto(count, std::to_wstring(shown + 1).c_str());
  ClickOk(dialog);
}

// The UART dialog's data bits and parity both chosen anew (two changes of one opening), and OK.
void OtherUartFramingAndOk(HWND dialog) {
  const std::vector<HWND> lists = ChildWindowsOfClass(dialog, L"ComboBox");  // rate, data bits, parity, stop bits
  for (size_t i : {size_t{1}, size_t{2}}) {
    const LRESULT shown = SendMessageW(lists.at(i), CB_GETCURSEL, 0, 0);
    SendMessageW(lists.at(i), CB_SETCURSEL, shown == 0 ? 1 : 0, 0);
  }
  ClickOk(dialog);
}

struct UndoState {
  int count, position;
  bool atTop;
  bool operator==(const UndoState& o) const { return count == o.count && position == o.position && atTop == o.atTop; }
};

UndoState UndoOf(const EditorForm* editor) {
  return {editor->undoHistory.count, editor->undoHistory.position, editor->undoHistory.atTop};
}

class EditorBlockDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousNotifier_ = SetNotifier(&notifier_);  // texts measured as the program measures them
    main = TheMainForm();
    g_appDialogs.messages.clear();
    g_appDialogs.messageAnswer = IDOK;
  }
  void TearDown() override {
    ForgetDialogSteps();
    CloseAllChildren();
    SetNotifier(previousNotifier_);
  }
  // A new document holding the one block, selected, with one earlier step to undo and no mark.
  blk::Block* NewSchemeWith(const char* className) {
    SendMessageW(main->hwnd, WM_COMMAND, CMD_NEW, 0);
    PumpPending();
    editor = dynamic_cast<EditorForm*>(main->ActiveChild());
    if (!editor) return nullptr;
    blk::Block* block = CreateBlock(editor->scheme, className);
    if (!block) return nullptr;
    block->x = 100;
    block->y = 100;
    block->id = 1;  // as a scheme read back numbers its blocks (an undo among them)
    block->flags |= blk::BLOCK_SELECTED;
    EditorForm::PushUndo(editor, true);
    EditorForm::MarkModified(editor, false);
    return block;
  }
  // The block's dialog opened by the Properties command, `steps` run inside its loop.
  void RunDialog(std::function<void(HWND)> steps) {
    WhenDialogOpens(std::move(steps));
    SendMessageW(main->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
    EXPECT_FALSE(ForgetDialogSteps()) << "the dialog opened";
    PumpPending();
  }
  std::u16string Title() const { return WindowText(editor->hwnd); }

  MainForm* main = nullptr;
  EditorForm* editor = nullptr;

 private:
  ProgramNotifier notifier_;
  Notifier* previousNotifier_ = nullptr;
};

TEST_F(EditorBlockDialogsTest, ADialogConfirmedAsItShowedRecordsNothingAndAChangeIsOneUndoStep) {
  struct Case {
    const char* name;
    const char* className;
    std::function<void(blk::Block*)> prepare;  // null: the block as placed
    std::function<void(HWND)> asShown;         // confirms the dialog as it showed
    std::function<void(HWND)> change;          // one change confirmed; null: none tried here
  };
  const auto closeByCaption = [](HWND dialog) { CloseByCaption(dialog); };
  const auto typeInFirstField = [](const wchar_t* text) {
    return [text](HWND dialog) {
      TypeInto(ChildWindowsOfClass(dialog, L"Edit").at(0), text);
      ClickOk(dialog);
    };
  };
  // A point named as the program names one: its width fitted to the name.
  const auto namedY = [](blk::Block* b) {
    static_cast<blk::Point*>(b)->SetName(u"y");
    static_cast<blk::Point*>(b)->FitWidthToName();
  };
  const auto tickFlagAndOk = [](const wchar_t* flag) {
    return [flag](HWND dialog) {
      Click(dialog, flag);
      ClickOk(dialog);
    };
  };
  const Case cases[] = {
      {"standard dialog, OK", "Aperiodic", nullptr, ClickOk, typeInFirstField(L"7")},
      {"standard dialog, Enter", "Aperiodic", nullptr, PressEnter, nullptr},
      {"counter", "Counter", nullptr, ClickOk, nullptr},
      {"comment", "Comment", [](blk::Block* b) { static_cast<blk::Comment*>(b)->SetText(u"Заметка"); }, ClickOk,
       typeInFirstField(L"Другая заметка")},
      {"priority coder", "Coder", nullptr, ClickOk, CountOneMoreAndOk},
      {"priority coder, Enter", "Coder", nullptr, PressEnter, nullptr},
      {"decoder", "Decoder", nullptr, ClickOk, CountOneMoreAndOk},
      {"view point", "Point", namedY, ClickOk, typeInFirstField(L"y2")},
      {"view point, Enter", "Point", namedY, PressEnter, nullptr},
      {"macro block", "Macro", nullptr, ClickOk, typeInFirstField(L"Регулятор")},
      {"table characteristic", "TabletNonlinear",
       [](blk::Block* b) { static_cast<blk::TabletNonlinear*>(b)->InsertDefaultPoints(); }, ClickOk,
       tickFlagAndOk(L"Симметричная")},
      {"table generator", "TabletGenerator",
       [](blk::Block* b) { static_cast<blk::TabletGenerator*>(b)->InsertDefaultPoints(); }, ClickOk,
       tickFlagAndOk(L"Повторять")},
      {"UART transmitter", "UARTTransmitter",
       [](blk::Block* b) { static_cast<blk::UARTTransmitter*>(b)->AddDefaultPortsAndPacket(); }, ClickOk,
       OtherUartFramingAndOk},
      {"UART receiver", "UARTReceiver",
       [](blk::Block* b) { static_cast<blk::UARTReceiver*>(b)->AddDefaultPortsAndPacket(); }, ClickOk,
       OtherUartFramingAndOk},
      {"number of inputs", "Summator", nullptr, PressEnter,
       [](HWND box) {
         TypeInto(GetFocus(), L"5");
         PressEnter(box);
       }},
      {"script block", "IScript", nullptr, closeByCaption,
       [](HWND dialog) {
         SendMessageW(dialog, WM_COMMAND, CMD_ADD_INPUT, 0);
         SendMessageW(GetFocus(), WM_KEYDOWN, VK_ESCAPE, 0);  // the new input keeps its proposed name
         CloseByCaption(dialog);
       }},
      {"plug-in block", "DLLBlock", nullptr, closeByCaption, nullptr},
      {"fuzzy block", "Fuzzy", [](blk::Block* b) { b->OnInsert(); }, closeByCaption, nullptr},
      {"AVR block", "AVR", nullptr, closeByCaption, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    blk::Block* block = NewSchemeWith(c.className);
    ASSERT_NE(block, nullptr);
    if (c.prepare) c.prepare(block);
    const std::string before = SchemeBytes(editor->scheme);
    const UndoState undo = UndoOf(editor);
    const std::u16string title = Title();

    RunDialog(c.asShown);
    EXPECT_FALSE(editor->modified) << "confirmed as it showed";
    EXPECT_EQ(Title(), title);
    EXPECT_TRUE(UndoOf(editor) == undo) << "the undo list as it was: " << editor->undoHistory.count;
    EXPECT_EQ(SchemeBytes(editor->scheme), before);

    if (c.change) {
      RunDialog(c.change);
      const std::string changed = SchemeBytes(editor->scheme);
      EXPECT_NE(changed, before) << "the dialog changed its block";
      EXPECT_TRUE(editor->modified);
      EXPECT_EQ(Title(), title + u" *");
      EXPECT_EQ(editor->undoHistory.count, undo.count + 1) << "one step for the opening";
      SendMessageW(editor->hwnd, WM_COMMAND, CMD_UNDO, 0);
      EXPECT_EQ(SchemeBytes(editor->scheme), before) << "the undo gives the scheme back";
    }
    CloseAllChildren();
  }
}

// The UART transmitter's packet and the packet's item, each opened from the dialog that lists
// it and confirmed by its "OK" as it showed, then the UART dialog's "OK": nothing is marked and
// the undo list stays as it was. (Their "OK" told the editor of a change all the same.)
TEST_F(EditorBlockDialogsTest, ThePacketDialogsConfirmedAsTheyShowedRecordNothing) {
  auto* tx = static_cast<blk::UARTTransmitter*>(NewSchemeWith("UARTTransmitter"));
  ASSERT_NE(tx, nullptr);
  tx->AddDefaultPortsAndPacket();
  ASSERT_GT(tx->sendPackets.count, 0);
  ASSERT_GT(tx->sendPackets.items[0]->ItemCount(), 0);
  const std::string before = SchemeBytes(editor->scheme);
  const UndoState undo = UndoOf(editor);
  bool itemConfirmed = false, packetConfirmed = false;
  DriveModal({[&] {  // the packet opened from the UART dialog's list of packets
                BlockDialog* uart = OpenForm<BlockDialog>();
                if (!uart) return false;
                for (HWND panel : ChildWindowsOfClass(uart->hwnd, kMainClassName))
                  if (auto* packets = dynamic_cast<CommDataPacketListEditor*>(GetQelObject(panel))) {
                    packets->list->SelectItem(0);
                    PostMessageW(packets->hwnd, WM_COMMAND, kCmdCommEdit, 0);
                    return true;
                  }
                return false;
              },
              [&] {  // its first item opened
                DataPacketDialog* packet = OpenForm<DataPacketDialog>();
                if (!packet) return false;
                packet->list->SelectItem(0);
                PostMessageW(packet->hwnd, WM_COMMAND, kCmdItemEdit, 0);
                return true;
              },
              [&] {
                DataPacketItemDialog* item = OpenForm<DataPacketItemDialog>();
                if (!item) return false;
                ClickOk(item->hwnd);
                itemConfirmed = true;
                return true;
              },
              [&] {
                DataPacketDialog* packet = OpenForm<DataPacketDialog>();
                if (!packet || OpenForm<DataPacketItemDialog>()) return false;
                ClickOk(packet->hwnd);
                packetConfirmed = true;
                return true;
              },
              [&] {
                BlockDialog* uart = OpenForm<BlockDialog>();
                if (!uart || OpenForm<DataPacketDialog>()) return false;
                ClickOk(uart->hwnd);
                return true;
              }});
  SendMessageW(main->hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
  FinishModalSteps();
  EXPECT_TRUE(itemConfirmed);
  EXPECT_TRUE(packetConfirmed);
  EXPECT_FALSE(editor->modified);
  EXPECT_TRUE(UndoOf(editor) == undo) << "the undo list as it was: " << editor->undoHistory.count;
  EXPECT_EQ(SchemeBytes(editor->scheme), before);
}

}  // namespace editor_block_dialogs
