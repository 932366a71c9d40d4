// The AVR dialog's package drawing: the body, each pin's stub, number and name (the hovered pin
// highlighted), and the pin menu that connects a pin to a new port or disconnects it.
#include <windows.h>

#include <string>

#include "avr/avr_dialog_ui.h"
#include "avr/port_mapping.h"
#include "comm/comm_editors_ui.h"
#include "model/text.h"
#include "platform/wide.h"
#include "ui/list_controls.h"
#include "ui/menu_item.h"
#include "ui/paint_box.h"

namespace {

// Draws the chosen package into an off-screen bitmap and turns mouse input on it into port
// changes. DrawPackage works out the layout anew at each paint and leaves it in the form's
// `layout`. A mouse move changes only hoveredPin and asks for a repaint, which then draws that pin
// differently. A click stores menuPin before the menu opens, because the chosen command arrives
// later as a message and RunPinCommand has only menuPin to tell it which pin was meant.
constexpr int kFontHeight = -11;
constexpr int kUpward = 900;  // tenths of a degree: text turned to read upward
constexpr COLORREF kInk = 0x000000, kBackground = 0xFFFFFF, kHoverInk = RGB(102, 102, 255);
constexpr int kBodyPen = 2, kPinPen = 1, kHoverPen = 2;

std::u16string Wide(const std::string& utf8) { return TakeHeapText(Utf8ToWide(utf8.c_str())); }

// The negative height asks for a character height rather than a cell height. Escapement and
// orientation get the same angle, as GDI's default graphics mode requires. The caller deletes the
// font.
HFONT MakeFont(int escapement) {
  return CreateFontW(kFontHeight, 0, escapement, escapement, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, L"Arial");
}

// Measures with the font now selected in `dc`, so the caller selects it first. The extent ignores
// the escapement: for turned text it is the length along the text.
int TextWidth(HDC dc, const std::u16string& text) {
  SIZE size = {};
  GetTextExtentPoint32W(dc, AsWide(text.c_str()), static_cast<int>(text.size()), &size);
  return size.cx;
}

void Text(HDC dc, int x, int y, const std::u16string& text) {
  TextOutW(dc, x, y, AsWide(text.c_str()), static_cast<int>(text.size()));
}

// The number inside the body and the name outside it, each `gap` from the edge (see PackageLayout).
void DrawPinTexts(HDC dc, HFONT horizontal, HFONT vertical, const PackagePin& pin, const std::u16string& number,
                  const std::u16string& name, int lineHeight) {
  using L = PackageLayout;
  // Half a line moves the text back so that its middle lies on the pin: with a line height of 14
  // it starts 7 pixels before the pin's coordinate.
  const int half = lineHeight / 2;
  const bool across = pin.side == PackageSide::Left || pin.side == PackageSide::Right;
  SelectObject(dc, across ? horizontal : vertical);
  const int numberWidth = TextWidth(dc, number), nameWidth = TextWidth(dc, name);
  // A turned text starts at its bottom end and grows upward; its line lies right of x.
  switch (pin.side) {
    case PackageSide::Left:
      Text(dc, pin.x + L::kNumberGap, pin.y - half, number);
      // The name has to end at the gap, so its start moves left by its width: with the edge at
      // 100, a gap of 4 and a width of 30 it starts at 66.
      Text(dc, pin.x - L::kNameGap - nameWidth, pin.y - half, name);
      break;
    case PackageSide::Right:
      Text(dc, pin.x - L::kNumberGap - numberWidth, pin.y - half, number);
      Text(dc, pin.x + L::kNameGap, pin.y - half, name);
      break;
    case PackageSide::Bottom:
      Text(dc, pin.x - half, pin.y - L::kNumberGap, number);
      // This text grows upward, so its start goes down by its own width; its upper end then lies
      // kNameGap below the edge.
      Text(dc, pin.x - half, pin.y + L::kNameGap + nameWidth, name);
      break;
    case PackageSide::Top:
      Text(dc, pin.x - half, pin.y + L::kNumberGap + numberWidth, number);
      Text(dc, pin.x - half, pin.y - L::kNameGap, name);
      break;
  }
}

}  // namespace

void AVRForm::DrawPackage(HDC target, int width, int height) {
  // Everything is drawn into this memory bitmap first and reaches the window in one copy, so no
  // half-drawn state shows.
  HDC dc = CreateCompatibleDC(target);
  HBITMAP bitmap = CreateCompatibleBitmap(target, width, height);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  RECT all = {0, 0, width, height};
  HBRUSH white = CreateSolidBrush(kBackground);
  FillRect(dc, &all, white);
  DeleteObject(white);
  HFONT horizontal = MakeFont(0), vertical = MakeFont(kUpward);
  HGDIOBJ oldFont = SelectObject(dc, horizontal);
  TEXTMETRICW metrics = {};
  GetTextMetricsW(dc, &metrics);
  const int lineHeight = metrics.tmHeight;
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));

  const avr::AVR& core = *avrBlock->avr;
  const bool chosen = avrBlock->modelName && core.packageName;
  auto pinName = [&](int32_t pin) {
    // The bound is tested before the core is asked, and a missing name becomes an empty string, so
    // the code below never meets a null.
    const char* name = pin <= avr::limits::kMaxPins ? core.PinName(pin) : nullptr;
    return std::string(name ? name : "");
  };
  auto measure = [&](const std::string& text) { return TextWidth(dc, Wide(text)); };
  // `measure` runs while the horizontal font is still selected. Without a chosen model and package
  // the layout gets a null package name; `layout.drawn` then decides whether a body appears.
  layout = LayOutPackage(width, height, chosen ? core.packageName : nullptr, core.pinCount, pinName, measure, lineHeight);

  if (layout.drawn) {
    HPEN bodyPen = CreatePen(PS_SOLID, kBodyPen, kInk);
    HGDIOBJ oldPen = SelectObject(dc, bodyPen);
    Rectangle(dc, layout.body.left, layout.body.top, layout.body.right, layout.body.bottom);
    HPEN pinPen = CreatePen(PS_SOLID, kPinPen, kInk), hoverPen = CreatePen(PS_SOLID, kHoverPen, kInk);
    for (const PackagePin& pin : layout.pins) {
      const bool hovered = pin.pin == hoveredPin;
      SelectObject(dc, hovered ? hoverPen : pinPen);
      ::SetTextColor(dc, hovered ? kHoverInk : kInk);
      Rectangle(dc, pin.stub.left, pin.stub.top, pin.stub.right, pin.stub.bottom);
      DrawPinTexts(dc, horizontal, vertical, pin, Wide(std::to_string(pin.pin)), Wide(pinName(pin.pin)), lineHeight);
    }
    // The old pen goes back first, since a pen must not be deleted while a device context still
    // has it selected.
    SelectObject(dc, oldPen);
    DeleteObject(bodyPen);
    DeleteObject(pinPen);
    DeleteObject(hoverPen);
  }
  // The frame is drawn even when there is no package to show.
  FrameRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));

  BitBlt(target, 0, 0, width, height, dc, 0, 0, SRCCOPY);
  // The context gets its original objects back before the fonts, the bitmap and the context itself
  // are destroyed.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(horizontal);
  DeleteObject(vertical);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

void AVRForm::OnPackageMouseMove(int x, int y) {
  const int32_t pin = PinAt(x, y);
  // Moves within one pin stop here, so a repaint happens only when the highlight changes. No
  // erasing is needed, as DrawPackage covers the whole area.
  if (pin == hoveredPin) return;
  hoveredPin = pin;
  InvalidateRect(packageView->hwnd, nullptr, FALSE);
}

// The caller owns the menu. The input is looked up before the output, the same order as in
// RunPinCommand: for a pin on both, the menu offers to disconnect the input and the command
// removes the input.
CQelMenuItem2* AVRForm::BuildPinMenu(int32_t pin) {
  auto* menu = new CQelMenuItem2(nullptr, nullptr, 0, 0, 0, 0);
  if (avr_ports::IsSystemPin(*avrBlock, pin)) {
    (new CQelMenuItem2(menu, u"Системная ножка", 0, kCmdAvrSystemPin, 0, 0))->enabled = false;
  } else if (FindInputOnPin(pin) >= 0) {
    new CQelMenuItem2(menu, u"Отключить от входа", 0, kCmdAvrDisconnect, 0, 0);
  } else if (FindOutputOnPin(pin) >= 0) {
    new CQelMenuItem2(menu, u"Отключить от выхода", 0, kCmdAvrDisconnect, 0, 0);
  } else {
    new CQelMenuItem2(menu, u"Подключить ко входу", 0, kCmdAvrConnectInput, 0, 0);
    new CQelMenuItem2(menu, u"Подключить к выходу", 0, kCmdAvrConnectOutput, 0, 0);
  }
  return menu;
}

void AVRForm::OnPackageClick(int x, int y) {
  const int32_t pin = PinAt(x, y);
  // Pin 0 means that no pin lies under the mouse.
  if (!pin || !SettingsEditable()) return;
  menuPin = pin;
  POINT at = {x, y};
  ClientToScreen(packageView->hwnd, &at);
  CQelMenuItem2* menu = BuildPinMenu(pin);
  menu->Popup(packageView, at.x, at.y);  // the chosen command comes back posted
  delete menu;
}

void AVRForm::RunPinCommand(int command) {
  // The test is repeated here because the command arrives as a posted message, and a run may have
  // begun since the menu was opened.
  if (!SettingsEditable() || !menuPin) return;
  switch (command) {
    case kCmdAvrConnectInput:
      AddPort(true, menuPin);
      return;
    case kCmdAvrConnectOutput:
      AddPort(false, menuPin);
      return;
    case kCmdAvrDisconnect:
      for (bool input : {true, false}) {
        const int32_t index = input ? FindInputOnPin(menuPin) : FindOutputOnPin(menuPin);
        if (index < 0) continue;
        // DeletePort acts on the list's selected row, so the port is selected first. It also asks
        // the user, who can still refuse.
        PortList(input)->SelectItem(index);
        DeletePort(input);
        // One command removes at most one port: if the pin has an input and an output, the output
        // stays.
        return;
      }
      return;
    default:
      return;
  }
}
