// A table's copy and export a slice of rows at a time, with the progress in the table's window.
#include "app/table_transfer.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "analysis/transient_table.h"
#include "app/main_form.h"
#include "app/table_export.h"
#include "model/format.h"
#include "model/table_rows.h"
#include "ui/buttons.h"
#include "ui/clipboard.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/loop_guard.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/qel_messages.h"
#include "ui/user_dialogs.h"

namespace {

// A transfer's first rows are written without a look at the program's messages, so that a short
// table shows no progress at all; once it has taken kQuietMs, its progress shows and the program
// lives between slices of about kSliceMs (the clock is read after every row: a row of many
// trajectories takes long).
constexpr DWORD kQuietMs = 100;
constexpr DWORD kSliceMs = 50;
constexpr int kProgressMax = 1000;
constexpr int kPanelWidth = 300, kBarWidth = 200, kStopWidth = 100, kStopHeight = 28, kGap = 8;

class TransferScope;
// The transfers on the stack, innermost last.
std::vector<TransferScope*> g_transfers;

// "Отмена" of a transfer: its click asks the transfer to stop. The mouse's click is taken here
// (the toolkit's Click), not as the command the window around it would be sent, which a dialog
// that handles its own commands never hands on; the keyboard's comes back to the button itself.
class StopButton : public CQelButton {
 public:
  StopButton(CQelContainer* parent, uint32_t position, bool* stop)
      : CQelButton(parent, u"Отмена", 0, 0, position, kStopWidth, kStopHeight, nullptr, 0), stop_(stop) {}
  void Click() override { *stop_ = true; }
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == QM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
      *stop_ = true;
      return 1;
    }
    return CQelButton::WndProc(message, wParam, lParam);
  }

 private:
  bool* stop_;
};

// The window of a transfer while it runs: counted as transferring, its close (and the program's)
// waiting for the end and stopping the transfer; once the transfer is long, its controls give way
// to the caption, the progress bar and "Отмена", and the program's messages are taken between
// slices of rows.
class TransferScope {
 public:
  TransferScope(CQelCustomForm* window, const char16_t* caption, int64_t rows)
      : window_(window), caption_(caption), rows_(rows), guard_(window->hwnd, [this] { Stop(); }, false),
        sliceEnd_(GetTickCount() + kQuietMs) {
    g_transfers.push_back(this);
    if (MainForm* main = GetMainForm()) main->UpdateCommands(true);
  }
  ~TransferScope() {
    if (shown_) HideProgress();
    g_transfers.erase(std::find(g_transfers.begin(), g_transfers.end(), this));
    if (MainForm* main = GetMainForm()) main->UpdateCommands(true);
  }
  TransferScope(const TransferScope&) = delete;
  TransferScope& operator=(const TransferScope&) = delete;

  // After `done` rows: false once the transfer is to stop.
  bool Next(int64_t done) {
    done_ = done;
    if (stop_) return false;
    if (static_cast<LONG>(GetTickCount() - sliceEnd_) < 0) return true;
    if (!shown_) ShowProgress();
    SetProgress(done);
    PumpMessagesWithKeys();
    sliceEnd_ = GetTickCount() + kSliceMs;
    return !stop_;
  }
  // The rows are written: what is left (the clipboard's hand-over, the file's close) is shown done
  // and can no longer be stopped.
  void Written() {
    if (!shown_) return;
    SetProgress(rows_);
    // A disabled button loses the keyboard to no window at all, where a document's keys (Ctrl+F4)
    // reach nothing, also once the transfer has ended: the window itself holds it meanwhile.
    if (GetFocus() == stopButton_->hwnd) SetFocus(window_->hwnd);
    stopButton_->Enable(false);
  }
  // Between looks at the clipboard's hand-over: the program lives, with the progress shown once
  // the transfer is long.
  void Live() {
    if (!shown_ && static_cast<LONG>(GetTickCount() - sliceEnd_) >= 0) {
      ShowProgress();
      Written();
    }
    if (shown_) PumpMessagesWithKeys();
  }
  HWND Window() const { return window_->hwnd; }
  void Stop() { stop_ = true; }
  // "window handle\trows written\trows\tprogress shown\tstop asked", for the test dump.
  std::u16string DumpLine() const {
    return FormatString(u"%lld\t%lld\t%lld\t%d\t%d", static_cast<long long>(reinterpret_cast<intptr_t>(window_->hwnd)),
                        static_cast<long long>(done_), static_cast<long long>(rows_), shown_ ? 1 : 0, stop_ ? 1 : 0);
  }

 private:
  void SetProgress(int64_t done) {
    const int position = rows_ > 0 ? static_cast<int>(done * kProgressMax / rows_) : kProgressMax;
    if (position == bar_->position) return;
    bar_->position = position;
    bar_->Repaint(false);
  }
  void ShowProgress() {
    shown_ = true;
    HWND self = window_->hwnd;
    focus_ = GetFocus();
    // Its own showing, not the screen's: the window itself may be hidden or minimised.
    for (HWND child = GetWindow(self, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) hidden_.push_back(child);
    for (HWND child : hidden_) ShowWindow(child, SW_HIDE);
    // On a panel of their own: the panel hands "Отмена"'s click to it, whatever the window does
    // with the commands of its controls.
    constexpr int kPanelHeight = CQelLabel::kDefaultHeight + CQelProgressBar::kHeight + kStopHeight + 2 * kGap;
    RECT client;
    GetClientRect(self, &client);
    panel_ = new CQelPanel(window_, 0,
                           MakePosition(std::max(0, static_cast<int>(client.right - kPanelWidth) / 2),
                                        std::max(0, static_cast<int>(client.bottom - kPanelHeight) / 2)),
                           kPanelWidth, kPanelHeight, false);
    new CQelLabel(panel_, caption_, MakePosition(0, 0), false, kPanelWidth, CQelLabel::kDefaultHeight, 0);
    const int barTop = CQelLabel::kDefaultHeight + kGap;
    bar_ = new CQelProgressBar(panel_, MakePosition((kPanelWidth - kBarWidth) / 2, barTop), kBarWidth);
    bar_->maximum = kProgressMax;
    stopButton_ = new StopButton(
        panel_, MakePosition((kPanelWidth - kStopWidth) / 2, barTop + CQelProgressBar::kHeight + kGap), &stop_);
    SetFocus(stopButton_->hwnd);
    UpdateWindow(self);
  }
  void HideProgress() {
    // The keyboard goes back where it was unless the user took it elsewhere meanwhile.
    const HWND keyboard = GetFocus();
    const bool keyboardHere = keyboard == stopButton_->hwnd || keyboard == window_->hwnd;
    if (panel_->hwnd) DestroyWindow(panel_->hwnd);
    for (HWND child : hidden_)
      if (IsWindow(child)) ShowWindow(child, SW_SHOW);
    window_->Realign();
    if (keyboardHere && focus_ && IsWindow(focus_) && IsWindowVisible(focus_)) SetFocus(focus_);
  }

  CQelCustomForm* window_;
  const char16_t* caption_;
  int64_t rows_;
  int64_t done_ = 0;
  bool stop_ = false;
  LoopGuard guard_;
  DWORD sliceEnd_;
  bool shown_ = false;
  std::vector<HWND> hidden_;
  HWND focus_ = nullptr;
  CQelPanel* panel_ = nullptr;  // the caption, the bar and "Отмена"
  CQelProgressBar* bar_ = nullptr;
  StopButton* stopButton_ = nullptr;
};

// Writes the rows through `take` (false: stop with a failure) in the scope's slices.
template <typename Take>
TableTransferResult WriteRows(TransferScope& scope, const TableRows& rows, Take take) {
  std::u16string row;
  for (int64_t i = 0; i < rows.Count(); ++i) {
    row.clear();
    rows.AppendRow(i, row);
    const TableTransferResult taken = take(row);
    if (taken != TableTransferResult::kDone) return taken;
    if (!scope.Next(i + 1)) return TableTransferResult::kStopped;
  }
  scope.Written();
  return TableTransferResult::kDone;
}

// A moveable global block holding `bytes` bytes that `fill` writes; null when refused.
template <typename Fill>
HGLOBAL GlobalBlock(size_t bytes, Fill fill) {
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, bytes);
  auto* target = static_cast<uint8_t*>(global ? GlobalLock(global) : nullptr);
  if (!target) {
    if (global) GlobalFree(global);
    return nullptr;
  }
  fill(target);
  GlobalUnlock(global);
  return global;
}

void RefuseTooLarge(HWND owner, int64_t rows) {
  const std::u16string text = FormatString(
      u"Таблица слишком велика для буфера обмена (строк: %lld). Сохраните её в файл командой «Экспорт в Excel».",
      static_cast<long long>(rows));
  GetUserDialogs().ShowMessage(owner, text.c_str(), u"Ошибка", MB_ICONERROR);
}

// The text on the clipboard as Unicode text (and Windows-1251 text before it), the program living
// in the scope meanwhile: kFailed without memory for it, kRefused when the clipboard did not take it.
TableTransferResult PlaceText(TransferScope& scope, HWND owner, const std::u16string& wide, const std::string& narrow,
                              bool alsoCp1251) {
  HGLOBAL wideGlobal = GlobalBlock((wide.size() + 1) * sizeof(char16_t), [&wide](uint8_t* bytes) {
    StoreUtf16Le(wide, bytes);
    bytes[wide.size() * 2] = bytes[wide.size() * 2 + 1] = 0;
  });
  HGLOBAL narrowGlobal = nullptr;
  if (alsoCp1251)
    narrowGlobal = GlobalBlock(narrow.size() + 1, [&narrow](uint8_t* bytes) {
      std::copy(narrow.begin(), narrow.end(), bytes);
      bytes[narrow.size()] = 0;
    });
  if (!wideGlobal || (alsoCp1251 && !narrowGlobal)) {
    if (wideGlobal) GlobalFree(wideGlobal);
    if (narrowGlobal) GlobalFree(narrowGlobal);
    return TableTransferResult::kFailed;
  }
  std::vector<std::pair<UINT, HANDLE>> forms;
  if (alsoCp1251) forms.push_back({CF_TEXT, narrowGlobal});
  forms.push_back({CF_UNICODETEXT, wideGlobal});
  const size_t taken = PlaceFormsOnClipboardLiving(owner, forms, [&scope] { scope.Live(); });
  for (size_t i = taken; i < forms.size(); ++i) GlobalFree(forms[i].second);
  return taken == forms.size() ? TableTransferResult::kDone : TableTransferResult::kRefused;
}

}  // namespace

bool TableTransferRunning(HWND window) {
  return std::any_of(g_transfers.begin(), g_transfers.end(),
                     [window](TransferScope* t) { return t->Window() == window; });
}

int TableTransferCount() { return static_cast<int>(g_transfers.size()); }

void DumpTableTransfers(const std::function<void(const char* key, const std::u16string& value)>& line) {
  for (TransferScope* t : g_transfers) line("transfer", t->DumpLine());
}

bool TableTransferHoldsClose(HWND window, WPARAM wParam) {
  if (!TableTransferRunning(window)) return false;
  for (TransferScope* t : g_transfers)
    if (t->Window() == window) t->Stop();
  return LoopGuard::DeferClose(window, wParam);
}

TableTransferResult CopyTableRows(CQelCustomForm* window, const TableRows& rows, bool alsoCp1251) {
  const int64_t bytesPerChar = alsoCp1251 ? 3 : 2;
  const int64_t mostChars = rows.MostChars();
  if (mostChars > kClipboardTextMostBytes / bytesPerChar) {
    RefuseTooLarge(window->hwnd, rows.Count());
    return TableTransferResult::kRefused;
  }
  std::u16string wide;
  std::string narrow;
  try {
    wide.reserve(static_cast<size_t>(mostChars));
    if (alsoCp1251) narrow.reserve(static_cast<size_t>(mostChars));
  } catch (const std::bad_alloc&) {
    return TableTransferResult::kFailed;
  }
  TableTransferResult result;
  {
    TransferScope scope(window, u"Копирование данных в буфер обмена…", rows.Count());
    result = WriteRows(scope, rows, [&](const std::u16string& row) {
      // A cell longer than the bound counts it (a number's old fixed form) may still pass the limit.
      if (static_cast<int64_t>(wide.size() + row.size()) > kClipboardTextMostBytes / bytesPerChar)
        return TableTransferResult::kRefused;
      try {
        wide += row;
        if (alsoCp1251) narrow += TableTextCp1251(row);
      } catch (const std::bad_alloc&) {
        return TableTransferResult::kFailed;
      }
      return TableTransferResult::kDone;
    });
    if (result == TableTransferResult::kDone) return PlaceText(scope, window->hwnd, wide, narrow, alsoCp1251);
  }
  if (result == TableTransferResult::kRefused) RefuseTooLarge(window->hwnd, rows.Count());
  return result;
}

TableTransferResult ExportTableRows(CQelCustomForm* window, const TableRows& rows) {
  TableExport* table = ExportTableBegin();
  if (!table) return TableTransferResult::kRefused;
  TableTransferResult result;
  {
    TransferScope scope(window, u"Экспорт в Excel…", rows.Count());
    std::vector<uint8_t> bytes;
    result = WriteRows(scope, rows, [&](const std::u16string& row) {
      bytes.resize(row.size() * 2);
      StoreUtf16Le(row, bytes.data());
      return table->stream->WriteAll(bytes.data(), static_cast<int64_t>(bytes.size())) ? TableTransferResult::kDone
                                                                                       : TableTransferResult::kFailed;
    });
  }
  switch (result) {
    case TableTransferResult::kDone:
      return ExportTableEnd(table) ? TableTransferResult::kDone : TableTransferResult::kFailed;
    case TableTransferResult::kStopped:
      delete table;  // its new file goes with it; the chosen file keeps its bytes
      return result;
    default:
      ExportTableWriteError(table);
      return TableTransferResult::kFailed;
  }
}
