// The script block in the program: the default text of a block the user places.
#include <cstdlib>

#include "blocks/script.h"
#include "model/text.h"

namespace blk {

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
  char* text = WideToCp1251(kDefaultText);
  if (text) SetText(text);
  std::free(text);
}

}  // namespace blk
