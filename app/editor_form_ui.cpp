// The scheme editor: life, title, marks, undo, the clipboard, deleting, properties, ".dalv" files,
// and the window side that feeds the edit controller, scrolls and paints.
#include "app/editor_form.h"

#include <cstring>
#include <vector>

#include "app/block_help.h"
#include "app/commands.h"
#include "app/main_form.h"
#include "app/shell.h"
#include "app/shown_file_refusal.h"
#include "model/alike_names.h"
#include "model/block.h"
#include "model/chunked_file_reader.h"
#include "model/dalv_file.h"
#include "model/format.h"
#include "model/macro.h"
#include "model/named_ports.h"
#include "model/pasted_variables.h"
#include "model/ports.h"
#include "model/point_names.h"
#include "model/points.h"
#include "model/scheme.h"
#include "model/scheme_busy.h"
#include "model/scheme_load_report.h"
#include "model/stream.h"
#include "model/text.h"
#include "model/variables.h"
#include "platform/file.h"
#include "platform/wide.h"
#include "ui/clipboard.h"
#include "ui/draw_helpers.h"
#include "ui/framework.h"
#include "ui/loop_guard.h"
#include "ui/menu_item.h"
#include "ui/painter.h"
#include "ui/qel_messages.h"
#include "ui/ribbon_menu.h"
#include "ui/user_dialogs.h"

namespace {

constexpr int kEditorWidthReserve = 300;
constexpr int kEditorHeightReserve = 230;
constexpr char16_t kUntitled[] = u"<Без имени>";
constexpr char16_t kSaveAsTitle[] = u"Сохранить как";
constexpr int kSaveFileBufferLength = 260;
constexpr int kTitleLimit = 255;
constexpr int kScrollPasses = 2;     // a bar appearing changes the other side's page once

}  // namespace

UINT g_schemeClipboardFormat = 0;

UINT RegisterSchemeClipboardFormat() {
  if (!g_schemeClipboardFormat) g_schemeClipboardFormat = RegisterClipboardFormatW(L"DALV2023_SCHEMA");
  return g_schemeClipboardFormat;
}

// ---- Life --------------------------------------------------------------------------------------

EditorForm::EditorForm(Scheme* given) {
  created = false;
  scheme = given ? given : new Scheme();
  edit.scheme = scheme;
  doubleBuffered = false;  // the editor buffers its own painting
  RegisterSchemeClipboardFormat();
  RECT main = {0, 0, 0, 0};
  if (g_mainForm && g_mainForm->hwnd) GetWindowRect(g_mainForm->hwnd, &main);
  Create(nullptr, main.right - main.left - kEditorWidthReserve, main.bottom - main.top - kEditorHeightReserve);
  created = false;
  BuildContextMenu();
  if (g_mainForm && g_mainForm->helpTopic) SetHelpTopic(g_mainForm->helpTopic);
  if (!given) UpdateTitle();
  UpdateCommandState();
  contextMenu->EnableCommand(CMD_UNDO, false);
  contextMenu->EnableCommand(CMD_REDO, false);
  SetTimer(hwnd, kAutoScrollTimer, kAutoScrollPeriod, nullptr);
  created = true;
}

EditorForm::~EditorForm() {
  created = false;
  if (hwnd) {
    KillTimer(hwnd, kAutoScrollTimer);
    KillTimer(hwnd, kChangeMarkTimer);
  }
  MainForm* main = GetMainForm();
  if (EditorForm* holder = MarkHolder(); holder && holder->changeMarkOwner == this) holder->changeMarkOwner = nullptr;
  if (scheme && !scheme->parent) {
    if (main && scheme->variables == main->shownVariableTable) main->shownVariableTable = nullptr;
    // Destroyed without its close (the close question cuts them too): no window of the tree may
    // keep the scheme that goes now.
    CloseSubschemeEditors();
    delete scheme;
  }
  scheme = nullptr;
  edit.scheme = nullptr;
  undoHistory.Clear();
}

void EditorForm::BuildContextMenu() {
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  auto* properties = new CQelMenuItem2(menu, u"&Свойства", 118, CMD_PROPERTIES, 0, 0);
  properties->bold = true;
  properties->enabled = false;
  new CQelMenuItem2(menu, u"&Помощь по блоку", 174, kCmdBlockHelp, 0, 0);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"Отменить\tCtrl+Z", 108, CMD_UNDO, 'Z', kShortcutCtrl);
  new CQelMenuItem2(menu, u"Повторить\tCtrl+Y", 107, CMD_REDO, 'Y', kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"&Копировать\tCtrl+C", 103, CMD_COPY, 'C', kShortcutCtrl);
  new CQelMenuItem2(menu, u"В&ырезать\tCtrl+X", 104, CMD_CUT, 'X', kShortcutCtrl);
  new CQelMenuItem2(menu, u"&Удалить\tDel", 105, CMD_DELETE, VK_DELETE, 0);
  new CQelMenuItem2(menu, u"&Вставить\tCtrl+V", 117, CMD_PASTE, 'V', kShortcutCtrl);
  new CQelMenuItem2(menu, u"-", 0, 0, 0, 0);
  new CQelMenuItem2(menu, u"&Выделить всё\tCtrl+A", 0, kCmdSelectAll, 'A', kShortcutCtrl);
  contextMenu = menu;
}

// ---- Marks, title and commands -----------------------------------------------------------------

void EditorForm::MarkModified(EditorForm* editor, bool isModified) {
  if (!editor) return;
  editor->pristine = false;
  editor = editor->MarkHolder();
  if (!editor) return;
  editor->pristine = false;
  editor->changeMarkOwner = nullptr;  // the mark is this change's now, whoever set it before
  if (editor->modified != isModified) {
    editor->modified = isModified;
    editor->UpdateTitle();
  }
  if (MainForm* main = isModified ? GetMainForm() : nullptr) main->ForgetCloseAgreement();
}

EditorForm* EditorForm::MarkHolder() {
  if (!scheme || !scheme->parent) return this;
  MainForm* main = GetMainForm();
  return main ? main->FindEditorForm(scheme->GetRoot()) : nullptr;
}

void EditorForm::UpdateTitle() {
  if (!scheme || scheme->parent) return;  // an inner scheme keeps the title its macro block gave it
  std::u16string title = fileName.empty() ? std::u16string(kUntitled) : FileNamePart(fileName);
  if (title.size() > kTitleLimit) title.resize(kTitleLimit);
  if (modified && title.size() + 2 <= kTitleLimit) title += u" *";
  SetWindowTextW(hwnd, AsWide(title.c_str()));
}

bool EditorForm::CanCopy() {
  if (!scheme) return false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) return true;
  return false;
}

bool EditorForm::CanDelete() {
  if (!scheme) return false;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if ((b->flags & blk::BLOCK_SELECTED) && !(b->flags & blk::BLOCK_PROTECTED)) return true;
  return false;
}

bool EditorForm::CanPaste() { return IsClipboardFormatAvailable(RegisterSchemeClipboardFormat()) != FALSE; }

namespace {
// The only selected block, or null for none or several.
blk::Block* SingleSelected(Scheme* scheme) {
  blk::Block* found = nullptr;
  for (blk::Block* b = scheme ? scheme->firstBlock : nullptr; b; b = b->next) {
    if (!(b->flags & blk::BLOCK_SELECTED)) continue;
    if (found) return nullptr;
    found = b;
  }
  return found;
}
}  // namespace

bool EditorForm::CanEditProperties() {
  blk::Block* b = SingleSelected(scheme);
  return b && !(b->flags & blk::BLOCK_NO_DIALOG);
}

void EditorForm::UpdateCommandState() {
  MainForm* main = GetMainForm();
  if (main && main->ActiveChild() == this) main->UpdateCommands(true);
  if (!contextMenu) return;
  contextMenu->EnableCommand(CMD_COPY, CanCopy());
  contextMenu->EnableCommand(CMD_CUT, CanCut());
  contextMenu->EnableCommand(CMD_PASTE, CanPaste());
  contextMenu->EnableCommand(CMD_DELETE, CanDelete());
  contextMenu->EnableCommand(CMD_PROPERTIES, CanEditProperties());
  contextMenu->EnableCommand(kCmdBlockHelp, SingleSelected(scheme) != nullptr);
}

void EditorForm::RefreshUndoCommands() {
  MainForm* main = GetMainForm();
  if (main && main->ActiveChild() == this) {
    main->EnableCommand(CMD_UNDO, CanUndo());
    main->EnableCommand(CMD_REDO, CanRedo());
  }
  if (contextMenu) {
    contextMenu->EnableCommand(CMD_UNDO, CanUndo());
    contextMenu->EnableCommand(CMD_REDO, CanRedo());
  }
}

void EditorForm::CloseSubschemeEditors() {
  MainForm* main = GetMainForm();
  if (!main || !scheme) return;
  std::vector<CustomMDIChild*> children = main->Children();
  for (size_t i = children.size(); i > 0; --i) {
    CustomMDIChild* child = children[i - 1];
    if (child == this || !IsSchemeInSubtree(child->scheme, scheme)) continue;
    child->created = false;
    child->scheme = nullptr;
    PostMessageW(child->hwnd, WM_CLOSE, 2, 0);
  }
}

// ---- Undo --------------------------------------------------------------------------------------

bool EditorForm::PushUndo(EditorForm* editor, bool updateCommands) {
  if (!editor || !editor->scheme) return false;
  // A change begun before this one is a step of its own, before this one's.
  editor->EndChange();
  editor->pristine = false;
  editor->edit.keyMoveSnapshotPending = true;
  CMemoryStream* snapshot = TakeSchemeSnapshot(editor->scheme);
  if (!snapshot) return false;
  editor->undoHistory.Push(snapshot);
  if (updateCommands) editor->RefreshUndoCommands();
  return true;
}

// ---- Changes recorded where they leave the scheme differing -------------------------------------

bool EditorForm::BeginChange() {
  if (!scheme) return false;
  EndChange();
  edit.keyMoveSnapshotPending = true;
  return undoHistory.BeginChange(scheme);
}

void EditorForm::MarkChange() {
  EditorForm* holder = MarkHolder();
  const bool owned = holder && (!holder->modified || holder->changeMarkOwner == this);
  MarkModified(this, true);
  if (owned && undoHistory.ChangeBegun()) holder->changeMarkOwner = this;
  changeDiffers = undoHistory.ChangeBegun();
  RefreshUndoCommands();
  FollowChangeLater();
}

void EditorForm::EndChange() {
  if (hwnd) KillTimer(hwnd, kChangeMarkTimer);
  changeDiffers = false;
  if (!undoHistory.ChangeBegun()) return;
  edit.keyMoveSnapshotPending = true;  // the next arrow move begins a change of its own
  EditorForm* holder = MarkHolder();
  const bool marked = holder && holder->changeMarkOwner == this;
  if (!scheme || !undoHistory.EndChange(scheme)) {
    undoHistory.DropChange();
    if (marked) MarkModified(this, false);
    RefreshUndoCommands();
    return;
  }
  pristine = false;
  RefreshUndoCommands();
  MarkModified(this, true);
}

void EditorForm::RecordChange(Scheme* scheme, const std::function<void()>& change) {
  MainForm* main = GetMainForm();
  Scheme* root = scheme ? scheme->GetRoot() : nullptr;
  EndBegunChanges(root);
  EditorForm* editor = main && root ? main->FindEditorForm(root) : nullptr;
  const bool begun = editor && editor->BeginChange();
  change();
  // The change may have run loops of its own: the editor is looked for again.
  editor = main && root ? main->FindEditorForm(root) : nullptr;
  if (!editor) return;
  if (begun) editor->EndChange();
  else MarkModified(editor, true);  // no memory for the record before: the change is marked unasked
}

void EditorForm::EndBegunChanges(Scheme* root) {
  MainForm* main = GetMainForm();
  if (!main || !root) return;
  for (CustomMDIChild* child : main->Children())
    if (auto* editor = dynamic_cast<EditorForm*>(child); editor && editor->scheme && editor->scheme->GetRoot() == root)
      editor->EndChange();
}

void EditorForm::OnBlockChanged(void* editor) {
  if (auto* e = static_cast<EditorForm*>(editor)) e->AnnounceBlockChange();
}

void EditorForm::AnnounceBlockChange() {
  if (!scheme) return;
  if (!blockDialogOpen) {  // no dialog's end to wait for: recorded before the change, as any edit
    PushUndo(this, true);
    MarkModified(this, true);
    return;
  }
  if (!undoHistory.BeginChange(scheme)) {  // no memory to compare with: the change is marked unasked
    MarkModified(this, true);
    return;
  }
  // The change is made after this call: it is looked at once the loop running now takes messages
  // again, not from a box the dialog may open on the way.
  FollowChangeLater();
}

void EditorForm::FollowChangeLater() {
  changeLoopDepth = LoopGuard::Depth();
  if (hwnd) SetTimer(hwnd, kChangeMarkTimer, kChangeMarkDelay, nullptr);
}

void EditorForm::FollowChangeMark() {
  KillTimer(hwnd, kChangeMarkTimer);
  if (!undoHistory.ChangeBegun() || !scheme) return;
  changeDiffers = undoHistory.ChangeDiffers(scheme);
  RefreshUndoCommands();
  EditorForm* holder = MarkHolder();
  if (!holder) return;
  if (changeDiffers && !holder->modified) {
    MarkModified(this, true);
    holder->changeMarkOwner = this;
  } else if (!changeDiffers && holder->changeMarkOwner == this) {
    MarkModified(this, false);
  }
}

void EditorForm::AfterStructuralChange() {
  // Blocks went (a macro's ports may have gone with them): no editor of the tree keeps a pointer.
  if (MainForm* main = GetMainForm()) {
    main->NotifySchemeTreeChanged(scheme->GetRoot());
    main->UpdateVariables();
  }
  UpdateScrollRange();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateCommandState();
}

void EditorForm::RestoreSnapshot(CMemoryStream* snapshot) {
  CloseSubschemeEditors();
  DropHighlights(scheme->GetRoot());
  edit.ForgetSchemeObjects();  // every block is replaced: no pointer into them survives
  RestoreSchemeSnapshot(scheme, snapshot);
  RefreshUndoCommands();
  AfterStructuralChange();
  MarkModified(this, true);
}

void EditorForm::Undo() {
  if (!scheme || IsSchemeBusy(scheme)) return;  // a run of this tree on the stack owns its blocks
  EndChange();  // the change begun is the step undone, where it changed anything
  if (undoHistory.NeedsCurrentState()) {
    pristine = false;
    edit.keyMoveSnapshotPending = true;
  }
  if (CMemoryStream* snapshot = undoHistory.BeginUndo(scheme)) RestoreSnapshot(snapshot);
}

void EditorForm::Redo() {
  if (!scheme || IsSchemeBusy(scheme)) return;
  EndChange();  // a change begun that changed anything leaves nothing to redo
  if (CMemoryStream* snapshot = undoHistory.StepForward()) RestoreSnapshot(snapshot);
}

// ---- Clipboard and deleting --------------------------------------------------------------------

namespace {

SchemeRect PaddedSelection(Scheme* scheme) {
  SchemeRect r = SelectionRect(scheme);
  return {r.left - kClipboardPictureMargin, r.top - kClipboardPictureMargin, r.right + kClipboardPictureMargin,
          r.bottom + kClipboardPictureMargin};
}

HBITMAP CreateSelectionBitmap(Scheme* scheme) {
  SchemeRect r = PaddedSelection(scheme);
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top);
  ReleaseDC(nullptr, screen);
  if (!bitmap) {
    DeleteDC(memory);
    return nullptr;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetViewportOrgEx(memory, -r.left, -r.top, nullptr);
  RECT fill = {r.left, r.top, r.right, r.bottom};
  FillRect(memory, &fill, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  {
    CQelPainter painter(memory);
    scheme->Draw(&painter, true);
  }
  SelectObject(memory, old);
  DeleteDC(memory);
  return bitmap;
}

}  // namespace

HENHMETAFILE EditorForm::CreateMetafile() {
  if (!scheme) return nullptr;
  SchemeRect r = PaddedSelection(scheme);
  HDC screen = GetDC(nullptr);
  const int widthMm = GetDeviceCaps(screen, HORZSIZE), heightMm = GetDeviceCaps(screen, VERTSIZE);
  const int widthPx = GetDeviceCaps(screen, HORZRES), heightPx = GetDeviceCaps(screen, VERTRES);
  RECT frame = {MulDiv(r.left, widthMm * 100, widthPx), MulDiv(r.top, heightMm * 100, heightPx),
                MulDiv(r.right, widthMm * 100, widthPx), MulDiv(r.bottom, heightMm * 100, heightPx)};
  HDC dc = CreateEnhMetaFileW(screen, nullptr, &frame, AsWide(u"Схема\0"));
  ReleaseDC(nullptr, screen);
  if (!dc) return nullptr;
  {
    CQelPainter painter(dc);
    scheme->Draw(&painter, true);
  }
  MoveToEx(dc, r.left, r.top, nullptr);
  LineTo(dc, r.left, r.top);
  return CloseEnhMetaFile(dc);
}

bool EditorForm::CopyToClipboard() {
  if (!scheme) return false;
  CMemoryStream stream;
  if (!scheme->Save(&stream, true)) return false;
  HGLOBAL global = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(stream.GetSize()));
  if (!global) return false;
  if (void* bytes = GlobalLock(global)) {
    std::memcpy(bytes, stream.GetData(), static_cast<size_t>(stream.GetSize()));
    GlobalUnlock(global);
  }
  bool placed = false;
  {
    ClipboardScope clipboard(hwnd, ClipboardUse::kCopy);
    if (clipboard.IsOpen()) {
      EmptyClipboard();
      placed = SetClipboardData(RegisterSchemeClipboardFormat(), global) != nullptr;
      if (HBITMAP bitmap = CreateSelectionBitmap(scheme))
        if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
      if (HENHMETAFILE metafile = CreateMetafile())
        if (!SetClipboardData(CF_ENHMETAFILE, metafile)) DeleteEnhMetaFile(metafile);
    }
  }
  if (!placed) GlobalFree(global);
  if (MainForm* main = GetMainForm()) main->EnableCommand(CMD_PASTE, CanPaste());
  return placed;
}

void EditorForm::Copy() {
  if (CanCopy()) CopyToClipboard();
}

void EditorForm::Cut() {
  if (scheme && IsSchemeBusy(scheme)) return;
  if (CanCut() && CopyToClipboard()) DeleteSelection();
}

void EditorForm::Delete() {
  if (scheme && IsSchemeBusy(scheme)) return;
  if (CanDelete()) DeleteSelection();
}

void EditorForm::DeleteSelection() {
  if (!BeginChange()) return;
  CloseSubschemeEditors();
  DropHighlights(scheme->GetRoot());
  edit.ForgetSchemeObjects();
  scheme->DeleteSelected();
  EndChange();
  AfterStructuralChange();
}

// The scheme clipboard's blocks added to the scheme, selected in place of the selection before
// (which stays when they do not load); false when nothing was added (a clipboard without blocks
// adds not even its variables, which no block would use). Bytes that do not load, and
// blocks that bring a variable looking like one of the scheme's (taken out again, with their
// variables), leave `refusal` saying why.
static bool AddClipboardBlocks(HWND owner, Scheme* scheme, std::u16string& refusal) {
  ClipboardScope clipboard(owner, ClipboardUse::kPaste);
  HANDLE data = clipboard.IsOpen() ? GetClipboardData(RegisterSchemeClipboardFormat()) : nullptr;
  const void* bytes = data ? GlobalLock(data) : nullptr;
  if (!bytes) return false;
  CMemoryStream stream;
  stream.AttachReadOnly(bytes, static_cast<int64_t>(GlobalSize(data)));
  std::vector<blk::Block*> selectedBefore;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) selectedBefore.push_back(b);
  for (blk::Block* b = scheme->firstBlock; b; b = b->next) b->flags &= ~blk::BLOCK_SELECTED;
  blk::Block* lastBlockBefore = scheme->lastBlock;
  SchemeVariable* lastVariableBefore = scheme->variables->last;
  bool pasted = false;
  SchemeLoadReport report;
  try {
    pasted = scheme->Load(&stream, true, &report);  // a failed load removes everything it added
  } catch (...) {
    pasted = false;
  }
  if (pasted) {
    refusal = PastedVariableRefusal(*scheme->variables, lastVariableBefore);
  } else {
    refusal = u"Ошибка чтения блоков из буфера обмена!";
    const std::u16string failed = FailedBlockWords(report, u"в буфере обмена");
    if (!failed.empty()) refusal += u"\n" + failed;
  }
  if (!refusal.empty() || scheme->lastBlock == lastBlockBefore) {
    while (scheme->lastBlock != lastBlockBefore) delete scheme->lastBlock;
    while (scheme->variables->last != lastVariableBefore) scheme->variables->Remove(scheme->variables->last);
    pasted = false;
  }
  if (!pasted)
    for (blk::Block* b : selectedBefore) b->flags |= blk::BLOCK_SELECTED;
  GlobalUnlock(data);
  return pasted;
}

void EditorForm::Paste() {
  if (!scheme || IsSchemeBusy(scheme) || !CanPaste()) return;
  if (!BeginChange()) return;
  std::u16string refusal;
  if (!AddClipboardBlocks(hwnd, scheme, refusal)) {
    EndChange();  // nothing came: nothing is recorded
    if (!refusal.empty()) GetUserDialogs().ShowMessage(hwnd, refusal.c_str(), u"Ошибка", MB_ICONERROR);
    return;
  }
  std::vector<blk::Block*> pasted;
  for (blk::Block* b = scheme->firstBlock; b; b = b->next)
    if (b->flags & blk::BLOCK_SELECTED) pasted.push_back(b);
  blk::RenameTakenPoints(pasted);
  // The clipboard's blocks may hold ports stored alike (copied from a scheme of an older program):
  // they come in renamed as an open renames them, within the paste's one change. Port blocks pasted
  // into a macro block's inner scheme name ports of the macro block itself.
  std::vector<blk::AlikePortRename> renamed = blk::RenameAlikePorts(pasted);
  if (scheme->ownerBlock) {
    const std::vector<blk::AlikePortRename> own = blk::RenameAlikePortsOfBlock(*scheme->ownerBlock);
    renamed.insert(renamed.end(), own.begin(), own.end());
  }
  const std::u16string renamedPorts = blk::AlikePortRenamesMessage(renamed);
  edit.DropHighlight();
  EndChange();
  AfterStructuralChange();
  if (!renamedPorts.empty())
    GetUserDialogs().ShowMessage(hwnd, renamedPorts.c_str(), u"Предупреждение", MB_ICONWARNING);
}

// ---- Properties and help -----------------------------------------------------------------------

void EditorForm::EditProperties() {
  blk::Block* block = SingleSelected(scheme);
  if (!block) return;
  EndChange();  // a run of arrow moves before is a step of its own
  blockDialogOpen = true;
  block->PropertyDialog(&EditorForm::OnBlockChanged, this);
  blockDialogOpen = false;
  EndChange();
  if (!created || !scheme) return;  // the editor was closed meanwhile
  if (MainForm* main = GetMainForm()) main->UpdateVariables();
  block->CheckParams();
  UpdateCommandState();
  InvalidateRect(hwnd, nullptr, FALSE);
}

void EditorForm::ShowBlockHelp() {
  blk::Block* block = SingleSelected(scheme);
  if (block) OpenBlockHelp(g_mainForm ? g_mainForm->hwnd : hwnd, *block);
}

// ---- Files -------------------------------------------------------------------------------------

void EditorForm::ShowFileError(const char16_t* format, const char16_t* path, const std::u16string& detail) {
  std::u16string text = format;
  size_t at = text.find(u"%s");
  if (at != std::u16string::npos) text.replace(at, 2, path ? path : u"");
  if (!detail.empty()) text += u"\n" + detail;
  GetUserDialogs().ShowMessage(hwnd, text.c_str(), u"Ошибка", MB_ICONERROR);
}

bool EditorForm::LoadFromFile(const char16_t* path) {
  FILE* file = (path && *path) ? OpenFile(path, "rb") : nullptr;
  if (!file) {
    ShowFileError(u"Невозможно открыть файл \"%s\"!", path);
    return false;
  }
  const FileStamp stamp = GetOpenFileStamp(file);  // of the very bytes read below
  CFileStream stream(file);
  if (!ReadFileInChunks(stream, [&](CStream* bytes) { return LoadFromStream(bytes, stream, path, stamp); }))
    return false;
  RenameAlikeStoredNames();
  return true;
}

void EditorForm::RenameAlikeStoredNames() {
  // The file's names are what Undo brings back. Without memory for them the names are given all
  // the same: two points or ports nobody tells apart are worse than a change that cannot be undone.
  bool saved = false;
  const auto beforeChange = [this, &saved] {
    if (!saved) PushUndo(this, true);
    saved = true;
  };
  const blk::AlikeNameRenames renamed = blk::RenameAlikeStoredNames(scheme, beforeChange);
  if (!saved) return;
  MarkModified(this, true);
  UpdateScrollRange();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateCommandState();
  GetUserDialogs().ShowMessage(hwnd, blk::AlikeNameRenamesMessage(renamed).c_str(), u"Предупреждение",
                               MB_ICONWARNING);
}

bool EditorForm::LoadFromStream(CStream* bytes, CFileStream& stream, const char16_t* path, const FileStamp& stamp) {
  DalvFileResult result = ReadDalvSignature(bytes);
  if (result != DalvFileResult::Ok) {
    stream.Close();
    ShowFileError(result == DalvFileResult::ShortSignature ? u"Не удалось прочитать сигнатуру файла \"%s\"!"
                                                           : u"Неверная сигнатура файла \"%s\"!",
                  path);
    return false;
  }
  DropHighlights(scheme->GetRoot());
  edit.ForgetSchemeObjects();
  const bool wasPristine = pristine;
  pristine = false;
  CloseSubschemeEditors();
  scheme->Clear();
  SchemeLoadReport report;
  result = ReadDalvScheme(bytes, scheme, &report);
  stream.Close();
  if (result != DalvFileResult::Ok) {
    pristine = wasPristine;  // nothing of the file stayed: a new document is as untouched as before
    InvalidateRect(hwnd, nullptr, FALSE);
    ShowFileError(u"Ошибка чтения файла \"%s\"!", path, FailedBlockWords(report, u"схемы"));
    return false;
  }
  fileName = path;
  fileStamp = stamp;
  shownFileMark.Take(fileName, g_mainForm ? g_mainForm->hwnd : nullptr);
  // A scheme without some of its file's blocks is not the file: it shows as changed, and its
  // next save asks where (the file itself only after the overwrite question).
  missesFileRecords = report.skippedRecords > 0;
  modified = missesFileRecords;
  UpdateTitle();
  UpdateScrollRange();
  InvalidateRect(hwnd, nullptr, FALSE);
  UpdateCommandState();
  if (MainForm* main = GetMainForm()) {
    main->applicationMenu->AddRecentFile(path);
    SaveRecentFiles();
    if (main->firstCategory) main->firstCategory->Select(true);
    main->UpdateVariables();
  }
  return true;
}

void EditorForm::Save(bool saveAs) {
  if (!scheme) return;
  if (scheme->parent) {
    MainForm* main = GetMainForm();
    if (EditorForm* root = main ? main->FindEditorForm(scheme->GetRoot()) : nullptr) root->Save(false);
    return;
  }
  std::u16string target = fileName;
  if (saveAs || fileName.empty() || missesFileRecords) {
    char16_t buffer[kSaveFileBufferLength] = {};
    if (fileName.size() < kSaveFileBufferLength) std::memcpy(buffer, fileName.c_str(), fileName.size() * 2);
    static const char16_t kFilter[] = u"dalv-файлы\0*.dalv\0";
    // No OFN_FILEMUSTEXIST: a save must accept a new name.
    OPENFILENAMEW request =
        FileDialogRequest(hwnd, kFilter, buffer, kSaveFileBufferLength, L".dalv",
                          OFN_ENABLESIZING | OFN_LONGNAMES | OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY |
                              OFN_OVERWRITEPROMPT | OFN_EXTENSIONDIFFERENT);
    // The dialog's own question whether to replace an existing file goes under its title (none
    // would give it the system's «Ошибка»).
    request.lpstrTitle = AsWide(kSaveAsTitle);
    if (!GetUserDialogs().GetSaveFile(&request)) return;
    // Two windows of one file would save over each other's changes while neither shows them,
    // whichever program shows the other.
    if (RefuseShownFile(hwnd, buffer, this)) return;
    target = buffer;
  }
  if (!MayWriteOver(target)) return;
  if (target != fileName) {
    if (!IsSameFile(target.c_str(), fileName.c_str())) fileStamp = FileStamp();  // another file's
    fileName = target;
    UpdateTitle();
  }
  WriteFile();
  // The file shown now, or the new file a save put in its place.
  shownFileMark.Take(fileName, g_mainForm ? g_mainForm->hwnd : nullptr);
}

bool EditorForm::MayWriteOver(const std::u16string& target) {
  if (!fileStamp.Known() || (target != fileName && !IsSameFile(target.c_str(), fileName.c_str()))) return true;
  // A file deleted since holds nothing of another program's to keep.
  const FileStamp onDisk = GetFileStamp(target.c_str());
  if (!onDisk.Known() || onDisk == fileStamp) return true;
  const std::u16string text = u"Файл \"" + target + u"\" изменен другой программой. Перезаписать?";
  return GetUserDialogs().ShowMessage(hwnd, text.c_str(), u"Сохранение", MB_ICONQUESTION | MB_YESNO) == IDYES;
}

bool EditorForm::WriteFile() {
  // A run of arrow moves begun before the save is a step of its own: moves after the save are
  // compared with the file, not with the blocks before the run.
  EndBegunChanges(scheme);
  FileStamp written;
  std::u16string keptAt;
  DalvSaveResult result = SaveDalvFile(fileName.c_str(), scheme, nullptr, nullptr, &written, &keptAt);
  if (result == DalvSaveResult::KeptBeside) {
    // The file is damaged now: the user must learn where the scheme is whole. The damage is this
    // program's own, so the next save writes over it unasked.
    fileStamp = FileStamp();
    const std::u16string text =
        u"Ошибка записи в файл \"" + fileName + u"\"! Схема сохранена в файле \"" + keptAt + u"\".";
    GetUserDialogs().ShowMessage(hwnd, text.c_str(), u"Ошибка", MB_ICONERROR);
    return false;
  }
  if (result == DalvSaveResult::CreateFailed) {
    ShowFileError(u"Не удалось создать файл \"%s\"!", fileName.c_str());
    return false;
  }
  if (result != DalvSaveResult::Ok) {
    ShowFileError(u"Ошибка записи в файл \"%s\"!", fileName.c_str());
    return false;
  }
  missesFileRecords = false;
  fileStamp = written;
  MarkModified(this, false);
  if (MainForm* main = GetMainForm()) {
    main->applicationMenu->AddRecentFile(fileName.c_str());
    SaveRecentFiles();
  }
  return true;
}

bool EditorForm::QueryClose() {
  if (!scheme) return true;
  if (IsSchemeBusy(scheme)) return false;  // a run of this tree is on the stack: its close waits
  EndChange();  // the question asks only where the scheme differs
  if (scheme->parent) return true;
  const std::u16string name = fileName.empty() ? std::u16string(kUntitled) : FileNamePart(fileName);
  return AskToSaveChanges(name, [this] { return modified; });
}

// ---- Modes -------------------------------------------------------------------------------------

void EditorForm::SetPlacing(const char* className) { edit.SetPlacing(className); }

void EditorForm::SetCutMode(bool on) { edit.SetCutMode(on); }

void EditorForm::ForgetSchemeObjects() {
  edit.ForgetSchemeObjects();
  InvalidateRect(hwnd, nullptr, FALSE);
}

void EditorForm::DropHighlights(Scheme* root) {
  MainForm* main = GetMainForm();
  if (!main || !root) return;
  for (CustomMDIChild* child : main->Children()) {
    auto* editor = dynamic_cast<EditorForm*>(child);
    if (editor && editor->scheme && editor->scheme->GetRoot() == root) editor->edit.DropHighlight();
  }
}

void EditorForm::Repaint() { InvalidateRect(hwnd, nullptr, FALSE); }

void EditorForm::SetCursor(int index, bool now) {
  cursor = index;
  if (now && index >= 0 && index < kCursorCount) ::SetCursor(g_cursorTable[index]);
}

void EditorForm::SetHint(const char16_t* text) {
  const char16_t* shown = hint ? hint : u"";
  const char16_t* wanted = text ? text : u"";
  if (std::u16string(shown) != wanted) SetHintText(text);
}

void EditorForm::PlacingEnded() {
  MainForm* main = GetMainForm();
  if (!main || !main->pressedPaletteButton) return;
  main->pressedPaletteButton->checked = false;
  main->pressedPaletteButton->Invalidate();
  main->pressedPaletteButton = nullptr;
}

void EditorForm::CutModeEnded() {
  if (MainForm* main = GetMainForm()) main->CheckCommand(CMD_CUT_LINK, false);
}

void EditorForm::BlockPlaced(blk::Block* block) { block->OnInsert(); }

// ---- Scrolling ---------------------------------------------------------------------------------

int EditorForm::SetScrollBar(int bar, int low, int high, int page, int32_t& offset) {
  int32_t clamped = offset;
  if (clamped > high - page) clamped = high - page;
  if (clamped < low) clamped = low;
  const bool changed = clamped != offset;
  offset = clamped;
  SCROLLINFO info = {};
  info.cbSize = sizeof(info);
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
  info.nMin = low;
  info.nMax = high;
  info.nPage = static_cast<UINT>(page > 0 ? page : 0);
  info.nPos = offset;
  SetScrollInfo(hwnd, bar, &info, TRUE);
  return changed;
}

void EditorForm::UpdateScrollRange() {
  if (!scheme || !hwnd) return;
  for (int pass = 0; pass < kScrollPasses; ++pass) {
    SchemeRect extent = SchemeExtent(scheme);
    RECT client;
    ::GetClientRect(hwnd, &client);
    const int widthBefore = client.right;
    bool changed = SetScrollBar(SB_HORZ, extent.left - kViewMargin, extent.right + kViewMargin, client.right,
                                scrollOffset.x);
    ::GetClientRect(hwnd, &client);
    changed |= SetScrollBar(SB_VERT, extent.top - kViewMargin, extent.bottom + kViewMargin, client.bottom,
                            scrollOffset.y) != 0;
    if (changed) InvalidateRect(hwnd, nullptr, FALSE);
    ::GetClientRect(hwnd, &client);
    if (client.right == widthBefore) break;
  }
}

void EditorForm::ScrollBy(int dx, int dy) {
  const SchemePoint old = scrollOffset;
  int32_t* offsets[2] = {&scrollOffset.x, &scrollOffset.y};
  const int deltas[2] = {dx, dy};
  const int bars[2] = {SB_HORZ, SB_VERT};
  for (int i = 0; i < 2; ++i) {
    if (!deltas[i]) continue;
    SCROLLINFO info = {};
    info.cbSize = sizeof(info);
    info.fMask = SIF_ALL;
    GetScrollInfo(hwnd, bars[i], &info);
    int32_t v = *offsets[i] + deltas[i];
    if (v > info.nMax - static_cast<int>(info.nPage)) v = info.nMax - static_cast<int>(info.nPage);
    if (v < info.nMin) v = info.nMin;
    if (v != *offsets[i]) {
      *offsets[i] = v;
      SetScrollPos(hwnd, bars[i], v, TRUE);
    }
  }
  if (old.x != scrollOffset.x || old.y != scrollOffset.y)
    ScrollWindow(hwnd, old.x - scrollOffset.x, old.y - scrollOffset.y, nullptr, nullptr);
}

void EditorForm::EnsureVisible(blk::Block* block) {
  if (!block) return;
  RECT client;
  ::GetClientRect(hwnd, &client);
  SchemePoint offset = OffsetShowingBlock(*block, {client.left, client.top, client.right, client.bottom}, scrollOffset);
  if (offset.x == scrollOffset.x && offset.y == scrollOffset.y) return;
  scrollOffset = offset;
  UpdateScrollRange();
  InvalidateRect(hwnd, nullptr, FALSE);
}

void EditorForm::OnScroll(int bar, int code) {
  int32_t& offset = bar == SB_HORZ ? scrollOffset.x : scrollOffset.y;
  const int now = ApplyScrollCode(bar, code, hwnd);
  const int delta = offset - now;
  offset = now;
  if (bar == SB_HORZ) ScrollWindow(hwnd, delta, 0, nullptr, nullptr);
  else ScrollWindow(hwnd, 0, delta, nullptr, nullptr);
}

void EditorForm::OnAutoScroll() {
  if (!edit.mouseDown) return;
  RECT client;
  ::GetClientRect(hwnd, &client);
  SchemePoint c = {edit.currentPoint.x - scrollOffset.x, edit.currentPoint.y - scrollOffset.y};
  SchemePoint step = AutoScrollStep(c, {client.left, client.top, client.right, client.bottom});
  if (step.x || step.y) ScrollBy(step.x, step.y);
}

// ---- Painting ----------------------------------------------------------------------------------

void EditorForm::Paint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT client;
  ::GetClientRect(hwnd, &client);
  int width = client.right > 0 ? client.right : 1, height = client.bottom > 0 ? client.bottom : 1;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, width, height);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  HBRUSH background = CreateSolidBrush(kEditorBackground);
  FillRect(memory, &client, background);
  DeleteObject(background);
  if (scheme) {
    POINT oldOrigin;
    SetViewportOrgEx(memory, -scrollOffset.x, -scrollOffset.y, &oldOrigin);
    {
      CQelPainter painter(memory);
      scheme->Draw(&painter, false);
      if (edit.mode == EDIT_BAND) {
        painter.SetPen(PS_DOT, 1, 0);
        painter.SetNullBrush();
        Rectangle(memory, edit.pressPoint.x, edit.pressPoint.y, edit.currentPoint.x, edit.currentPoint.y);
      } else if (edit.mode == EDIT_LINK_FROM_OUTPUT || edit.mode == EDIT_LINK_FROM_INPUT) {
        painter.SetPen(PS_SOLID, 1, kLinkPreviewColor);
        blk::DrawLinkRoute(&painter, edit.linkFrom, edit.linkTo, edit.linkRoute[0], edit.linkRoute[1], edit.linkRoute[2]);
      }
    }
    SetViewportOrgEx(memory, oldOrigin.x, oldOrigin.y, nullptr);
  }
  BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
  SelectObject(memory, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(memory);
  EndPaint(hwnd, &ps);
}

// ---- Messages ----------------------------------------------------------------------------------

SchemePoint EditorForm::ToScheme(LPARAM lParam) const {
  return {static_cast<short>(LOWORD(lParam)) + scrollOffset.x, static_cast<short>(HIWORD(lParam)) + scrollOffset.y};
}

void EditorForm::OnMouseDown(LPARAM lParam, WPARAM keys) {
  SetFocus(hwnd);
  edit.OnMouseDown(ToScheme(lParam), (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0);
}

LRESULT EditorForm::WndProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (!created || !scheme) return CustomMDIChild::WndProc(message, wParam, lParam);
  switch (message) {
    case WM_ERASEBKGND:
      return 0;
    case WM_PAINT:
      Paint();
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      OnMouseDown(lParam, wParam);
      break;
    case WM_MOUSEMOVE:
      edit.OnMouseMove(ToScheme(lParam));
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      edit.OnMouseUp(ToScheme(lParam));
      break;
    case WM_LBUTTONDBLCLK:
      SendMessageW(hwnd, WM_COMMAND, CMD_PROPERTIES, 0);
      return 0;
    case QM_MOUSELEAVE:
      SetHint(nullptr);  // set again by the next move over a block; never left for another place
      break;
    case WM_KEYDOWN:
      if (edit.OnKeyDown(static_cast<int>(wParam), (GetKeyState(VK_CONTROL) & 0x8000) != 0)) return 0;
      // The clipboard changes without the editor hearing of it (its own Ctrl+C, another program's
      // copy): Ctrl+V asks it now, before the menu's shortcut is looked up.
      if (contextMenu) contextMenu->EnableCommand(CMD_PASTE, CanPaste());
      break;
    case WM_COMMAND:
      if (LoopGuard::DeferCommand(hwnd, wParam, lParam)) return 0;  // after the loop on the stack
      switch (LOWORD(wParam)) {
        case CMD_PROPERTIES: EditProperties(); return 0;
        case CMD_COPY: Copy(); return 0;
        case CMD_CUT: Cut(); return 0;
        case CMD_PASTE: Paste(); return 0;
        case CMD_DELETE: Delete(); return 0;
        case CMD_UNDO: Undo(); return 0;
        case CMD_REDO: Redo(); return 0;
        case kCmdSelectAll: edit.SelectAll(); return 0;
        case kCmdBlockHelp: ShowBlockHelp(); return 0;
        default: break;
      }
      break;
    case WM_HSCROLL:
      SetFocus(hwnd);
      OnScroll(SB_HORZ, LOWORD(wParam));
      return 0;
    case WM_VSCROLL:
      OnScroll(SB_VERT, LOWORD(wParam));
      return 0;
    case WM_MOUSEWHEEL:
      ScrollBy(0, -static_cast<short>(HIWORD(wParam)));  // a notch of 120 scrolls 120 pixels
      return 0;
    case WM_TIMER:
      if (wParam == kAutoScrollTimer) {
        OnAutoScroll();
        return 0;
      }
      if (wParam == kChangeMarkTimer) {
        if (LoopGuard::Depth() <= changeLoopDepth) FollowChangeMark();
        return 0;
      }
      break;
    case WM_SIZE:
      UpdateScrollRange();
      break;
    case WM_CLOSE:
      // A second close (keys pressed again) before the window has gone asks nothing again.
      if (DestructionPosted() || CloseMustWait(wParam) || !QueryClose()) return 1;
      CloseSubschemeEditors();  // its inner schemes' editors and its analysis windows go with it
      break;
    default:
      break;
  }
  return CustomMDIChild::WndProc(message, wParam, lParam);
}
