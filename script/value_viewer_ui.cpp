// The value popup: measuring, painting only the visible rows, hit tests, toggles, in-place edits,
// nested popups, scrolling, and the rule that no popup outlives a pause of the script.
#include "script/value_viewer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "model/format.h"
#include "model/text.h"
#include "model/typed_characters.h"
#include "model/typed_number.h"
#include "platform/wide.h"
#include "script/code_editor.h"
#include "script/numbers.h"
#include "script/script_text.h"
#include "script/value.h"
#include "ui/draw_helpers.h"
#include "ui/edits.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

using namespace value_viewer;

int64_t ValueWindow::measureCount = 0;

namespace {

std::vector<ValueWindow*> s_live;  // every popup of the process, oldest first

constexpr const char16_t* kUnkeptStringMessage = u"Строка не изменена: %s";

// Posted by the in-place edit to its popup: wParam 1 commits the edit, 0 drops it.
constexpr UINT kEndEditMessage = WM_APP + 0x122;

// Enter commits the in-place edit and Escape drops it; the popup ends it once the key is handled,
// as no window should destroy itself inside its own key message.
class InPlaceEdit : public CQelEdit {
 public:
  using CQelEdit::CQelEdit;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    const bool endKey = wParam == VK_RETURN || wParam == VK_ESCAPE;
    if (message == WM_KEYDOWN && endKey) {
      PostMessageW(GetParent(hwnd), kEndEditMessage, wParam == VK_RETURN ? 1 : 0, 0);
      return 0;
    }
    if (message == WM_CHAR && endKey) return 0;  // no beep
    // Enter is the edit's own, not a default button's of the window behind the popup.
    if (message == WM_GETDLGCODE) return CQelEdit::WndProc(message, wParam, lParam) | DLGC_WANTALLKEYS;
    return CQelEdit::WndProc(message, wParam, lParam);
  }
};

bool IsEditable(int32_t kind) {
  return kind == SCRIPT_INT || kind == SCRIPT_INT64 || kind == SCRIPT_FLOAT || kind == SCRIPT_STRING;
}
bool IsNested(int32_t kind) { return kind == SCRIPT_ARRAY || kind == SCRIPT_OBJECT; }
bool IsNumber(int32_t kind) { return kind == SCRIPT_INT || kind == SCRIPT_INT64 || kind == SCRIPT_FLOAT; }

// The text a scalar shows (arrays and objects show their kind's word).
std::u16string ValueText(const ScriptValue* v) {
  char16_t buffer[kNumberBufferSize];
  switch (v->kind) {
    case SCRIPT_NULL: return u"null";
    case SCRIPT_BOOL: return v->payload.boolean ? u"true" : u"false";
    case SCRIPT_INT: FormatText(buffer, kNumberBufferSize, u"%d", v->payload.integer); return buffer;
    case SCRIPT_INT64:
      FormatText(buffer, kNumberBufferSize, u"%lld", static_cast<long long>(v->payload.integer64));
      return buffer;
    // The text that reads back to the value: an edit left as it opened keeps it exactly (1e-300
    // does not become 0, nor 1/3 the 0.3333333 of seven decimals).
    case SCRIPT_FLOAT: return FormatFieldNumber(v->payload.number, buffer);
    case SCRIPT_STRING: return ScriptTextToWide(v->GetText());
    case SCRIPT_BINARY: return u"binary";
    case SCRIPT_FUNCTION: return u"function";
    case SCRIPT_BUILTIN: return u"buildinfunc";
    case SCRIPT_ARRAY: return u"array";
    case SCRIPT_OBJECT: return u"object";
    default: return u"";
  }
}

// Whether the popup that had `window` still lives: a message box said in its handler lets other
// messages in, and one of them may have destroyed it.
bool StillAlive(HWND window, const CQelControl* popup) { return IsWindow(window) && GetQelObject(window) == popup; }

bool IsTypedBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\u00A0'; }

// The sign and digits of a text that is a plain decimal integer (blanks around aside), as ASCII;
// empty for any other text.
std::string PlainInteger(const char16_t* text) {
  while (IsTypedBlank(*text)) ++text;
  std::string out;
  if (*text == u'-' || *text == u'+') out += static_cast<char>(*text++);
  for (; *text >= u'0' && *text <= u'9'; ++text) out += static_cast<char>(*text);
  while (IsTypedBlank(*text)) ++text;
  return *text || out.empty() || !script_numbers::IsDigit(static_cast<unsigned char>(out.back())) ? std::string() : out;
}

// A typed whole number within [lowest, highest], in `whole`: a plain decimal text exactly (through a
// double it would be rounded beyond 2^53), another one (an exponent, a point) by its value. False
// for a number outside the bounds, which the value cannot hold.
bool WholeNumberWithin(const char16_t* text, double value, int64_t lowest, int64_t highest, int64_t& whole) {
  const std::string plain = PlainInteger(text);
  if (!plain.empty()) {
    const char* first = plain.c_str() + (plain[0] == '+' ? 1 : 0);
    const std::from_chars_result r = std::from_chars(first, plain.c_str() + plain.size(), whole);
    return r.ec == std::errc() && whole >= lowest && whole <= highest;
  }
  // The ranges are two's complement ones: -lowest, a power of 2, is a double just above highest.
  if (!(value >= static_cast<double>(lowest) && value < -static_cast<double>(lowest))) return false;
  whole = static_cast<int64_t>(value);
  return true;
}

// A number typed for a value of `kind` (int, int64 or float): the refusal, or an empty one with the
// number in `whole` (an integer kind) or `real`.
struct TypedScriptNumber {
  std::u16string refusal;
  int64_t whole = 0;
  double real = 0.0;
};

// Reads `text` as a number of `kind`, strictly, as every typed number: a text that is no number (or
// no whole number for an integer), or a number the kind cannot hold (beyond its range, beyond a
// double, one a double holds only as 0), is refused; an emptied text too. A refusal offers a text
// to type only where this same reading takes it (`offerHints` false while a text to type is read).
TypedScriptNumber ReadScriptNumber(int32_t kind, const char16_t* text, bool offerHints = true) {
  TypedScriptNumber number;
  const TypedNumber read = ReadTypedNumber(text);
  const bool integer = kind != SCRIPT_FLOAT;
  if (read.kind == TypedNumberKind::kEmpty) {
    number.refusal = integer ? kEmptyWholeNumberMessage : kEmptyNumberMessage;
    return number;
  }
  // 1e-400 reads as 0 but names no whole number.
  const bool notWhole =
      integer && read.kind == TypedNumberKind::kNumber && (!IsWholeNumber(read.value) || read.tooSmall);
  if (read.kind == TypedNumberKind::kNotANumber || notWhole) {
    const HintCheck takes = [kind, offerHints](const std::u16string& hint) {
      return offerHints && ReadScriptNumber(kind, hint.c_str(), false).refusal.empty();
    };
    char16_t message[kRefusalBufferSize];
    FormatTypedNumberRefusal(message, kRefusalBufferSize, text, notWhole, takes);
    number.refusal = message;
    return number;
  }
  if (!integer) {
    number.refusal = UnheldNumberRefusal(read, text);
    number.real = read.value;
    return number;
  }
  const bool int32 = kind == SCRIPT_INT;
  const int64_t lowest = int32 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int64_t>::min();
  const int64_t highest = int32 ? std::numeric_limits<int32_t>::max() : std::numeric_limits<int64_t>::max();
  if (!WholeNumberWithin(text, read.value, lowest, highest, number.whole))
    number.refusal = WholeNumberRangeRefusal(text, static_cast<long long>(lowest), static_cast<long long>(highest));
  return number;
}

// Writes an in-place edit's text into its target, whose kind never changes. A number the kind cannot
// take (ReadScriptNumber) leaves the value as it was and the refusal comes back, since the edit acts
// at once and no limit would be seen before the script runs on with it (a string may be empty: that
// is its value).
std::u16string StoreTypedText(ScriptValue* target, const char16_t* text) {
  text = text ? text : u"";
  if (target->kind == SCRIPT_STRING) {
    // Script text keeps every byte of its code page; a character beyond it would be lost unseen.
    const size_t unwritable = FindUnwritableScriptChar(text);
    if (unwritable != kCp1251AllWritable)
      return FormatString(kUnkeptStringMessage, UnwritableCharacterRefusal(text, unwritable).c_str());
    target->SetString(WideToScriptText(text).c_str());
    return {};
  }
  if (!IsNumber(target->kind)) return {};
  const TypedScriptNumber number = ReadScriptNumber(target->kind, text);
  if (!number.refusal.empty()) return number.refusal;
  if (target->kind == SCRIPT_FLOAT) {
    target->SetDouble(number.real);
  } else if (target->kind == SCRIPT_INT) {
    target->SetInt(static_cast<int32_t>(number.whole));
  } else {
    target->SetInt64(number.whole);
  }
  return {};
}

// A number's text with its digits made 0 and its characters in order: texts of one shape are as
// wide as each other (digits have one width in UI fonts), so many numbers are measured once per shape.
std::u16string NumberShape(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'1' && c <= u'9') c = u'0';
  std::sort(text.begin(), text.end());
  return text;
}

// The widest text a number of the kind shows: beyond kExactNumberRows numbers, a column is made as
// wide as this, so that a hover over a huge array does not format every element.
const char16_t* WidestNumberText(int32_t kind) {
  return kind == SCRIPT_INT ? u"-2147483648" : kind == SCRIPT_INT64 ? u"-9223372036854775808" : u"-2.2250738585072014e-308";
}
constexpr int kExactNumberRows = 65536;

int ElementCount(const ScriptValue* v) {
  if (v->kind == SCRIPT_ARRAY) return v->payload.array ? v->payload.array->length : 0;
  if (v->kind == SCRIPT_OBJECT) return v->payload.object ? v->payload.object->fieldCount : 0;
  return 1;
}

int DigitCount(int n) {
  int digits = 1;
  for (; n >= 10; n /= 10) ++digits;
  return digits;
}

}  // namespace

ValueWindow::ValueWindow(CodeEditor* editor, POINT screenPoint, const char16_t* title, ScriptValue* shown)
    : value(shown), owner(editor), ownerWindow(editor ? editor->hwnd : nullptr) {
  s_live.push_back(this);
  name = CopyString(title);
  // One font measures and paints.
  font = CreateDefaultFont();
  font->AddRef();
  int labelColumn = 0;
  HDC screen = GetDC(nullptr);
  HGDIOBJ oldFont = SelectObject(screen, font->handle);
  labelX = name ? TextWidth(screen, name) + kNameGap : kLeftMargin;
  Measure(screen, labelColumn, valueColumn);
  SelectObject(screen, oldFont);
  ReleaseDC(nullptr, screen);
  valueX = labelX + labelColumn;

  int width = valueX + valueColumn + kRightMargin;
  const int height = std::min(contentHeight, kMaxVisibleHeight) + 4;
  const bool scrolls = contentHeight > kMaxVisibleHeight;
  if (scrolls) width += GetSystemMetrics(SM_CXVSCROLL);
  exStyle = WS_EX_NOACTIVATE | WS_EX_TOPMOST;
  backColor = kTransparentColor;
  Create(g_mainForm, nullptr, MakePosition(0, 0), width, height, 0, false, false, false, false);
  if (!hwnd) return;
  SetWindowPos(hwnd, HWND_TOPMOST, screenPoint.x, screenPoint.y, width, height, SWP_NOACTIVATE);
  if (scrolls) {
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int page = client.bottom;
    scrollPos = std::max(0, std::min(scrollPos, contentHeight - page));
    SCROLLINFO info = {};
    info.cbSize = sizeof info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMax = contentHeight;
    info.nPage = static_cast<UINT>(page);
    info.nPos = scrollPos;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  }
  ShowWindow(hwnd, SW_SHOWNOACTIVATE);
}

ValueWindow::~ValueWindow() {
  s_live.erase(std::remove(s_live.begin(), s_live.end(), this), s_live.end());
  for (ValueWindow* parent : s_live)
    if (parent->child == this) {
      parent->child = nullptr;
      parent->childRow = -1;
    }
  // The chain below goes now, not by a posted close: its values may not outlive this moment.
  if (child && child->hwnd) DestroyWindow(child->hwnd);
  child = nullptr;
  // The editor may have gone before a posted close arrived: it is reached only while its window
  // still holds it.
  if (owner && ownerWindow && IsWindow(ownerWindow) && GetQelObject(ownerWindow) == owner &&
      owner->valueWindow == this) {
    owner->valueWindow = nullptr;
    SetFocus(ownerWindow);
  }
  std::free(name);
  name = nullptr;
}

int ValueWindow::TextWidth(HDC dc, const char16_t* text) {
  ++measureCount;
  SIZE size = {0, 0};
  GetTextExtentPoint32W(dc, AsWide(text), static_cast<int>(StringLength(text)), &size);
  return size.cx;
}

int ValueWindow::KindWidth(HDC dc, int32_t kind) {
  switch (kind) {
    case SCRIPT_STRING: return kStringWidth;
    case SCRIPT_INT:
    case SCRIPT_INT64:
    case SCRIPT_FLOAT: return kNumberWidth;
    case SCRIPT_NULL:
    case SCRIPT_BOOL: return TextWidth(dc, u"false");
    case SCRIPT_BINARY: return TextWidth(dc, u"binary");
    case SCRIPT_FUNCTION: return TextWidth(dc, u"function");
    case SCRIPT_BUILTIN: return TextWidth(dc, u"buildinfunc");
    case SCRIPT_ARRAY: return TextWidth(dc, u"array") + kExpandWidth;
    case SCRIPT_OBJECT: return TextWidth(dc, u"object") + kExpandWidth;
    default: return 0;
  }
}

void ValueWindow::Measure(HDC dc, int& labelColumn, int& valueColumn) {
  // A number's column fits its text (a cut 19-digit number would read as another number).
  if (!IsNested(value->kind)) {
    labelColumn = 0;
    valueColumn = KindWidth(dc, value->kind);
    if (IsNumber(value->kind)) valueColumn = std::max(valueColumn, TextWidth(dc, ValueText(value).c_str()));
    contentHeight = kScalarHeight;
    return;
  }
  const int count = ElementCount(value);
  // Each kind is measured once, and each shape of number, however many rows have it.
  bool seen[SCRIPT_OBJECT + 1] = {}, widest[SCRIPT_OBJECT + 1] = {};
  std::set<std::u16string> shapes;
  int numbers = 0;
  for (int i = 0; i < count; ++i) {
    const ScriptValue* row = RowValue(i);
    if (!row || row->kind == SCRIPT_NULL || row->kind < 0 || row->kind > SCRIPT_OBJECT) continue;
    if (IsNumber(row->kind) && ++numbers <= kExactNumberRows) {
      std::u16string text = ValueText(row);
      if (shapes.insert(NumberShape(text)).second) valueColumn = std::max(valueColumn, TextWidth(dc, text.c_str()));
    } else if (IsNumber(row->kind) && !widest[row->kind]) {
      widest[row->kind] = true;
      valueColumn = std::max(valueColumn, TextWidth(dc, WidestNumberText(row->kind)));
    }
    if (seen[row->kind]) continue;
    seen[row->kind] = true;
    valueColumn = std::max(valueColumn, KindWidth(dc, row->kind));
  }
  if (value->kind == SCRIPT_ARRAY) {
    // Labels of one digit count are as wide as each other (digits have one width in UI fonts):
    // the last index of each count is measured.
    int64_t limit = 10;
    for (int digits = 1; count > 0 && digits <= DigitCount(count - 1); ++digits, limit *= 10) {
      const int last = static_cast<int>(std::min<int64_t>(count - 1, limit - 1));
      char16_t label[32];
      FormatText(label, 32, u"[%d] = ", last);
      labelColumn = std::max(labelColumn, TextWidth(dc, label));
    }
  } else {
    const CScriptObject* object = value->payload.object;
    for (int i = 0; i < count; ++i) {
      const char* field = object->fieldNames[i];
      if (!field || !*field) continue;
      const std::u16string wide = ScriptTextToWide(field);
      labelColumn = std::max(labelColumn, TextWidth(dc, wide.c_str()) + kFieldLabelGap);
    }
  }
  contentHeight = count * kRowHeight + 8;
}

void ValueWindow::WidenToRow(int row) {
  const ScriptValue* shown = RowValue(row);
  // A string keeps its column and ends in an ellipsis; the other kinds never change their text.
  if (!shown || !IsNumber(shown->kind)) return;
  HDC screen = GetDC(nullptr);
  HGDIOBJ oldFont = SelectObject(screen, font->handle);
  const int needed = TextWidth(screen, ValueText(shown).c_str());
  SelectObject(screen, oldFont);
  ReleaseDC(nullptr, screen);
  if (needed <= valueColumn) return;
  RECT frame;
  GetWindowRect(hwnd, &frame);
  SetWindowPos(hwnd, nullptr, 0, 0, frame.right - frame.left + needed - valueColumn, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  valueColumn = needed;
  InvalidateRect(hwnd, nullptr, TRUE);
}

ScriptValue* ValueWindow::RowValue(int row) const {
  if (value->kind == SCRIPT_ARRAY) return value->payload.array ? value->payload.array->Get(row) : nullptr;
  if (value->kind == SCRIPT_OBJECT) {
    const CScriptObject* object = value->payload.object;
    return object && row >= 0 && row < object->fieldCount ? object->fieldValues[row] : nullptr;
  }
  return row == 0 ? value : nullptr;
}

std::u16string ValueWindow::RowLabel(int row) const {
  if (value->kind == SCRIPT_ARRAY) {
    char16_t buffer[32];
    FormatText(buffer, 32, u"[%d] =", row);
    return buffer;
  }
  if (value->kind != SCRIPT_OBJECT || !value->payload.object || row < 0 || row >= value->payload.object->fieldCount)
    return {};
  const char* field = value->payload.object->fieldNames[row];
  std::u16string label = ScriptTextToWide(field);
  if (label.size() > static_cast<size_t>(kMaxFieldLabel - 1)) label.resize(kMaxFieldLabel - 1);
  return label + u":";
}

ValueHit ValueWindow::HitTest(int x, int y, int& row) const {
  row = (y + scrollPos - kTopMargin) / kRowHeight;  // truncated toward zero: the top margin is row 0
  if (row < 0 || x < valueX) return kValueHitNone;
  if (!IsNested(value->kind)) {
    if (row != 0) return kValueHitNone;
    if (value->kind == SCRIPT_BOOL) return kValueHitToggle;
    return IsEditable(value->kind) ? kValueHitEdit : kValueHitNone;
  }
  const ScriptValue* element = RowValue(row);
  if (!element || element->kind == SCRIPT_NULL) return kValueHitNone;
  const bool array = value->kind == SCRIPT_ARRAY;
  if (element->kind == SCRIPT_BOOL) return array ? kValueHitElementToggle : kValueHitFieldToggle;
  if (IsNested(element->kind)) return array ? kValueHitElementNested : kValueHitFieldNested;
  if (IsEditable(element->kind)) return array ? kValueHitElementEdit : kValueHitFieldEdit;
  return kValueHitNone;
}

void ValueWindow::InvalidateRow(int row) {
  if (!hwnd) return;
  const int top = row * kRowHeight - scrollPos + kTopMargin;
  RECT rect = {valueX, top, GetClientWidth() - 1, top + kRowHeight};
  InvalidateRect(hwnd, &rect, TRUE);
}

void ValueWindow::BeginEdit(ScriptValue* target, int row) {
  editRow = row;
  edit = new InPlaceEdit(this, 0, MakePosition(valueX, row * kRowHeight - scrollPos + kTopMargin),
                         GetClientWidth() - valueX - 3, kRowHeight, false, 0);
  if (!edit->hwnd) {
    edit = nullptr;
    editRow = -1;
    return;
  }
  if (target->kind != SCRIPT_BOOL) {
    const std::u16string text = ValueText(target);
    SetWindowTextW(edit->hwnd, AsWide(text.c_str()));
  }
  SetFocus(edit->hwnd);
  edit->SetSelection(0, -1);
}

bool ValueWindow::EndEdit(bool commit) {
  const std::u16string refusal = TakeEdit(commit);
  if (refusal.empty()) return true;
  SayRefusal(EditorWindow(), refusal);
  return false;
}

std::u16string ValueWindow::TakeEdit(bool commit) {
  if (!edit) return {};
  ScriptValue* target = commit ? RowValue(editRow) : nullptr;
  char16_t* text = edit->GetText();
  const std::u16string refusal = target ? StoreTypedText(target, text) : std::u16string();
  std::free(text);
  if (target && refusal.empty() && IsWindowVisible(hwnd)) WidenToRow(editRow);  // not while it goes
  CQelEdit* closing = edit;
  edit = nullptr;
  const int row = editRow;
  editRow = -1;
  const bool hadFocus = closing->hwnd && GetFocus() == closing->hwnd;
  if (closing->hwnd) DestroyWindow(closing->hwnd);
  InvalidateRow(row);
  // The keys of the debugger (F5, F10, F11) act in the code editor: the focus goes back there
  // rather than to no window at all.
  if (hadFocus) {
    if (HWND editor = EditorWindow()) SetFocus(editor);
    // The dialog came up over every popup, not only over this one (a nested popup's parent too).
    if (IsWindowVisible(hwnd)) RaiseAllOnScreen();  // not while it goes
  }
  return refusal;
}

// The dialog, active again once the edit gave the keyboard back, came up on the screen over the
// popup, although the windows' order kept the popup first: only a change of that order restacks
// the screen, so the popup leaves the topmost band and comes back to its top.
void ValueWindow::RaiseOnScreen() {
  constexpr UINT kKeepPlace = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
  SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, kKeepPlace);
  SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, kKeepPlace);
}

void ValueWindow::RaiseAllOnScreen() {
  for (ValueWindow* w : s_live)
    if (w->hwnd && IsWindowVisible(w->hwnd)) w->RaiseOnScreen();
}

void ValueWindow::SayRefusal(HWND editor, const std::u16string& refusal) {
  HWND owner = editor && IsWindow(editor) ? GetAncestor(editor, GA_ROOT) : g_mainForm ? g_mainForm->hwnd : nullptr;
  GetUserDialogs().ShowMessage(owner, refusal.c_str(), u"Ошибка", MB_ICONERROR);
  // The keys of the debugger go on acting in the code editor.
  if (editor && IsWindow(editor)) SetFocus(editor);
  // The dialog, active again once the message closed, must not cover the popups.
  RaiseAllOnScreen();
}

HWND ValueWindow::EditorWindow() const {
  const ValueWindow* top = this;
  for (size_t hops = 0; hops < s_live.size(); ++hops) {
    auto parent = std::find_if(s_live.begin(), s_live.end(), [top](const ValueWindow* w) { return w->child == top; });
    if (parent == s_live.end()) break;
    top = *parent;
  }
  if (!top->owner || !top->ownerWindow || !IsWindow(top->ownerWindow) || GetQelObject(top->ownerWindow) != top->owner)
    return nullptr;
  return top->ownerWindow;
}

void ValueWindow::CloseChild() {
  if (!child) return;
  InvalidateRow(childRow);
  if (child->hwnd) PostMessageW(child->hwnd, WM_CLOSE, kModalCancel, 0);
  child = nullptr;
  childRow = -1;
}

void ValueWindow::DestroyAll() {
  // Edits first, while every value is still what its popup shows; a refusal is said once every
  // popup has gone, so that no popup lives on into the run a message box would hold up.
  std::vector<std::u16string> refusals;
  HWND editor = nullptr;
  for (ValueWindow* w : s_live) {
    if (!editor) editor = w->EditorWindow();
    std::u16string refusal = w->TakeEdit(true);
    if (!refusal.empty()) refusals.push_back(std::move(refusal));
  }
  while (!s_live.empty()) {
    ValueWindow* w = s_live.front();
    if (w->hwnd) DestroyWindow(w->hwnd);  // the destructor takes it off the list
    else s_live.erase(s_live.begin());
  }
  for (const std::u16string& refusal : refusals) SayRefusal(editor, refusal);
}

int ValueWindow::LiveCount() { return static_cast<int>(s_live.size()); }

void ValueWindow::OnButtonUp(int x, int y) {
  int row = 0;
  const ValueHit hit = HitTest(x, y, row);
  // A refused text is said first; the click then does nothing more (the popup may even have gone
  // while the message was shown).
  if (!EndEdit()) return;
  CloseChild();
  ScriptValue* target = RowValue(row);
  switch (hit) {
    case kValueHitToggle:
    case kValueHitElementToggle:
    case kValueHitFieldToggle:
      target->SetBool(!target->payload.boolean);
      InvalidateRow(row);
      break;
    case kValueHitEdit:
    case kValueHitElementEdit:
    case kValueHitFieldEdit:
      BeginEdit(target, row);
      break;
    case kValueHitElementNested:
    case kValueHitFieldNested: {
      POINT at = {valueX + kNestedOffsetX, row * kRowHeight - scrollPos + kNestedOffsetY};
      ClientToScreen(hwnd, &at);
      child = new ValueWindow(nullptr, at, nullptr, target);
      childRow = row;
      InvalidateRow(row);
      break;
    }
    default: break;
  }
}

void ValueWindow::OnVerticalScroll(int code) {
  CloseChild();
  if (!EndEdit()) return;  // refused: said, and the popup may have gone meanwhile
  const int position = ApplyScrollCode(SB_VERT, code, hwnd);
  if (position == scrollPos) return;
  RECT client;
  ::GetClientRect(hwnd, &client);
  RECT area = {labelX, 1, client.right - 1, client.bottom - 1};
  ScrollWindowEx(hwnd, 0, scrollPos - position, &area, &area, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  scrollPos = position;
}

void ValueWindow::PaintRow(HDC dc, const ScriptValue* row, int x, int y, int h, bool open) {
  if (row->kind == SCRIPT_STRING) {
    // A string may be far wider than its column: the cut shows as an ellipsis.
    const std::u16string text = ValueText(row);
    RECT column = {x, y, GetClientWidth() - kRightMargin, y + kRowHeight};
    DrawTextW(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &column,
              DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    return;
  }
  if (!IsNested(row->kind)) {
    const std::u16string text = ValueText(row);
    TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
    return;
  }
  Rectangle(dc, x, y, x + h, y + h);  // the DC's default pen and brush: a black frame filled white
  MoveToEx(dc, x + 3, y + h / 2, nullptr);
  LineTo(dc, x + 10, y + h / 2);
  if (!open) {
    MoveToEx(dc, x + 6, y + h / 2 - 3, nullptr);
    LineTo(dc, x + 6, y + h / 2 + 4);
  }
  const char16_t* word = row->kind == SCRIPT_ARRAY ? u"array" : u"object";
  TextOutW(dc, x + kExpandWidth, y, AsWide(word), static_cast<int>(StringLength(word)));
}

void ValueWindow::Paint(HDC dc) {
  RECT client;
  ::GetClientRect(hwnd, &client);
  HBRUSH background = CreateSolidBrush(kBackColor);
  HGDIOBJ oldBrush = SelectObject(dc, background);
  Rectangle(dc, 0, 0, client.right, client.bottom);
  SelectObject(dc, oldBrush);
  DeleteObject(background);
  IntersectClipRect(dc, 1, 1, client.right - 1, client.bottom - 1);
  HGDIOBJ oldFont = SelectObject(dc, font->handle);
  SetBkMode(dc, TRANSPARENT);
  SIZE letter = {0, 0};
  GetTextExtentPoint32W(dc, L"A", 1, &letter);
  const int h = letter.cy;
  int top = (kRowHeight - h) / 2 + kTopMargin;
  if (name) {
    ::SetTextColor(dc, kNameColor);
    TextOutW(dc, kLeftMargin, top, AsWide(name), static_cast<int>(StringLength(name)));
    SIZE size = {0, 0};
    GetTextExtentPoint32W(dc, AsWide(name), static_cast<int>(StringLength(name)), &size);
    TextOutW(dc, kLeftMargin + size.cx, top, L" =", 2);
  }
  ::SetTextColor(dc, 0);
  top -= scrollPos;
  if (!IsNested(value->kind)) {
    PaintRow(dc, value, valueX, top, h, false);
  } else {
    const int count = ElementCount(value);
    // Only the rows inside the client area: the first visible one is computed, not searched.
    const int first = std::max(0, (-top - kRowHeight) / kRowHeight);
    for (int i = first; i < count; ++i) {
      const int y = top + kRowHeight * i;
      if (y + kRowHeight < 0) continue;
      if (y > client.bottom) break;
      const std::u16string label = RowLabel(i);
      TextOutW(dc, labelX, y, AsWide(label.c_str()), static_cast<int>(label.size()));
      const ScriptValue* row = RowValue(i);
      if (row && row->kind != SCRIPT_NULL) PaintRow(dc, row, valueX, y, h, i == childRow);
    }
  }
  SelectClipRgn(dc, nullptr);
  SelectObject(dc, oldFont);
}

LRESULT ValueWindow::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(hwnd, &paint);
      Paint(dc);
      EndPaint(hwnd, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the paint fills everything
    case WM_MOUSEACTIVATE:
      // A click never takes the keyboard from the code editor, where the debugger's keys act
      // (only an in-place edit takes it, and gives it back when it ends).
      return MA_NOACTIVATE;
    case WM_CLOSE: {
      const HWND self = hwnd;
      if (!EndEdit() && !StillAlive(self, this)) return 0;
      break;
    }
    case WM_DESTROY:
      // Every road to destruction commits the edit while its control still exists; a refusal is
      // not said while windows go (the value stays as it was).
      TakeEdit(true);
      break;
    case WM_VSCROLL:
      OnVerticalScroll(LOWORD(wParam));
      return 0;
    case kEndEditMessage:
      EndEdit(wParam != 0);
      return 0;
    case WM_MOUSEMOVE: {
      int row = 0;
      switch (HitTest(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)), row)) {
        case kValueHitEdit:
        case kValueHitElementEdit:
        case kValueHitFieldEdit: cursor = kTextCursor; break;
        case kValueHitNone: cursor = kArrowCursor; break;
        default: cursor = kHandCursor; break;
      }
      break;
    }
    case WM_LBUTTONUP: {
      const HWND self = hwnd;
      OnButtonUp(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      if (!StillAlive(self, this)) return 0;
      break;
    }
    default:
      break;
  }
  return CQelForm::WndProc(message, wParam, lParam);
}
