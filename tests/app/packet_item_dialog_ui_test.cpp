// The packet item dialog on the real main window: the type, width and kind rules as the user meets
// them through the lists, the checksum fields of each method, the receive texts, help, Отмена
// keeping the item and OK writing it, and the values typed into each kind of value field.
#include <windows.h>

#include "comm/packet_item_dialog_ui.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <string>
#include <vector>

#include "app/editor_form.h"
#include "app/main_form.h"
#include "app_test_env.h"
#include "comm/uart.h"
#include "model/format.h"
#include "model/text.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "support/block_harness.h"
#include "support/modal_steps_ui.h"
#include "support/user_keys_ui.h"
#include "support/user_steps_ui.h"
#include "support/window_text_ui.h"
#include "ui/buttons.h"
#include "ui/edits.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/panel.h"
#include "ui/spin_edit.h"

namespace {

void Choose(DataPacketItemDialog* d, CQelComboBox* box, int index) {
  box->Send(CB_SETCURSEL, static_cast<WPARAM>(index));
  SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(box->hwnd));
}

bool Visible(CQelControl* c) { return IsWindowVisible(c->hwnd) != FALSE; }
bool ItemControlEnabled(CQelControl* c) { return IsWindowEnabled(c->hwnd) != FALSE; }
CQelPanel* PanelOf(DataPacketItemDialog* d, PacketValuePanel p) { return d->panels[static_cast<int>(p)]; }

std::u16string Entry(CQelComboBox* box, int index) {
  wchar_t text[128] = {};
  box->Send(CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
  return AsU16(text);
}

// Runs the dialog on `item`; `act` acts on it from inside the modal loop. The modal result.
int RunItemDialog(DataPacket::Item* item, std::function<void(DataPacketItemDialog*)> act) {
  auto* dialog = new DataPacketItemDialog(TheMainForm(), nullptr, item);
  DriveModal({[&] {
    auto* d = OpenForm<DataPacketItemDialog>();
    if (!d) return false;
    act(d);
    // An action may have run the loop, in which the dialog closed and went: look it up again.
    if (auto* open = OpenForm<DataPacketItemDialog>()) PostMessageW(open->hwnd, WM_CLOSE, kModalCancel, 0);
    return true;
  }});
  const int result = dialog->ShowModal();
  PumpPending();
  EXPECT_TRUE(ModalStepsDone());
  return result;
}

struct Rig {
  Rig() {
    tx = h.Add<blk::UARTTransmitter>();
    rx = h.Add<blk::UARTReceiver>();
    tx->AddDataInput(u"скорость", nullptr);
    send = tx->AddPacket(true, u"send");
    receive = rx->AddPacket(false, u"receive");
  }
  // A new item of the sent packet: a constant of that type and width, holding `value`.
  DataPacket::Item* AddConstant(int32_t type, int32_t width, double value) {
    DataPacket::Item* item = send->AddItem();
    item->SetType(type, width);
    if (type == PACKET_FLOAT) {
      item->SetConstantDouble(value);
    } else {
      item->SetConstantInt(static_cast<int64_t>(value));
    }
    return item;
  }
  BlockHarness h;
  blk::UARTTransmitter* tx;
  blk::UARTReceiver* rx;
  DataPacket* send;
  DataPacket* receive;
};

}  // namespace

TEST(PacketItemDialog, ListsFollowTheRules) {
  Rig rig;
  DataPacket::Item* item = rig.AddConstant(PACKET_INT, 16, -5);
  RunItemDialog(item, [&](DataPacketItemDialog* d) {
    EXPECT_TRUE(Visible(PanelOf(d, PacketValuePanel::Integer)));
    wchar_t shown[32] = {};
    GetWindowTextW(d->decimalEdit->hwnd, shown, 32);
    EXPECT_EQ(std::u16string(AsU16(shown)), u"-5");
    Choose(d, d->typeBox, PACKET_CHAR);
    EXPECT_EQ(d->kindBox->Send(CB_GETCURSEL), PACKET_ARG_CONSTANT);
    EXPECT_FALSE(ItemControlEnabled(d->kindBox));
    EXPECT_FALSE(Visible(d->widthBox));
    EXPECT_TRUE(Visible(PanelOf(d, PacketValuePanel::Character)));
    Choose(d, d->typeBox, PACKET_BOOL);
    EXPECT_TRUE(ItemControlEnabled(d->kindBox));
    EXPECT_TRUE(Visible(PanelOf(d, PacketValuePanel::Truth)));
    Choose(d, d->typeBox, PACKET_WIDE_STRING);
    EXPECT_FALSE(ItemControlEnabled(d->kindBox));
    EXPECT_TRUE(Visible(PanelOf(d, PacketValuePanel::Text)));

    Choose(d, d->typeBox, PACKET_HEX);
    Choose(d, d->widthBox, 1);
    EXPECT_EQ(Entry(d->widthBox, 1), u"HEX4");
    EXPECT_TRUE(d->hexBox->IsChecked());
    EXPECT_TRUE(Visible(d->hexEdit));
    EXPECT_FALSE(Visible(d->decimalEdit));

    Choose(d, d->kindBox, PACKET_ARG_CHECKSUM);
    EXPECT_TRUE(Visible(PanelOf(d, PacketValuePanel::Checksum)));
    const struct {
      int method;
      bool initial, polynomial, flags;
    } methods[] = {{CHECKSUM_XOR, true, false, false},          {CHECKSUM_XOR_UNIQUE_START, false, false, false},
                   {CHECKSUM_DIFFERENCE_INVERTED, true, false, false}, {CHECKSUM_CRC16_MODBUS, false, false, false},
                   {CHECKSUM_CRC32_POLY, true, true, true}};
    for (const auto& m : methods) {
      Choose(d, d->methodBox, m.method);
      EXPECT_EQ(Visible(d->initialEdit), m.initial) << m.method;
      EXPECT_EQ(Visible(d->polynomialEdit), m.polynomial) << m.method;
      EXPECT_EQ(Visible(d->reflectedBox), m.flags) << m.method;
      EXPECT_EQ(Visible(d->invertedBox), m.flags) << m.method;
    }
    SaveScreenshot(d->hwnd, u"packet_item_checksum.png");  // for people to look at
    SendMessageW(d->hwnd, WM_COMMAND, kCmdBlockHelp, 0);
  });
  ASSERT_FALSE(g_appDialogs.helpTopics.empty());
  const std::u16string& topic = g_appDialogs.helpTopics.back();
  EXPECT_EQ(topic.substr(topic.find(u"::")), u"::/DataPacketItemDialog.html");
  EXPECT_EQ(item->type, PACKET_INT) << "Отмена keeps the item";
  EXPECT_EQ(item->GetValueAsInt(nullptr), -5);
}

TEST(PacketItemDialog, ReceiveTextsAndOk) {
  Rig rig;
  DataPacket::Item* received = rig.receive->AddItem();
  RunItemDialog(received, [&](DataPacketItemDialog* d) {
    EXPECT_EQ(Entry(d->kindBox, PACKET_ARG_PORT), u"Выход блока");
    wchar_t label[32] = {};
    GetWindowTextW(d->portLabel->hwnd, label, 32);
    EXPECT_EQ(std::u16string(AsU16(label)), u"Выход");
  });

  DataPacket::Item* item = rig.AddConstant(PACKET_INT, 16, 0);
  const int result = RunItemDialog(item, [&](DataPacketItemDialog* d) {
    Choose(d, d->kindBox, PACKET_ARG_CONSTANT);
    SetWindowTextW(d->decimalEdit->hwnd, L"-300");
    SetWindowTextW(d->commentEdit->hwnd, L"скорость");
    SendMessageW(d->hwnd, WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(d->okButton->hwnd));
  });
  EXPECT_EQ(result, kModalOk);
  EXPECT_EQ(item->value[0], 0x80) << "an INT16 constant keeps one signed byte: -300 is limited to -128";
  EXPECT_EQ(item->comment, u"скорость");
}

// The hexadecimal fields are read as every typed number is: on OK, a text that is not one
// hexadecimal number is refused with its reason, and the dialog stays open on that field.
TEST(PacketItemDialog, HexFieldsRefuseWhatIsNotAHexNumber) {
  struct Case {
    const wchar_t* typed;
    uint32_t initial;  // what the item holds afterwards
    std::u16string message;  // empty: accepted
  } cases[] = {
      {L"zz", 0, u"Введено не шестнадцатеричное число: \"zz\""},
      {L"1F x", 0, u"Введено не шестнадцатеричное число: \"1F x\""},
      {L" 1f ", 0x1F, u""},
  };
  for (const Case& c : cases) {
    Rig rig;
    DataPacket::Item* item = rig.send->AddItem();
    item->SetType(PACKET_UINT, 8);
    InstalledAppDialogs dialogs;
    bool stayedOpen = false;
    HWND focus = nullptr, field = nullptr;
    RunItemDialog(item, [&](DataPacketItemDialog* d) {
      Choose(d, d->kindBox, PACKET_ARG_CHECKSUM);
      Choose(d, d->methodBox, CHECKSUM_XOR);
      field = d->initialEdit->hwnd;
      RECT r;
      GetClientRect(field, &r);
      UserClick(field, {r.right / 2, r.bottom / 2});
      UserPress(VK_END);
      UserPress(VK_HOME, {VK_SHIFT});
      UserType(c.typed);
      GetClientRect(d->okButton->hwnd, &r);
      UserClick(d->okButton->hwnd, {r.right / 2, r.bottom / 2});
      stayedOpen = OpenForm<DataPacketItemDialog>() != nullptr;
      focus = GetFocus();
    });
    const std::string name = std::string(c.message.empty() ? "accepted " : "refused ") +
                             std::to_string(static_cast<int>(c.initial));
    EXPECT_EQ(item->GetChecksum().initial, c.initial) << name;
    if (c.message.empty()) {
      EXPECT_TRUE(dialogs.messages.empty()) << name;
    } else {
      EXPECT_TRUE(stayedOpen) << name;
      EXPECT_EQ(focus, field) << name;
      ASSERT_EQ(dialogs.messages.size(), 1u) << name;
      EXPECT_EQ(dialogs.messages[0], c.message) << name;
    }
  }
}

// The start offset's arrows stay drawn when the user has been in the field and then chooses the
// checksum method in its open list with the mouse, which shows and hides the rows around them.
TEST(PacketItemDialog, StartOffsetArrowsStayDrawnWhenTheMethodChanges) {
  Rig rig;
  rig.send->AddItem()->SetType(PACKET_UINT, 16);
  DataPacket::Item* item = rig.send->AddItem();
  item->SetType(PACKET_UINT, 8);
  COLORREF before = 0, after = 0;
  int method = -1;
  RunItemDialog(item, [&](DataPacketItemDialog* d) {
    Choose(d, d->kindBox, PACKET_ARG_CHECKSUM);
    user_mouse::RunLoopFor(100);
    HWND arrows = d->startOffsetEdit->arrows->hwnd;
    RECT r;
    GetClientRect(arrows, &r);
    POINT face = {r.right / 2, 2};
    ClientToScreen(arrows, &face);
    auto pixel = [&face] {
      user_mouse::RunLoopFor(100);
      HDC screen = GetDC(nullptr);
      const COLORREF c = GetPixel(screen, face.x, face.y);
      ReleaseDC(nullptr, screen);
      return c;
    };
    before = pixel();
    RECT field;
    GetClientRect(d->startOffsetEdit->hwnd, &field);
    UserClick(d->startOffsetEdit->hwnd, {8, field.bottom / 2});
    UserType(L"1");
    GetClientRect(d->methodBox->hwnd, &r);
    UserClick(d->methodBox->hwnd, {r.right / 2, r.bottom / 2});
    UserPress(VK_END);
    UserPress(VK_UP);
    COMBOBOXINFO list = {};
    list.cbSize = sizeof list;
    GetComboBoxInfo(d->methodBox->hwnd, &list);
    const LRESULT chosen = SendMessageW(list.hwndList, LB_GETCURSEL, 0, 0);
    SendMessageW(list.hwndList, LB_GETITEMRECT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&r));
    UserClick(list.hwndList, {(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    method = static_cast<int>(d->methodBox->Send(CB_GETCURSEL));
    user_mouse::MoveScreen({0, 0});  // the mouse far from the arrows
    after = pixel();
    SaveScreenshot(d->hwnd, u"packet_item_crc16_poly.png");
  });
  EXPECT_EQ(method, CHECKSUM_CRC16_POLY);
  EXPECT_NE(before, RGB(255, 255, 255)) << "the arrows' face";
  EXPECT_EQ(after, before);
}

namespace {

// What the user does to leave the value typed in.
enum class ItemLeave { kTabThenOk, kOk, kToggleHex };
// How long a click on OK may take to reach a dialog that neither closes nor says anything.
constexpr DWORD kItemOkSettle = 1500;

// The value field the dialog shows now: the decimal, hexadecimal or real edit.
HWND ItemValueFieldInView(DataPacketItemDialog* d) {
  for (CQelControl* field : {static_cast<CQelControl*>(d->decimalEdit), static_cast<CQelControl*>(d->hexEdit),
                             static_cast<CQelControl*>(d->realEdit)})
    if (IsWindowVisible(field->hwnd)) return field->hwnd;
  return nullptr;
}

// The messages a case expects: its one message, or none.
std::vector<std::u16string> ItemMessages(const std::u16string& message) {
  return message.empty() ? std::vector<std::u16string>{} : std::vector<std::u16string>{message};
}

std::u16string ItemNotAHex(const char16_t* typed) {
  return u"Введено не шестнадцатеричное число: \"" + std::u16string(typed) + u"\"";
}

}  // namespace

// A constant's value, typed as a user types it into each kind of value field, is read strictly
// and kept as the item's record keeps it: a decimal value beyond the width (an INT16 holds one
// signed byte, an unsigned 32-bit item's decimal view 0 … 2147483647, a HEX item's its digits'
// unsigned values) or a hexadecimal one wider than its digits takes the nearest value kept and
// shows it (OK then waits once), a FLOAT32 keeps a single (a value nearer 0 than the least single
// is refused, the value kept), and a hexadecimal text that is no number is refused when the hexadecimal view is
// left, as at OK. OK is clicked with the real mouse.
TEST(PacketItemDialog, TypedValuesKeepWhatTheItemStores) {
  const auto tooSmall = [](const char16_t* typed) {
    return u"Введено число, слишком малое для поля (оно стало бы 0): \"" + std::u16string(typed) + u"\"";
  };
  char16_t largestSingle[kNumberBufferSize];
  FormatFieldNumber(static_cast<double>(FLT_MAX), largestSingle);
  struct Case {
    const char* name;
    int32_t type, width;
    bool hexFirst;  // "Редактировать как HEX" clicked before typing
    const wchar_t* typed;
    ItemLeave leave;
    std::u16string shown;  // the value field in view once the value was left
    std::u16string message;
    double stored;  // the item's value afterwards (it starts at 5)
  };
  const std::vector<Case> cases = {
      {"INT16 beyond its byte", PACKET_INT, 16, false, L"1000", ItemLeave::kTabThenOk, u"127", u"", 127},
      {"UINT32 below zero", PACKET_UINT, 32, false, L"-5", ItemLeave::kTabThenOk, u"0", u"", 0},
      {"UINT8 hex wider than its byte", PACKET_UINT, 8, true, L"2AB", ItemLeave::kOk, u"FF", u"", 255},
      {"INT16 hex beyond its byte", PACKET_INT, 16, true, L"3E8", ItemLeave::kOk, u"007F", u"", 127},
      {"hex view left, 12G", PACKET_UINT, 8, true, L"12G", ItemLeave::kToggleHex, u"12G", ItemNotAHex(u"12G"), 5},
      {"hex view left, ZZ", PACKET_UINT, 8, true, L"ZZ", ItemLeave::kToggleHex, u"ZZ", ItemNotAHex(u"ZZ"), 5},
      {"FLOAT32 beyond a single", PACKET_FLOAT, 32, false, L"1e39", ItemLeave::kTabThenOk, largestSingle, u"",
       static_cast<double>(static_cast<float>(ParseDouble(largestSingle, 0)))},
      // Nearer 0 than any single, or any double: refused, the value kept, rather than made 0.
      {"FLOAT32 below the least single", PACKET_FLOAT, 32, false, L"1e-46", ItemLeave::kTabThenOk, u"5",
       tooSmall(u"1e-46"), 5},
      {"FLOAT32 below the least single, OK", PACKET_FLOAT, 32, false, L"-1e-300", ItemLeave::kOk, u"5",
       tooSmall(u"-1e-300"), 5},
      {"FLOAT32 the least single", PACKET_FLOAT, 32, false, L"1e-45", ItemLeave::kTabThenOk, u"1e-45", u"",
       static_cast<double>(1e-45f)},
      {"FLOAT64 below the least double", PACKET_FLOAT, 64, false, L"1e-400", ItemLeave::kOk, u"5",
       tooSmall(u"1e-400"), 5},
      // A HEX item's decimal view (its check box cleared) holds what its digits write: no negative
      // number, nothing wider than the digits.
      {"HEX2 below zero", PACKET_HEX, 2, true, L"-5", ItemLeave::kTabThenOk, u"0", u"", 0},
      {"HEX2 beyond its digits", PACKET_HEX, 2, true, L"256", ItemLeave::kOk, u"255", u"", 255},
      {"HEX4 beyond its digits", PACKET_HEX, 4, true, L"65536", ItemLeave::kTabThenOk, u"65535", u"", 65535},
      {"HEX8 below zero", PACKET_HEX, 8, true, L"-1", ItemLeave::kOk, u"0", u"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rig rig;
    DataPacket::Item* item = rig.AddConstant(c.type, c.width, 5);
    InstalledAppDialogs dialogs;
    std::u16string shown;
    std::vector<std::u16string> messages;
    bool stays = false;
    DWORD okAt = 0;
    auto* dialog = new DataPacketItemDialog(TheMainForm(), nullptr, item);
    DriveModal({
        [&] {
          auto* d = OpenForm<DataPacketItemDialog>();
          if (!d) return false;
          if (c.hexFirst) UserClick(d->hexBox->hwnd, {8, 9});
          UserTypeOver(ItemValueFieldInView(d), c.typed);
          if (c.leave == ItemLeave::kTabThenOk) {
            user_keys::SendKey(VK_TAB, false);  // for the dialog's loop, which moves the focus
            user_keys::SendKey(VK_TAB, true);
          } else if (c.leave == ItemLeave::kOk) {
            UserClickButtonReleasedInLoop(d->okButton->hwnd);
          } else {
            UserClick(d->hexBox->hwnd, {8, 9});
          }
          return true;
        },
        [&] {  // what the user sees, then OK
          auto* d = OpenForm<DataPacketItemDialog>();
          stays = d != nullptr;
          if (!d) return true;
          HWND field = ItemValueFieldInView(d);
          const bool spin = field == d->decimalEdit->hwnd || field == d->realEdit->hwnd;
          if (spin && SendMessageW(field, EM_GETMODIFY, 0, 0)) return false;  // not yet taken
          // OK has acted once it said something or showed another text.
          if (c.leave == ItemLeave::kOk && dialogs.messages.empty() && WindowText(field) == AsU16(c.typed))
            return false;
          user_mouse::RunLoopFor(50);  // a refusal on Tab is said once the focus has settled
          shown = field ? WindowText(field) : u"";
          messages = dialogs.messages;
          UserClickButtonReleasedInLoop(d->okButton->hwnd);
          okAt = GetTickCount();
          return true;
        },
        [&] {  // OK has closed the dialog, or refused again: the user gives up
          auto* d = OpenForm<DataPacketItemDialog>();
          if (d && dialogs.messages.size() == messages.size() && GetTickCount() - okAt < kItemOkSettle) return false;
          if (d) PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
          return true;
        },
    });
    dialog->ShowModal();
    FinishModalSteps();
    EXPECT_TRUE(stays) << "the value shows before OK closes the dialog";
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(messages, ItemMessages(c.message));
    EXPECT_EQ(item->GetValueAsDouble(nullptr), c.stored);
  }
}

// A UINT32 constant FFFFFFFF opens in the hexadecimal view; a real click that clears
// "Редактировать как HEX" is refused with a word, since the decimal field (0 … 2147483647) would show
// another value, and the view stays with the focus in it. A real click on OK keeps FFFFFFFF.
TEST(PacketItemDialog, LeavingTheHexViewNeverChangesTheValue) {
  Rig rig;
  DataPacket::Item* item = rig.AddConstant(PACKET_UINT, 32, 0xFFFFFFFF);
  InstalledAppDialogs dialogs;
  bool openedAsHex = false, staysHex = false, closed = false;
  std::u16string hexShown;
  std::vector<std::u16string> messages;
  HWND focus = nullptr, hexField = nullptr;
  DWORD okAt = 0;
  auto* dialog = new DataPacketItemDialog(TheMainForm(), nullptr, item);
  DriveModal({
      [&] {
        auto* d = OpenForm<DataPacketItemDialog>();
        if (!d) return false;
        openedAsHex = d->hexBox->IsChecked() && Visible(d->hexEdit);
        UserClick(d->hexBox->hwnd, {8, 9});
        return true;
      },
      [&] {
        auto* d = OpenForm<DataPacketItemDialog>();
        if (!d || dialogs.messages.empty()) return false;
        messages = dialogs.messages;
        staysHex = d->hexBox->IsChecked() && Visible(d->hexEdit) && !Visible(d->decimalEdit);
        hexShown = WindowText(d->hexEdit->hwnd);
        hexField = d->hexEdit->hwnd;
        focus = GetFocus();
        SaveScreenshot(d->hwnd, u"packet_item_hex_view_kept.png");
        UserClickButtonReleasedInLoop(d->okButton->hwnd);
        okAt = GetTickCount();
        return true;
      },
      [&] {
        auto* d = OpenForm<DataPacketItemDialog>();
        if (d && GetTickCount() - okAt < kItemOkSettle) return false;
        closed = d == nullptr;
        if (d) PostMessageW(d->hwnd, WM_CLOSE, kModalCancel, 0);
        return true;
      },
  });
  dialog->ShowModal();
  FinishModalSteps();
  EXPECT_TRUE(openedAsHex);
  EXPECT_EQ(messages, ItemMessages(FormatString(kBeyondDecimalViewMessage, u"FFFFFFFF", 0LL, 2147483647LL)));
  EXPECT_TRUE(staysHex);
  EXPECT_EQ(hexShown, u"FFFFFFFF");
  EXPECT_EQ(focus, hexField);
  EXPECT_TRUE(closed) << "OK takes the hexadecimal view's value";
  EXPECT_EQ(item->GetValueAsUInt(nullptr), 0xFFFFFFFFu);
}
