// Block parameters (see parameter.h): construction, evaluation, the range check and the record.
#include "model/parameter.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "model/block.h"
#include "model/expression.h"
#include "model/format.h"
#include "model/notifier.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

// Both int32 limits are exact as doubles, so a value clamped to them converts to int without
// overflow.
constexpr double kIntLow = static_cast<double>(std::numeric_limits<int32_t>::min());
constexpr double kIntHigh = static_cast<double>(std::numeric_limits<int32_t>::max());
constexpr char16_t kErrorCaption[] = u"Ошибка";
constexpr char16_t kCannotEvaluate[] = u"Выражение не может быть вычислено!";

SchemeVariableTable* VariablesOf(Block* block) { return block->scheme ? block->scheme->variables : nullptr; }

// The min-then-max clamp of the range (a reversed range ends at its maximum, as it always has).
double ClampToRange(double v, double minimum, double maximum) {
  // NaN fails both comparisons and comes back unchanged, so callers that need a number test for it
  // themselves. With a reversed range 10..5, a value of 7 is first raised to 10 and then cut to 5.
  if (minimum > v) v = minimum;
  if (v > maximum) v = maximum;
  return v;
}

// An int from a finite or infinite (never NaN) value: clamped to int32, rounded toward zero.
int ToInt(double v) { return static_cast<int>(std::trunc(ClampToRange(v, kIntLow, kIntHigh))); }

void ShowRangeMessage(const char16_t* format, const Parameter& p, const Block* block, double bound) {
  const char16_t* blockName = block->displayName ? block->displayName : u"";
  // The last specifier of the format must match the kind: %g for a double parameter, %d for an int
  // one, whose bound is converted before it is passed.
  std::u16string text = p.kind == PARAM_DOUBLE ? FormatString(format, p.caption, blockName, bound)
                                               : FormatString(format, p.caption, blockName, ToInt(bound));
  ShowError(text.c_str(), kErrorCaption);
}

}  // namespace

Parameter::Parameter(Block* block, int32_t parameterKind, const char16_t* captionText, void* valuePointer)
    : kind(parameterKind), value(valuePointer), caption(captionText) {
  // Walking the address of each link lets an empty list and a filled one be extended by the same
  // assignment.
  Parameter** tail = &block->firstParameter;
  while (*tail) tail = &(*tail)->next;
  *tail = this;
}

Parameter::~Parameter() { std::free(text); }

Parameter* Parameter::InitDouble(Block* block, const char16_t* caption, double* value, double min, double max,
                                 double step) {
  Parameter* p = new (std::nothrow) Parameter(block, PARAM_DOUBLE, caption, value);
  if (!p) return nullptr;
  p->minimum = min;
  p->maximum = max;
  p->step = step;
  // Needs the kind and value pointer set by the constructor. A non-finite starting value leaves
  // the text null.
  p->ToText();
  return p;
}

Parameter* Parameter::InitInt(Block* block, const char16_t* caption, int* value, int min, int max) {
  Parameter* p = new (std::nothrow) Parameter(block, PARAM_INT, caption, value);
  if (!p) return nullptr;
  p->minimum = min;
  p->maximum = max;
  p->ToText();
  return p;
}

Parameter* Parameter::InitChoice(Block* block, const char16_t* caption, int* value, const char16_t* choices) {
  Parameter* p = new (std::nothrow) Parameter(block, PARAM_INT, caption, value);
  // Setting the list is what turns the int into a choice: from here HasText is false, so Evaluate,
  // Check and ToText leave the value alone.
  if (p) p->choices = choices;
  return p;
}

Parameter* Parameter::InitBool(Block* block, const char16_t* caption, bool* value) {
  return new (std::nothrow) Parameter(block, PARAM_BOOL, caption, value);
}

int32_t Parameter::ChoiceCount() const {
  if (!choices || !*choices) return 0;
  int32_t lines = 0;
  const char16_t* c = choices;
  for (; *c; ++c)
    if (*c == u'\n') ++lines;
  // The early return for an empty list guarantees that c[-1] exists. "a\nb" has one newline and an
  // unfinished last line, giving 2; "a\nb\n" has two newlines and also gives 2.
  return c[-1] == u'\n' ? lines : lines + 1;
}

void Parameter::SetText(const char16_t* newText) {
  // The copy is made before the old text is freed, so newText may point at the current text. An
  // empty text is stored as null.
  char16_t* copy = newText && *newText ? CopyString(newText) : nullptr;
  std::free(text);
  text = copy;
}

void Parameter::Evaluate(Block* block) {
  if (!HasText()) return;
  double v = EvaluateRealOrNaN(TextOrEmpty(), VariablesOf(block));
  if (kind == PARAM_DOUBLE) {
    if (!std::isnan(v) && minimum != maximum) v = ClampToRange(v, minimum, maximum);
    *DoubleValue() = v;
    return;
  }
  // An int has no NaN, so the member keeps its last value, while the double branch above stores
  // the NaN.
  if (std::isnan(v)) return;
  *IntValue() = ToInt(minimum != maximum ? ClampToRange(v, minimum, maximum) : v);
}

// A failed check still changes a double: the member receives the evaluated value, then the bound
// it crossed. An int member is written only after every test has passed.
bool Parameter::Check(Block* block) {
  if (!HasText()) return true;
  double v = EvaluateRealExpression(TextOrEmpty(), VariablesOf(block));
  if (kind == PARAM_DOUBLE) *DoubleValue() = v;
  if (g_expressionErrorText) {
    // An int text that cannot be evaluated is reported like a double one, not range-checked as 0.
    ShowError(g_expressionErrorText, kErrorCaption);
    return false;
  }
  if (kind == PARAM_DOUBLE) {
    double* target = DoubleValue();
    if (minimum == maximum) return true;
    if (v < minimum) {
      *target = minimum;
      ShowRangeMessage(u"Параметр \"%s\" блока \"%s\" не может быть меньше %g!", *this, block, minimum);
      return false;
    }
    if (v > maximum) {
      *target = maximum;
      ShowRangeMessage(u"Параметр \"%s\" блока \"%s\" не может быть больше %g!", *this, block, maximum);
      return false;
    }
    return true;
  }
  if (std::isnan(v)) {  // never converted to an int
    ShowError(kCannotEvaluate, kErrorCaption);
    return false;
  }
  // The bounds are compared before the fraction is dropped: with a maximum of 10, a text worth
  // 10.5 is refused here, whereas Evaluate clamps it to 10 without a message.
  if (minimum != maximum) {
    if (v < minimum) {
      ShowRangeMessage(u"Параметр \"%s\" блока \"%s\" не может быть меньше %d!", *this, block, minimum);
      return false;
    }
    if (v > maximum) {
      ShowRangeMessage(u"Параметр \"%s\" блока \"%s\" не может быть больше %d!", *this, block, maximum);
      return false;
    }
  }
  *IntValue() = ToInt(v);
  return true;
}

void Parameter::ToText() {
  if (kind == PARAM_DOUBLE) {
    double v = *DoubleValue();
    if (!std::isfinite(v)) return;  // a run-time spelling of NaN would read back as a variable
    char16_t buffer[kNumberBufferSize];
    SetText(FormatParameterNumber(v, buffer));
  } else if (HasText()) {
    char16_t buffer[kNumberBufferSize];
    FormatText(buffer, kNumberBufferSize, u"%d", *IntValue());
    SetText(buffer);
  }
}

bool Parameter::UsesName(const char16_t* name) const { return HasText() && text && ExpressionUsesName(text, name); }

bool Parameter::Save(CStream* stream) const {
  // The kind is tested first, so a switch that was given two choice texts is still stored as one
  // byte. Load must branch in the same order to read the record back.
  if (kind == PARAM_BOOL) return stream->WriteByte(*BoolValue() ? 1 : 0);
  if (IsChoice()) return stream->WriteInt32(*IntValue());
  return stream->WriteWString(text);
}

bool Parameter::Load(CStream* stream) {
  if (kind == PARAM_BOOL) {
    uint8_t byte = 0;
    if (!stream->ReadByte(byte)) return false;
    *BoolValue() = byte != 0;
    return true;
  }
  if (IsChoice()) {
    int32_t index = 0;
    if (!stream->ReadInt32(index)) return false;
    *IntValue() = index >= 0 && index < ChoiceCount() ? index : 0;
    return true;
  }
  // Reading into a local keeps the old text when the read fails. On success the parameter takes
  // over the buffer, which is later released with std::free. Only the text changes here; the
  // member keeps its value until Evaluate or Check runs.
  char16_t* loaded = nullptr;
  if (!stream->ReadWString(loaded)) return false;
  std::free(text);
  text = loaded;
  return true;
}

}  // namespace blk
