// CQelControl: the base of every window object of the toolkit. The window owns the object: the
// object is deleted when its window is destroyed, and deleting the object destroys the window.
#pragma once
#include <windows.h>

#include <cstdint>

class CQelFont;
class CQelMenuItem2;
class CQelContainer;

class CQelControl {
 public:
  CQelControl();
  virtual ~CQelControl();                                          // slot 0
  CQelControl(const CQelControl&) = delete;
  CQelControl& operator=(const CQelControl&) = delete;

  virtual void SetFont(CQelFont* newFont);                         // slot 1
  virtual void SetBackColor(COLORREF color);                       // slot 2
  virtual void DrawShadow(HDC dc, const RECT& rect);               // slot 3
  virtual void SetTextColor(COLORREF color);                       // slot 4
  virtual void GetClientRect(RECT* rect);                          // slot 5
  virtual void Click();                                            // slot 6
  virtual void Enable(bool enabled);                               // slot 7
  virtual bool HasFocus();                                         // slot 8
  virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);     // slot 9
  virtual LRESULT DefWndProc(UINT message, WPARAM wParam, LPARAM lParam);  // slot 10

  // Creates the window (see the file comment of control.cpp for the steps). A null class is the
  // framework's "MainClass"; windows are created with control id 0.
  void Create(DWORD exStyle, const wchar_t* className, const char16_t* text, DWORD style, uint32_t positionCode,
              int width, int height, CQelContainer* parent);

  void SetHintText(const char16_t* text);
  void SetVisible(bool visible);
  int GetClientWidth();
  int GetClientHeight();
  POINT GetPosition();
  void SetPosition(POINT point);
  void Repaint(bool erase);
  // Opens the colour dialog (through the user-dialog layer) with this window as owner: the chosen
  // colour, or kTransparentColor (-1) when the user cancelled. Custom colours last for the process.
  COLORREF PickColor(COLORREF initial);
  // Sends a message to the window; 0 when there is none.
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // The message handling after a control's own: the previous procedure of a subclassed control,
  // else slot 10.
  LRESULT DefaultStep(UINT message, WPARAM wParam, LPARAM lParam);
  // What a button-up of a control that held the capture reports: QM_LBUTTONUP to the owner and,
  // inside the client rectangle, Click.
  void ReportButtonUp(LPARAM lParam);

  CQelFont* font = nullptr;
  char16_t* hint = nullptr;
  COLORREF backColor;
  COLORREF textColor;
  uint32_t position = 0;
  bool doubleBuffered = true;
  bool isOwner = false;
  bool shadow = false;
  WNDPROC prevWndProc = nullptr;
  int cursor = 0;
  HWND hwnd = nullptr;
  // Set while Create makes the window: a creation that fails after binding (WM_NCDESTROY before
  // CreateWindowEx returns) must not delete an object whose constructor is still running.
  bool creatingWindow = false;
  uint8_t anchors = 0;
  bool gradient = false;
  COLORREF gradientColor = 0;
  int dockRightReserve = 0;
  CQelMenuItem2* contextMenu = nullptr;
};

constexpr COLORREF kTransparentColor = static_cast<COLORREF>(-1);

// A child window's rectangle in its parent's client coordinates.
RECT RectInParent(HWND window);
