// CQelMDIChildForm: a document window inside the main form's MDI client; it reports its state
// to the main form with QM_MDICHILDSTATE.
#pragma once
#include "ui/form.h"

class CQelMDIChildForm : public CQelCustomForm {
 public:
  CQelMDIChildForm() = default;
  ~CQelMDIChildForm() override;
  LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  LRESULT DefWndProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void BringToFront() override;

  // Further arguments of the callers are ignored.
  void Create(const char16_t* title, int width, int height);
  // The window is widened to the right edge of the last of `toolbar`'s controls, and the user's
  // frame goes no narrower (the edge as the controls are placed then: their captions may grow to
  // the system's font), so that every control of the window's tool bar stays within reach.
  void KeepToolbarInReach(HWND toolbar);
  // The window's close is agreed and its destruction posted: it is going, whatever it still shows.
  bool DestructionPosted() const { return destructionPosted; }
  // Whether the system last told the window to draw its caption active (WM_NCACTIVATE).
  bool CaptionDrawnActive() const { return captionDrawnActive; }

 private:
  void WidenToToolbar();
  void FollowMinimising(WPARAM sizing);
  void GiveKeyboardBack();

  HWND reachedToolbar = nullptr;
  bool destructionPosted = false;
  bool captionDrawnActive = false;
  HWND keyboardWhenMinimised = nullptr;  // the window or its control that had the keys as it was minimised
};

// Moves a document window into its MDI client's area, shrunk to the area where larger. With
// `onlyLarger` a window whose size fits stays where it is, also partly outside (where the user
// dragged it). Maximized and minimized windows are left alone.
void FitDocumentWindow(HWND child, bool onlyLarger);
// After the MDI client was placed anew, `before` being its client size until then: a window
// larger than the area is fitted as above; where the area narrowed or lowered (a panel shown
// beside it, a smaller frame), a window that lay wholly inside the old area and now reaches past
// the new one is moved back into it, and shrunk where it must, so that its caption buttons stay
// reachable. A window the user left partly outside stays where it is.
void FitDocumentWindowsToArea(HWND mdiClient, SIZE before);

constexpr wchar_t kMdiChildClassName[] = L"MDIChild";
constexpr int kMdiFirstChildId = 0xFF00;
constexpr DWORD kMdiChildStyle = 0x12CF0001;
constexpr WPARAM kMdiStateClosed = 0;
constexpr WPARAM kMdiStateActive = 1;
constexpr WPARAM kMdiStateResized = 2;
