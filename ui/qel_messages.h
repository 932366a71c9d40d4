// The toolkit's private window messages (controls report to their owner form with them) and the
// position codes of controls.
#pragma once
#include <cstdint>

// Three pairs share a number and are told apart by which parameter carries the window:
// QM_RBUTTONDOWN/QM_VSCROLL, QM_MOUSEMOVE/QM_HSCROLL (mouse forms: wParam), QM_MBUTTONUP/QM_DROPFILES.
constexpr unsigned QM_MOUSEENTER = 0x84D;
constexpr unsigned QM_MOUSELEAVE = 0x84E;
constexpr unsigned QM_DESTROY = 0x84F;
constexpr unsigned QM_ENDLAYOUT = 0x850;
constexpr unsigned QM_CTLCOLOR = 0x851;
constexpr unsigned QM_COMMAND = 0x854;
constexpr unsigned QM_MODALRESULT = 0x85A;
constexpr unsigned QM_PAINT = 0x85D;
constexpr unsigned QM_GRIDNOTIFY = 0x85E;
constexpr unsigned QM_KEYDOWN = 0x85F;
// A form's answer to QM_KEYDOWN when the key acted there (a shortcut, help): the key is consumed,
// so the control it was typed in never sees it nor the character the keyboard makes of it.
constexpr int kKeyTaken = 1;
constexpr unsigned QM_LBUTTONDOWN = 0x860;
constexpr unsigned QM_RBUTTONDOWN = 0x861;
constexpr unsigned QM_VSCROLL = 0x861;
constexpr unsigned QM_MOUSEMOVE = 0x862;
constexpr unsigned QM_HSCROLL = 0x862;
constexpr unsigned QM_LBUTTONUP = 0x863;
constexpr unsigned QM_RBUTTONUP = 0x864;
constexpr unsigned QM_MOUSEWHEEL = 0x865;
constexpr unsigned QM_NOTIFYREFLECT = 0x8BE;
constexpr unsigned QM_NOTIFY = 0x8BF;
constexpr unsigned QM_KEYUP = 0x927;
constexpr unsigned QM_SPINCHANGE = 0x935;
constexpr unsigned QM_MBUTTONDOWN = 0xBD1;
constexpr unsigned QM_MBUTTONUP = 0xBD2;
constexpr unsigned QM_DROPFILES = 0xBD2;
constexpr unsigned QM_LABELEDITED = 0x1468;
constexpr unsigned QM_LISTLABELEDITED = QM_LABELEDITED;
constexpr unsigned QM_EDITCHAR = 0x14E4;
constexpr unsigned QM_SIZE = 0x18D5;
constexpr unsigned QM_VSCROLLREFLECT = 0x1BE9;
constexpr unsigned QM_HSCROLLREFLECT = 0x1FD2;
constexpr unsigned QM_CONSOLE_CLOSED = 0x7753;
// The script console to every other form when it has opened (wParam 0, lParam 0), by whatever
// opened it: a button, or the first output of a script.
constexpr unsigned QM_CONSOLE_OPENED = 0x7754;
constexpr unsigned QM_WANTESCAPE = 0x99EC;
constexpr unsigned QM_MDICHILDSTATE = 0x99FA;
// The AVR code view to its debugger: the user dragged the program counter (wParam 0, lParam 0).
constexpr unsigned QM_AVR_PC_MOVED = 0x99FB;
// A spin edit to itself, posted when a refused text left it (by the focus or by its arrows), or a
// corrected one by a click on a button: say why, and bring the user back into the field.
constexpr unsigned QM_SPINREFUSED = 0x99FC;
// Enter's pre-translation to the focused control before the default button is pressed: take over
// typed text. kKeepEnter in reply: the text was refused or corrected, so Enter presses nothing.
constexpr unsigned QM_COMMITTYPED = 0x99FD;
constexpr int kKeepEnter = 1;
// The own-caption form to itself, posted when it is active again after a restore from minimised:
// the keyboard goes back where it was once the system's own restore and activation have placed it.
constexpr unsigned QM_CAMEBACK = 0x99FE;
// The modal loop to the window with the keyboard (and to its parent) before Escape closes the
// dialog: 1 in reply means the window ends an edit of its own with Escape (a grid's cell editor), so
// the key goes to it and the dialog stays open.
constexpr unsigned QM_OWNESCAPE = 0x99FF;
// A drop-down box to its owner form as its open list closes (wParam 1: on a confirmed choice of
// another item, 0: without one or on the held item again, the box showing its held choice;
// lParam: the box's window). 1 in reply means
// the owner, which followed the highlight through the list, shows again all it showed before the
// list opened; otherwise the box reports its held choice as a change (CBN_SELCHANGE).
constexpr unsigned QM_LISTCLOSED = 0x9A00;
// The core to a framework control whose notice (WM_COMMAND) its parent has just received, before
// the parent handles it (wParam and lParam: the notice's). 1 in reply keeps the notice from the
// parent and from the owner form it would go on to (a drop-down box's choice of the item it held).
constexpr unsigned QM_NOTICEFIRST = 0x9A01;

// Position codes: x | y << 16 (unsigned 16 bits each) for an explicit position; a code with both
// bits 0x80008000 set is a layout code.
constexpr uint32_t QEL_POS_LAYOUT_BITS = 0x80008000u;
constexpr uint32_t QEL_POS_AUTO = 0x80008000u;
constexpr uint32_t QEL_POS_TOP = 0x80008001u;
constexpr uint32_t QEL_POS_LEFT = 0x80008002u;
constexpr uint32_t QEL_POS_RIGHT = 0x80008003u;
constexpr uint32_t QEL_POS_BOTTOM = 0x80008004u;
constexpr uint32_t QEL_POS_FILL = 0x80008005u;
constexpr uint32_t QEL_POS_CENTERSCREEN = 0x80008006u;

inline bool IsLayoutPosition(uint32_t code) { return (code & QEL_POS_LAYOUT_BITS) == QEL_POS_LAYOUT_BITS; }
inline uint32_t MakePosition(int x, int y) {
  return (static_cast<uint32_t>(x) & 0xFFFFu) | (static_cast<uint32_t>(y) & 0xFFFFu) << 16;
}

// The high word of a ribbon click's WM_COMMAND (lParam is then the ribbon button object).
constexpr unsigned kRibbonCommandCode = 3;

// Help command of HtmlHelpW.
constexpr unsigned QEL_HH_DISPLAY_TOPIC = 0;
