// Process-wide state of the window toolkit and its entry points: start-up, the two window
// procedures, owner lookup, keyboard pre-translation, the hover timer and the bounded pump.
#pragma once
#include <windows.h>

class CQelControl;
class CQelForm;
class CHintWindow;

// ---- Set by the program entry before the first window (tests set them in their environment).
extern HINSTANCE g_instance;            // registers classes, creates windows, loads resources
extern HICON g_appIcon;                 // icon resource 101: class icon of the framework's windows
constexpr int kHelpPathLength = 260;
extern char16_t g_helpFilePath[kHelpPathLength];  // the program folder and "dalv2023.chm"
constexpr int kAppIconId = 101;
// Fills g_helpFilePath with the program's folder and "dalv2023.chm" (cut to the buffer).
void SetDefaultHelpFilePath();

// ---- The framework's own globals.
constexpr int kCursorCount = 23;
extern HCURSOR g_cursorTable[kCursorCount];
extern char16_t g_windowPropName[16];   // "QelUI%08X" with the process id
typedef int(WINAPI* MessageBoxTimeoutProc)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);
extern MessageBoxTimeoutProc g_messageBoxTimeout;  // null when user32 lacks it
extern UINT_PTR g_hoverTimer;           // 50-ms thread timer; 0 until the first form exists
extern CQelControl* g_hoverControl;     // framework object under the mouse cursor
extern CHintWindow* g_hintWindow;       // the tooltip shown, or null
extern bool g_hintsEnabled;
extern CQelForm* g_mainForm;            // the first form created; its destruction posts WM_QUIT

constexpr wchar_t kMainClassName[] = L"MainClass";
constexpr UINT kHoverTimerPeriod = 50;
constexpr DWORD kHintRestTime = 300;     // ms the cursor rests before a tooltip shows
constexpr int kPumpMessageLimit = 50;    // PumpMessages stops after dispatch number limit + 1

// Idempotent start-up: cursors, "MainClass", common controls, property name, timed-box lookup.
void InitQelFramework();
LRESULT CALLBACK QelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK QelMDIChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// The framework object bound to a window, or null for a foreign window.
CQelControl* GetQelObject(HWND window);
// The window to which a control reports: the nearest window (itself included) whose object owns
// reports, else the top-most window reached.
HWND GetOwnerForm(HWND window);

// Keyboard handling shared by every message loop; may set the message's code to 0.
void PreTranslateKeyboard(MSG* message);
constexpr int kTabForward = 0;
constexpr int kTabBackward = 1;
constexpr unsigned kTabNotItself = 0x80000000u;
HWND FindTabStop(HWND window, unsigned direction);
HWND FindDefaultButton(HWND window);

void CALLBACK HoverTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);
// Starts the hover timer when it is not running yet.
void StartHoverTimer();
// Closes the tooltip the hover timer shows; given a window, only when the control the tooltip
// describes is that window or lies in it.
void CloseHint(HWND within = nullptr);
// A control that has taken a hovered look without the timer's notice (a button released under the
// mouse, a form that read the cursor again once enabled) becomes the hovered control: the control
// hovered until then gets QM_MOUSELEAVE, and the mouse leaving this one, also while a modal form
// holds it off, brings its own QM_MOUSELEAVE.
void TakeHover(CQelControl* control);
// Dispatches waiting messages, at most kPumpMessageLimit + 1; a WM_QUIT it takes is posted again.
void PumpMessages();
// The same with the keys taken as every message loop takes them (PreTranslateKeyboard), for an
// operation the user works beside (a table's transfer): dispatched raw, a document's Ctrl+F4 or a
// shortcut typed meanwhile reached only the focused control, which does nothing with it.
void PumpMessagesWithKeys();
