// The wrapped list-like system controls: list box, combo box, tree view, list view and status bar.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ui/buttons.h"

class CQelImageList;

class CQelListBox : public CQelControl {
 public:
  CQelListBox();
  void SetBackColor(COLORREF color) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  SolidBackground background;
};

// A box acts only on a confirmed choice: a click on an item, Enter in the open list, an arrow key
// in the closed box (the toolkit's CBN_SELENDOK). Its list closed any other way (Escape, Tab, Alt+Up,
// F4, a click elsewhere or on the box) shows again the choice the box held when the list opened,
// and an owner that followed the highlight through the list (CBN_SELCHANGE) goes back to all it
// showed before (QM_LISTCLOSED) or hears the change back.
// A confirmed choice of the item the box held when the user's step began (Enter on the list opened
// on it, a click on it, an arrow walk back to it and Enter, Home on the first item of the closed box,
// in an editable box the item of the text shown) is no change: the owner hears nothing of it, and
// the list closes as without a choice. So no owner rebuilds what it holds for a choice made again.
// The box follows its list through its own notifications, which the core shows it before its
// parent hears them (QM_NOTICEFIRST).
class CQelComboBox : public CQelControl {
 public:
  CQelComboBox(CQelContainer* parent, int controlId, bool editable, uint32_t positionCode, int width, int height);
  void SetBackColor(COLORREF color) override;
  bool HasFocus() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int AddItem(const char16_t* text, LPARAM data);
  // The text of the list's item `index`; empty for none.
  std::u16string ItemText(LRESULT index);
  // An arrow or page key in the closed editable box: steps `items` items from the value its text
  // shows (a rate typed or stored as text, which no item was chosen for); true when the key is taken.
  bool StepFromShownText(bool down, LRESULT items);
  // How many items Page Up and Page Down move the closed box's choice: the open list's page less
  // the item kept in view, as the toolkit steps.
  LRESULT PageStep();
  // A user's step in the closed box begins (a key, the wheel): what it shows is the choice held.
  void HoldShownChoice();
  // A new heap copy of the window text, or null when it is empty.
  char16_t* GetText();

  SolidBackground background;
  static constexpr int kDroppedHeight = 100;  // edit part plus the drop-down list

 private:
  bool Editable();
  void ShowChosenItemText();
  bool ShowsHeldChoice();
  LRESULT ItemBesideShownText(bool down, LRESULT items);
  bool FollowOpenList(WORD notification);
  void ShowHeldChoice();
  void TellOwnerTheListClosedUnchosen();

  // The choice held when the user's step began: its item and, in an editable box, its text.
  struct Choice {
    LRESULT item = CB_ERR;
    std::u16string text;
  } held;
  // The list while it is open.
  struct OpenList {
    bool open = false;
    bool confirmed = false;    // the list closes on a confirmed choice
    bool confirmedHeld = false;  // ... of the choice held, which is none
    bool cancelled = false;    // the list closes without one
    bool highlighted = false;  // the owner heard a highlight as a change
  } list;
  bool reportingHeld = false;  // the box itself tells the owner of the held choice
};

class CQelTreeView : public CQelControl {
 public:
  explicit CQelTreeView(CQelContainer* parent);
  ~CQelTreeView() override;
  void SetBackColor(COLORREF color) override;
  void SetTextColor(COLORREF color) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void SetImageList(CQelImageList* list);
  // selectedImage -1 is the same as image.
  HTREEITEM InsertItem(HTREEITEM parentItem, int, const char16_t* text, int image, int selectedImage, LPARAM data);
  int GetItemImage(HTREEITEM item);
  LPARAM GetItemData(HTREEITEM item);
  void SetItemText(HTREEITEM item, const char16_t* text);

  CQelImageList* imageList = nullptr;
};

class CQelListView : public CQelControl {
 public:
  CQelListView(CQelContainer* parent, uint32_t positionCode, int width, int height, DWORD extraStyle);
  ~CQelListView() override;
  void SetBackColor(COLORREF color) override;
  void SetTextColor(COLORREF color) override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  void SetImageList(CQelImageList* list);
  int AddItem(const char16_t* text, int image, LPARAM data);
  int InsertItem(int index, const char16_t* text, int image, LPARAM data);
  LPARAM GetItemData(int index);
  void SelectItem(int index);
  int InsertColumn(int index, const char16_t* title, int width);

  CQelImageList* smallImageList = nullptr;
  int columnCount = 0;
  // Pixels to scroll for a scroll code: lines and pages move 32 pixels per step; the thumb moves
  // by the distance dragged, which is in pixels horizontally and in rows (of rowHeight) vertically.
  static int ScrollPixels(bool horizontal, int code, int position, int minimum, int maximum, int trackPosition,
                          int rowHeight);
  static constexpr int kLinePixels = 32;  // one scroll line; a page is ten lines
  static constexpr int kPageLines = 10;
  static constexpr int kLabelTextLimit = 260;  // longest item text reported after a cancelled edit

  // Set when Escape ends the label edit under way: only then is the edit a cancel.
  bool labelEditCancelled = false;

 private:
  void BeginLabelEdit();
  LRESULT EndLabelEdit(const NMLVDISPINFOW* info);
  void ScrollByCode(bool horizontal, int code);
};

class CQelStatusBar : public CQelControl {
 public:
  explicit CQelStatusBar(CQelContainer* parent);
  ~CQelStatusBar() override;
  // alignment: 0 centred, above 0 right, below 0 left.
  int AddPart(int width, signed char alignment, const char16_t* text);
  void SetPartText(int index, const char16_t* text);
  void ResizePartArrays();

  int partCount = 0;
  std::vector<int32_t> partEdges;
  std::vector<signed char> partAlignments;
  static constexpr int kHeight = 19;
  static constexpr int kWidth = 2000;
};
