// The main window: construction of the ribbon, application menu and MDI client, the recent files
// in the registry, command dispatch and the document-window services.
#include "app/main_form.h"

#include <algorithm>
#include <cstring>

#include "analysis/opt_dialog.h"
#include "analysis/circuit_commands.h"
#include "app/commands.h"
#include "app/editor_form.h"
#include "app/running_program.h"
#include "app/shell.h"
#include "app/table_transfer.h"
#include "app/test_hooks.h"
#include "model/block.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/registry.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "platform/file.h"
#include "platform/system.h"
#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/foreground.h"
#include "ui/form.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"
#include "ui/menu_bar.h"
#include "ui/menu_item.h"
#include "ui/qel_messages.h"
#include "ui/resource_image.h"
#include "ui/ribbon_menu.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kAppButtonNormalImage = 109;
constexpr int kAppButtonHotImage = 111;
constexpr int kAppButtonPressedImage = 110;
constexpr DWORD kMdiClientStyle = 0x56320001;
constexpr int kOpenFileBufferLength = 260;
constexpr char16_t kPointsGroupCaption[] = u"Точки просмотра";
constexpr UINT kHelpDisplayToc = 1;  // HH_DISPLAY_TOC

std::u16string RecentValueName(int index) { return FormatString(u"lastFile%d", index); }

}  // namespace

MainForm* GetMainForm() { return dynamic_cast<MainForm*>(g_mainForm); }

MainForm::MainForm() {
  SetHelpTopic(g_helpFilePath);
  Create();
  created = false;  // WndProc passes everything to the base until the form is complete
  if (!hwnd) return;  // the window could not be made: the caller finds a form without one
  appButtonImages[0] = CreateImageFromResource(kAppButtonNormalImage);
  appButtonImages[1] = CreateImageFromResource(kAppButtonHotImage);
  appButtonImages[2] = CreateImageFromResource(kAppButtonPressedImage);
  backColor = colors.bandBackground;
  padding.top = BandHeight();
  applicationMenu->firstRecentCommandId = CMD_RECENT_FILE_FIRST;
  applicationMenu->recentLimit = kRecentFileLimit;
  BuildApplicationMenu();
  BuildHomeCategory();
  BuildPaletteCategories();
  metrics.quickAccessWidth += kQuickAccessExtraWidth;
  // The panels were sized for a narrower font than some systems give: widen those whose small
  // buttons would otherwise cut their captions.
  for (CQelRibbonCategory* category = firstCategory; category; category = category->next)
    for (CQelRibbonPanel* panel = category->firstPanel; panel; panel = panel->next) panel->FitSmallCaptions();
  LayoutRibbon();
  CQelRibbonCategory* current = firstCategory;
  for (int i = 0; current && i < kPaletteFirstCategoryIndex; ++i) current = current->next;
  if (current) current->Select(true);
  BuildVariablesPanel();
  if (!mdiClient) {
    Realign();
    SetBackColor(GetSysColor(COLOR_APPWORKSPACE));
    CLIENTCREATESTRUCT client = {nullptr, kMdiFirstChildId};
    RECT r;
    ::GetClientRect(hwnd, &r);
    mdiClient = CreateWindowExW(WS_EX_CLIENTEDGE, L"MDICLIENT", nullptr, kMdiClientStyle, 0, BandHeight(), r.right,
                                r.bottom - BandHeight(), hwnd, nullptr, g_instance, &client);
    Realign();
  }
  UpdateCommands(false);
  WatchClipboard(hwnd);
  LoadRecentFiles();
  DragAcceptFiles(hwnd, TRUE);
  MarkRunningProgram(hwnd);
  created = true;
}

MainForm::~MainForm() { created = false; }

CQelRibbonButton* MainForm::AddButton(CQelRibbonPanel* panel, const char16_t* text, bool large, int id,
                                      const char16_t* hint, int imageId) {
  auto* button = new CQelRibbonButton(panel, text, large, id, hint);
  button->SetImage(CreateImageFromResource(imageId));
  ribbonButtons.push_back(button);
  return button;
}

void MainForm::BuildApplicationMenu() {
  CQelMenuItem2* menu = applicationMenu;
  new CQelMenuItem2(menu, u"&Новый\tCtrl+N", 114, CMD_NEW, 'N', kShortcutCtrl);
  new CQelMenuItem2(menu, u"&Открыть\tCtrl+O", 116, CMD_OPEN, 'O', kShortcutCtrl);
  new CQelMenuItem2(menu, u"&Сохранить\tCtrl+S", 121, CMD_SAVE, 'S', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Сохранить к&ак...", 120, CMD_SAVE_AS, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  auto* help = new CQelMenuItem2(menu, u"Помощь...", 173, 0, 0, 0);
  new CQelMenuItem2(help, u"Справка\tF1", 174, CMD_HELP, 0, 0);
  new CQelMenuItem2(help, u"О программе", 172, CMD_ABOUT, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Выход", 123, SC_CLOSE, 0, 0);

  struct QuickButton {
    const char16_t* hint;
    int id, image;
  };
  static const QuickButton kQuick[] = {
      {u"Новый документ", CMD_NEW, 106},          {u"Открыть документ", CMD_OPEN, 116},
      {u"Сохранить документ", CMD_SAVE, 122},     {u"Список окон", CMD_WINDOW_LIST, 127},
      {u"Отмена последнего действия", CMD_UNDO, 108}, {u"Повтор отмененного действия", CMD_REDO, 107},
  };
  for (const QuickButton& q : kQuick) AddButton(quickAccessPanel, nullptr, false, q.id, q.hint, q.image);
}

void MainForm::BuildHomeCategory() {
  struct HomeButton {
    const char16_t* text;
    bool large;
    int id;
    const char16_t* hint;
    int image;
    bool toggle;
  };
  struct HomePanel {
    const char16_t* caption;
    int width;
    HomeButton buttons[7];
  };
  static const HomePanel kPanels[] = {
      {u"Редактирование", 270,
       {{u"Копировать", false, CMD_COPY, u"Копировать в буфер обмена", 103, false},
        {u"Вырезать", false, CMD_CUT, u"Вырезать в буфер обмена", 104, false},
        {u"Удалить", false, CMD_DELETE, u"Удалить", 105, false},
        {u"Вставить", true, CMD_PASTE, u"Вставить", 124, false},
        {u"Срезать", false, CMD_CUT_LINK, u"Срезать связь", 125, true},
        {u"Свойства", false, CMD_PROPERTIES, u"Свойства блока", 118, false}}},
      {u"Анализ", 320,
       {{u"Переходный\nпроцесс", true, CMD_TRANSIENT, u"Построение графика переходного процесса", 133, false},
        {u"Фаз.портрет", false, CMD_PHASE_PORTRAIT, u"Фазовый портрет", 140, false},
        {u"ЛАЧХ/ФЧХ", false, CMD_FREQUENCY_RESPONSE, u"Построение ЛАЧХ и ФЧХ", 134, false},
        {u"Крит.Попова", false, CMD_POPOV, u"Исследование нелинейной системы по критерию Попова", 181, false},
        {u"Годограф", true, CMD_HODOGRAPH,
         u"Годограф лин.части и исследование методом гарбаланса нелин.части", 132, false},
        {u"Передаточ.\nфункция", true, CMD_TRANSFER_FUNCTION, u"Передаточная функция системы", 135, false}}},
      {u"Синтез", 270,
       {{u"Синтез\nрегулятора", true, CMD_SYNTHESIZE_CONTROLLER,
         u"Синтез регулятора для объекта управления по методу обратных задач динамики", 139, false},
        {u"Упрощение", false, CMD_SIMPLIFY, u"Упрощение структуры", 137, false},
        {u"Синтез по W(s)", false, CMD_SYNTHESIZE_STRUCTURE, u"Синтез структуры по передаточной функции", 138, false},
        {u"Ген.программы", false, CMD_GENERATE_CODE, u"Генерации программы для различных языков программирования",
         261, false},
        {u"Оптими-\nзация", true, CMD_OPTIMIZATION, u"Параметрическая оптимизация", 136, false}}},
  };
  auto* home = new CQelRibbonCategory(this, u"Главная");
  for (const HomePanel& p : kPanels) {
    auto* panel = new CQelRibbonPanel(home, p.caption, p.width);
    for (const HomeButton& b : p.buttons) {
      if (!b.text) break;
      AddButton(panel, b.text, b.large, b.id, b.hint, b.image)->toggle = b.toggle;
    }
  }
}

void MainForm::BuildPaletteCategories() {
  for (BlockPaletteTab* tab = GetFirstPaletteTab(); tab; tab = tab->next) {
    auto* category = new CQelRibbonCategory(this, tab->caption);
    for (BlockPaletteGroup* group = tab->firstGroup; group; group = group->next) {
      auto* panel = new CQelRibbonPanel(category, group->caption, group->width);
      bool pointsGroup = group->caption && std::u16string(group->caption) == kPointsGroupCaption;
      for (BlockClassEntry* entry = group->firstEntry; entry; entry = entry->next) {
        CQelRibbonButton* button =
            AddButton(panel, entry->shortCaption, entry->large, CMD_PLACE_BLOCK, entry->fullName, entry->iconId);
        button->toggle = true;
        button->tag = entry;
        if (pointsGroup && entry == group->firstEntry) {
          AddButton(panel, u"Найти точку", false, CMD_FIND_POINT, u"Найти точку на схеме", 130);
          AddButton(panel, u"Удал. все точки", false, CMD_DELETE_ALL_POINTS,
                    u"Удалить все точки, включая вложенные схемы", 128);
          AddButton(panel, u"Удал. в макро", false, CMD_DELETE_NESTED_POINTS, u"Удалить все точки во вложенных схемах",
                    129);
        }
      }
    }
  }
}

void MainForm::LoadRecentFiles() {
  HKEY key = nullptr;
  if (RegOpenKeyW(HKEY_CURRENT_USER, AsWide(kSettingsKey), &key) != ERROR_SUCCESS) return;
  for (int n = kRecentFileLimit - 1; n >= 0; --n) {
    char16_t* path = ReadRegistryString(key, RecentValueName(n).c_str());
    if (path && *path) applicationMenu->AddRecentFile(path);
    std::free(path);
  }
  RegCloseKey(key);
}

long SaveRecentFiles() {
  MainForm* main = GetMainForm();
  HKEY key = nullptr;
  long result = RegCreateKeyW(HKEY_CURRENT_USER, AsWide(kSettingsKey), &key);
  if (result != ERROR_SUCCESS) return result;
  for (int i = 0; i < kRecentFileLimit; ++i) {
    std::u16string value;
    if (main && i < main->applicationMenu->RecentCount()) value = main->applicationMenu->recentPaths[i];
    RegSetValueExW(key, AsWide(RecentValueName(i).c_str()), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(char16_t)));
  }
  return RegCloseKey(key);
}

std::vector<CustomMDIChild*> MainForm::Children() {
  std::vector<CustomMDIChild*> children;
  if (!mdiClient) return children;
  for (HWND w = GetWindow(mdiClient, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
    if (auto* child = dynamic_cast<CustomMDIChild*>(GetQelObject(w))) children.push_back(child);
  return children;
}

CustomMDIChild* MainForm::ActiveChild() {
  if (!mdiClient) return nullptr;
  HWND active = reinterpret_cast<HWND>(SendMessageW(mdiClient, WM_MDIGETACTIVE, 0, 0));
  return active ? dynamic_cast<CustomMDIChild*>(GetQelObject(active)) : nullptr;
}

EditorForm* MainForm::FindEditorForm(const Scheme* target) {
  std::vector<CustomMDIChild*> children = Children();
  for (size_t i = children.size(); i > 0; --i) {
    CustomMDIChild* child = children[i - 1];
    if (child->IsSchemeEditor() && child->scheme == target) return dynamic_cast<EditorForm*>(child);
  }
  return nullptr;
}

CustomMDIChild* MainForm::FindChildForm(const std::type_info& type, const Scheme* target) {
  std::vector<CustomMDIChild*> children = Children();
  for (size_t i = children.size(); i > 0; --i)
    if (typeid(*children[i - 1]) == type && children[i - 1]->scheme == target) return children[i - 1];
  return nullptr;
}

void MainForm::ShowBlock(blk::Block* block) {
  while (block && block->scheme) {
    if (EditorForm* editor = FindEditorForm(block->scheme)) {
      editor->BringToFront();
      for (blk::Block* b = block->scheme->firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
      block->flags |= blk::BLOCK_SELECTED;
      editor->UpdateCommandState();
      editor->EnsureVisible(block);
      ::InvalidateRect(editor->hwnd, nullptr, FALSE);
      return;
    }
    block = block->scheme->ownerBlock;
  }
}

void MainForm::EnableSchemeForms(const Scheme* root, bool enable, const CustomMDIChild* running) {
  std::vector<CustomMDIChild*> children = Children();
  for (size_t i = children.size(); i > 0; --i) {
    Scheme* s = children[i - 1]->scheme;
    if (s && s->GetRoot() == root && children[i - 1] != running) children[i - 1]->Enable(enable);
  }
}

bool MainForm::IsRootBusy(Scheme* root) {
  if (IsSchemeBusy(root)) return true;
  for (CustomMDIChild* child : Children())
    if (child->scheme && child->scheme->GetRoot() == root && child->IsBusy()) return true;
  return false;
}

void MainForm::NotifySchemeTreeChanged(Scheme* root) {
  for (CustomMDIChild* child : Children()) {
    auto* editor = dynamic_cast<EditorForm*>(child);
    if (editor && editor->scheme && editor->scheme->GetRoot() == root) editor->ForgetSchemeObjects();
  }
}

void MainForm::UpdateCommands(bool useActiveChild) {
  CustomMDIChild* c = useActiveChild ? ActiveChild() : nullptr;
  ChildCapabilities caps;
  if (c) {
    caps.canSave = c->CanSave();
    caps.canUndo = c->CanUndo();
    caps.canRedo = c->CanRedo();
    caps.canCopy = c->CanCopy();
    caps.canCut = c->CanCut();
    caps.canPaste = c->CanPaste();
    caps.canDelete = c->CanDelete();
    caps.canEditProperties = c->CanEditProperties();
    caps.isSchemeEditor = c->IsSchemeEditor();
    caps.hasScheme = c->scheme != nullptr;
  }
  int count = 0;
  const CommandRule* rules = GetCommandRules(&count);
  for (int i = 0; i < count; ++i) EnableCommand(rules[i].id, IsCommandEnabled(rules[i], caps));
  DisableUnhandledCommands();
  // A run owns its root: no new run of it meanwhile, and no contour of it; nor while a window of
  // the root copies or exports its table, whichever of the root's windows is in front.
  if (c && (c->IsBusy() || (c->scheme && IsRootBusy(c->scheme->GetRoot())))) {
    EnableCommand(CMD_TRANSIENT, false);
    EnableCommand(CMD_PHASE_PORTRAIT, false);
    EnableCommand(CMD_GENERATE_CODE, false);  // the generation checks (and so resets) the blocks
    EnableCommand(CMD_OPTIMIZATION, false);
    EnableCommand(CMD_TRANSFER_FUNCTION, false);  // its computation checks the blocks as well
    for (int i = 0; i < count; ++i)
      if (IsContourCommand(rules[i].id)) EnableCommand(rules[i].id, false);
  }
  auto* editor = dynamic_cast<EditorForm*>(c);
  CheckCommand(CMD_CUT_LINK, editor && editor->Mode() == kEditorModeCutLinks);
  UpdateVariablesPanel();
}

// A button or menu entry whose command has no handler never looks usable, whichever table made it.
void MainForm::DisableUnhandledCommands() {
  for (CQelRibbonButton* b : ribbonButtons)
    if (b->enabled && !IsCommandHandled(b->commandId)) EnableCommand(b->commandId, false);
  std::vector<CQelMenuItem2*> pending = {applicationMenu};
  while (!pending.empty()) {
    CQelMenuItem2* item = pending.back();
    pending.pop_back();
    if (item->commandId != 0 && item->enabled && !IsCommandHandled(item->commandId))
      applicationMenu->EnableCommand(item->commandId, false);
    for (CQelMenuItem2* child = item->firstChild; child; child = child->next) pending.push_back(child);
  }
}

EditorForm* MainForm::FindFileEditor(const char16_t* path) {
  for (CustomMDIChild* child : Children()) {
    auto* editor = dynamic_cast<EditorForm*>(child);
    if (editor && editor->created && editor->scheme && !editor->scheme->parent && !editor->fileName.empty() &&
        IsSameFile(editor->fileName.c_str(), path))
      return editor;
  }
  return nullptr;
}

bool MainForm::ShowOpenFile(const char16_t* path, FrontCause cause) {
  EditorForm* editor = FindFileEditor(path);
  if (!editor) return false;
  if (IsIconic(hwnd)) ShowWindow(hwnd, SW_RESTORE);
  TakeForeground(hwnd, cause);
  if (IsIconic(editor->hwnd)) SendMessageW(mdiClient, WM_MDIRESTORE, reinterpret_cast<WPARAM>(editor->hwnd), 0);
  editor->BringToFront();
  applicationMenu->AddRecentFile(editor->fileName.c_str());
  SaveRecentFiles();
  return true;
}

bool MainForm::OpenInEditor(const char16_t* path, bool reusePristine) {
  // A second window of one file would save over the other's changes while that one shows none,
  // whichever program it is in.
  if (path && ShowOpenFile(path)) return true;
  if (path && *path) {
    // Shown there, or the user no longer waits for the busy program that shows it.
    if (HandFileToRunningProgram(path) != HandOver::kOpenHere) return true;
    // A wait lets this program open it meanwhile too.
    if (ShowOpenFile(path)) return true;
  }
  auto* active = dynamic_cast<EditorForm*>(ActiveChild());
  const bool reused = reusePristine && active && active->pristine;
  EditorForm* editor = reused ? active : new EditorForm(nullptr);
  if (editor->LoadFromFile(path)) return true;
  // A refused file leaves no window of its own behind (its message is already shown).
  if (!reused) PostMessageW(editor->hwnd, WM_CLOSE, kModalCancel, 0);
  return false;
}

bool MainForm::IsOwnRibbonButton(LPARAM lParam) const {
  if (!lParam) return false;
  for (CQelRibbonButton* b : ribbonButtons)
    if (reinterpret_cast<LPARAM>(b) == lParam) return true;
  return false;
}

void MainForm::ReleasePaletteButton() {
  if (!pressedPaletteButton) return;
  if (auto* editor = dynamic_cast<EditorForm*>(ActiveChild())) editor->SetPlacing(nullptr);
  pressedPaletteButton->checked = false;
  pressedPaletteButton->Invalidate();
  pressedPaletteButton = nullptr;
}

void MainForm::PlaceBlock(CQelRibbonButton* button) {
  auto* editor = dynamic_cast<EditorForm*>(ActiveChild());
  if (!button->checked) {
    pressedPaletteButton = nullptr;
    if (editor) editor->SetPlacing(nullptr);
    return;
  }
  CheckCommand(CMD_CUT_LINK, false);
  pressedPaletteButton = button;
  auto* entry = static_cast<BlockClassEntry*>(button->tag);
  const char* className = entry ? entry->className : nullptr;
  if (!editor || !className) {
    ReleasePaletteButton();
    return;
  }
  editor->SetPlacing(className);
  bool port = std::strcmp(className, "MacroInput") == 0 || std::strcmp(className, "MacroOutput") == 0;
  if (port && editor->scheme && !editor->scheme->parent) {
    ReleasePaletteButton();
    GetUserDialogs().ShowMessage(hwnd,
                                 u"Данный блок может быть установлен только на схему внутри макроблока, и не может "
                                 u"устанавливаться на базовую схему!",
                                 u"Ошибка", MB_ICONERROR);
  }
}

OPENFILENAMEW FileDialogRequest(HWND owner, const char16_t* filter, char16_t* buffer, int length,
                                const wchar_t* defaultExtension, DWORD flags) {
  OPENFILENAMEW request = {};
  request.lStructSize = sizeof(request);
  request.hwndOwner = owner;
  request.hInstance = g_instance;
  request.lpstrFilter = AsWide(filter);
  request.lpstrFile = AsWide(buffer);
  request.nMaxFile = static_cast<DWORD>(length);
  request.lpstrDefExt = defaultExtension;
  request.Flags = flags;
  return request;
}

void MainForm::OpenFile() {
  char16_t buffer[kOpenFileBufferLength] = {};
  static const char16_t kFilter[] = u"dalv-файлы\0*.dalv\0Все файлы (*.*)\0*.*\0";
  OPENFILENAMEW request =
      FileDialogRequest(hwnd, kFilter, buffer, kOpenFileBufferLength, L"dalv",
                        OFN_ENABLESIZING | OFN_LONGNAMES | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST |
                            OFN_HIDEREADONLY | OFN_EXTENSIONDIFFERENT);
  if (!GetUserDialogs().GetOpenFile(&request)) return;
  std::u16string path = buffer;
  OpenInEditor(path.c_str(), true);
}

void MainForm::OpenRecentFile(int index) {
  if (index >= applicationMenu->RecentCount()) return;
  std::u16string path = applicationMenu->recentPaths[index];  // the load reorders the list
  OpenInEditor(path.c_str(), true);
}

LRESULT MainForm::OnCommand(WPARAM wParam, LPARAM lParam) {
  ReleasePaletteButton();
  int id = LOWORD(wParam);
  if (RunVariablesCommand(id)) return 0;
  if (RunFrequencyCommand(this, id)) return 0;
  if (id >= CMD_RECENT_FILE_FIRST && id < CMD_RECENT_FILE_FIRST + kRecentFileLimit) {
    OpenRecentFile(id - CMD_RECENT_FILE_FIRST);
    return 0;
  }
  CustomMDIChild* child = ActiveChild();
  switch (id) {
    case CMD_NEW:
      (new EditorForm(nullptr))->pristine = true;
      return 0;
    case CMD_OPEN:
      OpenFile();
      return 0;
    case CMD_SAVE:
    case CMD_SAVE_AS:
      if (child) child->Save(id == CMD_SAVE_AS);
      return 0;
    case CMD_UNDO:
      if (child) child->Undo();
      return 0;
    case CMD_REDO:
      if (child) child->Redo();
      return 0;
    case CMD_COPY:
      if (child) child->Copy();
      return 0;
    case CMD_CUT:
      if (child) child->Cut();
      return 0;
    case CMD_PASTE:
      if (child) child->Paste();
      return 0;
    case CMD_DELETE:
      if (child) child->Delete();
      return 0;
    case CMD_PROPERTIES:
      if (child) child->EditProperties();
      return 0;
    case CMD_CUT_LINK: {
      // Only this form's own "Срезать" button carries the state; anything else is ignored.
      if (!IsOwnRibbonButton(lParam)) return 0;
      auto* button = reinterpret_cast<CQelRibbonButton*>(lParam);
      if (button->commandId == CMD_CUT_LINK && child) child->SetCutMode(button->checked);
      return 0;
    }
    case CMD_PLACE_BLOCK: {
      if (!IsOwnRibbonButton(lParam)) return 0;
      auto* button = reinterpret_cast<CQelRibbonButton*>(lParam);
      if (button->commandId == CMD_PLACE_BLOCK) PlaceBlock(button);
      return 0;
    }
    case CMD_DELETE_ALL_POINTS:
    case CMD_DELETE_NESTED_POINTS:
      DeletePoints(id == CMD_DELETE_NESTED_POINTS);
      return 0;
    case CMD_TRANSIENT:
      ShowTransientProcess(nullptr, nullptr);
      return 0;
    case CMD_PHASE_PORTRAIT:
      ShowPhasePortrait();
      return 0;
    case CMD_GENERATE_CODE:
      GenerateCode(child);
      return 0;
    case CMD_OPTIMIZATION:
      ShowOptDialog(child);
      return 0;
    case CMD_HELP:
      GetUserDialogs().OpenHelp(hwnd, g_helpFilePath, kHelpDisplayToc, 0);
      return 0;
    default:
      break;
  }
  return CQelRibbonForm::WndProc(WM_COMMAND, wParam, lParam);
}

void MainForm::DeletePoints(bool nestedOnly) {
  auto* editor = dynamic_cast<EditorForm*>(ActiveChild());
  if (!editor || !editor->scheme) return;
  Scheme* root = editor->scheme->GetRoot();
  if (IsSchemeBusy(root)) return;  // a run of this tree owns its blocks
  const char16_t* question = nestedOnly ? u"Вы уверены, что хотите удалить контрольные точки во всех вложенных схемах?"
                                        : u"Вы уверены, что хотите удалить все контрольные точки?";
  const char16_t* caption = nestedOnly ? u"Удалить точки во вложенных схемах" : u"Удалить все точки";
  if (GetUserDialogs().ShowMessage(hwnd, question, caption, MB_ICONQUESTION | MB_YESNO) != IDYES) return;
  EditorForm::DropHighlights(root);
  int deleted = 0;
  EditorForm::RecordChange(root, [&] { deleted = DeleteViewPoints(root, nestedOnly); });
  if (deleted == 0) return;
  NotifySchemeTreeChanged(root);
  for (CustomMDIChild* child : Children()) ::InvalidateRect(child->hwnd, nullptr, FALSE);
}

void MainForm::OpenDroppedFiles(WPARAM wParam) {
  auto drop = reinterpret_cast<HDROP>(wParam);
  const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
  bool anyScheme = false;
  for (UINT i = 0; i < count; ++i) {
    // The name is read at its full length, never cut at a path buffer's size.
    const UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0) continue;
    std::vector<wchar_t> name(length + 1, 0);
    if (DragQueryFileW(drop, i, name.data(), length + 1) != length) continue;
    std::u16string path = AsU16(name.data());
    if (!HasSchemeExtension(path)) continue;
    anyScheme = true;
    OpenInEditor(path.c_str(), false);
  }
  DragFinish(drop);
  if (!anyScheme) GetUserDialogs().ShowMessage(hwnd, u"Формат файлов не поддерживается!", u"Ошибка", MB_ICONERROR);
}

bool MainForm::WaitForUser(UINT message, WPARAM wParam, LPARAM lParam) {
  // Never a window over the one the user must answer, nor a document opened under it.
  if (LoopGuard::DeferMessage(hwnd, message, wParam, lParam)) {
    BringModalWindowForward();
    return true;
  }
  if (AnyPopupMenuShown()) {
    CloseAllPopupMenus();
    PostMessageW(hwnd, message, wParam, lParam);  // after the popups' closes
    return true;
  }
  return false;
}

LRESULT MainForm::AnswerFileRequest(LPARAM lParam) {
  std::u16string path;
  const FileRequest request = ReadFileRequest(lParam, path);
  const EditorForm* editor = request == FileRequest::kNone ? nullptr : FindFileEditor(path.c_str());
  if (!editor) return kFileNotShownHere;
  if (request == FileRequest::kIsOpen) return kFileShownHere;
  // The other program waits for the answer to the question asked here, which may lie under a
  // window of a third: it comes to the front with the keyboard (the asker allowed it).
  if (request == FileRequest::kShowQuestion) {
    BringModalWindowForward(FrontCause::kAnothersRequest);
    return kFileShownAskLater;
  }
  // The file stays this program's until its window has gone, but this program may be gone once its
  // close questions are answered (or the session it agreed to end ends), and is going once they
  // were (its windows close from its loop, which still answers meanwhile): the other program asks
  // again, and shows the file itself once it is no longer shown here. So with the file's own window
  // asking whether to save it before it closes (the file opened nowhere once "Нет" closed it), and
  // with the window answered and going (the file opened here again once it had gone).
  if (askingCloseQuestions || sessionAgreed || closing || editor->AskingToSave() || editor->DestructionPosted())
    return kFileShownAskLater;
  // Shown from this program's own loop, not inside the request: this program may be answering it
  // from within a command of its own that is still running (the clipboard it waits for), and its
  // windows come forward once it can take the keyboard.
  waitingFiles.push_back(path);
  PostMessageW(hwnd, kOpenWaitingFilesMessage, 0, 0);
  return kFileShownHere;
}

void MainForm::OpenWaitingFiles() {
  std::vector<std::u16string> files;
  files.swap(waitingFiles);
  // Its window comes to the front; closed meanwhile, the file opens again.
  for (const std::u16string& path : files)
    if (!ShowOpenFile(path.c_str(), FrontCause::kAnothersRequest)) OpenInEditor(path.c_str(), false);
}

bool MainForm::AnyLoopRunning() {
  if (LoopGuard::AnyRunning()) return true;
  for (CustomMDIChild* child : Children())
    if (child->IsBusy() || (child->scheme && IsSchemeBusy(child->scheme))) return true;
  return false;
}

bool MainForm::OnlyTablesTransfer() {
  if (LoopGuard::Depth() != TableTransferCount()) return false;
  for (CustomMDIChild* child : Children())
    if (child->scheme && IsSchemeBusy(child->scheme)) return false;
  return true;
}

bool MainForm::MayCloseNow(WPARAM wParam) {
  if (AnyLoopRunning()) {
    // Copies and exports of tables wait under the questions, so that "Отмена" leaves them going;
    // under any other loop no question comes. Never a close under a loop: every loop that can stop
    // is stopped, and the close comes again once the last one on the stack has ended.
    if (!closeAgreed && OnlyTablesTransfer()) {
      if (!AskEveryDocument(true)) return false;
      closeAgreed = true;
    }
    if (!OnlyTablesTransfer()) closeStoppedRuns = true;
    LoopGuard::StopAll();
    for (CustomMDIChild* child : Children())
      if (child->IsBusy() || (child->scheme && IsSchemeBusy(child->scheme))) child->RequestStop();
    LoopGuard::DeferMainClose(hwnd, wParam);
    return false;
  }
  const bool agreed = closeAgreed || AskEveryDocument(false);
  closeAgreed = false;
  const bool runsStopped = closeStoppedRuns;
  closeStoppedRuns = false;
  if (!agreed) {
    // A run cannot wait under the questions (its scheme is not to be saved half run): it was
    // stopped for the close, and the user who kept the program must not take its end for its own.
    if (runsStopped)
      GetUserDialogs().ShowMessage(
          hwnd, u"Закрытие программы отменено. Расчет, который шел, был остановлен при закрытии.", u"Закрытие",
          MB_ICONINFORMATION);
    return false;
  }
  CloseDocumentsAsked();
  return true;
}

bool MainForm::AskEveryDocument(bool skipBusy) {
  // Every question comes before anything closes: "Отмена" at the last one keeps every window.
  // A question runs a loop of its own in which a window may still close by itself (a close that
  // waited for a loop): the windows are looked up again after every answer, each asked once.
  std::vector<HWND> asked;
  HWND activeBefore = ActiveChild() ? ActiveChild()->hwnd : nullptr;
  askingCloseQuestions = true;
  bool agreed = true;
  while (agreed) {
    CustomMDIChild* next = nullptr;
    for (CustomMDIChild* child : Children()) {
      if (child->created && std::find(asked.begin(), asked.end(), child->hwnd) == asked.end()) {
        next = child;
        break;
      }
    }
    if (!next) break;
    asked.push_back(next->hwnd);
    agreed = (skipBusy && next->IsBusy()) || next->QueryClose();
  }
  askingCloseQuestions = false;
  // A question brings its window in front; "Отмена" keeps everything as it was, so the window the
  // user worked in comes back in front, with the keyboard (looked up again: it may have closed).
  if (!agreed && activeBefore)
    for (CustomMDIChild* child : Children())
      if (child->hwnd == activeBefore && child != ActiveChild()) child->BringToFront();
  return agreed;
}

void MainForm::CloseDocumentsAsked() {
  for (CustomMDIChild* child : Children()) {
    auto* editor = dynamic_cast<EditorForm*>(child);
    if (editor && child->created && child->scheme && !child->scheme->parent) editor->CloseSubschemeEditors();
  }
}

bool MainForm::MayEndSession() {
  if (AnyLoopRunning()) {
    MayCloseNow(0);
    return false;
  }
  return AskEveryDocument(false);
}

LRESULT MainForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created) return CQelRibbonForm::WndProc(message, wParam, lParam);
  if (message == GetTestDumpMessage() && message != 0) {
    WriteTestDump(this, static_cast<int>(wParam));
    return 0;
  }
  if (message == GetTestDropMessage() && message != 0) {
    DropTestFiles(this, static_cast<int>(wParam));
    return 0;
  }
  if (HandleVariablesPanelMessage(message, wParam, lParam)) return 0;
  switch (message) {
    case WM_COMMAND:
      // A command reaching a nested loop of an operation runs once that operation has ended.
      if (LoopGuard::DeferCommand(hwnd, wParam, lParam)) return 0;
      return OnCommand(wParam, lParam);
    case WM_CLOSE:
      if (!MayCloseNow(wParam)) return 1;
      break;
    case WM_QUERYENDSESSION:
      sessionAgreed = MayEndSession();
      return sessionAgreed ? TRUE : FALSE;
    case WM_ENDSESSION:
      // The session ends (or another program kept it): the program goes as after its close.
      if (wParam && sessionAgreed) {
        CloseDocumentsAsked();
        return CQelRibbonForm::WndProc(WM_CLOSE, 0, 0);
      }
      sessionAgreed = false;
      return 0;
    case QM_MDICHILDSTATE:
      UpdateCommands(wParam != 0);
      break;
    case WM_DROPFILES:
      if (!WaitForUser(message, wParam, lParam)) OpenDroppedFiles(wParam);
      return 0;
    case WM_COPYDATA:
      // Another running program asks about a file: opened there, or named by a start of it.
      return AnswerFileRequest(lParam);
    case kOpenWaitingFilesMessage:
      if (!WaitForUser(message, wParam, lParam)) OpenWaitingFiles();
      return 0;
    case WM_CLIPBOARDUPDATE:
      // "Вставить" follows what this or another program copies: the ribbon and the editors' menus.
      for (CustomMDIChild* child : Children())
        if (auto* editor = dynamic_cast<EditorForm*>(child)) editor->UpdateCommandState();
      UpdateCommands(true);
      break;
    case WM_DESTROY:
      StopWatchingClipboard(hwnd);
      UnmarkRunningProgram(hwnd);
      break;
    default:
      break;
  }
  return CQelRibbonForm::WndProc(message, wParam, lParam);
}
