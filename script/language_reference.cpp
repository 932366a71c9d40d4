// The fixed completion entries of the script language and their argument lists.
#include "script/language_reference.h"

#include "model/variables.h"

namespace {

using A = ReferenceArgument;
using L = ReferenceList;

// Arguments that several functions share.
constexpr A kValue{u"a", u"преобразуемое значение (любой тип)"};
// Constants with the same displayed name are kept apart where the meaning differs: ofs counts
// array elements in kArrOfs, bytes of the data in kBinOfs and bytes of the receiving buffer in
// kReadOfs. Changing a text here changes it in each function whose list uses the constant.
constexpr A kArr{u"arr", u"массив (array)"};
constexpr A kItemValue0{u"value0", u"значение 0 (любой тип)"};
constexpr A kItemValue1{u"value1", u"значение 1 (любой тип)"};
// The dots are an ordinary argument entry with a name of its own, not a flag, so a list that ends
// with them counts them in its size.
constexpr A kMoreValues{u"...", u"прочие значения (любой тип)"};
constexpr A kArrOfs{u"ofs", u"смещение в массиве (int)"};
constexpr A kArrLen{u"len", u"количество элементов (int)"};
constexpr A kBin{u"bin", u"бинарные данные (binary)"};
constexpr A kBinOfs{u"ofs", u"смещение в байтах (int)"};
constexpr A kBinSize{u"size", u"размер в байтах (int)"};
constexpr A kBinLen{u"len", u"длина в байтах (int)"};
// The type is passed to the script function as a string, so the examples in the text carry
// quotation marks.
constexpr A kBinType{u"type", u"тип данных (string), например: \"byte\", \"int\", \"float\""};
constexpr A kDst{u"dst", u"приемный буфер (binary)"};
constexpr A kDstOfs{u"dstOfs", u"смещение в приемном буфере (int)"};
constexpr A kSrc{u"src", u"источник (binary)"};
constexpr A kSrcOfs{u"srcOfs", u"смещение в источнике (int)"};
// Shared by the Read and Close entries as the handle that comes first.
constexpr A kDev{u"dev", u"дескриптор устройства, открытого с помощью OpenUART, OpenI2C или OpenSPI"};
constexpr A kReadOfs{u"ofs", u"смещение в приемном буфере (int)"};
constexpr A kReadSize{u"size", u"количество байт (int)"};
constexpr A kRx{u"rxInput", u"(string) название входа блока для RX (вход приемника)"};
constexpr A kTx{u"txOutput", u"(string) название выхода блока для TX (выход передатчика)"};
// The default values of the optional UART arguments are stated only in these descriptions; the
// table has no separate field for them, so the text must be kept in step with what the function
// does.
constexpr A kBaud{u"baudRate", u"(int) частота (бод), по умолчанию 9600"};
constexpr A kDataBits{u"dataBits", u"(int) кол-во бит данных (5-8), по умолчанию 8"};
constexpr A kStopBits{u"stopBits", u"(int) кол-во стоповых бит (1 или 2), по умолчанию 1"};
constexpr A kParity{u"parity",
                    u"0 или \"none\" - без проверки, 1 или \"even\" -проверка чатности, 2 или \"odd\" - проверка "
                    u"нечетности, по умолчанию 0"};
// The two logic levels appear only together, in the longest OpenUART list.
constexpr A kLevel0{u"level0", u"(float) уровень логического \"0\", по умолчанию 0.0"};
constexpr A kLevel1{u"level1", u"(float) уровень логической \"1\", по умолчанию 5.0"};
constexpr A kString{u"s", u"строка (string)"};
constexpr A kStart{u"start", u"индекс первого символа (int)"};
constexpr A kIndex{u"index", u"индекс символа (int)"};
constexpr A kX{u"x", u"аргумент (float)"};
constexpr A kDuration{u"duration", u"продолжительность паузы в секундах (float)"};
// These repeat the names value0 and value1 of the general item arguments but describe console
// output, so print does not use the general ones.
constexpr A kPrint0{u"value0", u"Выводимое в консоль значение 0"};
constexpr A kPrint1{u"value1", u"Выводимое в консоль значение 1"};
constexpr A kPrintMore{u"...", u"прочие выводимые в консоль значения"};
// Belongs to the four-argument form of WordCase; the three-argument form describes its own
// argument two differently, as the form for many.
constexpr A kTwoOf1{u"two", u"падеж, для количества 2 (string)"};

// The texts named here are those used by two entries each, such as sync and Sync, so that both
// spellings of a function show the same description.
constexpr char16_t kSyncText[] =
    u"Синхронизация со схемой. Необходимо вызывать, чтобы перейти к следующему такту расчета всей схемы";
constexpr char16_t kSleepText[] = u"Пауза на заданное виртуальное время. Выполняет в т.ч. синхронизацию со схемой";
constexpr char16_t kIndexOfText[] = u"Вернуть индекс первого элемента массива, равного значению, или -1 (int)";
constexpr char16_t kUpcaseText[] = u"Перевести строку в верхний регистр (string)";
constexpr char16_t kAbsText[] = u"Модуль числа (float)";

// One-argument functions of x.
ReferenceEntry MathOfX(const char16_t* name, const char16_t* description) {
  // Gives the entry a single list with the single argument kX, no description for the list and the
  // default separator.
  return {kCodeFunction, name, description, {L{{kX}}}};
}

// The order of the table matters: AddLanguageReference puts the scheme variables in front of the
// first function entry, so keywords and constants have to stay above the functions. Empty braces
// in the last field mean that an entry has no argument list at all, whereas L{} is a list with
// zero arguments, as for a call with empty parentheses.
std::vector<ReferenceEntry> BuildReference() {
  std::vector<ReferenceEntry> e;
  // Keywords.
  e.push_back({kCodeKeyword, u"if", u"Условый оператор", {L{{A{u"Условие", nullptr}}}}});
  // No argument list, since nothing in parentheses follows this word.
  e.push_back({kCodeKeyword, u"else", u"else для оператора if", {}});
  // The while condition has a description of its own, while the one for if has null there and
  // AddEntry skips it.
  e.push_back({kCodeKeyword, u"while", u"Цикл while(...) { } или do {...} while(...);",
               {L{{A{u"Условие", u"Выполнять цикл, пока условие верно"}}}}});
  e.push_back({kCodeKeyword, u"do", u"Цикл do {...} while(...);", {}});
  // The parts of a for header are modelled as three arguments separated by semicolons instead of
  // the default separator. The fields are positional, so the null list description must be written
  // out to reach the separator: the header i=0; i < 10; i++ matches the three arguments in turn.
  e.push_back({kCodeKeyword, u"for", u"Цикл for(...;...;...) {...}",
               {L{{A{u"Инициализация", u"Задайте начальные значения переменным цикла. Например: i=0"},
                   A{u"Условие", u"Выполнять цикл, пока условие верно. Например: i < 10"},
                   A{u"Инкремент", u"Действия после каждой итерации цикла. Например: i++"}},
                  nullptr, u';'}}});
  e.push_back({kCodeKeyword, u"break", u"Выйти из цикла", {}});
  e.push_back({kCodeKeyword, u"continue", u"Перейти к следующей итерации цикла", {}});
  e.push_back({kCodeKeyword, u"return", u"Вернуть значение функции", {}});
  // The parameters of a declaration are named by the script's author, so the syntax is shown in
  // the description and no list is given.
  e.push_back({kCodeKeyword, u"function", u"Объявление функции. Например: function MyFunc(a,b,c) {...}", {}});
  e.push_back({kCodeKeyword, u"var", u"Объявление локальной переменной", {}});
  e.push_back({kCodeKeyword, u"this", u"Указатель на экземпляр собственного класса", {}});
  e.push_back({kCodeKeyword, u"null", u"Значение null", {}});
  // Constants.
  e.push_back({kCodeConstant, u"true", u"ПРАВДА", {}});
  e.push_back({kCodeConstant, u"false", u"ЛОЖЬ", {}});
  e.push_back({kCodeConstant, u"PI", u"Число ПИ (float)", {}});
  e.push_back({kCodeConstant, u"dT", u"Шаг расчета в секундах (float)", {}});
  // Conversions.
  e.push_back({kCodeFunction, u"toBool", u"Преобразовать значение в логическое (bool)", {L{{kValue}}}});
  // The conversion functions share kValue and differ only in name and result type.
  e.push_back({kCodeFunction, u"toInt", u"Преобразовать значение в целое число (int)", {L{{kValue}}}});
  e.push_back({kCodeFunction, u"toInt64", u"Преобразовать значение в 64-битное целое число (int64)", {L{{kValue}}}});
  e.push_back({kCodeFunction, u"toFloat", u"Преобразовать значение в число с плавающей точкой (float)", {L{{kValue}}}});
  e.push_back({kCodeFunction, u"toString", u"Преобразовать значение в строку (string)", {L{{kValue}}}});
  // Keeps the argument name a of the conversions but needs its own description, because the value
  // is inspected here and not converted.
  e.push_back({kCodeFunction, u"typeof", u"Вернуть название типа значения (string)",
               {L{{A{u"a", u"значение, тип которого нужно узнать (любой тип)"}}}}});
  // Objects and arrays.
  e.push_back({kCodeFunction, u"object", u"Создать пустой объект", {L{}}});
  // Two lists stand for two ways to call the function: empty parentheses for an array of zero
  // length, or the elements themselves. Each list has its own description, shown in addition to
  // that of the entry.
  e.push_back({kCodeFunction, u"array", u"Создать массив (array)",
               {L{{}, u"Создать массив нулевой длины"},
                L{{A{u"item0", u"элемент 0 (любой тип)"}, A{u"item1", u"элемент 1 (любой тип)"},
                   A{u"...", u"прочие элементы (любой тип)"}},
                  u"Создать массив из перечисленных элементов"}}});
  e.push_back({kCodeFunction, u"count", u"Вернуть количество элементов массива (int)", {L{{kArr}}}});
  // The list has four arguments: the array, two sample values and the dots for the rest.
  e.push_back({kCodeFunction, u"array_push", u"Добавить значения в конец массива. Вернуть новую длину (int)",
               {L{{kArr, kItemValue0, kItemValue1, kMoreValues}}}});
  e.push_back({kCodeFunction, u"array_pop", u"Удалить последний элемент массива и вернуть его", {L{{kArr}}}});
  e.push_back({kCodeFunction, u"array_shift", u"Удалить первый элемент массива и вернуть его", {L{{kArr}}}});
  // The number of values comes before the values, unlike array_push: two values are inserted with
  // n equal to 2, followed by both. The second list leaves the values out and describes inserting
  // n empty elements.
  e.push_back({kCodeFunction, u"array_unshift", u"Вставить значения в начало массива",
               {L{{kArr, A{u"n", u"количество вставляемых значений (int)"}, kItemValue0, kMoreValues}},
                L{{kArr, A{u"n", u"количество вставляемых пустых элементов (int)"}}}}});
  // The last two lists both have four arguments and differ only in the last one, a single value or
  // an array of values, so the number of arguments does not identify a list.
  e.push_back({kCodeFunction, u"array_splice", u"Удалить часть массива и вставить на ее место новые значения",
               {L{{kArr, kArrOfs}}, L{{kArr, kArrOfs, kArrLen}},
                L{{kArr, kArrOfs, kArrLen, A{u"newValue", u"вставляемое значение (любой тип)"}}},
                L{{kArr, kArrOfs, kArrLen, A{u"values", u"массив вставляемых значений (array)"}}}}});
  e.push_back({kCodeFunction, u"array_slice", u"Вернуть часть массива (array)",
               {L{{kArr, kArrOfs}}, L{{kArr, kArrOfs, kArrLen}}}});
  e.push_back({kCodeFunction, u"array_compare", u"Сравнить два массива поэлементно (bool)",
               {L{{A{u"arr1", u"первый массив (array)"}, A{u"arr2", u"второй массив (array)"}}}}});
  e.push_back({kCodeFunction, u"array_remove", u"Удалить из массива все элементы, равные перечисленным значениям",
               {L{{kArr, kItemValue0, kItemValue1, kMoreValues}}}});
  // One list object serves both spellings below; each entry receives its own copy.
  const L indexOf{{kArr, A{u"value", u"искомое значение (любой тип)"}}};
  e.push_back({kCodeFunction, u"array_indexOf", kIndexOfText, {indexOf}});
  e.push_back({kCodeFunction, u"array_index_of", kIndexOfText, {indexOf}});
  // Takes the same arguments as array_push, so only the descriptions tell the reader which one
  // skips values already present.
  e.push_back({kCodeFunction, u"array_push_if_not_exists", u"Добавить в конец массива значения, которых в нем еще нет",
               {L{{kArr, kItemValue0, kItemValue1, kMoreValues}}}});
  // Binary data.
  e.push_back({kCodeFunction, u"binary", u"Создать бинарные данные (binary)",
               {L{{}, u"Создать бинарные данные нулевой длины"},
                L{{kBinSize}, u"Создать бинарные данные заданного размера"}}});
  // The binary value comes first in these functions, then the offset or size in bytes.
  e.push_back({kCodeFunction, u"set_bin_size", u"Изменить размер бинарных данных", {L{{kBin, kBinSize}}}});
  e.push_back({kCodeFunction, u"get_bin_size", u"Вернуть размер бинарных данных в байтах (int)", {L{{kBin}}}});
  e.push_back({kCodeFunction, u"get_bin_byte", u"Вернуть байт бинарных данных по смещению (int)",
               {L{{kBin, kBinOfs}}}});
  // The lists fall into two groups by the third argument: with a buffer, the bytes are copied
  // there, optionally with an offset and size; with a type string, one value is read, optionally
  // with a size.
  e.push_back({kCodeFunction, u"get_bin", u"Прочитать часть бинарных данных в буфер или одно значение заданного типа",
               {L{{kBin, kBinOfs, kDst}}, L{{kBin, kBinOfs, kDst, kDstOfs}},
                L{{kBin, kBinOfs, kDst, kDstOfs, kBinSize}},
                L{{kBin, kBinOfs, kBinType}}, L{{kBin, kBinOfs, kBinType, kBinSize}}}});
  // In the typed form the value stands third and the type fourth, whereas get_bin has the type
  // third. That gives two lists of four arguments here, one with a source offset at the end and
  // one with a type.
  e.push_back({kCodeFunction, u"set_bin", u"Записать в бинарные данные буфер или одно значение заданного типа",
               {L{{kBin, kBinOfs, kSrc}}, L{{kBin, kBinOfs, kSrc, kSrcOfs}},
                L{{kBin, kBinOfs, kSrc, kSrcOfs, kBinSize}},
                L{{kBin, kBinOfs, A{u"value", u"записываемое значение (int, float или string)"}, kBinType}}}});
  // Devices.
  e.push_back({kCodeFunction, u"Read", u"Чтение с виртуального устройства",
               {L{{kDev}, u"Вернуть количество байт в приемном буфере устройства dev"},
                L{{kDev, kDst},
                  u"Прочитать с устройства все данные в указаанный приемный буфер. Вернуть кол-во прочитанных байт"},
                L{{kDev, kDst, kReadOfs},
                  u"Прочитать с устройства все данные в указаанный приемный буфер в смещение ofs. Вернуть кол-во "
                  u"прочитанных байт"},
                L{{kDev, kDst, kReadOfs, kReadSize},
                  u"Прочитать с устройства size байт в указаанный приемный буфер в смещение ofs, ожидая прихода size "
                  u"байт. Вернуть кол-во прочитанных байт"},
                L{{kDev, A{u"type", u"Тип данных (string), например: \"byte\", \"int\" и т.д."}},
                  u"Прочитать с устройства одно значение в указанном формате, ожидая прихода требуемого количества "
                  u"байт. Вернуть прочитанные данные"},
                L{{kDev, A{u"type", u"Тип данных (string). Должно быть \"string\"."}},
                  u"Прочитать с устройства строку до символа переноса строки, ожидая прихода требуемого количества "
                  u"байт. Вернуть прочитанную строку"},
                L{{kDev, A{u"type", u"Тип данных (string). Должно быть \"string\""}, kReadSize},
                  u"Прочитать с устройства строку из size байт, ожидая прихода требуемого количества байт. Вернуть "
                  u"прочитанную строку"}}});
  // The first five lists grow by one argument each, from two to six, because the later settings
  // are optional from the right. The last list goes straight from six to eight, as both logic
  // levels are given together.
  e.push_back({kCodeFunction, u"OpenUART", u"Открыть виртуальное UART-устройство и вернуть дескриптор устройства",
               {L{{kRx, kTx}}, L{{kRx, kTx, kBaud}}, L{{kRx, kTx, kBaud, kDataBits}},
                L{{kRx, kTx, kBaud, kDataBits, kStopBits}}, L{{kRx, kTx, kBaud, kDataBits, kStopBits, kParity}},
                L{{kRx, kTx, kBaud, kDataBits, kStopBits, kParity, kLevel0, kLevel1}}}});
  e.push_back({kCodeFunction, u"Close", u"Закрытие виртуального устройства", {L{{kDev}}}});
  e.push_back({kCodeFunction, u"set_bin_byte", u"Записать байт в бинарные данные по смещению",
               {L{{kBin, kBinOfs, A{u"value", u"значение байта (int)"}}}}});
  // Without a length the list ends at the offset; the length is a number of bytes, not an end
  // position.
  e.push_back({kCodeFunction, u"bin_subrange", u"Вернуть часть бинарных данных (binary)",
               {L{{kBin, kBinOfs}}, L{{kBin, kBinOfs, kBinLen}}}});
  e.push_back({kCodeFunction, u"bin_to_array", u"Преобразовать бинарные данные в массив байт (array)", {L{{kBin}}}});
  // Strings.
  e.push_back({kCodeFunction, u"strlen", u"Вернуть длину строки (int)", {L{{kString}}}});
  e.push_back({kCodeFunction, u"strpos", u"Вернуть позицию подстроки в строке или -1 (int)",
               {L{{kString, A{u"subString", u"искомая подстрока (string)"}}}}});
  // The separator comes first and the string second, the reverse of join, where the array precedes
  // the separator.
  e.push_back({kCodeFunction, u"split", u"Разбить строку на части по разделителю (array)",
               {L{{A{u"splitter", u"разделитель (string)"}, A{u"s", u"разбиваемая строка (string)"}}}}});
  // These two are local constants because only the two WordCase lists use them.
  const A count{u"n", u"Количество (int)"};
  const A one{u"one", u"падеж, для количества 1 (string)"};
  // The four-argument list has separate word forms for the quantities 1, 2 and 5, as Russian
  // needs; the three-argument list has just one form for 1 and one for many.
  e.push_back({kCodeFunction, u"WordCase", u"Выбрать правильный падеж в зависимости от количества (string)",
               {L{{count, one, kTwoOf1, A{u"five", u"падеж, для количества 5 (string)"}}},
                L{{count, one, A{u"two", u"падеж, если много (string)"}}}}});
  e.push_back({kCodeFunction, u"join", u"Соединить элементы массива в строку через разделитель (string)",
               {L{{kArr, A{u"splitter", u"разделитель (string)"}}}}});
  // The character comes back as a string here and as a numeric code from getCodeAt; the arguments
  // are the same.
  e.push_back({kCodeFunction, u"getCharAt", u"Вернуть символ строки по индексу (string)", {L{{kString, kIndex}}}});
  e.push_back({kCodeFunction, u"getCodeAt", u"Вернуть код символа строки по индексу (int)", {L{{kString, kIndex}}}});
  // The optional third argument is a count of characters, not the index of the last one.
  e.push_back({kCodeFunction, u"substring", u"Вернуть часть строки (string)",
               {L{{kString, kStart}}, L{{kString, kStart, A{u"len", u"количество символов (int)"}}}}});
  e.push_back({kCodeFunction, u"trim", u"Удалить пробелы в начале и в конце строки (string)", {L{{kString}}}});
  e.push_back({kCodeFunction, u"trimleft", u"Удалить пробелы в начале строки (string)", {L{{kString}}}});
  e.push_back({kCodeFunction, u"trimright", u"Удалить пробелы в конце строки (string)", {L{{kString}}}});
  // The pattern precedes the string, so the shared string argument stands second here.
  e.push_back({kCodeFunction, u"match", u"Проверить, подходит ли строка под шаблон (bool)",
               {L{{A{u"pattern", u"шаблон (string)"}, kString}}}});
  // Shared by the two replace lists below, of which the shorter has no replacement argument.
  const A from{u"from", u"заменяемая подстрока (string)"};
  e.push_back({kCodeFunction, u"replace", u"Заменить в строке все вхождения подстроки (string)",
               {L{{kString, from, A{u"to", u"подстрока для замены (string)"}}}, L{{kString, from}}}});
  // Two names for one operation, with a common description and the same argument.
  e.push_back({kCodeFunction, u"upcase", kUpcaseText, {L{{kString}}}});
  e.push_back({kCodeFunction, u"uppercase", kUpcaseText, {L{{kString}}}});
  e.push_back({kCodeFunction, u"OneOf", u"Вернуть одно из перечисленных значений, выбранное случайно",
               {L{{kItemValue0, kItemValue1, kMoreValues}}}});
  // Mathematics.
  e.push_back(MathOfX(u"abs", kAbsText));
  // The second name for the absolute value; both entries use kAbsText.
  e.push_back(MathOfX(u"fabs", kAbsText));
  e.push_back(MathOfX(u"sin", u"Синус угла в радианах (float)"));
  e.push_back(MathOfX(u"cos", u"Косинус угла в радианах (float)"));
  e.push_back(MathOfX(u"tan", u"Тангенс угла в радианах (float)"));
  e.push_back(MathOfX(u"asin", u"Арксинус, в радианах (float)"));
  e.push_back(MathOfX(u"acos", u"Арккосинус, в радианах (float)"));
  e.push_back(MathOfX(u"atan", u"Арктангенс, в радианах (float)"));
  // Takes the ordinate before the abscissa, so it has two arguments of its own and cannot be built
  // by MathOfX.
  e.push_back({kCodeFunction, u"atan2", u"Арктангенс y/x с учетом четверти, в радианах (float)",
               {L{{A{u"y", u"ордината (float)"}, A{u"x", u"абсцисса (float)"}}}}});
  e.push_back(MathOfX(u"log", u"Натуральный логарифм (float)"));
  e.push_back(MathOfX(u"exp", u"Экспонента (float)"));
  e.push_back(MathOfX(u"sqrt", u"Квадратный корень (float)"));
  e.push_back({kCodeFunction, u"sqr", u"Квадрат числа (float)", {L{{kX}}, L{{kX}}}});
  e.push_back({kCodeFunction, u"pow", u"Возвести число в степень (float)",
               {L{{A{u"a", u"основание (float)"}, A{u"b", u"показатель степени (float)"}}}}});
  // Written out in full because its argument is an angle in radians named a, while MathOfX would
  // label it as plain x.
  e.push_back({kCodeFunction, u"lead", u"Привести угол к диапазону от -ПИ до ПИ (float)",
               {L{{A{u"a", u"угол в радианах (float)"}}}}});
  e.push_back(MathOfX(u"floor", u"Округлить вниз до целого (float)"));
  e.push_back(MathOfX(u"ceil", u"Округлить вверх до целого (float)"));
  e.push_back(MathOfX(u"round", u"Округлить до ближайшего целого (float)"));
  // The two integer forms treat the upper bound differently: rand(6) is described as giving 0 to
  // 5, since n is excluded, and rand(1, 6) as giving 1 to 6, since max is included.
  e.push_back({kCodeFunction, u"rand", u"Случайное число",
               {L{{}, u"Случайное число в диапазоне от 0 до 1 (float)"},
                L{{A{u"n", u"верхняя граница (int)"}},
                  u"Случайное число в диапазоне от 0 до n (не включительно) (int)"},
                L{{A{u"min", u"нижняя граница (int)"}, A{u"max", u"верхняя граница (int)"}},
                  u"Случайное число в диапазоне от min до max (включительно) (int)"}}});
  // Time, synchronisation, files and output.
  e.push_back({kCodeFunction, u"SetTimer",
               u"Установить таймер, выполняющий заднный код через определенные промежутки виртуального времени. "
               u"Вернуть идентификатор таймера (int)",
               {L{{A{u"code", u"строка выполняемого кода (string). Код пишется в кавычках!!!"},
                   A{u"interval", u"интервал выполнения в секундах (float)"}}}}});
  // This entry and ClearTimer carry the same description, and both take the identifier that
  // SetTimer returns.
  e.push_back({kCodeFunction, u"KillTimer", u"Удалить таймер",
               {L{{A{u"timerID", u"идентификатор таймера (int), полученный с помощью SetTimer"}}}}});
  e.push_back({kCodeFunction, u"ClearTimer", u"Удалить таймер",
               {L{{A{u"timerID", u"идентификатор таймера, полученный с помощью SetTimer"}}}}});
  // Both spellings share one text, which also says that the pause synchronises with the scheme.
  e.push_back({kCodeFunction, u"Sleep", kSleepText, {L{{kDuration}}}});
  e.push_back({kCodeFunction, u"sleep", kSleepText, {L{{kDuration}}}});
  // L{} makes this a call with an empty argument list, unlike the keywords above, which have no
  // list.
  e.push_back({kCodeFunction, u"time", u"Возвращает виртуальное время схемы с момента запуска в секундах (float)",
               {L{}}});
  e.push_back({kCodeFunction, u"sync", kSyncText, {L{}}});
  e.push_back({kCodeFunction, u"Sync", kSyncText, {L{}}});
  e.push_back({kCodeFunction, u"include", u"Подключить файл кода из папки \"iscripts\"",
               {L{{A{u"fileName",
                     u"имя файла (обычно с расширением \"*.i\". Если не указывать путь, то путь задается "
                     u"относительно папки \"iscripts\"."}}}}});
  e.push_back({kCodeFunction, u"print", u"Вывести к консоль", {L{{kPrint0, kPrint1, kPrintMore}}}});
  e.push_back({kCodeFunction, u"show", u"Вывести к консоль все поля объекта, массива или значения",
               {L{{A{u"obj", u"Выводимый в консоль объект, массив или значение"}}}}});
  return e;
}

// Copies one fixed entry, with all its lists, into the collection used for completion. The
// collection makes the entry and the lists; this function only fills in what the table gives.
void AddEntry(CodeIdentifiers& entries, const ReferenceEntry& fixed) {
  CodeIdentifiers::Identifier* entry = entries.AddIdentifier(fixed.kind, fixed.name, fixed.description);
  for (const ReferenceList& fixedList : fixed.lists) {
    // The argument count is passed when the list is made, so the loop below can assign by index. A
    // list with zero arguments is still added, which keeps a function such as time callable with
    // empty parentheses.
    CodeIdentifiers::ArgumentList* list =
        entries.AddArgumentList(entry, static_cast<int32_t>(fixedList.arguments.size()));
    // A null description is skipped, so the field keeps whatever value the new list came with.
    if (fixedList.description) list->description = fixedList.description;
    // Copied without a condition, as each fixed list has a separator, either the default or the
    // semicolon of the for loop.
    list->separator = fixedList.separator;
    for (size_t i = 0; i < fixedList.arguments.size(); ++i) {
      // The name is assigned unchecked and so has to be given for each argument in the table; only
      // the description may be null, as in the condition of if.
      list->arguments[i].name = fixedList.arguments[i].name;
      if (fixedList.arguments[i].description) list->arguments[i].description = fixedList.arguments[i].description;
    }
  }
}

}  // namespace

// Hands out a reference to a single table that lives until the program ends, so callers may keep
// pointers to its entries.
const std::vector<ReferenceEntry>& LanguageReference() {
  // The table is built on the first call and reused afterwards; C++ guarantees that this
  // initialisation runs once even if several threads arrive together.
  static const std::vector<ReferenceEntry> reference = BuildReference();
  return reference;
}

// Adds the fixed entries in table order, with the scheme's variables placed between the constants
// and the functions. A null variables pointer is allowed and adds only the fixed entries.
void AddLanguageReference(CodeIdentifiers& entries, const SchemeVariableTable* variables) {
  bool variablesAdded = false;
  for (const ReferenceEntry& fixed : LanguageReference()) {
    // True once, at the first function in the table, toBool. The flag stops the variables from
    // being added again at each later function; if the table had no function entry, they would not
    // be added at all.
    if (fixed.kind == kCodeFunction && !variablesAdded) {
      variablesAdded = true;
      // Walks the linked list from its first variable; a null table or an empty list ends the loop
      // at once. The variables get a common description and no argument lists.
      for (const SchemeVariable* v = variables ? variables->first : nullptr; v; v = v->next)
        entries.AddIdentifier(kCodeSchemeVariable, v->name, u"Переменная схемы");
    }
    // Runs for the first function as well, after the variables, so that entry is not lost.
    AddEntry(entries, fixed);
  }
}
