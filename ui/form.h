// Top-level windows: CQelCustomForm (base of every form and document window, kept in the form
// list), CQelForm (popup forms and dialogs, with the modal loop) and HasEscapeHandler.
#pragma once
#include <functional>
#include <optional>

#include "model/array.h"
#include "ui/container.h"
#include "ui/foreground.h"
#include "ui/keyboard_place.h"

class CQelCustomForm : public CQelContainer {
 public:
  CQelCustomForm();
  ~CQelCustomForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  virtual void BringToFront();  // slot 12

  void SetHelpTopic(const char16_t* topic);

  HDC paintDC = nullptr;
  int painting = 0;
  HACCEL accelerators = nullptr;
  bool created = false;
  char16_t* helpTopic = nullptr;

 private:
  // Where the keyboard was within the form when it was last deactivated (see WM_ACTIVATE).
  std::optional<KeyboardPlace> keyboardWhenLeft;
  void KeepKeyboardAcrossActivation(WPARAM activation);
};

// Every CQelCustomForm in creation order.
extern ArrayOf<CQelCustomForm*> g_formList;

class CQelForm : public CQelCustomForm {
 public:
  CQelForm() = default;
  ~CQelForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void Realign() override;

  // The sixth argument is ignored; it keeps the shape of the callers.
  void Create(CQelContainer* parent, const char16_t* title, uint32_t positionCode, int width, int height, int unused,
              bool sizeable, bool minimizeBox, bool systemMenu, bool caption);
  // Runs the form modally: 1 OK, 2 Cancel or WM_QUIT (which is posted again for the outer loop),
  // 0 the caption's close button. The form lives on until the caller's loop dispatches QM_DESTROY.
  int ShowModal();

  CQelControl* GetActiveMDIChild();
  int GetMDIChildCount();
  CQelControl* GetMDIChild(int index);

  HWND mdiClient = nullptr;
  DWORD exStyle = 0;
  bool noQuit = false;   // the main form's destruction does not post WM_QUIT
  bool closing = false;  // WM_CLOSE has posted the result; later WM_CLOSEs are ignored
  // In ShowModal, an Escape no child takes closes the form with Cancel (forms without a button
  // that takes it, such as lists to choose from); otherwise it goes to the focused control.
  bool closesOnEscape = false;
  // Set by a modal form that closes itself, with no user's word (a wait that ended): the user may
  // be working in another program, whose front the form's end then leaves alone.
  bool endsByItself = false;
  // Asked before OK (result 1) closes the form: false keeps it open (a field's text refused or
  // corrected, which the check has shown).
  std::function<bool()> acceptOk;
  // The smallest client area at which the form's layout holds; WM_GETMINMAXINFO gets it as the
  // least window size, for the user's frame and the program's sizing alike. {0, 0}: no limit.
  SIZE minimumSize = {0, 0};
};

constexpr int kModalOk = 1;
constexpr int kModalCancel = 2;
constexpr int kModalClosed = 0;
constexpr WPARAM kWindowListCommand = 0xFF09;
constexpr WPARAM kMdiChildCommandBits = 0xFF00;

bool HasEscapeHandler(HWND window);
// A drop-down list whose list is open, seen from the window with the keyboard: the combo box
// itself, or the edit of an editable one. Enter and Escape there are the list's.
bool IsDroppedComboBox(HWND window);
// The window of the innermost form whose ShowModal runs now, or null.
HWND GetModalWindow();
// The window the user must answer before any other window of the program takes input: the
// innermost modal form, or the message box or system dialog shown over it or over the main form;
// null when none is up.
HWND FrontModalWindow();
// Brings that window to the front with the keyboard focus (a minimised main form is restored
// under it); false when none is up.
bool BringModalWindowForward(FrontCause cause = FrontCause::kOwn);
