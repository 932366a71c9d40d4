// Typed numbers outside spin edits: the strict reading and the refusal box.
#include "ui/typed_entry.h"

#include <string>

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
    NumberFieldRule rule;
    rule.wholeNumber = wholeNumber;
    FormatTypedNumberRefusal(message, kRefusalLength, text, notWhole, NumberFieldTakes(rule));
    GetUserDialogs().ShowMessage(owner, message, u"Ошибка", MB_ICONERROR);
    return false;
  }
  // The value acts as soon as it is taken: one no double holds is refused, not made another.
  const std::u16string unheld = UnheldNumberRefusal(read, text);
  if (!unheld.empty()) {
    GetUserDialogs().ShowMessage(owner, unheld.c_str(), u"Ошибка", MB_ICONERROR);
    return false;
  }
  *value = read.value;
  return true;
}
