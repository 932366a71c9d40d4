// Typed numbers outside spin edits: the strict reading and the refusal box.
#include "ui/typed_entry.h"

#include <cmath>
#include <limits>

#include "model/typed_number.h"
#include "ui/user_dialogs.h"

namespace {

// The refusal with the typed text, cut to fit.
constexpr size_t kRefusalLength = 160;

}  // namespace

bool TakeTypedNumber(HWND owner, const char16_t* text, bool wholeNumber, double* value, bool emptyRefused) {
  const TypedNumber read = ReadTypedNumber(text);
  if (read.kind == TypedNumberKind::kEmpty) {
    if (emptyRefused)
      GetUserDialogs().ShowMessage(owner, wholeNumber ? kEmptyWholeNumberMessage : kEmptyNumberMessage, u"Ошибка",
                                   MB_ICONERROR);
    return false;
  }
  const bool notWhole = wholeNumber && read.kind == TypedNumberKind::kNumber && !IsWholeNumber(read.value);
  if (read.kind == TypedNumberKind::kNotANumber || notWhole) {
    char16_t message[kRefusalLength];
    FormatTypedNumberRefusal(message, kRefusalLength, text, notWhole);
    GetUserDialogs().ShowMessage(owner, message, u"Ошибка", MB_ICONERROR);
    return false;
  }
  *value = std::isinf(read.value) ? std::copysign(std::numeric_limits<double>::max(), read.value) : read.value;
  return true;
}
