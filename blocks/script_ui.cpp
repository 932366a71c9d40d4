// The script block in the program: the default text of a block the user places, its picture and
// its dialog.
#include <windows.h>

#include <cstdlib>

#include "blocks/block_pictures_ui.h"
#include "blocks/script.h"
#include "model/text.h"
#include "script/script_dialog_ui.h"
#include "ui/painter.h"

namespace blk {

namespace {

constexpr uint32_t kBoxWhite = 0xFFFFFF;
constexpr int kPicture = 253;
// DrawKeptPicture is not given this size, so a picture with another side would be drawn off
// centre.
constexpr int kPictureSide = 32;

}  // namespace

void IScript::OnInsert() {
  static const char16_t kDefaultText[] =
      u"// Все входы и выходы проецируются в скрипт, как глобальные переменные\r\n"
      u"\r\n"
      u"//-------------------------------------------\r\n"
      u"// Здесь должна быть начальная инициализация\r\n"
      u"//-------------------------------------------\r\n"
      u"\r\n"
      u"//--------------------------------------------\r\n"
      u"\r\n"
      u"\r\n"
      u"while(true) // главный цикл с шагом dT\r\n"
      u"{\r\n"
      u"    // Здесь должен быть расчет блока\r\n"
      u"    \r\n"
      u"    sync();  // синхронизация. Вызывать обязательно!\r\n"
      u"}\r\n";
  // The script text is handed over in code page 1251, so the UTF-16 literal is converted first.
  // The buffer belongs to this method; when it is null the block's text stays unset and free does
  // nothing.
  char* text = WideToCp1251(kDefaultText);
  if (text) SetText(text);
  std::free(text);
}

void IScript::Draw(CQelPainter* painter) {
  DrawBox(painter, kBoxWhite);
  // Drawn after the box, which would otherwise cover it. A width of 100 puts the picture 34 from
  // the left edge.
  DrawKeptPicture(painter->dc, kPicture, x + (width - kPictureSide) / 2, y + (height - kPictureSide) / 2);
}

int IScript::PropertyDialog(ChangeCallback onChange, void* userValue) {
  auto* dialog = new IScriptDialog(this, onChange, userValue);
  // Without a window there is nothing to run modally, so the caller gets the same result as a
  // cancel.
  if (!dialog->hwnd) {
    delete dialog;
    return kModalCancel;
  }
  return dialog->ShowModal();
}

}  // namespace blk
