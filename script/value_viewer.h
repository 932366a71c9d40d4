// ValueWindow: the popup that shows one script value beside the mouse and lets the user change it
// in place: bools toggle, numbers and strings edit, arrays and objects open nested popups.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "ui/form.h"

class CodeEditor;
class CQelEdit;
class ScriptValue;

namespace value_viewer {
constexpr int kRowHeight = 18;          // every row of a popup
constexpr int kTopMargin = 4;           // rows start this far below the top
constexpr int kMaxVisibleHeight = 400;  // taller content scrolls
constexpr int kNameGap = 24;            // between the header name and the row labels
constexpr int kLeftMargin = 4;          // label x without a name
constexpr int kRightMargin = 8;
constexpr int kScalarHeight = 26;       // content height of a one-row value
constexpr int kStringWidth = 250;       // value column of a string
constexpr int kNumberWidth = 100;       // of an int, int64 or float at the least: a wider text widens it
constexpr int kExpandWidth = 17;        // the expand box and its gap before "array" / "object"
constexpr int kFieldLabelGap = 8;       // after an object's field name
constexpr int kNestedOffsetX = 32;      // a nested popup opens this far right of the value column
constexpr int kNestedOffsetY = 14;      // and this far below its row's top
constexpr int kMaxFieldLabel = 127;     // characters of a field label, its colon included
constexpr COLORREF kBackColor = 0xEEEEEE;
constexpr COLORREF kNameColor = 0xFF0000;
constexpr int kArrowCursor = 0;         // framework cursor indexes
constexpr int kHandCursor = 13;
constexpr int kTextCursor = 22;
constexpr int kRefusalBufferSize = 256;  // characters of the message refusing a typed text
}  // namespace value_viewer

// What a click at a point does (ValueWindow::HitTest).
enum ValueHit : int {
  kValueHitNone = 0,
  kValueHitToggle = 1,          // row 0 of a bool
  kValueHitEdit = 2,            // row 0 of an int, int64, float or string
  kValueHitElementToggle = 3,   // a bool element of an array
  kValueHitElementEdit = 4,
  kValueHitElementNested = 5,   // an array or object element
  kValueHitFieldToggle = 6,     // the same for the fields of an object
  kValueHitFieldEdit = 7,
  kValueHitFieldNested = 8,
};

class ValueWindow : public CQelForm {
 public:
  // Creates and shows the popup at the screen point without activating it. `owner` is the editor
  // whose valueWindow it becomes (null for a nested popup); `name` (copied) heads it, or null.
  ValueWindow(CodeEditor* owner, POINT screenPoint, const char16_t* name, ScriptValue* value);
  ~ValueWindow() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // (kind, row) of a client point.
  ValueHit HitTest(int x, int y, int& row) const;
  void InvalidateRow(int row);
  void BeginEdit(ScriptValue* target, int row);
  // Commits an open edit into its value (the kind never changes; `commit` false drops the typed
  // text) and removes it; the focus it held goes back to the code editor. A number is read
  // strictly: a text that is no number of the value's kind keeps the value and is refused with a
  // message (false then; the popup may have gone meanwhile).
  bool EndEdit(bool commit = true);
  // The same without saying a refusal: the refusal comes back (empty when the text was taken).
  std::u16string TakeEdit(bool commit);
  // The code editor the popup chain belongs to, or null when it has gone.
  HWND EditorWindow() const;
  void Paint(HDC dc);
  // The value a row shows: the value itself for row 0 of a scalar, an element or a field.
  ScriptValue* RowValue(int row) const;
  // The label of an array's or object's row: "[3] =", "name:", or ":" for a field without a name.
  std::u16string RowLabel(int row) const;

  // Before the script may run again (its values may then change kind or go): commits every open
  // edit and destroys every popup of the process at once.
  static void DestroyAll();
  static int LiveCount();
  // Text measurements made while building popups (a test counts them).
  static int64_t measureCount;

  int scrollPos = 0;
  int contentHeight = 0;
  int labelX = 0;
  int valueX = 0;
  int valueColumn = 0;  // the width of the value column
  ScriptValue* value;
  CodeEditor* owner;
  HWND ownerWindow;  // the owner's window when the popup was made
  int editRow = -1;
  CQelEdit* edit = nullptr;
  char16_t* name = nullptr;
  int childRow = -1;
  ValueWindow* child = nullptr;

 private:
  void Measure(HDC dc, int& labelColumn, int& valueColumn);
  // Widens the popup where the number a row shows no longer fits its column: a 64-bit value typed
  // over a short one would show cut, as another number.
  void WidenToRow(int row);
  int KindWidth(HDC dc, int32_t kind);
  int TextWidth(HDC dc, const char16_t* text);
  void CloseChild();
  // Puts the popup back on top of the screen over the windows the keyboard went back to.
  void RaiseOnScreen();
  // The same for every open popup, oldest first, so that a nested popup stays over the one it
  // opened from.
  static void RaiseAllOnScreen();
  // Says why a typed text was refused, over the editor's window, which then has the keyboard.
  static void SayRefusal(HWND editor, const std::u16string& refusal);
  void OnButtonUp(int x, int y);
  void OnVerticalScroll(int code);
  void PaintRow(HDC dc, const ScriptValue* row, int x, int y, int h, bool open);
};
