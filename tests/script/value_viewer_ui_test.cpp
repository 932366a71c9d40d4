// The value popup as a window: sizes, toggles and in-place edits into the engine's values, nested
// popups for arrays and objects, scrolling, measuring without a pass over every element, and the
// rule that destroys every popup at once.
#include "script/value_viewer.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>

#include "model/text.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/engine.h"
#include "support/fixtures.h"
#include "support/script_builtins.h"
#include "support/user_keys_ui.h"
#include "support/user_mouse_ui.h"
#include "support/window_capture_ui.h"
#include "tests/ui/ui_test_support.h"
#include "ui/edits.h"
#include "ui/qel_messages.h"

namespace {

class ValueViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host = MakeOwnerForm(520, 420);
    editor = new CodeEditor(host, MakePosition(10, 10), 480, 360);
    engine.RegisterBuiltins();
  }
  void TearDown() override {
    ValueWindow::DestroyAll();
    delete host;
    PumpPending();
  }
  // Runs script text in the engine; its globals are then there to show.
  void Run(const char* text) {
    script_test::CapturingConsole console;
    CScriptFile* file = engine.AddText("main", text);
    engine.ExecuteList(file->text);
    ASSERT_FALSE(engine.errorFlag) << console.output;
  }
  ScriptValue* Global(const char* name) { return engine.globalScope->Find(name)->value; }
  ValueWindow* Show(const char16_t* name, ScriptValue* value) {
    auto* w = new ValueWindow(editor, POINT{200, 150}, name, value);
    editor->valueWindow = w;
    PumpPending();
    return w;
  }
  static void Click(ValueWindow* w, int x, int y) { SendMessageW(w->hwnd, WM_LBUTTONUP, 0, MAKELPARAM(x, y)); }
  static void ClickRow(ValueWindow* w, int row) {
    Click(w, w->valueX + 2, row * value_viewer::kRowHeight - w->scrollPos + value_viewer::kTopMargin + 5);
  }
  static void Type(ValueWindow* w, const char16_t* text) {
    ASSERT_NE(w->edit, nullptr);
    SetWindowTextW(w->edit->hwnd, AsWide(text));
  }

  // The popup painted on a canvas of its client size (saved as `png` in the screenshot folder):
  // the rightmost column of text ink inside its frame, or -1 for none.
  static int RightmostInk(ValueWindow* w, const char16_t* png) {
    RECT client;
    GetClientRect(w->hwnd, &client);
    Canvas canvas(client.right, client.bottom);
    w->Paint(canvas.dc);
    GdiFlush();
    CreateDirectoryW(AsWide(u"" DALV_SCREENSHOT_DIR), nullptr);
    EXPECT_TRUE(canvas.image.SavePng((std::u16string(u"" DALV_SCREENSHOT_DIR "/") + png).c_str()));
    int rightmost = -1;
    for (int y = 1; y < client.bottom - 1; ++y)
      for (int x = 1; x < client.right - 1; ++x) {
        const COLORREF c = canvas.At(x, y);
        if (GetRValue(c) < 0x80 && GetGValue(c) < 0x80 && GetBValue(c) < 0x80) rightmost = std::max(rightmost, x);
      }
    return rightmost;
  }

  RecordingForm* host = nullptr;
  CodeEditor* editor = nullptr;
  CScriptEngine engine;
};

}  // namespace

TEST_F(ValueViewerTest, ScalarEditsWriteTheValueAndKeepItsKind) {
  Run("x = 42; f = 0.5; s = 'abc'; big = toInt64(5); b = true;");
  ValueWindow* w = Show(u"x", Global("x"));
  RECT r;
  GetClientRect(w->hwnd, &r);
  EXPECT_EQ(r.bottom, value_viewer::kScalarHeight + 4);
  EXPECT_EQ(w->valueX, w->labelX);
  EXPECT_TRUE(GetWindowLongW(w->hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE);
  EXPECT_NE(GetForegroundWindow(), w->hwnd);
  // A click on 42 opens an edit with the number selected; a click elsewhere commits.
  ClickRow(w, 0);
  ASSERT_NE(w->edit, nullptr);
  wchar_t shown[32] = {};
  GetWindowTextW(w->edit->hwnd, shown, 32);
  EXPECT_EQ(std::u16string(AsU16(shown)), u"42");
  DWORD start = 1, end = 0;
  SendMessageW(w->edit->hwnd, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 0u);
  EXPECT_EQ(end, 2u);
  Type(w, u"7");
  Click(w, 1, 1);
  EXPECT_EQ(w->edit, nullptr);
  EXPECT_EQ(Global("x")->kind, SCRIPT_INT);
  EXPECT_EQ(Global("x")->payload.integer, 7);

  // Numbers are read strictly: a text that is no number of the value's kind, or none, or a number
  // the kind cannot hold (beyond its range at either end, beyond a double, nearer 0 than a double
  // holds), keeps the value and is refused with a message: the edit acts at once.
  struct Case {
    const char* name;
    const char16_t* typed;
    int32_t kind;
    double number;    // a float's value after the case
    int64_t whole;    // an int's or int64's
    const char16_t* refusal;
  };
  const double largest = std::numeric_limits<double>::max();
  const std::u16string int32Range = u"Введено число вне пределов поля (от -2147483648 до 2147483647): \"";
  const std::u16string int64Range =
      u"Введено число вне пределов поля (от -9223372036854775808 до 9223372036854775807): \"";
  const std::u16string x99 = int32Range + u"99999999999\"", xLow = int32Range + u"-1e10\"",
                       xOver = int32Range + u"2147483648\"", xInfinite = int32Range + u"1e400\"",
                       bigUnder = int64Range + u"-9999999999999999999999\"",
                       bigOver = int64Range + u"9223372036854775808\"", bigDouble = int64Range + u"9.3e18\"";
  const Case cases[] = {
      {"f", u"2.5e-8", SCRIPT_FLOAT, 2.5e-8, 0, nullptr},
      {"f", u"1,5", SCRIPT_FLOAT, 1.5, 0, nullptr},
      {"f", u"junk", SCRIPT_FLOAT, 1.5, 0, u"Введено не число: \"junk\""},
      {"f", u"2 3", SCRIPT_FLOAT, 1.5, 0, u"Введено не число: \"2 3\""},
      {"f", u"-1e400", SCRIPT_FLOAT, 1.5, 0, u"Введено не конечное число: \"-1e400\""},
      {"f", u"1e400", SCRIPT_FLOAT, 1.5, 0, u"Введено не конечное число: \"1e400\""},
      {"f", u"1e-400", SCRIPT_FLOAT, 1.5, 0, u"Введено число, слишком малое для поля (оно стало бы 0): \"1e-400\""},
      {"f", u"-1.7976931348623157e308", SCRIPT_FLOAT, -largest, 0, nullptr},
      {"f", u"", SCRIPT_FLOAT, -largest, 0, u"Поле пусто: введите число"},
      {"x", u"  -12 ", SCRIPT_INT, 0, -12, nullptr},
      {"x", u"  -12abc", SCRIPT_INT, 0, -12, u"Введено не число: \"  -12abc\""},
      {"x", u"2.5", SCRIPT_INT, 0, -12, u"Введено не целое число: \"2.5\""},
      {"x", u"1e3", SCRIPT_INT, 0, 1000, nullptr},
      {"x", u"99999999999", SCRIPT_INT, 0, 1000, x99.c_str()},
      {"x", u"-1e10", SCRIPT_INT, 0, 1000, xLow.c_str()},
      {"x", u"2147483648", SCRIPT_INT, 0, 1000, xOver.c_str()},
      {"x", u"1e400", SCRIPT_INT, 0, 1000, xInfinite.c_str()},
      {"x", u"1e-400", SCRIPT_INT, 0, 1000, u"Введено не целое число: \"1e-400\""},
      {"x", u"-2147483648", SCRIPT_INT, 0, INT32_MIN, nullptr},
      {"big", u"-9999999999999999999999", SCRIPT_INT64, 0, 5, bigUnder.c_str()},
      {"big", u"9223372036854775808", SCRIPT_INT64, 0, 5, bigOver.c_str()},
      {"big", u"9.3e18", SCRIPT_INT64, 0, 5, bigDouble.c_str()},
      {"big", u"-9223372036854775808", SCRIPT_INT64, 0, INT64_MIN, nullptr},
      {"big", u"+9007199254740993", SCRIPT_INT64, 0, 9007199254740993, nullptr},  // not rounded by a double
      {"big", u"junk", SCRIPT_INT64, 0, 9007199254740993, u"Введено не число: \"junk\""},
      // The number meant is offered only where the kind takes it as that number.
      {"big", u"\uFF19\uFF12\uFF12\uFF13\uFF13\uFF17\uFF12\uFF10\uFF13\uFF16\uFF18\uFF15\uFF14\uFF17\uFF17\uFF15\uFF18\uFF10\uFF18",
       SCRIPT_INT64, 0, 9007199254740993,
       u"Введено не число: \"\uFF19\uFF12\uFF12\uFF13\uFF13\uFF17\uFF12\uFF10\uFF13\uFF16\uFF18\uFF15\uFF14\uFF17\uFF17\uFF15\uFF18\uFF10\uFF18\""},
      {"x", u"\u22125", SCRIPT_INT, 0, INT32_MIN, u"Введено не число: \"\u22125\"; введите: -5"},
      {"x", u"\uFF13\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10", SCRIPT_INT, 0, INT32_MIN,
       u"Введено не число: \"\uFF13\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\uFF10\""},  // 3e9
      {"big", u" ", SCRIPT_INT64, 0, 9007199254740993, u"Поле пусто: введите целое число"},
      {"s", u"новый text", SCRIPT_STRING, 0, 0, nullptr},
      {"s", u"", SCRIPT_STRING, 0, 0, nullptr},  // an empty string is a value
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + Utf8(c.typed));
    g_recordingDialogs.messages.clear();
    ValueWindow* popup = Show(nullptr, Global(c.name));
    ClickRow(popup, 0);
    Type(popup, c.typed);
    ValueWindow::DestroyAll();  // closing commits too
    const ScriptValue* v = Global(c.name);
    ASSERT_EQ(v->kind, c.kind);
    switch (c.kind) {
      case SCRIPT_FLOAT: EXPECT_EQ(v->payload.number, c.number); break;
      case SCRIPT_INT: EXPECT_EQ(v->payload.integer, c.whole); break;
      case SCRIPT_INT64: EXPECT_EQ(v->payload.integer64, c.whole); break;
      default: EXPECT_EQ(TakeHeapText(Cp1251ToWide(v->GetText())), c.typed); break;
    }
    if (c.refusal) {
      ASSERT_EQ(g_recordingDialogs.messages.size(), 1u);
      EXPECT_EQ(Utf8(g_recordingDialogs.messages[0]), Utf8(c.refusal));
    } else {
      EXPECT_TRUE(g_recordingDialogs.messages.empty());
    }
  }
  // A bool toggles without an edit.
  ValueWindow* flag = Show(u"b", Global("b"));
  ClickRow(flag, 0);
  EXPECT_EQ(flag->edit, nullptr);
  EXPECT_EQ(Global("b")->payload.boolean, 0);
  ClickRow(flag, 0);
  EXPECT_EQ(Global("b")->payload.boolean, 1);
}

// A string shows and takes every sign of the script's code page ("§" is its 0xA7); a character
// beyond it is refused by name and the string kept, where it was dropped unseen.
TEST_F(ValueViewerTest, StringEditsKeepTheCodePageAndRefuseWhatItLacks) {
  Run("s = 'abc';");
  struct Case {
    const char16_t* typed;
    const char* bytes;  // the string after the edit
    const char16_t* refusal;
  };
  const Case cases[] = {
      {u"«§» €", "\xAB\xA7\xBB \x88", nullptr},
      {u"a\u2212b", "\xAB\xA7\xBB \x88", u"Строка не изменена: символа \"\u2212\" (U+2212) нет в кодировке Windows-1251"},
      {u"\u4E2D", "\xAB\xA7\xBB \x88", u"Строка не изменена: символа \"\u4E2D\" (U+4E2D) нет в кодировке Windows-1251"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Utf8(c.typed));
    g_recordingDialogs.messages.clear();
    ValueWindow* popup = Show(u"s", Global("s"));
    ClickRow(popup, 0);
    Type(popup, c.typed);
    ValueWindow::DestroyAll();
    EXPECT_STREQ(Global("s")->GetText(), c.bytes);
    if (c.refusal) {
      ASSERT_EQ(g_recordingDialogs.messages.size(), 1u);
      EXPECT_EQ(Utf8(g_recordingDialogs.messages[0]), Utf8(c.refusal));
    } else {
      EXPECT_TRUE(g_recordingDialogs.messages.empty());
    }
  }
  ValueWindow* popup = Show(u"s", Global("s"));
  ClickRow(popup, 0);
  wchar_t shown[32] = {};
  GetWindowTextW(popup->edit->hwnd, shown, 32);
  EXPECT_EQ(std::u16string(AsU16(shown)), u"«§» €");
}

TEST_F(ValueViewerTest, ArraysScrollAndOpenNestedPopups) {
  Run("a = array(); for (i = 0; i < 30; i++) a[i] = i; a[3] = true; a[5] = array(1, 2); a[6] = array(3);");
  ValueWindow* w = Show(u"a", Global("a"));
  EXPECT_EQ(w->contentHeight, 548);
  RECT window;
  GetWindowRect(w->hwnd, &window);
  EXPECT_EQ(window.bottom - window.top, 404);
  SCROLLINFO info = {};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(w->hwnd, SB_VERT, &info));
  EXPECT_EQ(info.nMax, 548);
  EXPECT_EQ(static_cast<int>(info.nPage), 404);
  EXPECT_EQ(w->RowLabel(12), u"[12] =");
  int row = -1;
  EXPECT_EQ(w->HitTest(w->valueX + 1, 2, row), kValueHitElementEdit);  // the top margin is row 0
  EXPECT_EQ(row, 0);
  EXPECT_EQ(w->HitTest(w->valueX - 1, 30, row), kValueHitNone);
  // A bool element toggles in place.
  ClickRow(w, 3);
  EXPECT_EQ(Global("a")->payload.array->Get(3)->payload.boolean, 0);
  // Nested popups: one open at a time, the second click replacing the first.
  ClickRow(w, 5);
  ASSERT_NE(w->child, nullptr);
  EXPECT_EQ(w->childRow, 5);
  EXPECT_EQ(w->child->owner, nullptr);
  EXPECT_EQ(w->child->name, nullptr);
  ClickRow(w, 6);
  PumpPending();
  ASSERT_NE(w->child, nullptr);
  EXPECT_EQ(w->childRow, 6);
  EXPECT_EQ(ValueWindow::LiveCount(), 2);
  // Scrolling closes the nested popup and moves the rows.
  SendMessageW(w->hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  PumpPending();
  EXPECT_EQ(w->child, nullptr);
  EXPECT_EQ(ValueWindow::LiveCount(), 1);
  EXPECT_EQ(w->scrollPos, 548 - 404);
  EXPECT_EQ(w->HitTest(w->valueX + 1, 2, row), kValueHitElementEdit);
  EXPECT_EQ(row, (2 + 144 - 4) / 18);
}

TEST_F(ValueViewerTest, ObjectFieldsAndTheChainCloseTogether) {
  Run("o = object(); o.count = 3; o.inner = object(); o.inner.list = array(5); o.flag = false;");
  Global("o")->payload.object->AddField(nullptr)->SetInt(9);
  ValueWindow* w = Show(u"o", Global("o"));
  EXPECT_EQ(w->RowLabel(0), u"count:");
  EXPECT_EQ(w->RowLabel(3), u":");
  int row = -1;
  EXPECT_EQ(w->HitTest(w->valueX + 1, 5 + 18, row), kValueHitFieldNested);
  EXPECT_EQ(w->HitTest(w->valueX + 1, 5 + 36, row), kValueHitFieldToggle);
  EXPECT_EQ(w->HitTest(w->valueX + 1, 5 + 54, row), kValueHitFieldEdit);
  ClickRow(w, 2);
  EXPECT_EQ(Global("o")->payload.object->FindField("flag")->payload.boolean, 1);
  ClickRow(w, 1);
  ASSERT_NE(w->child, nullptr);
  ValueWindow* inner = w->child;
  ClickRow(inner, 0);
  ASSERT_NE(inner->child, nullptr);
  EXPECT_EQ(ValueWindow::LiveCount(), 3);
  // An edit open in the innermost popup is committed when the chain goes with its head.
  ClickRow(inner->child, 0);
  Type(inner->child, u"6");
  DestroyWindow(w->hwnd);
  EXPECT_EQ(ValueWindow::LiveCount(), 0);
  EXPECT_EQ(editor->valueWindow, nullptr);
  const ScriptValue* list = Global("o")->payload.object->FindField("inner")->payload.object->FindField("list");
  EXPECT_EQ(list->payload.array->Get(0)->payload.integer, 6);
}

// Opening a million-element array measures a label per digit count and a kind per kind, not a row
// per element.
TEST_F(ValueViewerTest, HugeArrayIsMeasuredPerDigitCount) {
  Run("a = array(); a[999999] = 1; a[5] = 2.5;");
  const int64_t before = ValueWindow::measureCount;
  ValueWindow* w = Show(u"a", Global("a"));
  EXPECT_LE(ValueWindow::measureCount - before, 10);
  EXPECT_EQ(w->contentHeight, 1000000 * 18 + 8);
  EXPECT_EQ(w->RowLabel(999999), u"[999999] =");
}

// A hundred thousand numbers are measured once per shape of text up to a bound, and the column still
// fits the widest one beyond it.
TEST_F(ValueViewerTest, AHugeArrayOfNumbersIsMeasuredBoundedAndFits) {
  Run("a = array();");
  ScriptArray* array = Global("a")->payload.array;
  constexpr int kCount = 100000;
  ASSERT_TRUE(array->SetLength(kCount));
  for (int i = 0; i < kCount; ++i) {
    array->slots[i] = new ScriptValue(&engine);
    array->slots[i]->SetDouble(i == kCount - 1 ? -2.2250738585072014e-308 : i / 7.0);
  }
  const int64_t before = ValueWindow::measureCount;
  ValueWindow* w = Show(u"a", Global("a"));
  EXPECT_LE(ValueWindow::measureCount - before, 100);
  SendMessageW(w->hwnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_LT(RightmostInk(w, u"value_popup_last_numbers.png"), w->GetClientWidth() - value_viewer::kRightMargin / 2);
}

// A number never shows cut (a cut 19-digit number reads as another number): its column fits its
// text, alone and in an array's rows; a string wider than its column ends in an ellipsis inside it.
TEST_F(ValueViewerTest, ValueTextsEndInsideTheirColumn) {
  Run("big = toInt64('9223372036854775807');"
      "a = array(1, toInt64('-9223372036854775808'), -1.2345678e-300, -123456789.1234567);"
      "s = 'w'; for (i = 0; i < 8; i++) s = s + s;");
  const struct {
    const char* global;
    const char16_t* name;
    const char16_t* png;
  } shown[] = {{"big", u"big", u"value_popup_int64.png"},
               {"a", u"a", u"value_popup_numbers.png"},
               {"s", u"s", u"value_popup_string.png"}};
  for (const auto& c : shown) {
    ValueWindow* w = Show(c.name, Global(c.global));
    const int ink = RightmostInk(w, c.png);
    EXPECT_GT(ink, w->valueX) << c.global;
    EXPECT_LT(ink, w->GetClientWidth() - value_viewer::kRightMargin / 2) << c.global;
    DestroyWindow(w->hwnd);
  }
}

// A float shows, and its edit opens with, a text that reads back to it: an edit left as it opened
// keeps the value exactly.
TEST_F(ValueViewerTest, AnUnchangedFloatEditKeepsTheValue) {
  Run("third = 1 / 3.0; tiny = -1.2345678e-300; half = 0.5;");
  const struct {
    const char* global;
    const char16_t* name;
    const char16_t* text;
  } cases[] = {{"third", u"third", u"0.3333333333333333"}, {"tiny", u"tiny", u"-1.2345678e-300"}, {"half", u"half", u"0.5"}};
  for (const auto& c : cases) {
    const double before = Global(c.global)->payload.number;
    ValueWindow* w = Show(c.name, Global(c.global));
    ClickRow(w, 0);
    ASSERT_NE(w->edit, nullptr) << c.global;
    wchar_t shown[64] = {};
    GetWindowTextW(w->edit->hwnd, shown, 64);
    EXPECT_EQ(std::u16string(AsU16(shown)), c.text) << c.global;
    Click(w, 1, 1);
    EXPECT_EQ(w->edit, nullptr) << c.global;
    EXPECT_EQ(Global(c.global)->payload.number, before) << c.global;
    DestroyWindow(w->hwnd);
  }
}

// A number typed with real keys over a short one, wider than its column (a 64-bit value over 5, the
// smallest normal double over 0.5, alone and in an array's rows): Enter takes it and the popup grows
// to show it whole, where it stayed cut into another number.
TEST_F(ValueViewerTest, APopupGrowsToANumberTypedWiderThanItsColumn) {
  Run("big = toInt64(5); a = array(toInt64(1), 0.5);");
  SetForegroundWindow(host->hwnd);
  const struct {
    const char* global;
    const char16_t* name;
    int row;
    const wchar_t* typed;
    const char16_t* png;
  } cases[] = {
      {"big", u"big", 0, L"-9223372036854775808", u"value_popup_typed_int64.png"},
      {"a", u"a", 0, L"9223372036854775807", u"value_popup_typed_element.png"},
      {"a", u"a", 1, L"-2.2250738585072014e-308", u"value_popup_typed_float.png"},
  };
  for (const auto& c : cases) {
    ValueWindow* w = Show(c.name, Global(c.global));
    const int before = w->GetClientWidth();
    UserClick(w->hwnd, POINT{w->valueX + 4, c.row * value_viewer::kRowHeight + value_viewer::kTopMargin + 6});
    ASSERT_NE(w->edit, nullptr) << c.global << " " << c.row;
    UserType(c.typed);
    UserPress(VK_RETURN);
    PumpPending();
    ASSERT_EQ(w->edit, nullptr) << c.global << " " << c.row << ": Enter takes the number";
    EXPECT_GT(w->GetClientWidth(), before) << c.global << " " << c.row;
    const int ink = RightmostInk(w, c.png);
    EXPECT_LT(ink, w->GetClientWidth() - value_viewer::kRightMargin / 2) << c.global << " " << c.row;
    DestroyWindow(w->hwnd);
  }
  EXPECT_EQ(Global("big")->payload.integer64, std::numeric_limits<int64_t>::min());
  EXPECT_EQ(Global("a")->payload.array->Get(0)->payload.integer64, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(Global("a")->payload.array->Get(1)->payload.number, -2.2250738585072014e-308);
}
