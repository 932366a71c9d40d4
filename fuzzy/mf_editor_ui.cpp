// The membership-function editor: painting, the hit test's use, the mouse and keys, and the
// commands with the clipboard.
#include "fuzzy/mf_editor_ui.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/axis_labels.h"
#include "app/commands.h"
#include "fuzzy/mf_clipboard.h"
#include "fuzzy/system_editing.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/framework.h"
#include "ui/menu_item.h"
#include "ui/user_dialogs.h"

using fuzzy::FuzzyVariable;
using fuzzy::MembershipFunction;

// Draws the functions of one fuzzy variable and lets the user select them, drag their handles and
// run commands on them from the menu, the keys and the clipboard. Messages enter through WndProc,
// which drops mouse and key input while there is no variable and hands the rest to the handlers.
// The variable is looked up by index when needed, because messages sent to the owner form run its
// code, which may change the system. Painting stores the size, the name's width and the label
// positions, and hit testing reads them, so a click is judged against the last picture drawn.
UINT g_membershipFunctionClipboardFormat = 0;

// Registers on first use and keeps the number; after a failure it stays 0 and the next call tries
// again. Copying, pasting and the menu state all go through here, so they agree on the format.
UINT RegisterMembershipFunctionClipboardFormat() {
  if (!g_membershipFunctionClipboardFormat)
    g_membershipFunctionClipboardFormat = RegisterClipboardFormatW(L"Dalv2023 membership function");
  return g_membershipFunctionClipboardFormat;
}

namespace {

// COLORREF values are 0xBBGGRR: 0xFF3300 is a blue, and the palette's first entry, 0x0000FF, is
// red.
constexpr COLORREF kTitleFill = 0xFF3300;
constexpr COLORREF kTitleCaption = 0xFFE0E0;
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kBlack = 0x000000;
constexpr COLORREF kResultFill = 0x66CC66;
constexpr COLORREF kGridInk = 0xCCCCCC;
constexpr COLORREF kValueLine = 0xFF6666;
constexpr COLORREF kHandleFill = 0x33FFFF;
constexpr COLORREF kHotHandleFill = 0x3333FF;
constexpr COLORREF kPalette[] = {0x0000FF, 0x00FF00, 0xFF0000, 0xCC00CC, 0x00CCCC, 0xCCCC00,
                                 0x6600FF, 0xFF0066, 0xFF6600, 0x66FF00, 0x0066FF};
constexpr int kPaletteSize = sizeof kPalette / sizeof kPalette[0];
constexpr int kValueLabelSpacing = 8;  // the value axis's labels keep this many pixels apart
constexpr int kDragThreshold = 5;    // pixels across before a drag changes anything
constexpr int kHandleRadius = 4;
constexpr int kCursorResize = 6;     // the framework's horizontal resize cursor
constexpr int kCursorPoint = 13;     // the program's pointing cursor
constexpr int kCursorArrow = 0;
constexpr int kMessageLength = 512;
constexpr char16_t kErrorCaption[] = u"Ошибка";

// Colours repeat after the palette's eleven entries: function 11 is drawn like function 0.
int PaletteColour(size_t i) { return kPalette[i % kPaletteSize]; }

// The negated height asks GDI for the height of the characters rather than of the cell. The caller
// deletes the font.
HFONT MakeFont(int height, int weight, bool underline, const wchar_t* face) {
  return CreateFontW(-height, 0, 0, 0, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                     CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
}

// Measures in the font now selected into dc, so select the font the text is drawn with first. Null
// and empty text give 0.
int TextWidth(HDC dc, const char16_t* text) {
  SIZE size = {};
  if (text && *text) GetTextExtentPoint32W(dc, AsWide(text), static_cast<int>(std::char_traits<char16_t>::length(text)), &size);
  return size.cx;
}

void Text(HDC dc, int x, int y, const char16_t* text, UINT align) {
  if (!text) return;
  SetTextAlign(dc, align);
  TextOutW(dc, x, y, AsWide(text), static_cast<int>(std::char_traits<char16_t>::length(text)));
}

// LineTo leaves out the end pixel, so (x2, y2) itself is not drawn.
void Line(HDC dc, int x1, int y1, int x2, int y2) {
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// FillRect leaves out the right and bottom edges, so two fills sharing an edge neither overlap nor
// leave a gap.
void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  RECT r = {left, top, right, bottom};
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

// A pen selected for the scope of a drawing step, deleted after.
class ScopedPen {
 public:
  ScopedPen(HDC dc, int style, int width, COLORREF colour) : dc_(dc), pen_(CreatePen(style, width, colour)) {
    old_ = SelectObject(dc, pen_);
  }
  ~ScopedPen() {
    // The old pen goes back first, because a pen must not be deleted while a device context has it
    // selected. Nested pens rely on being destroyed in reverse order, each restoring the one
    // before it.
    SelectObject(dc_, old_);
    DeleteObject(pen_);
  }

 private:
  HDC dc_;
  HPEN pen_;
  HGDIOBJ old_;
};

}  // namespace

FuzzyMFEditor::FuzzyMFEditor(CQelContainer* container, uint32_t positionCode, int width, const void*,
                             blk::Fuzzy* block, bool isOutput, int32_t variableIndex)
    : block(block), isOutput(isOutput), variableIndex(variableIndex) {
  RegisterMembershipFunctionClipboardFormat();
  backColor = kWhite;
  // Its own owner: the commands of its menu and keys come to this window procedure (the dialog
  // gives the same numbers other meanings).
  isOwner = true;
  Create(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, positionCode, width, kHeight, container);
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  // The shortcut after the tab is caption text; the key itself is given by the last two arguments,
  // so change both together.
  new CQelMenuItem2(menu, u"Копировать\tCtrl+C", 103, CMD_COPY, 'C', kShortcutCtrl);
  // Carries no command of its own: it is the parent of the two picture formats below.
  auto* picture = new CQelMenuItem2(menu, u"Копировать как картинку", 151, 0, 0, 0);
  new CQelMenuItem2(picture, u"Копировать как растровую картинку (Bitmap)", 151, CMD_COPY_BITMAP, 0, 0);
  new CQelMenuItem2(picture, u"Копировать как векторную картинку (WMF/EMF)", 151, CMD_COPY_METAFILE, 0, 0);
  new CQelMenuItem2(menu, u"Вырезать\tCtrl+X", 104, CMD_CUT, 'X', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Вставить\tCtrl+V", 117, CMD_PASTE, 'V', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Удалить\tDel", 105, CMD_DELETE, VK_DELETE, 0);
  new CQelMenuItem2(menu, u"Удалить все", 0, CMD_DELETE_ALL, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Новая функция принадлежности\tCtrl+N", 291, CMD_NEW_MF, 'N', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Зеркальная копия\tCtrl+M", 292, CMD_MIRROR_MF, 'M', kShortcutCtrl);
  // UpdateCommands uses this pointer without a test, so it has to be set before commands, keys or
  // right clicks arrive.
  contextMenu = menu;
}

// Fetch the variable again after a Report or a dialog instead of keeping the pointer, since other
// code has run meanwhile. Null without a block.
FuzzyVariable* FuzzyMFEditor::Variable() const {
  return block ? fuzzy::VariableAt(block->system, isOutput, variableIndex) : nullptr;
}

// Maps with the size stored by the last Paint, the same one HitTest uses; 0 when there is no
// variable.
double FuzzyMFEditor::PixelToValue(int x) const {
  const FuzzyVariable* v = Variable();
  return v ? fuzzy::MFPlot(v->min, v->max, paintedWidth, paintedHeight).PixelToValue(x) : 0.0;
}

// Sends to the form that owns the control's parent and returns its answer. Without a window or an
// owner the answer is 0, which the deletion queries take as no objection.
LRESULT FuzzyMFEditor::Report(UINT message, WPARAM wParam, LPARAM lParam) {
  HWND owner = hwnd ? GetOwnerForm(GetParent(hwnd)) : nullptr;
  return owner ? SendMessageW(owner, message, wParam, lParam) : 0;
}

void FuzzyMFEditor::Repaint() {
  if (hwnd) InvalidateRect(hwnd, nullptr, FALSE);
}

// Also ends a drag in progress, since the handle index belongs to the function selected before.
// The owner is not told; callers that need that report it themselves.
void FuzzyMFEditor::Select(MembershipFunction* function) {
  selected = function;
  dragHandle = -1;
  moved = false;
  Repaint();
}

void FuzzyMFEditor::Forget(const MembershipFunction* function) {
  // The argument is compared by address and not dereferenced, and a function that is not selected
  // leaves the editor as it was.
  if (!function || selected != function) return;
  selected = nullptr;
  dragHandle = -1;
  moved = false;
  hoverKind = 0;
  hoverHandle = -1;
  Repaint();
}

// ---- Painting ------------------------------------------------------------------------------------

void FuzzyMFEditor::Paint(HDC dc) {
  RECT client = {0, 0, paintedWidth, paintedHeight};
  // Without a window the size of the last painting is kept.
  if (hwnd) ::GetClientRect(hwnd, &client);
  const int w = client.right, h = client.bottom;
  // Stored before anything is drawn, because HitTest and PixelToValue must map with the size of
  // this picture.
  paintedWidth = w;
  paintedHeight = h;
  FuzzyVariable* v = Variable();
  Fill(dc, 0, 0, w, h, kWhite);
  if (!v) return;
  HFONT small = MakeFont(12, FW_NORMAL, false, L"MS Shell Dlg");
  HFONT bold = MakeFont(13, FW_BOLD, false, L"Verdana");
  HFONT hot = MakeFont(14, FW_BOLD, true, L"Verdana");
  // Kept so that the three fonts can be taken out of dc before they are deleted at the end.
  HGDIOBJ oldFont = SelectObject(dc, small);
  SetBkMode(dc, TRANSPARENT);

  Fill(dc, 0, 0, w, fuzzy::kTitleHeight, kTitleFill);
  ::SetTextColor(dc, kTitleCaption);
  Text(dc, w / 2 - 2, 4, isOutput ? u"Выход:" : u"Вход:", TA_RIGHT | TA_TOP);
  SelectObject(dc, hoverKind == fuzzy::kHitName ? hot : bold);
  ::SetTextColor(dc, kWhite);
  Text(dc, w / 2 + 2, 2, v->name, TA_LEFT | TA_TOP);
  // Measured while the title font is still selected; HitTest needs the width as drawn, and the
  // hovered font is larger than the normal one.
  nameWidth = TextWidth(dc, v->name);
  SelectObject(dc, small);

  const fuzzy::MFPlot plot(v->min, v->max, w, h);
  if (plot.HasPlot()) {
    const int bottom = plot.Bottom(), right = plot.Right();
    if (showResult) {
      const int inner = w - fuzzy::kPlotLeft - fuzzy::kPlotRightMargin;
      for (int i = 0; i < fuzzy::kOutputSamples; ++i) {
        int top;
        // Samples that Py cannot place leave their column empty.
        if (!plot.Py(aggregate[i], top)) continue;
        // Both edges come from the same integer formula, so sample i ends exactly where sample i +
        // 1 starts and rounding opens no gaps.
        Fill(dc, fuzzy::kPlotLeft + i * inner / fuzzy::kOutputSamples, top,
             fuzzy::kPlotLeft + (i + 1) * inner / fuzzy::kOutputSamples, bottom, kResultFill);
      }
    }
    ::SetTextColor(dc, kBlack);
    char16_t number[64];
    {
      // The braces limit the pen's life: the previous pen is back before the axes are drawn.
      ScopedPen grid(dc, PS_SOLID, 1, kGridInk);
      for (double mu : {0.0, 0.25, 0.5, 0.75, 1.0}) {
        int y;
        plot.Py(mu, y);
        Line(dc, fuzzy::kPlotLeft, y, w, y);
        Text(dc, 28, y - 7, FormatDouble(mu, number, -1), TA_RIGHT | TA_TOP);
      }
      std::vector<AxisGridLine> columns;
      for (const fuzzy::GridLine& line : fuzzy::VerticalGrid(plot, v->min, v->max)) {
        Line(dc, line.x, bottom, line.x, fuzzy::kPlotTop);
        columns.push_back({line.x, line.value, line.index, FormatDouble(line.value, number, -1)});
      }
      // A wide value ("-1.000000e+12") at an end of the axis stays whole inside the plot.
      DrawColumnLabels(dc, columns, bottom + 2, 0, w, kValueLabelSpacing);
    }
    {
      ScopedPen axis(dc, PS_SOLID, 2, kBlack);
      int x0;
      // The order of the tests matters: x0 is read only after Px has succeeded. A zero outside the
      // plot's columns gets neither a vertical axis nor its arrowhead.
      const bool valueAxis = plot.Px(0, x0) && x0 >= fuzzy::kPlotLeft && x0 <= right;
      if (valueAxis) Line(dc, x0, bottom, x0, fuzzy::kPlotTop + 2);
      Line(dc, fuzzy::kPlotLeft, bottom, right - 2, bottom);
      // A thinner pen for the arrowhead outlines, over the axis pen; it is destroyed first and
      // puts the axis pen back.
      ScopedPen arrow(dc, PS_SOLID, 1, kBlack);
      HBRUSH black = CreateSolidBrush(kBlack);
      HGDIOBJ oldBrush = SelectObject(dc, black);
      if (valueAxis) {
        POINT up[] = {{x0, fuzzy::kPlotTop}, {x0 + 3, fuzzy::kPlotTop + 6}, {x0 - 3, fuzzy::kPlotTop + 6}};
        Polygon(dc, up, 3);
      }
      POINT across[] = {{right, bottom}, {right - 6, bottom - 3}, {right - 6, bottom + 3}};
      Polygon(dc, across, 3);
      SelectObject(dc, oldBrush);
      DeleteObject(black);
    }
    // Curves, then their labels pushed apart.
    std::vector<int> anchors, widths;
    // Runs parallel to anchors and widths: entry i of each belongs to function i, which also fixes
    // its colour.
    std::vector<int> anchorY;
    for (size_t i = 0; i < v->functions.size(); ++i) {
      MembershipFunction* f = v->functions[i];
      fuzzy::PlotCurve curve = fuzzy::TraceCurve(plot, *f);
      ScopedPen pen(dc, PS_SOLID, f == selected ? 4 : 3, PaletteColour(i));
      // Tells whether the current position lies on the curve. A column without a point clears it,
      // so rows 10, 12, none, 15 draw one line from 10 to 12 and then move to 15 instead of
      // bridging the gap.
      bool drawing = false;
      for (size_t k = 0; k < curve.rows.size(); ++k) {
        const int x = fuzzy::kPlotLeft + static_cast<int>(k), y = curve.rows[k];
        if (y == fuzzy::kNoPoint) {
          drawing = false;
          continue;
        }
        if (drawing)
          LineTo(dc, x, y);
        else
          MoveToEx(dc, x, y, nullptr);
        drawing = true;
      }
      // Functions past kMaxLabels still get their curve, but no name above the plot.
      if (static_cast<int>(i) < fuzzy::kMaxLabels) {
        anchors.push_back(curve.anchorX);
        anchorY.push_back(curve.anchorY);
        widths.push_back(TextWidth(dc, f->name) + fuzzy::kLabelPadding);
      }
    }
    // Kept in the member because HitTest uses the same layout to find a label under the mouse.
    labels = fuzzy::LayoutLabels(anchors, widths);
    for (size_t i = 0; i < labels.centre.size(); ++i) {
      const COLORREF colour = PaletteColour(i);
      ::SetTextColor(dc, colour);
      Text(dc, labels.centre[i], 22, v->functions[i]->name, TA_CENTER | TA_TOP);
      // A label pushed away from its curve's anchor is tied to it by a dotted line in the curve's
      // colour.
      if (labels.centre[i] != anchors[i]) {
        ScopedPen dotted(dc, PS_DOT, 1, colour);
        Line(dc, labels.centre[i], 37, anchors[i], anchorY[i]);
      }
    }
    int x;
    if (showValue && plot.Px(v->value, x) && x >= fuzzy::kPlotLeft && x <= right) {
      ScopedPen dotted(dc, PS_DOT, 2, kValueLine);
      Line(dc, x, fuzzy::kTitleHeight, x, h - 4);
    }
    // The selection is looked up in the variable before it is used, so one that is no longer in
    // the list shows no handles.
    if (selected && v->IndexOfMF(selected) >= 0) {
      // Room for kMaxHandles pairs. GetPoints fills it before the count is cut, so a new kind must
      // not write more; the cut limits just the loop.
      double xy[2 * fuzzy::kMaxHandles];
      const int count = std::min(selected->GetPoints(xy), fuzzy::kMaxHandles);
      ScopedPen outline(dc, PS_SOLID, 1, kBlack);
      for (int k = 0; k < count; ++k) {
        int px, py;
        // Handles that cannot be placed, such as those at an infinite abscissa, are skipped while
        // k goes on counting, so the numbers still match those MovePoint takes.
        if (!plot.Px(xy[2 * k], px) || !plot.Py(xy[2 * k + 1], py)) continue;
        HBRUSH fill = CreateSolidBrush(hoverKind == fuzzy::kHitHandle && hoverHandle == k ? kHotHandleFill : kHandleFill);
        HGDIOBJ oldBrush = SelectObject(dc, fill);
        POINT diamond[] = {{px, py - kHandleRadius}, {px + kHandleRadius, py}, {px, py + kHandleRadius}, {px - kHandleRadius, py}};
        Polygon(dc, diamond, 4);
        SelectObject(dc, oldBrush);
        DeleteObject(fill);
      }
    }
  }
  SelectObject(dc, oldFont);
  DeleteObject(small);
  DeleteObject(bold);
  DeleteObject(hot);
}

// Relies on the sizes, name width and labels left by the last Paint. A selection no longer in the
// variable is passed as null, so its handles cannot be hit.
fuzzy::PlotHit FuzzyMFEditor::HitTest(int x, int y) {
  FuzzyVariable* v = Variable();
  if (!v) return {};
  MembershipFunction* current = selected && v->IndexOfMF(selected) >= 0 ? selected : nullptr;
  return fuzzy::HitTestPlot(fuzzy::MFPlot(v->min, v->max, paintedWidth, paintedHeight), *v, current, labels,
                            nameWidth, x, y);
}

// ---- Commands ------------------------------------------------------------------------------------

void FuzzyMFEditor::UpdateCommands() {
  FuzzyVariable* v = Variable();
  const bool has = v && selected && v->IndexOfMF(selected) >= 0;
  // Adding needs room in the variable and unlocked edits; copying needs just a live selection and
  // so works while edits are locked. The handlers test again for themselves, because OnCommand
  // does not look at the enabled state.
  const bool room = !editsLocked && v && fuzzy::CanAddFunction(*v);
  const bool removable = !editsLocked && has;
  contextMenu->EnableCommand(CMD_COPY, has);
  contextMenu->EnableCommand(CMD_CUT, removable);
  contextMenu->EnableCommand(CMD_DELETE, removable);
  contextMenu->EnableCommand(CMD_MIRROR_MF, has && room);
  contextMenu->EnableCommand(CMD_PASTE, room && IsClipboardFormatAvailable(RegisterMembershipFunctionClipboardFormat()));
  contextMenu->EnableCommand(CMD_NEW_MF, room);
  contextMenu->EnableCommand(CMD_DELETE_ALL, !editsLocked && v != nullptr);
}

// True only once the clipboard has taken the block; the cut command deletes on the strength of
// that answer.
bool FuzzyMFEditor::Copy() {
  FuzzyVariable* v = Variable();
  if (!v || !selected || v->IndexOfMF(selected) < 0) return false;
  std::vector<uint8_t> bytes = fuzzy::WriteMFClipboardBlock(*selected);
  // Clipboard data must be movable global memory. The size is at least 1, because the block holds
  // the type name's zero.
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  void* target = global ? GlobalLock(global) : nullptr;
  if (!target) {
    if (global) GlobalFree(global);
    return false;
  }
  std::memcpy(target, bytes.data(), bytes.size());
  GlobalUnlock(global);
  // After success the memory belongs to the clipboard and must not be freed here; after a failure
  // it is still ours.
  if (PlaceOnClipboard(hwnd, RegisterMembershipFunctionClipboardFormat(), global)) return true;
  GlobalFree(global);
  return false;
}

int32_t FuzzyMFEditor::AppendAndSelect(MembershipFunction* function, const std::u16string& name, bool reportAdded) {
  FuzzyVariable* v = Variable();
  const int32_t index = v ? fuzzy::AppendFunction(block->system, *v, function, name.c_str()) : -1;
  // Sent before the index is tested, so the owner's handler also receives -1 when nothing was
  // appended. Pasting passes false and skips this message; new and mirrored functions pass true.
  if (reportAdded) Report(QM_FUZZY_MF_ADDED, VariableCode(), index);
  if (index < 0) return index;
  // Set before the report, so a handler that reads the editor finds the new selection.
  selected = function;
  Report(QM_FUZZY_MF_SELECTED, VariableCode(), index);
  Repaint();
  return index;
}

void FuzzyMFEditor::Paste() {
  if (editsLocked) return;
  FuzzyVariable* v = Variable();
  const UINT format = RegisterMembershipFunctionClipboardFormat();
  if (!v || !fuzzy::CanAddFunction(*v) || !IsClipboardFormatAvailable(format)) return;
  // Read before anything is told: a block that cannot be read changes nothing, the scheme's
  // changed mark included, and says why.
  MembershipFunction* f = nullptr;
  // These words stand if the handle or the lock is null; the reader replaces them when it refuses
  // the block itself.
  std::u16string refusal = fuzzy::kMFClipboardNoData;
  {
    // The inner block ends this object before the message box below starts waiting for the user.
    ClipboardScope clipboard(hwnd, ClipboardUse::kPaste);
    if (!clipboard.IsOpen()) return;  // it has said so
    if (HANDLE data = GetClipboardData(format)) {
      if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(data))) {
        // GlobalSize may exceed the bytes asked for at allocation, since Windows can round up; the
        // reader ignores what lies beyond the function's rows.
        f = fuzzy::ReadMFClipboardBlock(bytes, GlobalSize(data), block->system, &refusal);
        GlobalUnlock(data);
      }
    }
  }
  if (!f) {
    GetUserDialogs().ShowMessage(hwnd, refusal.c_str(), kErrorCaption, MB_ICONERROR);
    return;
  }
  Report(QM_FUZZY_CHANGING, 0, 0);
  v = Variable();  // the owner's handler ran in between
  if (!v) {
    // Not yet part of the system, so it is still ours to free.
    delete f;
    return;
  }
  // The block carries no function name, so a free one is chosen from the variable's present names.
  AppendAndSelect(f, fuzzy::FreeFunctionName(*v, u"mf", fuzzy::kFirstAddedFunctionNumber), false);
}

void FuzzyMFEditor::DeleteSelected() {
  if (editsLocked) return;
  FuzzyVariable* v = Variable();
  const int32_t index = v && selected ? v->IndexOfMF(selected) : -1;
  if (index < 0) return;
  // Remembered because the owner's handler may change the selection while it decides.
  const MembershipFunction* going = selected;
  // The owner may keep it (its rules' text names it and the user says no); it may also ask.
  if (Report(QM_FUZZY_MF_DELETING, VariableCode(), index) != 0) return;
  v = Variable();
  // The handler may have altered the list, so the removal goes on only if the same function still
  // stands at the same index.
  if (!v || v->IndexOfMF(going) != index) return;
  Report(QM_FUZZY_CHANGING, 0, 0);
  fuzzy::RemoveFunction(block->system, *v, index);
  Select(nullptr);
}

void FuzzyMFEditor::DeleteAll() {
  if (editsLocked) return;
  FuzzyVariable* v = Variable();
  if (!v) return;
  // The owner asks instead when it has more to say (the rules that go with the functions).
  const LRESULT asked = Report(QM_FUZZY_MF_DELETING_ALL, VariableCode(), 0);
  if (asked == 0) {
    char16_t question[kMessageLength];
    FormatText(question, kMessageLength, kDeleteAllFunctionsQuestion, isOutput ? u"выходу" : u"входу",
               v->name ? v->name : u"");
    if (GetUserDialogs().ShowMessage(hwnd, question, kDeleteAllFunctionsCaption, MB_ICONQUESTION | MB_YESNO) != IDYES)
      return;
  } else if (asked != IDYES) {
    return;
  }
  v = Variable();
  if (!v) return;
  Report(QM_FUZZY_CHANGING, 0, 0);
  // Dropped before the loop, so that selected does not point at a function being removed.
  Select(nullptr);
  // Runs from the end so that a removal does not shift the functions still to go: three functions
  // go as 2, 1, 0.
  for (int32_t i = v->MFCount() - 1; i >= 0; --i) {
    // The flag says that the user has already agreed to the deletion. A refusal stops the loop and
    // keeps function i and those before it.
    if (Report(QM_FUZZY_MF_DELETING, VariableCode() | kFuzzyDeletionConfirmed, i) != 0) break;
    fuzzy::RemoveFunction(block->system, *v, i);
  }
  Report(QM_FUZZY_MF_SELECTED, VariableCode(), -1);
  Repaint();
}

void FuzzyMFEditor::NewMF() {
  if (editsLocked) return;
  FuzzyVariable* v = Variable();
  if (!v || !fuzzy::CanAddFunction(*v)) return;
  Report(QM_FUZZY_CHANGING, 0, 0);
  MembershipFunction* f = fuzzy::MakeMiddleTrapezoid(*v);
  if (!f) {
    GetUserDialogs().ShowMessage(hwnd, u"Не удалось создать функцию принадлежности!", kErrorCaption, MB_ICONERROR);
    return;
  }
  // The numbering starts at a different constant from the one pasting uses.
  AppendAndSelect(f, fuzzy::FreeFunctionName(*v, u"mf", fuzzy::kFirstNewFunctionNumber), true);
}

void FuzzyMFEditor::MirrorSelected() {
  if (editsLocked) return;
  FuzzyVariable* v = Variable();
  if (!v || !selected || v->IndexOfMF(selected) < 0 || !fuzzy::CanAddFunction(*v)) return;
  Report(QM_FUZZY_CHANGING, 0, 0);
  // The copy comes back unnamed, or null when none was made; its name is derived from the selected
  // function's.
  MembershipFunction* mirror = selected->CreateMirror();
  if (!mirror) {
    GetUserDialogs().ShowMessage(hwnd, u"Не удалось зеркально отразить функцию принадлежности!", kErrorCaption,
                                 MB_ICONERROR);
    return;
  }
  AppendAndSelect(mirror, fuzzy::MirrorName(*v, selected->name), true);
}

void FuzzyMFEditor::CopyBitmap() {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  // Made from the screen's context, because a new memory context holds a monochrome bitmap and a
  // bitmap compatible with it would lose the colours.
  HBITMAP bitmap = CreateCompatibleBitmap(screen, paintedWidth, paintedHeight);
  ReleaseDC(nullptr, screen);
  if (!dc || !bitmap) {
    if (dc) DeleteDC(dc);
    if (bitmap) DeleteObject(bitmap);
    return;
  }
  HGDIOBJ old = SelectObject(dc, bitmap);
  Fill(dc, 0, 0, paintedWidth, paintedHeight, kWhite);
  Paint(dc);
  // The bitmap has to leave the context before it is handed to the clipboard.
  SelectObject(dc, old);
  DeleteDC(dc);
  // As in Copy, the handle is deleted here only if the clipboard did not take it.
  if (!PlaceOnClipboard(hwnd, CF_BITMAP, bitmap)) DeleteObject(bitmap);
}

void FuzzyMFEditor::CopyMetafile() {
  RECT r = {0, 0, paintedWidth, paintedHeight};
  if (hwnd) ::GetClientRect(hwnd, &r);
  HDC screen = GetDC(nullptr);
  const int widthMm = GetDeviceCaps(screen, HORZSIZE), heightMm = GetDeviceCaps(screen, VERTSIZE);
  const int widthPx = GetDeviceCaps(screen, HORZRES), heightPx = GetDeviceCaps(screen, VERTRES);
  // The frame is in hundredths of a millimetre. On a screen 1920 pixels and 480 mm wide, 400
  // pixels give 400 * 48000 / 1920 = 10000, that is 100 mm.
  RECT frame = {0, 0, MulDiv(r.right, widthMm * 100, widthPx), MulDiv(r.bottom, heightMm * 100, heightPx)};
  // The description must end in two zeros: one is written out, the other is the literal's own
  // terminator.
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, AsWide(u"АЧХ\0"));
  ReleaseDC(nullptr, screen);
  if (!dc) return;
  Paint(dc);
  Line(dc, 0, 0, 0, 0);
  HENHMETAFILE metafile = CloseEnhMetaFile(dc);
  if (metafile && !PlaceOnClipboard(hwnd, CF_ENHMETAFILE, metafile)) DeleteEnhMetaFile(metafile);
}

// Returns false for numbers it does not know, and WndProc then passes the message to the base
// class.
bool FuzzyMFEditor::OnCommand(int command) {
  UpdateCommands();  // a key may come without the menu having been opened
  switch (command) {
    case CMD_COPY: Copy(); break;
    case CMD_CUT:
      // The function goes only once it is on the clipboard.
      if (!editsLocked && Copy()) DeleteSelected();
      break;
    case CMD_PASTE: Paste(); break;
    case CMD_DELETE: DeleteSelected(); break;
    case CMD_DELETE_ALL: DeleteAll(); break;
    case CMD_NEW_MF: NewMF(); break;
    case CMD_MIRROR_MF: MirrorSelected(); break;
    case CMD_COPY_BITMAP: CopyBitmap(); break;
    case CMD_COPY_METAFILE: CopyMetafile(); break;
    default: return false;
  }
  return true;
}

// ---- Mouse ---------------------------------------------------------------------------------------

void FuzzyMFEditor::OnButtonDown(int x, int y) {
  SetFocus(hwnd);
  dragHandle = -1;
  moved = false;
  FuzzyVariable* v = Variable();
  // With a selection, a press can only start a drag; clicks elsewhere are settled when the button
  // is released. With nothing selected, a press on an input sets its current value.
  if (selected) {
    fuzzy::PlotHit hit = HitTest(x, y);
    if (hit.kind == fuzzy::kHitHandle && !editsLocked) {
      dragHandle = hit.handle;
      // Where the drag threshold is measured from.
      pressX = x;
    }
  } else if (showValue && !isOutput) {
    // v is not null here, because WndProc drops the press when there is no variable.
    v->value = PixelToValue(x);
    Repaint();
  }
}

void FuzzyMFEditor::OnMouseMove(int x, int y) {
  if (dragHandle >= 0 && selected) {
    if (!moved) {
      // Keeps a slightly shaky click from altering the function: pressed at 100, the handle stays
      // put at 104 and starts moving at 105. Later moves skip the test.
      if (std::abs(x - pressX) < kDragThreshold) return;
      // Sent once per drag, before the first change.
      Report(QM_FUZZY_CHANGING, 0, 0);
      moved = true;
    }
    if (!selected) return;  // the owner's handler may have removed it
    const int h = paintedHeight;
    // At least 1, so a control no taller than its margins does not divide by zero.
    const int inner = std::max(h - fuzzy::kPlotTop - fuzzy::kPlotBottomMargin, 1);
    // The level is 0 at the plot's bottom edge and 1 at kPlotTop, and goes outside that range when
    // the mouse does.
    selected->MovePoint(dragHandle, PixelToValue(x), static_cast<double>(h - y - fuzzy::kPlotBottomMargin) / inner);
    Repaint();
    return;
  }
  fuzzy::PlotHit hit = HitTest(x, y);
  cursor = hit.kind == fuzzy::kHitHandle ? kCursorResize : hit.kind == fuzzy::kHitNothing ? kCursorArrow : kCursorPoint;
  // Being over a curve or its label counts as no hover, since Paint highlights just the variable's
  // name and the handles.
  const int kind = hit.kind == fuzzy::kHitFunction ? 0 : hit.kind;
  // Repaints only when the highlight changes, not for each pixel the mouse travels.
  if (kind != hoverKind || hit.handle != hoverHandle) {
    hoverKind = kind;
    hoverHandle = hit.handle;
    Repaint();
  }
}

void FuzzyMFEditor::OnButtonUp(int x, int y) {
  FuzzyVariable* v = Variable();
  if (dragHandle >= 0) {
    // The drag state is copied and cleared before the report, so the owner's handler finds no drag
    // in progress.
    const bool wasMoved = moved;
    dragHandle = -1;
    moved = false;
    // A finished drag reports the selection again although it has not changed; a press on a handle
    // without movement reports nothing.
    if (wasMoved && selected) Report(QM_FUZZY_MF_SELECTED, VariableCode(), v->IndexOfMF(selected));
    return;
  }
  fuzzy::PlotHit hit = HitTest(x, y);
  // A click on the function already selected matches none of the branches and changes nothing.
  if (hit.kind == fuzzy::kHitFunction && v->functions[hit.function] != selected) {
    selected = v->functions[hit.function];
    // Capture is given up before the report, so a handler that opens a window does not run with
    // the mouse still captured here.
    ReleaseCapture();
    Report(QM_FUZZY_MF_SELECTED, VariableCode(), hit.function);
    Repaint();
  } else if (hit.kind == fuzzy::kHitName) {
    ReleaseCapture();
    Report(QM_FUZZY_RENAME_VARIABLE, VariableCode(), 0);
  } else if (hit.kind == fuzzy::kHitNothing && selected) {
    // A click on empty space clears the selection, and index -1 tells the owner so.
    selected = nullptr;
    Report(QM_FUZZY_MF_SELECTED, VariableCode(), -1);
    Repaint();
  }
}

LRESULT FuzzyMFEditor::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The coordinates are signed 16-bit values: a drag past the left edge may give 0xFFFB, which
  // must read as -5 and not 65531. Other messages leave x and y unused.
  const int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  const bool live = Variable() != nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      // Reports the background as done; Paint fills the whole area, and erasing first would
      // flicker.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT r;
      ::GetClientRect(hwnd, &r);
      // Drawn off screen and copied in one step, so the partly drawn plot does not show.
      HDC buffer = CreateCompatibleDC(dc);
      // At least one pixel each way, for a client area shrunk to nothing.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max<LONG>(r.right, 1), std::max<LONG>(r.bottom, 1));
      HGDIOBJ old = SelectObject(buffer, bitmap);
      Paint(buffer);
      BitBlt(dc, 0, 0, r.right, r.bottom, buffer, 0, 0, SRCCOPY);
      SelectObject(buffer, old);
      DeleteObject(bitmap);
      DeleteDC(buffer);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_COMMAND:
      // A zero high word marks a menu command; what OnCommand does not know goes on to the base
      // class.
      if (live && HIWORD(wParam) == 0 && OnCommand(LOWORD(wParam))) return 0;
      break;
    case WM_KEYDOWN:
      if (!live) return 0;
      // Refreshes the enabled states before the base class gets the key.
      UpdateCommands();
      break;
    case WM_RBUTTONUP:
    case WM_CONTEXTMENU:
      if (!live) return 0;
      SetFocus(hwnd);
      UpdateCommands();
      break;
    case WM_LBUTTONDOWN:
      if (!live) return 0;
      OnButtonDown(x, y);
      break;
    case WM_MOUSEMOVE:
      if (!live) return 0;
      OnMouseMove(x, y);
      break;
    case WM_LBUTTONUP:
      if (!live) return 0;
      OnButtonUp(x, y);
      break;
    default:
      break;
  }
  // Mouse, key and menu messages handled above reach the base class too, after the editor's own
  // state is up to date.
  return CQelControl::WndProc(message, wParam, lParam);
}
