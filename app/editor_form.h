// EditorForm: the scheme editor, one document window per open scheme (root or inner): its
// document side (life, title, the pristine and modified marks, undo, the clipboard, deleting,
// block properties, loading and saving ".dalv" files) and its window side (mouse and keyboard
// editing through the edit controller, scrolling, painting).
#pragma once
#include <functional>
#include <string>

#include "app/custom_mdi_child.h"
#include "app/edit_controller.h"
#include "app/shown_file_mark.h"
#include "app/undo_history.h"
#include "model/geometry.h"
#include "platform/file.h"

class CFileStream;
class CQelMenuItem2;
class CStream;
namespace blk {
class Input;
}

// Editor modes used by the main window (the full state machine is the edit controller's).
constexpr int kEditorModeIdle = EDIT_IDLE;
constexpr int kEditorModePlace = EDIT_PLACE;
constexpr int kEditorModeCutLinks = EDIT_CUT;
constexpr COLORREF kEditorBackground = 0xCC9966;
constexpr COLORREF kLinkPreviewColor = 0xCCFFCC;
constexpr UINT_PTR kAutoScrollTimer = 1000;
constexpr UINT kAutoScrollPeriod = 100;
// Looks, once the loop that made a change takes messages again, whether the change begun (a block
// dialog's, a run of arrow moves) has left the scheme differing.
constexpr UINT_PTR kChangeMarkTimer = 1001;
constexpr UINT kChangeMarkDelay = USER_TIMER_MINIMUM;
constexpr int kCmdSelectAll = 30890;
constexpr int kCmdBlockHelp = 8192;
// Room around the selection on a clipboard picture.
constexpr int kClipboardPictureMargin = 10;

// The registered clipboard format "DALV2023_SCHEMA": the selected blocks' scheme stream.
extern UINT g_schemeClipboardFormat;
// Registers the format once; its id.
UINT RegisterSchemeClipboardFormat();

class EditorForm : public CustomMDIChild, private EditView {
 public:
  // A null scheme makes a new empty root scheme that the editor owns.
  explicit EditorForm(Scheme* scheme);
  ~EditorForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // A change begun that has left the scheme differing is undone as a step (it is recorded first).
  bool CanUndo() override { return undoHistory.CanUndo() || ChangeShownDiffering(); }
  bool CanRedo() override { return undoHistory.CanRedo() && !ChangeShownDiffering(); }
  bool CanCopy() override;
  bool CanCut() override { return CanDelete(); }
  bool CanPaste() override;
  bool CanDelete() override;
  bool CanSave() override { return true; }
  bool QueryClose() override;
  bool IsSchemeEditor() override { return true; }
  bool CanEditProperties() override;
  void Undo() override;
  void Redo() override;
  void Copy() override;
  void Cut() override;
  void Paste() override;
  void Delete() override;
  void EditProperties() override;
  void Save(bool saveAs) override;
  void SetCutMode(bool on) override;

  // Clears the pristine mark here and in the root's editor; sets the modified mark of the root's
  // editor and its title.
  static void MarkModified(EditorForm* editor, bool modified);
  // Records an undo snapshot before a change that certainly changes the scheme (a change begun
  // before ends first); false (the change must not be made) when the scheme cannot be saved.
  static bool PushUndo(EditorForm* editor, bool updateCommands);
  // A change of the scheme tree of `scheme` made outside its editors' own edits and block dialogs
  // (variables set from the variables panel or the optimisation, the transient setup's choices
  // stored in the view points, the view points deleted): every editor of the tree ends the change
  // it has begun, `change` runs, and the editor of the tree's root records it, its undo step and
  // the mark, only where the root's record then differs from the record before. Without an open
  // editor of the root `change` only runs; without memory for the record before, it is marked.
  static void RecordChange(Scheme* scheme, const std::function<void()>& change);
  // Every editor of the tree of `root` ends the change it has begun.
  static void EndBegunChanges(Scheme* root);
  // The change callback of block dialogs (user value: the editor), called before each change: the
  // scheme as it was before the dialog's first change is kept until the dialog has gone, and the
  // mark follows meanwhile whether the scheme differs from it (AnnounceBlockChange).
  static void OnBlockChanged(void* editor);
  void UpdateTitle();
  void UpdateCommandState();
  // Closes every other document window whose scheme lies in this editor's scheme tree, their
  // created flag and scheme cleared first so that they touch no freed scheme.
  void CloseSubschemeEditors();
  // Places the selection on the clipboard: its stream, a bitmap and a metafile. True when the
  // stream was placed.
  bool CopyToClipboard();
  // The selection as an enhanced metafile ("Схема"), or null.
  HENHMETAFILE CreateMetafile();
  // Replaces the scheme with the file's; false after its message.
  bool LoadFromFile(const char16_t* path);
  // Placing mode with the class (null: back to idle).
  void SetPlacing(const char* className);
  // Blocks of the tree changed outside this editor: drop pointers into them.
  void ForgetSchemeObjects();
  // Before blocks of the tree under `root` are deleted: every editor of the tree clears its
  // hovered link's highlight while that input still exists.
  static void DropHighlights(Scheme* root);

  void UpdateScrollRange();
  void ScrollBy(int dx, int dy);
  void EnsureVisible(blk::Block* block);

  int Mode() const { return edit.mode; }
  const char* PlaceClass() const { return edit.placeClass; }
  blk::Input* HighlightedLink() const { return edit.highlightedLink; }

  // The undo snapshots and the change begun (its record before).
  UndoHistory undoHistory;
  int changeLoopDepth = 0;      // the depth of the loops on the stack when the change was last made
  bool blockDialogOpen = false;  // a block's dialog runs (EditProperties)
  // The change begun has been found (or, at a gesture, taken) to leave the scheme differing.
  bool changeDiffers = false;
  // In the root's editor: the editor whose change begun set the mark, which it takes back where
  // the change ends leaving the scheme as it was; null once any other change marks the scheme.
  EditorForm* changeMarkOwner = nullptr;
  bool modified = false;
  std::u16string fileName;
  bool pristine = false;
  // The scheme was read without records of block classes unknown here: saving it over its file
  // would lose them unasked.
  bool missesFileRecords = false;
  // The file as this window read or last wrote it: a save over it tells another program's change.
  FileStamp fileStamp;
  // Tells every other running program that this window shows its file, until the window has gone.
  ShownFileMark shownFileMark;
  SchemePoint scrollOffset = {0, 0};
  EditController edit{nullptr, this};

 private:
  // LoadFromFile's reading: the signature and the scheme from `bytes` (the file's, through
  // `stream`, which the reading closes), stamped `stamp`.
  bool LoadFromStream(CStream* bytes, CFileStream& stream, const char16_t* path, const FileStamp& stamp);
  // After the open: view points stored with names that earlier ones hold or look like, and ports
  // named like an earlier port of their block, are renamed in one change that Undo takes back,
  // with a word naming them.
  void RenameAlikeStoredNames();
  // EditView.
  void Repaint() override;
  void SetCursor(int index, bool now) override;
  void SetHint(const char16_t* text) override;
  // A change begins (one begun before ends first), and the record before it is kept.
  bool BeginChange() override;
  // The mark shows for the change begun, owned by it, and is looked at again once the loop that
  // made the change takes messages again.
  void MarkChange() override;
  // The change begun ends: recorded for undo, with the mark, only where the scheme differs from
  // its record before; else nothing is recorded and a mark the change set is taken back.
  void EndChange() override;
  void CommandsChanged() override { UpdateCommandState(); }
  void ContentsMoved() override { UpdateScrollRange(); }
  void PlacingEnded() override;
  void CutModeEnded() override;
  void BlockPlaced(blk::Block* block) override;

  void BuildContextMenu();
  void RefreshUndoCommands();
  // The editor whose title holds the modified mark: the root scheme's (null when it is not open).
  EditorForm* MarkHolder();
  bool ChangeShownDiffering() const { return changeDiffers && undoHistory.ChangeBegun(); }
  // A block's dialog is about to change its block: the scheme's record is kept (one record for
  // all the changes of one opening), and once the loop that made the change takes messages again
  // the mark shows whether the scheme now differs.
  void AnnounceBlockChange();
  // Once the loop running now takes messages again: FollowChangeMark.
  void FollowChangeLater();
  // The mark while a change is begun: set where the scheme differs from its record before the
  // change, taken back where it is the same again (when the change set it).
  void FollowChangeMark();
  void RestoreSnapshot(CMemoryStream* snapshot);
  void AfterStructuralChange();
  // Cut and Delete after their checks: the snapshot, then every deletable selected block goes.
  void DeleteSelection();
  bool WriteFile();
  // A save over the file this window read or last wrote that another program has changed since
  // asks first; false when the user keeps that program's file.
  bool MayWriteOver(const std::u16string& target);
  void Paint();
  // The format's one "%s" is the path, kept whole; `detail` (may be empty) follows on its own line.
  void ShowFileError(const char16_t* format, const char16_t* path, const std::u16string& detail = u"");
  SchemePoint ToScheme(LPARAM lParam) const;
  void OnMouseDown(LPARAM lParam, WPARAM keys);
  void OnAutoScroll();
  void OnScroll(int bar, int code);
  void ShowBlockHelp();
  int SetScrollBar(int bar, int low, int high, int page, int32_t& offset);
};
