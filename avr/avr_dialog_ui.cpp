// The AVR dialog: its pages, the settings (model, package, clock, supply, firmware), the reload of
// changed firmware, the register names, and the dispatch of its commands and notifications.
#include "avr/avr_dialog_ui.h"

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/block_help.h"
#include "app/editor_form.h"
#include "app/main_form.h"
#include "avr/file_text.h"
#include "avr/io_tree.h"
#include "avr/limits.h"
#include "comm/comm_editors_ui.h"
#include "model/scheme_busy.h"
#include "model/text.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "ui/buttons.h"
#include "ui/font.h"
#include "ui/framework.h"
#include "ui/labels.h"
#include "ui/list_controls.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"
#include "ui/panel.h"
#include "ui/qel_messages.h"
#include "ui/speed_button.h"
#include "ui/spin_edit.h"
#include "ui/splitter.h"
#include "ui/tab_control.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kWidth = 1100, kHeight = 700;
constexpr int kTopPanelHeight = 170;
constexpr int kLabelWidth = 200, kFieldWidth = 120, kRowHeight = 22;
constexpr int kButtonWidth = 90, kButtonHeight = 28, kMargin = 4;
constexpr int kFirmwareButtonWidth = 150, kNoteWidth = 300;
constexpr double kMinFrequencyMHz = 0.01, kMaxFrequencyMHz = 40, kFrequencyStep = 1.0;
constexpr double kMinVoltage = 0.01, kMaxVoltage = 40, kVoltageStep = 0.1;
constexpr double kHertzPerMegahertz = 1e6;
constexpr int kDebuggerPage = 1;
// What the settings page keeps on the smallest dialog: rows of each port list, and the package
// drawing's least size.
constexpr int kLeastPortListHeight = 80;
constexpr int kLeastPackageWidth = 200, kLeastPackageHeight = 150;
constexpr char16_t kErrorCaption[] = u"Ошибка";

// Counts a box about the firmware (file box, question, load messages) while it is open.
class FirmwareBoxScope {
 public:
  explicit FirmwareBoxScope(int& open) : open_(open) { ++open_; }
  ~FirmwareBoxScope() { --open_; }
  FirmwareBoxScope(const FirmwareBoxScope&) = delete;
  FirmwareBoxScope& operator=(const FirmwareBoxScope&) = delete;

 private:
  int& open_;
};

}  // namespace

// ---- Construction --------------------------------------------------------------------------------

AVRForm::AVRForm(blk::AVR* block, blk::ChangeCallback onChange, void* userValue)
    : BlockDialog(block, onChange, userValue), avrBlock(block) {
  created = false;
  Create(g_mainForm, block->displayName ? block->displayName : u"", QEL_POS_CENTERSCREEN, kWidth, kHeight, 0, true,
         false, true, true);
  created = false;
  if (!hwnd) return;
  tabs = new CQelTabControl(this, kWidth, kHeight, QEL_POS_FILL);
  tabs->AddTab(u"Настройка");
  tabs->AddTab(u"Отладчик");
  Realign();
  settingsPage = tabs->pages[0];
  debuggerPage = tabs->pages[kDebuggerPage];
  BuildSettingsPage(settingsPage);
  tabs->SetActiveTab(0);
  FillModelList();
  FillPackageList();
  frequencyEdit->SetValue(avrBlock->avr->frequency / kHertzPerMegahertz);
  voltageEdit->SetValue(avrBlock->avr->vcc);
  // Pins the package no longer has are cleared in the block before the lists show them.
  DropInvalidPins();
  FillPortList(true);
  FillPortList(false);
  CreateDebugger();
  if (avrBlock->modelName)
    LoadIoModules();
  else
    EnableWindow(firmwareButton->hwnd, FALSE);
  if (avrBlock->hexPath) OfferFirmwareReload();
  RebuildIoSymbols();
  RefreshCode();
  for (CQelContainer* page : tabs->pages) page->Realign();
  UpdateSettingsEnabled();
  created = true;
  ready = true;
}

void AVRForm::BuildSettingsPage(CQelContainer* page) {
  BuildTopPanel(page);
  BuildPortPanel(page, true);
  new CQelVSplitter(page, QEL_POS_LEFT);
  BuildPortPanel(page, false);
  new CQelVSplitter(page, QEL_POS_RIGHT);
  packageView = new CQelPaintBox(page, 0, QEL_POS_FILL, kWidth, kHeight);
}

void AVRForm::BuildTopPanel(CQelContainer* page) {
  auto* top = new CQelPanel(page, 0, QEL_POS_TOP, kWidth, kTopPanelHeight, false);
  top->padding = {kMargin, kMargin, kMargin, kMargin};
  RECT area;
  top->GetClientRect(&area);
  auto* help = new CQelButton(top, u"Помощь", 0, kCmdBlockHelp, MakePosition(area.right - kButtonWidth, area.top),
                              kButtonWidth, kButtonHeight, nullptr, 0);
  help->anchors = layout::kAnchorRight | layout::kAnchorTop;
  CQelFlowCursor* rows = top->GetFlowCursor();
  auto label = [top](const char16_t* text, int width) {
    return new CQelLabel(top, text, QEL_POS_AUTO, false, width, kRowHeight, -1);
  };
  label(u"Модель микропроцессора:", kLabelWidth);
  modelList = new CQelComboBox(top, 0, false, QEL_POS_AUTO, kFieldWidth, kRowHeight);
  rows->NewLine();
  label(u"Тип корпуса:", kLabelWidth);
  packageList = new CQelComboBox(top, 0, false, QEL_POS_AUTO, kFieldWidth, kRowHeight);
  rows->NewLine();
  label(u"Частота (МГц):", kLabelWidth);
  frequencyEdit = new CQelSpinEdit(top, 0, false, kMinFrequencyMHz, kMaxFrequencyMHz, kFrequencyStep, 0, kFieldWidth);
  rows->NewLine();
  label(u"Напряжение питания (В):", kLabelWidth);
  voltageEdit = new CQelSpinEdit(top, 0, false, kMinVoltage, kMaxVoltage, kVoltageStep, 0, kFieldWidth);
  // The dialog has no OK: a value taken reaches the block at once, so a number beyond the limits is
  // refused naming them rather than made the limit unseen.
  frequencyEdit->actsAtOnce = true;
  voltageEdit->actsAtOnce = true;
  label(u"<--относительный уровень всех сигналов", kNoteWidth);
  rows->NewLine();
  label(u"", kLabelWidth);  // the button stands under the fields
  firmwareButton = new CQelImageButton(top, u"Загрузить прошивку", 0, 0, 0, kFirmwareButtonWidth, kButtonHeight,
                                       u"Загрузить прошивку");
}

void AVRForm::FillModelList() {
  const bool wasReady = ready;
  ready = false;  // the list's own notifications are no choice of the user
  modelList->Send(CB_RESETCONTENT);
  for (const std::u16string& model : ListAvrModels()) {
    const int entry = modelList->AddItem(model.c_str(), 0);
    if (avrBlock->modelName && model == avrBlock->modelName) modelList->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
  }
  ready = wasReady;
}

void AVRForm::FillPackageList() {
  const bool wasReady = ready;
  ready = false;
  packageList->Send(CB_RESETCONTENT);
  const avr::AVR& core = *avrBlock->avr;
  if (avrBlock->modelName) {
    for (int64_t i = 0; i < core.packageNames.count; ++i) {
      const std::u16string name = TakeHeapText(Utf8ToWide(core.packageNames.items[i]));
      const int entry = packageList->AddItem(name.c_str(), 0);
      if (core.packageName && std::strcmp(core.packageName, core.packageNames.items[i]) == 0)
        packageList->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
    }
  }
  EnableWindow(packageList->hwnd, avrBlock->modelName && SettingsEditable());
  ready = wasReady;
}

// ---- Size ----------------------------------------------------------------------------------------

SIZE AVRForm::LayoutMinimum() {
  // Each page lies in the tabs' page area: the form's client area less the tab row and edges.
  RECT client, area;
  ::GetClientRect(hwnd, &client);
  tabs->GetClientRect(&area);
  const SIZE pages[] = {SettingsMinimum(), debugger ? debugger->LayoutMinimum() : SIZE{0, 0}};
  SIZE least = {0, 0};
  for (const SIZE& page : pages) {
    least.cx = std::max(least.cx, page.cx);
    least.cy = std::max(least.cy, page.cy);
  }
  return {least.cx + client.right - (area.right - area.left), least.cy + client.bottom - (area.bottom - area.top)};
}

SIZE AVRForm::SettingsMinimum() {
  // The port panels keep their widths beside the package drawing; below the top panel the port
  // lists and the drawing keep some room. A hidden page keeps the layout of its last size.
  RECT page;
  ::GetClientRect(settingsPage->hwnd, &page);
  const RECT drawing = RectInParent(packageView->hwnd);
  const int besideDrawing = page.right - (drawing.right - drawing.left);
  const int listTop = RectInParent(inputList->hwnd).top;  // in its port panel
  const int belowTop = std::max(listTop + kLeastPortListHeight, kLeastPackageHeight);
  return {besideDrawing + kLeastPackageWidth, drawing.top + belowTop + settingsPage->padding.bottom};
}

// ---- Settings ------------------------------------------------------------------------------------

bool AVRForm::SettingsEditable() const { return !lockedByRun && !IsSchemeBusy(avrBlock->scheme); }

void AVRForm::SettingsLocked(bool locked) {
  lockedByRun = locked;
  UpdateSettingsEnabled();
}

void AVRForm::UpdateSettingsEnabled() {
  const bool editable = SettingsEditable();
  for (CQelControl* control : {static_cast<CQelControl*>(modelList), static_cast<CQelControl*>(frequencyEdit),
                               static_cast<CQelControl*>(voltageEdit), static_cast<CQelControl*>(inputList),
                               static_cast<CQelControl*>(outputList), static_cast<CQelControl*>(packageView)})
    EnableWindow(control->hwnd, editable);
  EnableWindow(packageList->hwnd, editable && avrBlock->modelName);
  EnableWindow(firmwareButton->hwnd, editable && avrBlock->modelName);
  for (CQelSpdBtn* add : addButtons) add->Enable(editable);
  UpdatePortCommands(true);
  UpdatePortCommands(false);
}

bool AVRForm::ReadPartDescription() {
  const std::u16string path = avrBlock->GetPartDescriptionPath();
  if (path.empty()) return false;
  if (avrBlock->avr->LoadPartDescriptionFile(path.c_str())) return true;
  GetUserDialogs().ShowMessage(hwnd, u"Не удалось загрузить XML-файл модели!", kErrorCaption, MB_ICONERROR | MB_OK);
  return false;
}

void AVRForm::OnModelChanged() {
  if (!SettingsEditable()) return;
  NotifyChange();
  char16_t* previous = avrBlock->modelName;
  avrBlock->modelName = modelList->GetText();
  const bool wasReady = ready;
  ready = false;
  packageList->Send(CB_RESETCONTENT);
  ready = wasReady;
  EnableWindow(packageList->hwnd, FALSE);
  EnableWindow(firmwareButton->hwnd, TRUE);
  if (!ReadPartDescription()) {
    // The block keeps the model it has: a name without its description would not load again.
    std::free(avrBlock->modelName);
    avrBlock->modelName = previous;
    const LRESULT entry =
        previous ? modelList->Send(CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(AsWide(previous)))
                 : CB_ERR;
    modelList->Send(CB_SETCURSEL, static_cast<WPARAM>(entry));
    FillPackageList();
    UpdateSettingsEnabled();
    return;
  }
  std::free(previous);
  // Register names a stored table brought belong to the part there was.
  ReplaceIoSymbols(avrBlock->avr->symbols, IoTree());
  LoadIoModules();
  RebuildIoSymbols();
  RefreshCode();  // a new program memory size: the code view's flags must cover it
  FillPackageList();
  DropInvalidPins();
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
}

void AVRForm::OnPackageChanged() {
  if (!SettingsEditable()) return;
  NotifyChange();
  avr::AVR& core = *avrBlock->avr;
  const LRESULT chosen = packageList->Send(CB_GETCURSEL);
  const int64_t index = chosen >= 0 && chosen < core.packageNames.count ? chosen : 0;
  char* previous = core.packageName;
  if (core.packageNames.count > 0) core.packageName = CopyStringA(core.packageNames.items[index]);
  if (!ReadPartDescription()) {  // the pins' names come with the package
    // The block keeps the package whose pins it has.
    if (core.packageName != previous) std::free(core.packageName);
    core.packageName = previous;
    FillPackageList();
    return;
  }
  if (core.packageName != previous) std::free(previous);
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
  DropInvalidPins();
}

void AVRForm::OnFrequencyChanged() {
  if (!SettingsEditable()) return;
  const double frequency = frequencyEdit->GetValue() * kHertzPerMegahertz;
  if (frequency == avrBlock->avr->frequency) return;
  NotifyChange();
  avrBlock->avr->frequency = frequency;
}

void AVRForm::OnVoltageChanged() {
  if (!SettingsEditable()) return;
  const double vcc = voltageEdit->GetValue();
  if (vcc == avrBlock->avr->vcc) return;
  NotifyChange();
  avrBlock->avr->vcc = vcc;
  avrBlock->avr->NoteChange();  // the ports compare pin voltages with half of it
}

bool AVRForm::TypedSettingTaken() {
  const HWND focus = GetFocus();
  for (CQelSpinEdit* field : {frequencyEdit, voltageEdit})
    if (focus == field->hwnd && !field->CommitTyped()) return false;
  return true;
}

void AVRForm::ChooseFirmware() {
  if (!SettingsEditable() || !avrBlock->modelName) return;
  FirmwareBoxScope boxes(firmwareBoxes);
  static constexpr char16_t kFilter[] = u"hex-файлы\0*.hex\0";
  char16_t path[MAX_PATH] = {};
  if (avrBlock->hexPath) {
    const std::u16string current = avrBlock->hexPath;
    current.copy(path, MAX_PATH - 1);
  }
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = hwnd;
  request.lpstrFilter = AsWide(kFilter);
  request.lpstrFile = AsWide(path);
  request.nMaxFile = MAX_PATH;
  request.lpstrDefExt = L"hex";
  request.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_EXPLORER | OFN_LONGNAMES |
                  OFN_ENABLESIZING;
  if (!GetUserDialogs().GetOpenFile(&request)) return;
  path[MAX_PATH - 1] = 0;
  if (!path[0]) return;
  // A file that does not load changes nothing: the block keeps its firmware and its path.
  if (LoadFirmware(path, true)) AfterFirmwareLoad();
}

bool AVRForm::LoadFirmware(const char16_t* path, bool notices) {
  return avrBlock->LoadHexFrom(path, notices, [this] { NotifyChange(); });
}

void AVRForm::AfterFirmwareLoad() {
  RebuildIoSymbols();
  RefreshCode();
}

void AVRForm::CheckFirmwareOnDisk() {
  // A run owns the block: its own reset reloads what changed. While a box about the firmware is
  // open, its loop dispatches the activation that the box's opening posted: nothing is asked on
  // top of it.
  if (!SettingsEditable() || !avrBlock->hexPath || firmwareBoxes > 0) return;
  if (OfferFirmwareReload()) AfterFirmwareLoad();
}

bool AVRForm::OfferFirmwareReload() {
  const int64_t onDisk = GetFileWriteTime(avrBlock->hexPath);
  if (onDisk == declinedFirmwareTime) return false;
  FirmwareBoxScope boxes(firmwareBoxes);
  const int answer = avrBlock->CheckHexReload(false);
  if (answer == 0 && onDisk != avrBlock->hexFileTime) declinedFirmwareTime = onDisk;
  if (answer != 1) return false;
  return LoadFirmware(avrBlock->hexPath, false);
}

void AVRForm::RebuildIoSymbols() {
  IoTree tree;
  std::string text;
  const std::u16string path = avrBlock->GetPartDescriptionPath();
  if (!path.empty() && avr::ReadFileText(path.c_str(), avr::limits::kMaxPartFileSize, text))
    tree = ReadIoTree(text.c_str(), avrBlock->avr->sramSize, GetAvrFolder());
  ReplaceIoSymbols(avrBlock->avr->ioNames, tree);
}

// ---- Messages ------------------------------------------------------------------------------------

bool AVRForm::HandleCommand(WPARAM wParam, LPARAM lParam) {
  const HWND from = reinterpret_cast<HWND>(lParam);
  const WORD code = HIWORD(wParam);
  const int command = LOWORD(wParam);
  if (from) {
    if (from == modelList->hwnd) {
      if (code == CBN_SELENDOK || code == CBN_EDITCHANGE) OnModelChanged();
      return true;
    }
    if (from == packageList->hwnd) {
      if (code == CBN_SELENDOK) OnPackageChanged();
      return true;
    }
    // The clock and the supply are taken when their field is left (QM_SPINCHANGE) or the dialog
    // closes, never while the user types: "2 3" must not leave 2 in force.
    if (from == frequencyEdit->hwnd || from == voltageEdit->hwnd) return true;
    if (from == firmwareButton->hwnd) {
      if (code == BN_CLICKED) ChooseFirmware();
      return true;
    }
    if (from == tabs->hwnd) {
      if (tabs->activeTab == kDebuggerPage) FocusCodeView();
      return true;
    }
  }
  for (bool input : {true, false}) {
    const int base = input ? 0 : kAvrOutputCommandOffset;
    const int32_t row = SelectedPort(input);
    switch (command - base) {
      case kCmdAvrInputAdd: AddPort(input, 0); return true;
      case kCmdAvrInputEdit: EditPort(input); return true;
      case kCmdAvrInputDelete: DeletePort(input); return true;
      case kCmdAvrInputDeleteAll: DeleteAllPorts(input); return true;
      case kCmdAvrInputUp: MovePort(input, row, row - 1); return true;
      case kCmdAvrInputDown: MovePort(input, row, row + 1); return true;
      default: break;
    }
  }
  switch (command) {
    case kCmdAvrConnectInput:
    case kCmdAvrConnectOutput:
    case kCmdAvrDisconnect:
      RunPinCommand(command);
      return true;
    default:
      return false;
  }
}

LRESULT AVRForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!ready) return BlockDialog::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_GETMINMAXINFO:
      minimumSize = LayoutMinimum();  // the splitters may have moved since: the form answers with it
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) != kCmdBlockHelp && HandleCommand(wParam, lParam)) return 0;
      break;
    case QM_SPINCHANGE: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      if (from == frequencyEdit->hwnd) OnFrequencyChanged();
      if (from == voltageEdit->hwnd) OnVoltageChanged();
      return 0;
    }
    case QM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && IsListItemChange(lParam)) {
        if (header->hwndFrom == inputList->hwnd) UpdatePortCommands(true);
        if (header->hwndFrom == outputList->hwnd) UpdatePortCommands(false);
      }
      break;
    }
    case WM_NOTIFY:
      for (bool input : {true, false})
        if (IsListDoubleClick(PortList(input), lParam)) {
          EditPort(input);
          return 0;
        }
      break;
    case QM_PAINT:
      if (packageView && reinterpret_cast<HWND>(lParam) == packageView->hwnd) {
        RECT r;
        ::GetClientRect(packageView->hwnd, &r);
        DrawPackage(packageView->GetDC(), r.right, r.bottom);
        packageView->ReleaseDC();
        return 0;
      }
      break;
    case QM_MOUSEMOVE:
      if (packageView && reinterpret_cast<HWND>(wParam) == packageView->hwnd) {
        OnPackageMouseMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
      }
      break;
    case QM_LBUTTONUP:
      if (packageView && reinterpret_cast<HWND>(wParam) == packageView->hwnd) {
        OnPackageClick(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
      }
      break;
    case QM_ENDLAYOUT:
      CheckFirmwareOnDisk();
      if (tabs->activeTab == kDebuggerPage) FocusCodeView();
      break;
    case WM_CLOSE:
      // The field being typed in is taken first; a refused or limited text keeps the dialog open
      // on it, showing what is in force.
      if (!TypedSettingTaken()) return 0;
      // A run the debugger started is on the stack: it stops first, the close follows.
      if (DebuggerDefersClose(wParam)) return 0;
      break;
    default:
      break;
  }
  return BlockDialog::WndProc(message, wParam, lParam);
}
