// The register tree driven by mouse and key messages: the value editors (what they show, Enter
// and focus loss commit, Escape does not cancel, a refused text leaves the byte), bit boxes and
// check boxes, icons, the wheel,
// and an edit of port registers between clocks reaching the sleeping port.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "avr/avr.h"
#include "avr/register_viewer_ui.h"
#include "avr/viewer_layout.h"
#include "platform/wide.h"
#include "support/avr_machine.h"
#include "tests/ui/ui_test_support.h"

namespace {

using namespace avr::viewer;

constexpr uint16_t kDdrb = 0x24;
constexpr uint16_t kPortb = 0x25;

int RowY(int index) { return kFirstRowTop + index * kRowHeight + kRowHeight / 2; }

std::u16string EditorText(RegViewerInnerEditor* editor) {
  wchar_t text[16] = {};
  GetWindowTextW(editor->hwnd, text, 16);
  return AsU16(text);
}

// Rows: 0 "Регистры" with the child 1 "r16"; 2 "PORTB" (bits 0-3 named) with the bit row "PB0";
// then "DDRB" (row 3 while PORTB is collapsed).
struct TreeFixture {
  explicit TreeFixture(avr::AVR* shown) : core(shown) {
    owner = MakeOwnerForm(420, 300);
    viewer = new RegViewer(owner);
    owner->Realign();
    viewer->SetCore(core);
    auto* group = new RegViewer::Node(viewer, nullptr, u"Регистры", -1, nullptr, -1);
    group->expanded = true;
    new RegViewer::Node(viewer, group, u"r16", -1, &core->r[16], -1);
    portb = new RegViewer::Node(viewer, nullptr, u"PORTB", -1, &core->data[kPortb], -1);
    portb->namedBits = 0x0F;
    new RegViewer::Node(viewer, portb, u"PB0", -1, &core->data[kPortb], 0);
    new RegViewer::Node(viewer, nullptr, u"DDRB", -1, &core->data[kDdrb], -1);
    viewer->UpdateScrollRange();
    PumpPending();
  }
  ~TreeFixture() { delete owner; }
  int Width() { return viewer->GetClientWidth(); }
  void Click(int x, int y) {
    SendMessageW(viewer->hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    SendMessageW(viewer->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
  }
  // Opens the editor of a value column (9 decimal, 10 hexadecimal, 11 character) on a row.
  RegViewerInnerEditor* Open(int row, int part) {
    Click(Width() - kDecimalFromRight + (part - kPartDecimal) * kValueColumnWidth + 5, RowY(row));
    return viewer->editor;
  }
  // Types a text into the open editor and releases Enter.
  void Enter(int row, int part, const char16_t* text) {
    RegViewerInnerEditor* editor = Open(row, part);
    ASSERT_NE(editor, nullptr);
    SetWindowTextW(editor->hwnd, AsWide(text));
    SendMessageW(editor->hwnd, WM_KEYUP, VK_RETURN, 0xC0000001);
    PumpPending();
  }

  avr::AVR* core;
  RecordingForm* owner;
  RegViewer* viewer;
  RegViewer::Node* portb;
};

TEST(AvrRegViewer, ValueEditorsShowTheByteAndCommit) {
  auto core = avr_test::MakeAvr();
  TreeFixture f(core.get());
  core->r[16] = 0xFF;
  struct Shown {
    int part;
    const char16_t* text;
    LRESULT limit;
  } const shown[] = {{kPartDecimal, u"-1", 4}, {kPartHex, u"FF", 2}, {kPartCharacter, u"я", 1}};
  for (const Shown& s : shown) {
    RegViewerInnerEditor* editor = f.Open(1, s.part);
    ASSERT_NE(editor, nullptr) << s.part;
    EXPECT_EQ(EditorText(editor), s.text) << s.part;
    EXPECT_EQ(editor->Send(EM_GETLIMITTEXT), s.limit) << s.part;
    f.Click(40, RowY(1));  // a click elsewhere commits the unchanged text
    EXPECT_EQ(f.viewer->editor, nullptr) << s.part;
    EXPECT_EQ(core->r[16], 0xFF) << s.part;
  }

  // Enter commits; the editor goes once its own message has been handled.
  RegViewerInnerEditor* editor = f.Open(1, kPartDecimal);
  ASSERT_NE(editor, nullptr);
  HWND editorWindow = editor->hwnd;
  SetWindowTextW(editorWindow, L"44");
  SendMessageW(editorWindow, WM_KEYUP, VK_RETURN, 0xC0000001);
  EXPECT_EQ(core->r[16], 44);
  EXPECT_EQ(f.viewer->editor, nullptr);
  PumpPending();
  EXPECT_FALSE(IsWindow(editorWindow));

  // A number no byte holds leaves the byte; the viewer says why once the editor has gone.
  g_recordingDialogs.messages.clear();
  f.Enter(1, kPartDecimal, u"300");
  EXPECT_EQ(core->r[16], 44);
  EXPECT_EQ(f.viewer->editor, nullptr);
  ASSERT_EQ(g_recordingDialogs.messages.size(), 1u);
  EXPECT_EQ(g_recordingDialogs.messages[0], u"Введено не значение байта (от -128 до 255): \"300\"");

  // Losing the focus commits.
  editor = f.Open(1, kPartHex);
  ASSERT_NE(editor, nullptr);
  editorWindow = editor->hwnd;
  EXPECT_EQ(EditorText(editor), u"2C");
  SetWindowTextW(editorWindow, L"1f");
  SetFocus(f.owner->hwnd);
  EXPECT_EQ(core->r[16], 0x1F);
  PumpPending();
  EXPECT_FALSE(IsWindow(editorWindow));

  // Escape does not cancel: the editor stays open and commits later.
  editor = f.Open(1, kPartDecimal);
  ASSERT_NE(editor, nullptr);
  SetWindowTextW(editor->hwnd, L"-2");
  SendMessageW(editor->hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
  SendMessageW(editor->hwnd, WM_KEYUP, VK_ESCAPE, 0xC0000001);
  PumpPending();
  EXPECT_EQ(f.viewer->editor, editor);
  EXPECT_EQ(core->r[16], 0x1F);
  f.Click(40, RowY(3));
  EXPECT_EQ(core->r[16], 0xFE);

  f.Enter(1, kPartCharacter, u"Ж");
  EXPECT_EQ(core->r[16], 0xC6);
  f.Enter(1, kPartCharacter, u"");
  EXPECT_EQ(core->r[16], 0);
}

TEST(AvrRegViewer, BitBoxesToggleAndRepaintTheirRows) {
  auto core = avr_test::MakeAvr();
  TreeFixture f(core.get());
  f.Click(40, RowY(2));  // expands PORTB: PB0 is row 3, DDRB row 4
  ASSERT_TRUE(f.portb->expanded);
  const int bit0X = f.Width() - kBitsHitLeft + 7 * kBitStep + 2;
  const int bit7X = f.Width() - kBitsHitLeft + 2;

  ValidateRect(f.viewer->hwnd, nullptr);
  f.Click(bit0X, RowY(2));
  EXPECT_EQ(core->data[kPortb], 0x01);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(f.viewer->hwnd, &update, FALSE));
  EXPECT_LE(update.top, RowY(2) - kRowHeight / 2) << "the byte's row";
  EXPECT_GE(update.bottom, RowY(3) + kRowHeight / 2) << "and its bit row";

  ValidateRect(f.viewer->hwnd, nullptr);
  f.Click(bit7X, RowY(2));
  EXPECT_EQ(core->data[kPortb], 0x01) << "bit 7 is not named: inert";
  EXPECT_FALSE(GetUpdateRect(f.viewer->hwnd, &update, FALSE));

  // The bit row's check box, and its parent row repainted.
  ValidateRect(f.viewer->hwnd, nullptr);
  f.Click(10 + kLevelIndent + kCheckLeft + 2, RowY(3));
  EXPECT_EQ(core->data[kPortb], 0x00);
  ASSERT_TRUE(GetUpdateRect(f.viewer->hwnd, &update, FALSE));
  EXPECT_LE(update.top, RowY(2) - kRowHeight / 2);

  // Collapsed again, DDRB moves up to row 3.
  f.Click(40, RowY(2));
  f.Enter(3, kPartHex, u"7");
  EXPECT_EQ(core->data[kDdrb], 7);
}

TEST(AvrRegViewer, PortRegistersEditedBetweenClocksReachTheSleepingPort) {
  auto core = avr_test::MakeDevice("ATmega328P");
  ASSERT_NE(core, nullptr);
  const int32_t pb1 = core->FindPinByFunction("PB1");
  ASSERT_GT(pb1, 0);
  TreeFixture f(core.get());
  core->RunClocks(5000);  // nothing changes: the modules sleep
  // Written around the viewer, the port never hears of it.
  core->data[kPortb] = 0x02;
  core->data[kDdrb] = 0x02;
  core->RunClocks(10);
  EXPECT_EQ(core->PinVoltage(pb1), 0.0);
  core->data[kPortb] = 0;
  core->data[kDdrb] = 0;
  // Through the viewer, the next clock drives the pin.
  f.Enter(3, kPartHex, u"02");
  f.Enter(2, kPartHex, u"02");
  core->RunClock();
  EXPECT_EQ(core->PinVoltage(pb1), core->vcc);
}

TEST(AvrRegViewer, IconsLoadOrLeaveANullSlotAndTheWheelScrolls) {
  auto core = avr_test::MakeAvr();
  RecordingForm* owner = MakeOwnerForm(300, 200);
  auto* viewer = new RegViewer(owner);
  owner->Realign();
  const std::u16string part = avr_test::PartDescriptionPath("ATmega328P");
  const std::u16string folder = part.substr(0, part.find_last_of(u"\\/") + 1);
  EXPECT_EQ(viewer->AddImage((folder + u"register.bmp").c_str()), 0);
  EXPECT_EQ(viewer->AddImage((folder + u"missing.bmp").c_str()), 1);
  ASSERT_NE(viewer->images.items[0], nullptr);
  EXPECT_EQ(viewer->images.items[0]->GetWidth(), 16);
  EXPECT_EQ(viewer->images.items[1], nullptr);
  EXPECT_EQ(std::u16string(viewer->imageFiles.items[1]), folder + u"missing.bmp");

  // A bit row whose icon failed shows its check box instead.
  auto* group = new RegViewer::Node(viewer, nullptr, u"Регистры", 0, nullptr, -1);
  group->expanded = true;
  new RegViewer::Node(viewer, group, u"bit", 1, &core->r[0], 2);
  for (int i = 0; i < 30; ++i) new RegViewer::Node(viewer, group, u"r", -1, &core->r[i], -1);
  viewer->UpdateScrollRange();
  int hit = -1;
  EXPECT_NE(viewer->HitTest(10 + kLevelIndent + kCheckLeft + 1, RowY(1), &hit), nullptr);
  EXPECT_EQ(hit, kPartBit0);

  SendMessageW(viewer->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(viewer->scrollOffset, kTreeWheelStep);
  SendMessageW(viewer->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
  EXPECT_EQ(viewer->scrollOffset, 0);
  // Collapsed, the rows fit: no range and the offset back to 0.
  SendMessageW(viewer->hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  group->expanded = false;
  viewer->UpdateScrollRange();
  EXPECT_EQ(viewer->scrollOffset, 0);
  delete owner;
}

}  // namespace
