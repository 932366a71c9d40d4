// The clipboard block of one membership function, written and read without any window.
#include "fuzzy/mf_clipboard.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "model/format.h"
#include "model/text.h"

namespace fuzzy {

namespace {

// Turns one membership function into a flat run of bytes and back. The writer emits the type name,
// a zero and the bits of each parameter; the reader looks for that zero, has the factory make a
// function of the named kind, fits it to the system's inputs and then overwrites its parameters
// row by row. Until the reader returns the function it owns it, so each failure after creation
// deletes it before refusing.
constexpr size_t kRowBytes = 8;

// Shifting out the low byte first fixes the byte order whatever the machine: 1.0, with bits
// 0x3FF0000000000000, becomes six zero bytes, then F0 and 3F.
void PutDouble(std::vector<uint8_t>& out, double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  for (size_t i = 0; i < kRowBytes; ++i) out.push_back(static_cast<uint8_t>(bits >> (8 * i)));
}

double GetDouble(const uint8_t* p) {
  uint64_t bits = 0;
  for (size_t i = 0; i < kRowBytes; ++i) bits |= static_cast<uint64_t>(p[i]) << (8 * i);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

constexpr char16_t kNoTypeName[] = u"Не удалось вставить функцию принадлежности: в буфере обмена нет названия её формы.";
constexpr char16_t kUnknownType[] = u"Не удалось вставить функцию принадлежности: форма \"%s\" неизвестна.";
constexpr char16_t kNoMemory[] = u"Не удалось вставить функцию принадлежности: не хватает памяти.";
constexpr char16_t kRowNotFinite[] =
    u"Не удалось вставить функцию принадлежности: параметр %d \"%s\" в буфере обмена не является конечным числом "
    u"(%s).";

// Null with the words, when there is somewhere to put them.
MembershipFunction* Refuse(std::u16string* refusal, std::u16string words) {
  if (refusal) *refusal = std::move(words);
  return nullptr;
}

// A row's caption as the parameter grid shows it, without the colon some end in.
std::u16string RowCaption(const MembershipFunction& f, int32_t row, const FuzzySystem& system) {
  char16_t buffer[kLabelLength];
  std::u16string caption = f.FormatLabel(row, system, buffer);
  if (!caption.empty() && caption.back() == u':') caption.pop_back();
  return caption;
}

}  // namespace

std::vector<uint8_t> WriteMFClipboardBlock(const MembershipFunction& function) {
  const char* type = function.GetTypeName();
  std::vector<uint8_t> out(type, type + std::strlen(type));
  out.push_back(0);
  for (int32_t k = 0; k < function.parameterCount; ++k) PutDouble(out, *function.parameters[k].value);
  return out;
}

MembershipFunction* ReadMFClipboardBlock(const uint8_t* data, size_t size, const FuzzySystem& system,
                                         std::u16string* refusal) {
  if (!data) return Refuse(refusal, size ? kMFClipboardNoData : kNoTypeName);  // an empty block has no name
  // The search is bounded by the block and by the longest name plus its zero; a zero found here
  // also lets data serve as a C string below.
  size_t reach = size < static_cast<size_t>(kFisTypeNameLength) + 1 ? size : kFisTypeNameLength + 1;
  const void* end = std::memchr(data, 0, reach);
  if (!end) return Refuse(refusal, kNoTypeName);
  size_t nameLength = static_cast<const uint8_t*>(end) - data;
  MembershipFunction* f = CreateMembershipFunction(reinterpret_cast<const char*>(data));
  if (!f) {
    std::u16string name;
    for (size_t i = 0; i < nameLength; ++i) name += Cp1251ByteToWide(data[i]);
    return Refuse(refusal, FormatString(kUnknownType, name.c_str()));
  }
  // Must come before the rows are counted: a linear Sugeno function gets its weight rows here.
  if (!f->AdaptToInputs(system)) {
    delete f;
    return Refuse(refusal, kNoMemory);
  }
  // A trailing partial row is dropped: a 40-byte block named pimmf gives (40 - 5 - 1) / 8 = 4 rows
  // with two bytes left over. Rows the block lacks keep their values from creation.
  size_t rows = (size - nameLength - 1) / kRowBytes;
  if (rows > static_cast<size_t>(f->parameterCount)) rows = static_cast<size_t>(f->parameterCount);
  for (size_t k = 0; k < rows; ++k) {
    double value = GetDouble(data + nameLength + 1 + kRowBytes * k);
    if (!std::isfinite(value)) {
      char16_t number[kNumberBufferSize];
      // Worded before the delete, since the caption is read from f.
      std::u16string words = FormatString(kRowNotFinite, static_cast<int>(k + 1),
                                          RowCaption(*f, static_cast<int32_t>(k), system).c_str(),
                                          FormatDouble(value, number, -1));
      delete f;
      return Refuse(refusal, std::move(words));
    }
    *f->parameters[k].value = value;
  }
  return f;
}

}  // namespace fuzzy
