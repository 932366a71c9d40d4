// The memory dump: "Правка байта" opened by clicks on a byte's digits or character and answered
// inside its modal loop (hexadecimal, character, empty, Отмена), hover and the wheel.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "avr/memory_viewer_ui.h"
#include "avr/viewer_layout.h"
#include "platform/wide.h"
#include "support/modal_steps_ui.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace avr::viewer;

// What a step found in the box before answering it: the title, the text offered in the edit, and
// the texts of its child windows, the prompt among them.
struct SeenBox {
  std::u16string title;
  std::u16string proposed;
  std::vector<std::u16string> texts;
};

// A step: the open byte box gets `text` in its edit and then OK, or "Отмена" when `cancel`.
std::function<bool()> AnswerByteBox(const char16_t* text, bool cancel, SeenBox* seen) {
  // Captures by value, but that copies only the pointers: the SeenBox and the answer text must
  // live until the step has run.
  return [=] {
    CQelForm* box = OpenForm<CQelForm>();
    HWND edit = GetFocus();
    // False means that the box is not ready: it has to be open, with the focus in one of its own
    // children, before the step reads or changes anything.
    if (!box || !edit || GetParent(edit) != box->hwnd) return false;
    *seen = {WindowText(box->hwnd), WindowText(edit), {}};
    HWND cancelButton = nullptr;
    for (HWND child = GetWindow(box->hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
      seen->texts.push_back(WindowText(child));
      if (WindowText(child) == u"Отмена") cancelButton = child;
    }
    SetWindowTextW(edit, AsWide(text));
    if (cancel) {
      // Posted, so the step returns to the modal loop before the click closes the box under it.
      // Enter is posted for the same reason.
      PostMessageW(cancelButton, BM_CLICK, 0, 0);
    } else {
      PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
    }
    return true;
  };
}

TEST(AvrMemoryViewer, ByteBoxWritesHexAndCharacters) {
  uint8_t memory[40] = {};
  RecordingForm* owner = MakeOwnerForm(420, 300);
  auto* view = new MemoryViewer(owner, memory, sizeof memory);
  owner->Realign();
  UpdateWindow(view->hwnd);  // the paint measures the characters
  ASSERT_GT(view->characterWidth, 0);
  // A point in the second row, four pixels below its top; with 16 bytes to a row, column 1 there
  // is byte 17, which is 000011h in the prompts.
  const int row2 = kHeaderHeight + kDumpRowHeight + 4;
  const int hexX = kHexLeft + kByteStep + 3;                     // byte 17
  const int charX = kCharactersLeft + view->characterWidth + 1;  // its character
  // The proposed text follows the byte before the click: 0xAB is offered as "AB" on the digits,
  // while on the character side 0xFF is "я" and 0xC6 is "Ж", as in Windows-1251. An empty
  // character writes 0, and a cancelled box leaves the byte alone.
  struct Case {
    const char* name;
    int x;
    const char16_t* text;
    bool cancel;
    uint8_t before;
    const char16_t* proposed;
    const char16_t* prompt;
    uint8_t expected;
  } const cases[] = {
      {"hex", hexX, u"1f", false, 0xAB, u"AB", u"Введите значение байта по адресу [000011h]:", 0x1F},
      {"hex with blanks", hexX, u" ff ", false, 0x1F, u"1F", u"Введите значение байта по адресу [000011h]:", 0xFF},
      {"character", charX, u"Ж", false, 0xFF, u"я", u"Введите значение символа по адресу [000011h]:", 0xC6},
      {"empty character", charX, u"", false, 0xC6, u"Ж", u"Введите значение символа по адресу [000011h]:", 0},
      {"cancelled", hexX, u"55", true, 0x00, u"00", u"Введите значение байта по адресу [000011h]:", 0},
  };
  for (const Case& c : cases) {
    memory[17] = c.before;
    SeenBox seen;
    // The answer is set up before the click, because the click opens the box and its modal loop
    // runs until someone closes it.
    DriveModal({AnswerByteBox(c.text, c.cancel, &seen)});
    SendMessageW(view->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(c.x, row2));
    SendMessageW(view->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, row2));
    PumpPending();
    // Shows that the step really ran; the "cancelled" case expects an unchanged byte, which a box
    // that failed to open would give as well.
    EXPECT_TRUE(ModalStepsDone()) << c.name;
    EXPECT_EQ(seen.title, u"Правка байта") << c.name;
    EXPECT_EQ(seen.proposed, c.proposed) << c.name;
    EXPECT_NE(std::find(seen.texts.begin(), seen.texts.end(), c.prompt), seen.texts.end()) << c.name;
    EXPECT_EQ(memory[17], c.expected) << c.name;
  }
  delete owner;
}

TEST(AvrMemoryViewer, HoverAndWheel) {
  std::vector<uint8_t> memory(2048);
  RecordingForm* owner = MakeOwnerForm(420, 300);
  auto* view = new MemoryViewer(owner, memory.data(), memory.size());
  owner->Realign();
  UpdateWindow(view->hwnd);
  // Two byte steps to the right in the first row, so byte 2.
  SendMessageW(view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(kHexLeft + 2 * kByteStep + 1, kHeaderHeight + 1));
  EXPECT_EQ(view->hoveredByte, 2);
  SendMessageW(view->hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  EXPECT_EQ(view->hoveredByte, -1);
  SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  // The top is a byte offset and not a row number: two rows a notch.
  EXPECT_EQ(view->top, 2u * kBytesPerRow);
  SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  // One notch more than needed, to check that scrolling stops at the first byte.
  SendMessageW(view->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(view->top, 0u);
  SendMessageW(view->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_ALL;
  GetScrollInfo(view->hwnd, SB_VERT, &info);
  // The bar counts rows while the view counts bytes, hence the factor.
  EXPECT_EQ(view->top, static_cast<uint64_t>(info.nPos) * kBytesPerRow);
  // Without this the comparison above would also hold if nothing had scrolled. The 2048 bytes make
  // 128 rows, far more than a 300-pixel form can show.
  EXPECT_GT(view->top, 0u);
  // Deleted before the vector goes out of scope, as the view was given a pointer to its bytes.
  delete owner;
}

}  // namespace
