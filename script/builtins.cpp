// Built-in library: registration, the helpers every built-in shares, conversions, objects and the
// array family.
#include "script/builtins.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace script_builtins {

// Allocation goes through nothrow new, so running out of memory shows up as a null cell and a
// raised errorFlag, not as an exception. A caller must test the cell before writing to it. The
// fresh cell reads as null, which is why the built-ins here can hand it back untouched to answer
// missing or unsuitable arguments.
ScriptValue* NewResult(CScriptEngine* engine) {
  ScriptValue* result = new (std::nothrow) ScriptValue(engine);
  if (!result) engine->errorFlag = true;
  return result;
}

// The pointer returned belongs either to the value or to the caller's buffer, so it must not
// outlive them. A string bypasses the buffer and is therefore not cut to its size.
const char* TextReading(const ScriptValue* value, char (&buffer)[script_limits::kValueTextBuffer]) {
  if (value->kind == SCRIPT_STRING) return value->GetText();
  return value->ToText(buffer, sizeof buffer);
}

std::string TextCopy(const ScriptValue* value, bool* present) {
  if (value->kind == SCRIPT_STRING) {
    // A string value can hold no text at all. The copy is then empty, just as for "", and
    // `present` is what tells the two apart.
    if (present) *present = value->GetText() != nullptr;
    // Copying by stored length keeps zero bytes inside a string, which a copy from the bare
    // pointer would stop at.
    return value->GetText() ? std::string(value->GetText(), value->GetTextLength()) : std::string();
  }
  char buffer[script_limits::kValueTextBuffer];
  if (present) *present = true;
  return value->ToText(buffer, sizeof buffer);
}

Range NormaliseRange(int64_t length, int64_t start, int64_t count) {
  if (start < 0) start += length;
  // This runs after the negative start has been resolved, so "to the end" is measured from the
  // real position: length 5, start -2, count 0 gives start 3, count 2 and the range [3, 5).
  if (count == 0) count = length - start;
  const int64_t end = start + count;
  // Ordering the two ends is what makes a negative count work: start 5 with count -2 gives end 3
  // and so the range [3, 5). Clamping comes afterwards and can leave lo >= hi, for example lo 10
  // and hi 5 for start 10, count 2 in a length of 5. Callers must treat that as empty before they
  // subtract or index.
  Range range{std::min(start, end), std::max(start, end)};
  if (range.lo < 0) range.lo = 0;
  if (range.hi > length) range.hi = length;
  return range;
}

ScriptValue* Count(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  const ScriptValue* value = arguments[0];
  // Kinds other than string, binary and array match no branch and leave the result null, while a
  // binary or array value without storage counts as 0.
  if (value->kind == SCRIPT_STRING) result->SetInt(static_cast<int32_t>(value->GetTextLength()));
  else if (value->kind == SCRIPT_BINARY) result->SetInt(value->payload.binary ? value->payload.binary->size : 0);
  else if (value->kind == SCRIPT_ARRAY) result->SetInt(value->payload.array ? value->payload.array->length : 0);
  return result;
}

}  // namespace script_builtins

using script_builtins::NewResult;
using script_builtins::ArrayLengthRequest;

namespace {

// An empty slot reads as the null value.
const ScriptValue& Element(const ScriptArray* array, int32_t index) {
  // One shared constant cell, built without an engine, stands in for empty slots, so a search
  // needs no allocation per slot. It is handed out by const reference because changing it would
  // change what every empty slot reads as.
  static const ScriptValue null(nullptr, SCRIPT_NULL);
  const ScriptValue* cell = array->Get(index);
  return cell ? *cell : null;
}

int32_t IndexOf(const ScriptArray* array, const ScriptValue* value) {
  // The search is linear and stops at the first match, so with duplicates the lowest index wins.
  // Going through Element lets a search for null be compared with empty slots too.
  for (int32_t i = 0; i < array->length; ++i)
    if (value->Equals(&Element(array, i))) return i;
  return -1;
}

// A new array value on the engine's list, reference count 1 held by `result`.
ScriptArray* NewArray(CScriptEngine* engine, ScriptValue* result) {
  ScriptArray* array = new (std::nothrow) ScriptArray(engine);
  if (!array) {
    engine->errorFlag = true;
    return nullptr;
  }
  // The array is attached before the caller sizes or fills it, so on a later failure the caller
  // can just return `result` and the array still has a holder.
  result->SetArray(array);
  return array;
}

ScriptValue* ToBool(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  // Called without an argument, this conversion and the three after it leave the result null
  // instead of choosing a zero or false.
  if (result && count > 0) result->SetBool(arguments[0]->ToBool());
  return result;
}

ScriptValue* ToInt(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 0) result->SetInt(arguments[0]->ToInt());
  return result;
}

ScriptValue* ToInt64(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 0) result->SetInt64(arguments[0]->ToInt64());
  return result;
}

ScriptValue* ToFloat(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  // The value is stored as a double, whatever the script-side name toFloat suggests.
  if (result && count > 0) result->SetDouble(arguments[0]->ToDouble());
  return result;
}

ScriptValue* ToString(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 1) return result;
  const ScriptValue* value = arguments[0];
  if (value->kind == SCRIPT_STRING) {
    // A string without text stays a string without text; it does not turn into "" or into the null
    // value.
    if (!value->GetText()) result->SetString(nullptr);
    else if (!result->SetStringBytes(value->GetText(), value->GetTextLength())) engine->Error("Can't alloc memory for string!");
    return result;
  }
  // Other kinds are written into a local buffer first, so their text is limited to what
  // kValueTextBuffer holds.
  char buffer[script_limits::kValueTextBuffer];
  result->SetString(value->ToText(buffer, sizeof buffer));
  return result;
}

ScriptValue* TypeOf(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result && count > 0) result->SetString(ScriptKindName(arguments[0]->kind));
  return result;
}

ScriptValue* Object(CScriptEngine* engine, ScriptValue**, int) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  CScriptObject* object = new (std::nothrow) CScriptObject(engine);
  if (!object) engine->errorFlag = true;
  else result->SetObject(object);
  return result;
}

// Builds an array from the arguments themselves: array(5) has one element, 5, not five slots.
// Elements are copies, so later changes to an argument's own cell do not reach the array.
ScriptValue* Array(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  ScriptArray* array = NewArray(engine, result);
  if (!array) return result;
  if (!array->SetLength(count)) {
    engine->errorFlag = true;
    return result;
  }
  for (int i = 0; i < count; ++i) array->slots[i] = arguments[i]->Copy();
  return result;
}

// The array in the first argument when there are at least `minimum` arguments, else null.
ScriptArray* ArrayArgument(ScriptValue** arguments, int count, int minimum) {
  // The count is tested first because arguments[0] may be read only when there is at least one
  // argument; callers pass a minimum of 1 or 2. A null answer covers a wrong kind as well as an
  // array value without storage.
  if (count < minimum || arguments[0]->kind != SCRIPT_ARRAY) return nullptr;
  return arguments[0]->payload.array;
}

ScriptValue* ArrayPush(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  const int32_t old = array->length;
  // The sum is formed in 64 bits and checked against the limit before SetLength gets its 32-bit
  // value, so a huge request cannot wrap round to a small length.
  if (int64_t(old) + (count - 1) > script_limits::kMaxArrayLength || !array->SetLength(old + count - 1)) {
    engine->errorFlag = true;
    return result;
  }
  // Argument 1 goes to the first new slot: with old length 3 and two values, slots 3 and 4 are
  // filled and the result is 5.
  for (int i = 1; i < count; ++i) array->slots[old + i - 1] = arguments[i]->Copy();
  result->SetInt(array->length);
  return result;
}

// Takes the cell at `index` out of the array (the others close up) and returns it, or a new null
// value for an empty array or slot.
ScriptValue* TakeElement(CScriptEngine* engine, ScriptValue** arguments, int count, bool first) {
  // No result cell is made up front here, because the removed cell itself becomes the result.
  // Ownership passes from the array to the caller without a copy.
  ScriptArray* array = ArrayArgument(arguments, count, 1);
  if (!array || array->length == 0) return new (std::nothrow) ScriptValue(engine);
  const int32_t n = array->length;
  ScriptValue* cell;
  if (first) {
    cell = array->slots[0];
    std::memmove(array->slots, array->slots + 1, sizeof(ScriptValue*) * size_t(n - 1));
  } else {
    cell = array->slots[n - 1];
  }
  // After the move the last slot still holds a pointer that is now also one place lower, or, for a
  // pop, the very cell being returned. It must be emptied before SetLength drops it, or the shrink
  // would act on a cell still in use.
  array->slots[n - 1] = nullptr;
  array->SetLength(n - 1);
  return cell ? cell : new (std::nothrow) ScriptValue(engine);
}

ScriptValue* ArrayPop(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return TakeElement(engine, arguments, count, false);
}

ScriptValue* ArrayShift(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return TakeElement(engine, arguments, count, true);
}

ScriptValue* ArrayUnshift(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  const int32_t old = array->length;
  const int added = count - 1;
  if (int64_t(old) + added > script_limits::kMaxArrayLength || !array->SetLength(old + added)) {
    engine->errorFlag = true;
    return result;
  }
  // The array must be grown first, since SetLength may replace the storage and the move needs the
  // extra room. With 3 elements and 2 added, slots 0 to 2 move to 2 to 4; the regions overlap,
  // hence memmove. The pointers left in slots 0 and 1 are duplicates and are overwritten without
  // being freed.
  std::memmove(array->slots + added, array->slots, sizeof(ScriptValue*) * size_t(old));
  for (int i = 0; i < added; ++i) array->slots[i] = arguments[i + 1]->Copy();
  result->SetInt(array->length);
  return result;
}

ScriptValue* ArrayIndexOf(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  // The result is -1 when the value is absent, but null when the first argument is not an array or
  // no value was given.
  if (result && array) result->SetInt(IndexOf(array, arguments[1]));
  return result;
}

ScriptValue* ArrayPushIfNotExists(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  for (int i = 1; i < count; ++i) {
    // The search runs again for each argument on the array as it has grown so far, so a value
    // passed twice is added once: [1] with 2, 2 becomes [1, 2].
    if (IndexOf(array, arguments[i]) >= 0) continue;
    const int32_t old = array->length;
    if (!array->SetLength(old + 1)) {
      engine->errorFlag = true;
      return result;
    }
    array->slots[old] = arguments[i]->Copy();
  }
  result->SetInt(array->length);
  return result;
}

ScriptValue* ArrayRemove(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  for (int i = 1; i < count; ++i) {
    // One argument removes one occurrence, the first: from [4, 7, 4] a single 4 leaves [7, 4], and
    // passing 4 twice leaves [7]. Values not found are skipped.
    const int32_t index = IndexOf(array, arguments[i]);
    if (index < 0) continue;
    const int32_t n = array->length;
    ScriptValue* cell = array->slots[index];
    std::memmove(array->slots + index, array->slots + index + 1, sizeof(ScriptValue*) * size_t(n - index - 1));
    array->slots[n - 1] = nullptr;
    array->SetLength(n - 1);
    // The cell is freed last, when the array no longer refers to it: the gap is closed, the spare
    // last slot emptied and the length reduced.
    if (cell) cell->Free();
  }
  result->SetInt(array->length);
  return result;
}

ScriptValue* ArrayCompare(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2 || arguments[0]->kind != SCRIPT_ARRAY || arguments[1]->kind != SCRIPT_ARRAY) return result;
  const ScriptArray* a = arguments[0]->payload.array;
  const ScriptArray* b = arguments[1]->payload.array;
  // An array value without storage counts as length 0 and so equals an empty array. The loop then
  // runs zero times, which keeps the null pointers from being used.
  const int32_t n = a ? a->length : 0;
  if (n != (b ? b->length : 0)) {
    result->SetBool(false);
    return result;
  }
  bool same = true;
  for (int32_t i = 0; i < n && same; ++i) {
    const ScriptValue* left = a->Get(i);
    const ScriptValue* right = b->Get(i);
    if (!left || !right) {
      // An empty slot matches another empty slot but not a cell, not even one that holds the null
      // value. This is stricter than IndexOf, which reads empty slots as null.
      same = !left && !right;
      continue;
    }
    // NotEqual leaves its outcome in the value it is called on, so it works on a copy; calling it
    // on `left` would overwrite the script's element.
    ScriptValue* copy = left->Copy();
    if (!copy) return nullptr;
    copy->NotEqual(right);
    same = !copy->ToBool();
    copy->Free();
  }
  result->SetBool(same);
  return result;
}

ScriptValue* ArraySlice(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  const script_builtins::Range range =
      script_builtins::NormaliseRange(array->length, arguments[1]->ToInt(), count > 2 ? arguments[2]->ToInt() : 0);
  // An empty range leaves the result null, not an empty array, so a script has to be ready for
  // both kinds.
  if (range.lo >= range.hi) return result;
  const ScriptArray* source = array;
  ScriptArray* slice = NewArray(engine, result);
  if (!slice) return result;
  if (!slice->SetLength(int32_t(range.hi - range.lo))) {
    engine->errorFlag = true;
    return result;
  }
  for (int64_t i = range.lo; i < range.hi; ++i) {
    const ScriptValue* cell = source->Get(int32_t(i));
    // Cells are copied, so the slice and the source do not share elements, and empty slots stay
    // empty.
    slice->slots[i - range.lo] = cell ? cell->Copy() : nullptr;
  }
  return result;
}

ScriptValue* ArraySplice(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptArray* array = ArrayArgument(arguments, count, 2);
  if (!result || !array) return result;
  int64_t n = array->length;
  script_builtins::Range range =
      script_builtins::NormaliseRange(n, arguments[1]->ToInt(), count > 2 ? arguments[2]->ToInt() : 0);
  // The inserted values are copied first: the fourth argument may share this very storage.
  std::vector<ScriptValue*> inserted;
  if (count > 3) {
    const ScriptValue* insert = arguments[3];
    if (insert->kind != SCRIPT_ARRAY) {
      inserted.push_back(insert->Copy());
    } else if (const ScriptArray* source = insert->payload.array) {
      for (int32_t i = 0; i < source->length; ++i) inserted.push_back(source->Get(i) ? source->Get(i)->Copy() : nullptr);
    }
  }
  auto fail = [&]() {
    // Until they are stored in the array the copies have no other owner, so each failure path has
    // to free them here.
    for (ScriptValue* cell : inserted)
      if (cell) cell->Free();
    engine->errorFlag = true;
    return result;
  };
  if (range.lo > n) {  // a start beyond the end: empty slots up to it
    if (!array->SetLength(ArrayLengthRequest(range.lo))) return fail();
    n = range.lo;
  }
  // A range that clamping left with lo >= hi removes nothing, and the call becomes a pure
  // insertion at lo.
  const int64_t removed = std::max<int64_t>(range.hi - range.lo, 0);
  const int64_t length = n - removed + int64_t(inserted.size());
  // Growth comes before any cell is taken out, so a refusal here loses no element. Example: five
  // elements, start 1, count 2, one value inserted gives removed 2 and length 4, so no growth;
  // with three inserted values the length is 6 and the array grows first.
  if (length > n && !array->SetLength(ArrayLengthRequest(length))) return fail();
  if (removed > 0) {
    ScriptArray* taken = NewArray(engine, result);
    if (!taken || !taken->SetLength(int32_t(removed))) {
      if (length > n) array->SetLength(int32_t(n));
      return fail();
    }
    for (int64_t i = 0; i < removed; ++i) {
      taken->slots[i] = array->slots[range.lo + i];
      // Removed cells are handed over to the `taken` array, not copied; clearing the old slot
      // keeps a cell from having two owners.
      array->slots[range.lo + i] = nullptr;
    }
  }
  // In the five-element example the tail is 5 - 3 = 2 cells. One inserted value moves them from
  // slots 3 and 4 to 2 and 3; three inserted values move them to 4 and 5.
  const int64_t tail = n - (range.lo + removed);
  std::memmove(array->slots + range.lo + inserted.size(), array->slots + range.lo + removed,
               sizeof(ScriptValue*) * size_t(tail));
  // Slots the tail left behind (when it moved down) hold stale pointers: empty them before a shrink.
  for (int64_t i = length; i < n; ++i) array->slots[i] = nullptr;
  for (size_t i = 0; i < inserted.size(); ++i) array->slots[range.lo + int64_t(i)] = inserted[i];
  // Shrinking waits until the tail has moved down, since cutting earlier would drop the cells
  // still standing at the end.
  if (length < n) array->SetLength(int32_t(length));
  return result;
}

}  // namespace

namespace script_builtins {

void RegisterConversionsAndArrays(CScriptEngine& engine) {
  engine.RegisterBuiltin("toBool", ToBool);
  engine.RegisterBuiltin("toInt", ToInt);
  engine.RegisterBuiltin("toInt64", ToInt64);
  engine.RegisterBuiltin("toFloat", ToFloat);
  engine.RegisterBuiltin("toString", ToString);
  engine.RegisterBuiltin("typeof", TypeOf);
  engine.RegisterBuiltin("object", Object);
  engine.RegisterBuiltin("array", Array);
  engine.RegisterBuiltin("count", script_builtins::Count);
  engine.RegisterBuiltin("array_push", ArrayPush);
  engine.RegisterBuiltin("array_pop", ArrayPop);
  engine.RegisterBuiltin("array_shift", ArrayShift);
  engine.RegisterBuiltin("array_unshift", ArrayUnshift);
  engine.RegisterBuiltin("array_splice", ArraySplice);
  engine.RegisterBuiltin("array_slice", ArraySlice);
  engine.RegisterBuiltin("array_compare", ArrayCompare);
  // Both spellings lead to the same function.
  engine.RegisterBuiltin("array_indexOf", ArrayIndexOf);
  engine.RegisterBuiltin("array_index_of", ArrayIndexOf);
  engine.RegisterBuiltin("array_push_if_not_exists", ArrayPushIfNotExists);
  engine.RegisterBuiltin("array_remove", ArrayRemove);
}

}  // namespace script_builtins

void CScriptEngine::RegisterBuiltins() {
  script_builtins::RegisterConversionsAndArrays(*this);
  script_builtins::RegisterBinaries(*this);
  script_builtins::RegisterStringsAndMathematics(*this);
  script_builtins::RegisterTimeAndOutput(*this);
  script_builtins::RegisterDevices(*this);
  // Each global is written only if DefineGlobal returned a cell, so a failed definition is
  // skipped. dT receives the engine's value at the moment of this call.
  if (ScriptValue* value = DefineGlobal("null")) value->SetNull();
  if (ScriptValue* value = DefineGlobal("false")) value->SetBool(false);
  if (ScriptValue* value = DefineGlobal("true")) value->SetBool(true);
  if (ScriptValue* value = DefineGlobal("PI")) value->SetDouble(3.141592653589793);
  if (ScriptValue* value = DefineGlobal("dT")) value->SetDouble(dT);
}
