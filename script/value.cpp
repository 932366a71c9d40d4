// Values of the script language: cells, storages, variables and scopes, the conversions and
// every operator (see value.h).
#include "script/value.h"

#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "model/format.h"
#include "script/engine.h"
#include "script/limits.h"
#include "script/numbers.h"

namespace sn = script_numbers;

namespace {

// A string's characters are preceded by their length and capacity, so appending grows
// geometrically and lengths are not counted again; the payload points at the characters.
struct StringHeader {
  // Characters in use, without the terminating zero; the text may contain zero bytes, so strlen
  // can give less.
  size_t length;
  // Characters that fit before the block must grow; the terminator's byte is not counted.
  size_t capacity;
};

// Valid only for a pointer made by AllocateText or moved by AppendText; null or a plain char array
// has no header in front.
StringHeader* HeaderOf(char* text) { return reinterpret_cast<StringHeader*>(text) - 1; }

// The returned pointer lies past the header, so it must go back through FreeText and never
// straight to free. The limit is checked before the sizes are added, and both that case and a
// failed malloc give null.
char* AllocateText(size_t capacity) {
  if (capacity > script_limits::kMaxStringLength) return nullptr;
  void* block = std::malloc(sizeof(StringHeader) + capacity + 1);
  if (!block) return nullptr;
  StringHeader* header = static_cast<StringHeader*>(block);
  header->length = 0;
  header->capacity = capacity;
  char* text = reinterpret_cast<char*>(header + 1);
  text[0] = 0;
  return text;
}

// Copies by length, so zero bytes inside survive. `bytes` may be null when `length` is 0.
char* CopyText(const char* bytes, size_t length) {
  char* text = AllocateText(length);
  if (!text) return nullptr;
  if (length) std::memcpy(text, bytes, length);
  text[length] = 0;
  HeaderOf(text)->length = length;
  return text;
}

void FreeText(char* text) {
  if (text) std::free(HeaderOf(text));
}

// Appends to a text, growing it geometrically; false (text unchanged) without memory.
bool AppendText(char*& text, const char* bytes, size_t length) {
  // `text` must not be null, since its header is read at once. Strings without text are handled by
  // the caller, Add.
  StringHeader* header = HeaderOf(text);
  // Written as a subtraction so that the sum of two lengths cannot wrap around.
  if (length > script_limits::kMaxStringLength - header->length) return false;
  size_t needed = header->length + length;
  if (needed > header->capacity) {
    // Ten characters of capacity become 20 when 13 are needed, but 25 when 25 are needed, because
    // doubling alone would fall short.
    size_t capacity = header->capacity * 2;
    if (capacity < needed) capacity = needed;
    if (capacity > script_limits::kMaxStringLength) capacity = script_limits::kMaxStringLength;
    void* block = std::realloc(header, sizeof(StringHeader) + capacity + 1);
    if (!block) return false;
    header = static_cast<StringHeader*>(block);
    header->capacity = capacity;
    // realloc may have moved the block, which is why the caller's pointer is taken by reference
    // and updated here.
    text = reinterpret_cast<char*>(header + 1);
  }
  std::memcpy(text + header->length, bytes, length);
  header->length = needed;
  text[needed] = 0;
  return true;
}

// Indexed by kind, so the order must follow the SCRIPT_ constants.
const char* const kKindNames[] = {"null",     "bool",        "int",   "int64",  "float", "string",
                                  "binary",   "function",    "buildinfunc", "array", "object"};

// Arithmetic level of an operand pair: max(min(L, cap), min(R, cap)).
inline int32_t Level(int32_t left, int32_t right, int32_t cap) {
  // Works because kinds are numbered from null through bool, int, int64 and float to string, the
  // wider one higher. With float as the cap, an int and a string meet at float: the string is
  // lowered to the cap and then wins.
  int32_t l = left < cap ? left : cap;
  int32_t r = right < cap ? right : cap;
  return l > r ? l : r;
}

// The text of an operand: a string's own text (null for none), else its text form in `buffer`.
const char* OperandText(const ScriptValue* value, char* buffer, size_t size, size_t& length) {
  if (value->kind == SCRIPT_STRING) {
    // The stored length is used rather than strlen, so zero bytes inside a string count. The
    // returned pointer is the value's own storage and lasts only until that value changes.
    length = value->GetTextLength();
    return value->payload.text;
  }
  value->ToText(buffer, size);
  length = std::strlen(buffer);
  return buffer;
}

// Hands back the length FormatV reports, which ToText compares with the buffer size to notice a
// cut number.
int FormatInto(char* buffer, size_t size, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int length = FormatV(buffer, size, format, args);
  va_end(args);
  return length;
}

// Known to this file alone, so Arithmetic and Compare take these as plain int.
enum Operation { kAdd, kSubtract, kMultiply, kDivide };
enum Relation { kLess, kLessOrEqual, kGreater, kGreaterOrEqual };

// A free list of fixed-size blocks for the cells and variables of every engine (one thread runs
// all scripts). Sanitizer builds use the heap directly, so every use after free still shows.
#if defined(__SANITIZE_ADDRESS__)
#define DALV_SCRIPT_HEAP_CELLS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DALV_SCRIPT_HEAP_CELLS 1
#endif
#endif

// Each block size has a list of its own, shared by the types of that size.
template <size_t Size>
class BlockPool {
 public:
  static void* Allocate() noexcept {
#ifndef DALV_SCRIPT_HEAP_CELLS
    // Takes the block released last; malloc is needed only when the list is empty.
    if (free_) {
      Node* node = free_;
      free_ = node->next;
      return node;
    }
#endif
    return std::malloc(Size);
  }
  static void Release(void* block) noexcept {
    if (!block) return;
#ifndef DALV_SCRIPT_HEAP_CELLS
    // The link is written over the start of the released object, so its contents are gone from
    // here on. Pooled blocks are kept for reuse and not given back to the heap.
    Node* node = static_cast<Node*>(block);
    node->next = free_;
    free_ = node;
#else
    std::free(block);
#endif
  }

 private:
  struct Node {
    Node* next;
  };
  static_assert(Size >= sizeof(Node), "a block holds the link");
  static Node* free_;
};

template <size_t Size>
typename BlockPool<Size>::Node* BlockPool<Size>::free_ = nullptr;

}  // namespace

template <typename T>
void* ScriptPooled<T>::operator new(size_t size) {
  // A derived class asks for another size and gets plain heap memory, since the pool's blocks
  // would not fit it.
  void* block = size == sizeof(T) ? BlockPool<sizeof(T)>::Allocate() : std::malloc(size);
  if (!block) throw std::bad_alloc();
  return block;
}

template <typename T>
void* ScriptPooled<T>::operator new(size_t size, const std::nothrow_t&) noexcept {
  // Returns null on failure instead of throwing; the callers that use std::nothrow test for it.
  return size == sizeof(T) ? BlockPool<sizeof(T)>::Allocate() : std::malloc(size);
}

template <typename T>
void ScriptPooled<T>::operator delete(void* block) {
  // Receives blocks of either origin: the pool's own also began as malloc memory, and a derived
  // object's block is at least as large as the pool needs.
  BlockPool<sizeof(T)>::Release(block);
}

// The operators are defined in this file, so a further pooled type needs its own line here to
// link.
template class ScriptPooled<ScriptValue>;
template class ScriptPooled<ScriptVariable>;
template class ScriptPooled<ScriptScope>;

// A kind outside the table reads as "null" instead of indexing past it.
const char* ScriptKindName(int32_t kind) {
  return kind >= 0 && kind <= SCRIPT_OBJECT ? kKindNames[kind] : "null";
}

// ---------------------------------------------------------------- cells

ScriptValue::ScriptValue(CScriptEngine* owner) : engine(owner), next(nullptr), previous(nullptr), kind(SCRIPT_NULL) {
  // Zeroes the payload before the cell joins the engine's list, so a new null cell has no stray
  // pointer.
  payload.integer64 = 0;
  Link();
}

// Puts the cell at the head of the engine's list of values, which takes constant time. `engine`
// must be set before.
void ScriptValue::Link() {
  next = engine->values;
  previous = nullptr;
  if (next) next->previous = this;
  engine->values = this;
}

void ScriptValue::Unlink() {
  // A cell without a predecessor is either the head or not in the list. The test against the head
  // tells them apart, so unlinking twice leaves the list intact.
  if (previous) previous->next = next;
  else if (engine->values == this) engine->values = next;
  if (next) next->previous = previous;
  next = previous = nullptr;
}

// Leaves kind and payload as they were, so the caller must overwrite them before the cell is used
// or released again. Function and builtin pointers are not owned and fall to the default.
void ScriptValue::ReleasePayload() {
  switch (kind) {
    case SCRIPT_STRING: FreeText(payload.text); break;
    case SCRIPT_BINARY: if (payload.binary) engine->ReleaseBinary(payload.binary); break;
    case SCRIPT_ARRAY: if (payload.array) engine->ReleaseArray(payload.array); break;
    case SCRIPT_OBJECT: if (payload.object) engine->ReleaseObject(payload.object); break;
    default: break;
  }
}

// For cells made with new: drops the payload, leaves the engine's list, then deletes the cell, so
// no pointer to it may be used afterwards.
void ScriptValue::Free() {
  Clear();
  Unlink();
  delete this;
}

// Like Free, but the memory is not deleted and stays with whoever holds it.
void ScriptValue::Detach() {
  Clear();
  Unlink();
}

// Strings are duplicated, while binaries, arrays and objects are shared by counting one more
// reference. A change made through one cell to a shared array therefore shows in the other. A null
// source leaves the cell null.
void ScriptValue::Assign(const ScriptValue* source) {
  if (source == this) return;
  Clear();
  if (!source) return;
  switch (source->kind) {
    case SCRIPT_STRING:
      kind = SCRIPT_STRING;
      payload.text = source->payload.text ? CopyText(source->payload.text, source->GetTextLength()) : nullptr;
      return;
    case SCRIPT_BINARY: SetBinary(source->payload.binary); return;
    case SCRIPT_ARRAY: SetArray(source->payload.array); return;
    case SCRIPT_OBJECT: SetObject(source->payload.object); return;
    default:
      kind = source->kind;
      payload = source->payload;
      return;
  }
}

// The new cell belongs to the same engine and must be freed by the caller. Null is returned only
// when the cell itself cannot be allocated.
ScriptValue* ScriptValue::Copy() const {
  ScriptValue* copy = new (std::nothrow) ScriptValue(engine);
  if (!copy) {
    engine->Error("Can't allocate memory for value!\n");
    return nullptr;
  }
  // Kinds below string own nothing, so two members can be copied without the dispatch in Assign.
  if (kind < SCRIPT_STRING) {
    copy->kind = kind;  // a plain payload: bit for bit
    copy->payload = payload;
  } else {
    copy->Assign(this);
  }
  return copy;
}

// Takes over the payload without copying or counting, then destroys the temporary and nulls the
// caller's pointer so that it cannot be used again.
void ScriptValue::MoveFrom(ScriptValue*& temporary) {
  if (!temporary || temporary == this) return;
  Clear();
  kind = temporary->kind;
  payload = temporary->payload;
  // Without this, freeing the temporary would release the payload this cell has just taken.
  temporary->kind = SCRIPT_NULL;
  temporary->Free();
  temporary = nullptr;
}

// The 64-bit member is zeroed first so that nothing of an earlier payload remains beside the flag.
void ScriptValue::SetBool(bool value) { Clear(); kind = SCRIPT_BOOL; payload.integer64 = 0; payload.boolean = value ? 1 : 0; }
void ScriptValue::SetInt(int32_t value) { Clear(); kind = SCRIPT_INT; payload.integer = value; }
void ScriptValue::SetInt64(int64_t value) { Clear(); kind = SCRIPT_INT64; payload.integer64 = value; }
void ScriptValue::SetDouble(double value) { Clear(); kind = SCRIPT_FLOAT; payload.number = value; }
void ScriptValue::SetFunction(const char* position) { Clear(); kind = SCRIPT_FUNCTION; payload.function = position; }
void ScriptValue::SetBuiltin(ScriptBuiltin function) { Clear(); kind = SCRIPT_BUILTIN; payload.builtin = function; }

bool ScriptValue::SetString(const char* text) {
  // The cell already holds this very text, so there is nothing to copy.
  if (kind == SCRIPT_STRING && payload.text == text && text) return true;
  // A null text is accepted and gives a string cell without text; false therefore means that the
  // copy could not be made.
  return SetStringBytes(text, text ? std::strlen(text) : 0) || !text;
}

bool ScriptValue::SetStringBytes(const char* bytes, size_t length) {
  // Copied before Clear, because `bytes` may point into the text this cell is about to release.
  char* copy = bytes ? CopyText(bytes, length) : nullptr;
  Clear();
  kind = SCRIPT_STRING;
  payload.text = copy;
  return copy != nullptr;
}

void ScriptValue::SetArray(ScriptArray* array) {
  // The new reference is counted before the old payload is dropped. If the cell held the last
  // reference to this same array, clearing first would release it too early. SetBinary and
  // SetObject keep the same order.
  if (array) ++array->referenceCount;
  Clear();
  kind = SCRIPT_ARRAY;
  payload.array = array;
}

void ScriptValue::SetBinary(ScriptBinary* binary) {
  if (binary) ++binary->referenceCount;
  Clear();
  kind = SCRIPT_BINARY;
  payload.binary = binary;
}

void ScriptValue::SetObject(CScriptObject* object) {
  if (object) ++object->referenceCount;
  Clear();
  kind = SCRIPT_OBJECT;
  payload.object = object;
}

// Zero for other kinds and for a string without text, which has no header to read.
size_t ScriptValue::GetTextLength() const {
  return kind == SCRIPT_STRING && payload.text ? HeaderOf(payload.text)->length : 0;
}

// ---------------------------------------------------------------- readings

bool ScriptValue::ToBool() const {
  switch (kind) {
    case SCRIPT_NULL: return false;
    case SCRIPT_BOOL: return payload.boolean != 0;
    case SCRIPT_INT: return payload.integer != 0;
    case SCRIPT_INT64: return payload.integer64 != 0;
    // Written as a negated equality so that NaN counts as true.
    case SCRIPT_FLOAT: return !(payload.number == 0.0);
    // Only the first byte is looked at, so "0" and "false" are true.
    case SCRIPT_STRING: return payload.text && payload.text[0];
    // Binaries, functions, arrays and objects are true whatever they hold, even though ToInt reads
    // them as 0.
    default: return true;
  }
}

int32_t ScriptValue::ToInt() const {
  switch (kind) {
    case SCRIPT_BOOL: return payload.boolean ? 1 : 0;
    case SCRIPT_INT: return payload.integer;
    // Keeps the low 32 bits: 0x100000001 becomes 1.
    case SCRIPT_INT64: return sn::Wrap32(static_cast<uint32_t>(static_cast<uint64_t>(payload.integer64)));
    case SCRIPT_FLOAT: return sn::DoubleToInt32(payload.number);
    case SCRIPT_STRING: return sn::TextToInt32(payload.text);
    default: return 0;
  }
}

int64_t ScriptValue::ToInt64() const {
  switch (kind) {
    case SCRIPT_BOOL: return payload.boolean ? 1 : 0;
    case SCRIPT_INT: return payload.integer;
    case SCRIPT_INT64: return payload.integer64;
    case SCRIPT_FLOAT: return sn::DoubleToInt64(payload.number);
    case SCRIPT_STRING: return sn::TextToInt64(payload.text);
    default: return 0;
  }
}

double ScriptValue::ToDouble() const {
  switch (kind) {
    case SCRIPT_BOOL: return payload.boolean ? 1.0 : 0.0;
    case SCRIPT_INT: return payload.integer;
    case SCRIPT_INT64: return static_cast<double>(payload.integer64);
    case SCRIPT_FLOAT: return payload.number;
    case SCRIPT_STRING: return sn::TextToDouble(payload.text);
    default: return 0.0;
  }
}

// Writes at most `size` bytes, terminator included, and returns `buffer`. With a null buffer or a
// size of 0 nothing is written.
char* ScriptValue::ToText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return buffer;
  const char* fixed = nullptr;
  switch (kind) {
    case SCRIPT_NULL: fixed = "null"; break;
    case SCRIPT_BOOL: fixed = payload.boolean ? "true" : "false"; break;
    case SCRIPT_INT: FormatInto(buffer, size, "%d", payload.integer); return buffer;
    case SCRIPT_INT64: FormatInto(buffer, size, "%lld", static_cast<long long>(payload.integer64)); return buffer;
    case SCRIPT_FLOAT:
      // A text longer than the buffer would be cut into another number (1e300 at 63 digits).
      if (FormatInto(buffer, size, "%.*f", kFloatTextDecimals, payload.number) >= static_cast<int>(size))
        FormatInto(buffer, size, "%s", ShortestNumberText(payload.number).c_str());
      return buffer;
    case SCRIPT_STRING: fixed = payload.text ? payload.text : ""; break;
    case SCRIPT_BINARY: fixed = ""; break;
    case SCRIPT_FUNCTION: fixed = "(function)"; break;
    case SCRIPT_BUILTIN: fixed = "(buildin_function)"; break;
    case SCRIPT_ARRAY: fixed = "(array)"; break;
    case SCRIPT_OBJECT: fixed = "(object)"; break;
    default: fixed = ""; break;
  }
  size_t n = std::strlen(fixed);
  // Room is left for the terminator; a long string is cut here without any sign to the caller.
  if (n > size - 1) n = size - 1;
  std::memcpy(buffer, fixed, n);
  buffer[n] = 0;
  return buffer;
}

// ---------------------------------------------------------------- operators

void ScriptValue::Arithmetic(const ScriptValue* right, int operation) {
  // The wider operand decides the type of the result, with strings and higher kinds capped at
  // float: int 2 times string "3" gives a float 6. Two nulls leave the cell as it is.
  const int32_t level = Level(kind, right->kind, SCRIPT_FLOAT);
  if (level == SCRIPT_NULL) return;
  if (level <= SCRIPT_INT) {
    // Both operands are read before the result is stored, since `right` may be this same cell.
    // Bools count as 0 and 1, so true + true is the int 2.
    const int32_t a = ToInt(), b = right->ToInt();
    int32_t r = 0;
    switch (operation) {
      case kAdd: r = sn::Add32(a, b); break;
      case kSubtract: r = sn::Sub32(a, b); break;
      case kMultiply: r = sn::Mul32(a, b); break;
      default:
        // Integer division by zero reports an error and leaves the left operand unchanged.
        if (b == 0) {
          engine->Error("Division by zero");
          return;
        }
        r = sn::Div32(a, b);
        break;
    }
    SetInt(r);
  } else if (level == SCRIPT_INT64) {
    const int64_t a = ToInt64(), b = right->ToInt64();
    int64_t r = 0;
    switch (operation) {
      case kAdd: r = sn::Add64(a, b); break;
      case kSubtract: r = sn::Sub64(a, b); break;
      case kMultiply: r = sn::Mul64(a, b); break;
      default:
        if (b == 0) {
          engine->Error("Division by zero");
          return;
        }
        r = sn::Div64(a, b);
        break;
    }
    SetInt64(r);
  } else {
    const double a = ToDouble(), b = right->ToDouble();
    double r = 0.0;
    switch (operation) {
      case kAdd: r = a + b; break;
      case kSubtract: r = a - b; break;
      case kMultiply: r = a * b; break;
      // No zero test here: floating-point division by zero gives an infinity or NaN and no error.
      default: r = a / b; break;
    }
    SetDouble(r);
  }
}

// The left side chooses the meaning. A string joins the text of the right side, so "1" + 2 is
// "12"; any other kind adds numbers, so 1 + "2" is a float 3.
void ScriptValue::Add(const ScriptValue* right) {
  if (kind != SCRIPT_STRING) {
    Arithmetic(right, kAdd);
    return;
  }
  char buffer[script_limits::kValueTextBuffer];
  size_t length = 0;
  const char* text = OperandText(right, buffer, sizeof buffer, length);
  // A string without text has no header for AppendText to grow, so empty left sides take the
  // copying path below.
  if (payload.text && payload.text[0]) {
    if (text) AppendText(payload.text, text, length);
    return;
  }
  char* copy = text ? CopyText(text, length) : nullptr;
  FreeText(payload.text);
  payload.text = copy;
}

void ScriptValue::Subtract(const ScriptValue* right) { Arithmetic(right, kSubtract); }
void ScriptValue::Multiply(const ScriptValue* right) { Arithmetic(right, kMultiply); }
void ScriptValue::Divide(const ScriptValue* right) { Arithmetic(right, kDivide); }

// There is no floating-point remainder: unless one side is int64, both are read as 32-bit ints,
// and the result is an int or int64.
void ScriptValue::Remainder(const ScriptValue* right) {
  if (kind == SCRIPT_INT64 || right->kind == SCRIPT_INT64) {
    const int64_t a = ToInt64(), b = right->ToInt64();
    if (b == 0) {
      engine->Error("Division by zero");
      return;
    }
    SetInt64(sn::Rem64(a, b));
  } else {
    const int32_t a = ToInt(), b = right->ToInt();
    if (b == 0) {
      engine->Error("Division by zero");
      return;
    }
    SetInt(sn::Rem32(a, b));
  }
}

// The bit operators read both sides through ToInt and store an int, so an int64 loses its upper
// half: 0x100000000 | 1 gives 1.
void ScriptValue::BitAnd(const ScriptValue* right) { SetInt(ToInt() & right->ToInt()); }
void ScriptValue::BitOr(const ScriptValue* right) { SetInt(ToInt() | right->ToInt()); }
void ScriptValue::BitXor(const ScriptValue* right) { SetInt(ToInt() ^ right->ToInt()); }
void ScriptValue::BitNot() { SetInt(~ToInt()); }
void ScriptValue::LogicalNot() { SetBool(!ToBool()); }

// The left cell alone picks the width; an int64 on the right does not widen it.
void ScriptValue::ShiftLeft(const ScriptValue* right) {
  const int n = right->ToInt();
  // The count is masked to stay below the width: shifting an int by 33 shifts it by 1, and by -1
  // shifts it by 31.
  if (kind == SCRIPT_INT64) SetInt64(sn::Shl64(payload.integer64, n & 63));
  else SetInt(sn::Shl32(ToInt(), n & 31));
}

void ScriptValue::ShiftRight(const ScriptValue* right) {
  const int n = right->ToInt();
  if (kind == SCRIPT_INT64) SetInt64(sn::Sar64(payload.integer64, n & 63));
  else SetInt(sn::Sar32(ToInt(), n & 31));
}

// Counts are masked as in the other shifts, and the result is still stored as a signed value of
// the left side's width.
void ScriptValue::ShiftRightUnsigned(const ScriptValue* right) {
  const int n = right->ToInt();
  if (kind == SCRIPT_INT64) SetInt64(sn::Shr64(payload.integer64, n & 63));
  else SetInt(sn::Shr32(ToInt(), n & 31));
}

// Float and int64 change in place; other kinds are read with ToInt and become an int, so negating
// true gives -1 and negating null gives 0.
void ScriptValue::Negate() {
  if (kind == SCRIPT_FLOAT) payload.number = -payload.number;
  else if (kind == SCRIPT_INT64) payload.integer64 = sn::Neg64(payload.integer64);
  else SetInt(sn::Neg32(ToInt()));
}

// Acts on the three number kinds; a bool, string or null is left as it is without an error.
void ScriptValue::Increment() {
  if (kind == SCRIPT_INT) payload.integer = sn::Add32(payload.integer, 1);
  else if (kind == SCRIPT_INT64) payload.integer64 = sn::Add64(payload.integer64, 1);
  else if (kind == SCRIPT_FLOAT) payload.number += 1.0;
}

void ScriptValue::Decrement() {
  if (kind == SCRIPT_INT) payload.integer = sn::Sub32(payload.integer, 1);
  else if (kind == SCRIPT_INT64) payload.integer64 = sn::Sub64(payload.integer64, 1);
  else if (kind == SCRIPT_FLOAT) payload.number -= 1.0;
}

bool ScriptValue::Equals(const ScriptValue* right) const {
  // Like kinds are compared as themselves; unlike ones meet at the wider kind, capped at string.
  // Int 0 equals null at int level, and int 5 equals "5" as text.
  const int32_t level = kind == right->kind ? kind : Level(kind, right->kind, SCRIPT_STRING);
  switch (level) {
    case SCRIPT_NULL: return true;
    case SCRIPT_BOOL: return ToBool() == right->ToBool();
    case SCRIPT_INT: return ToInt() == right->ToInt();
    case SCRIPT_INT64: return ToInt64() == right->ToInt64();
    case SCRIPT_FLOAT: return ToDouble() == right->ToDouble();
    case SCRIPT_STRING: {
      // Reached by pairs such as an array and an int, which meet at string level though neither is
      // a string.
      if (kind != SCRIPT_STRING && right->kind != SCRIPT_STRING) return false;
      char leftBuffer[script_limits::kValueTextBuffer], rightBuffer[script_limits::kValueTextBuffer];
      size_t leftLength = 0, rightLength = 0;
      const char* a = OperandText(this, leftBuffer, sizeof leftBuffer, leftLength);
      const char* b = OperandText(right, rightBuffer, sizeof rightBuffer, rightLength);
      // A string without text has a null pointer and length 0, so memcmp is called only when there
      // are bytes to compare.
      return leftLength == rightLength && (leftLength == 0 || std::memcmp(a, b, leftLength) == 0);
    }
    case SCRIPT_BINARY: return false;
    case SCRIPT_FUNCTION: return payload.function == right->payload.function;
    case SCRIPT_BUILTIN: return payload.builtin == right->payload.builtin;
    case SCRIPT_ARRAY: return payload.array == right->payload.array;
    case SCRIPT_OBJECT: return payload.object == right->payload.object;
    default: return false;
  }
}

void ScriptValue::NotEqual(const ScriptValue* right) {
  // Two binaries are neither equal nor unequal.
  const bool binaries = kind == SCRIPT_BINARY && right->kind == SCRIPT_BINARY;
  SetBool(!binaries && !Equals(right));
}

// Kinds must match first: int 1 and int64 1 are equal, but not strictly equal.
void ScriptValue::StrictEqual(const ScriptValue* right) { SetBool(kind == right->kind && Equals(right)); }

// Differing kinds settle it at once; two binaries give false here as they do in NotEqual.
void ScriptValue::StrictNotEqual(const ScriptValue* right) {
  const bool binaries = kind == SCRIPT_BINARY && right->kind == SCRIPT_BINARY;
  SetBool(kind != right->kind || (!binaries && !Equals(right)));
}

void ScriptValue::Compare(const ScriptValue* right, int relation) {
  // The cap makes strings compare as numbers, not alphabetically: "10" < "9" is false.
  const int32_t level = Level(kind, right->kind, SCRIPT_FLOAT);
  bool result = false;
  if (level == SCRIPT_NULL) {
    // Two nulls count as the same value, so only the relations that include equality hold.
    result = relation == kLessOrEqual || relation == kGreaterOrEqual;
  } else if (level == SCRIPT_BOOL) {
    const bool a = ToBool(), b = right->ToBool();
    switch (relation) {
      case kLess: result = !a && b; break;
      case kGreater: result = a && !b; break;
      default: result = true; break;
    }
  } else if (level == SCRIPT_INT) {
    const int32_t a = ToInt(), b = right->ToInt();
    result = relation == kLess ? a < b : relation == kLessOrEqual ? a <= b : relation == kGreater ? a > b : a >= b;
  } else if (level == SCRIPT_INT64) {
    const int64_t a = ToInt64(), b = right->ToInt64();
    result = relation == kLess ? a < b : relation == kLessOrEqual ? a <= b : relation == kGreater ? a > b : a >= b;
  } else {
    // With a NaN on either side each of the four relations is false.
    const double a = ToDouble(), b = right->ToDouble();
    result = relation == kLess ? a < b : relation == kLessOrEqual ? a <= b : relation == kGreater ? a > b : a >= b;
  }
  SetBool(result);
}

void ScriptValue::Less(const ScriptValue* right) { Compare(right, kLess); }
void ScriptValue::LessOrEqual(const ScriptValue* right) { Compare(right, kLessOrEqual); }
void ScriptValue::Greater(const ScriptValue* right) { Compare(right, kGreater); }
void ScriptValue::GreaterOrEqual(const ScriptValue* right) { Compare(right, kGreaterOrEqual); }

// ---------------------------------------------------------------- storages

ScriptArray::ScriptArray(CScriptEngine* owner) : engine(owner) {
  next = engine->arrays;
  if (next) next->previous = this;
  engine->arrays = this;
}

// Cells beyond `n` are freed first, whatever happens to the memory afterwards. A negative length
// counts as 0.
bool ScriptArray::SetLength(int32_t n) {
  if (n < 0) n = 0;
  for (int32_t i = n; i < length; ++i) {
    if (slots[i]) {
      ScriptValue* cell = slots[i];
      // The slot is emptied before its cell is freed, so the array never points at a dead cell
      // while that cell's payload is being released.
      slots[i] = nullptr;
      cell->Free();
    }
  }
  const int32_t step = script_limits::kArrayCapacityStep;
  if (n > script_limits::kMaxArrayLength) {
    engine->Error("Can't realloc array length");
    if (length > n) length = n;
    return false;
  }
  // Rounds up to a whole number of steps, so most small changes need no realloc: with a step of
  // 16, a length of 17 would take 32 slots. The capacity also falls when the array shrinks.
  const int32_t capacity = (n + step - 1) / step * step;
  if (capacity != capacity_) {
    // Freed explicitly, because what realloc does with a size of 0 varies between libraries.
    if (capacity == 0) {
      std::free(slots);
      slots = nullptr;
    } else {
      void* grown = std::realloc(slots, sizeof(ScriptValue*) * static_cast<size_t>(capacity));
      if (!grown) {
        engine->Error("Can't realloc array length");
        // The cells past `n` are already gone, so the length must drop even though the memory
        // could not be changed.
        if (length > n) length = n;
        return false;
      }
      slots = static_cast<ScriptValue**>(grown);
    }
    capacity_ = capacity;
  }
  // New slots hold null, not a cell, so code that reads them must allow for null.
  for (int32_t i = length; i < n; ++i) slots[i] = nullptr;
  length = n;
  return true;
}

// Frees the cells and the slot memory through SetLength, leaves the engine's list, then deletes
// the array.
void ScriptArray::Free() {
  SetLength(0);
  if (previous) previous->next = next;
  else if (engine->arrays == this) engine->arrays = next;
  if (next) next->previous = previous;
  delete this;
}

ScriptBinary::ScriptBinary(CScriptEngine* owner) : engine(owner) {
  next = engine->binaries;
  if (next) next->previous = this;
  engine->binaries = this;
}

// Sizes of 0 or less drop the buffer. Growth beyond the limit or without memory reports an error
// and leaves data and size as they were.
bool ScriptBinary::SetSize(int32_t n) {
  if (n == size) return true;
  if (n <= 0) {
    std::free(data);
    data = nullptr;
    size = 0;
    return true;
  }
  void* grown = n <= script_limits::kMaxBinarySize ? std::realloc(data, static_cast<size_t>(n)) : nullptr;
  if (!grown) {
    if (n > size) {
      engine->Error("Can't realloc memory for binary data!");
      return false;
    }
    size = n;  // shrinking keeps the old buffer
    return true;
  }
  data = static_cast<uint8_t*>(grown);
  // realloc leaves the added bytes undefined, so they are zeroed to give scripts a known content.
  if (n > size) std::memset(data + size, 0, static_cast<size_t>(n - size));
  size = n;
  return true;
}

void ScriptBinary::Free() {
  std::free(data);
  if (previous) previous->next = next;
  else if (engine->binaries == this) engine->binaries = next;
  if (next) next->previous = previous;
  delete this;
}

CScriptObject::CScriptObject(CScriptEngine* owner) : engine(owner) {
  next = engine->objects;
  if (next) next->previous = this;
  engine->objects = this;
}

// Names, values and symbols are parallel arrays under one index. The object owns its name copies
// and value cells, while symbols are plain numbers.
CScriptObject::~CScriptObject() {
  for (int32_t i = 0; i < fieldCount; ++i) {
    std::free(fieldNames[i]);
    if (fieldValues[i]) fieldValues[i]->Free();
  }
  std::free(fieldNames);
  std::free(fieldValues);
  std::free(fieldSymbols_);
  if (previous) previous->next = next;
  else if (engine->objects == this) engine->objects = next;
  if (next) next->previous = previous;
}

ScriptValue* CScriptObject::FindField(const char* name) const {
  if (!name || !name[0]) return nullptr;
  // A name the engine has no symbol for cannot be a field, since AddField interns each name, so
  // the scan is skipped.
  const int32_t symbol = engine->FindSymbol(name);
  return symbol < 0 ? nullptr : FindFieldSymbol(symbol);
}

// Scans from the oldest field, so if a name was added twice the earlier field is found.
ScriptValue* CScriptObject::FindFieldSymbol(int32_t symbol) const {
  for (int32_t i = 0; i < fieldCount; ++i)
    if (fieldSymbols_[i] == symbol) return fieldValues[i];
  return nullptr;
}

// Does not look for an existing field of that name. If the cell is made but the field cannot be
// stored, the cell is still returned without belonging to the object; null means there was no
// memory for the cell.
ScriptValue* CScriptObject::AddField(const char* name) {
  ScriptValue* cell = new (std::nothrow) ScriptValue(engine);
  if (!cell) {
    engine->Error("Can't allocate memory for an object field!\n");
    return nullptr;
  }
  if (fieldCount == capacity_) {
    const size_t capacity = static_cast<size_t>(capacity_) + script_limits::kObjectCapacityStep;
    void* values = std::realloc(fieldValues, sizeof(ScriptValue*) * capacity);
    if (!values) {
      engine->Error("Can't allocate memory for an object field!");
      return cell;
    }
    // Each pointer is stored right after its own realloc, because the old block may already be
    // gone if a later one fails.
    fieldValues = static_cast<ScriptValue**>(values);
    void* names = std::realloc(fieldNames, sizeof(char*) * capacity);
    if (!names) {
      engine->Error("Can't allocate memory for an object field name!");
      return cell;
    }
    fieldNames = static_cast<char**>(names);
    void* symbols = std::realloc(fieldSymbols_, sizeof(int32_t) * capacity);
    if (!symbols) {
      engine->Error("Can't allocate memory for an object field name!");
      return cell;
    }
    fieldSymbols_ = static_cast<int32_t*>(symbols);
    // Raised only once all three arrays have grown, so after a partial failure the next call tries
    // them all again.
    capacity_ = static_cast<int32_t>(capacity);
  }
  const char* text = name ? name : "";
  const size_t length = std::strlen(text);
  char* copy = static_cast<char*>(std::malloc(length + 1));
  if (!copy) {
    engine->Error("Can't allocate memory for an object field name!");
    return cell;
  }
  std::memcpy(copy, text, length + 1);
  fieldValues[fieldCount] = cell;
  fieldNames[fieldCount] = copy;
  // The symbol lets FindFieldSymbol compare numbers instead of texts.
  fieldSymbols_[fieldCount] = engine->Intern(text, length);
  // Counted last, when all three entries are filled, so the destructor never meets a half-made
  // field.
  ++fieldCount;
  return cell;
}

// ---------------------------------------------------------------- variables and scopes

ScriptVariable::ScriptVariable(ScriptScope* scope) : ScriptVariable(scope, new (std::nothrow) ScriptValue(scope->engine)) {
  if (!value) scope->engine->errorFlag = true;
}

// Takes ownership of `cell`. The variable goes to the front of the scope's list, so newer
// variables are met first; it has no symbol until SetSymbol is called.
ScriptVariable::ScriptVariable(ScriptScope* scope, ScriptValue* cell) : value(cell), scope_(scope) {
  next = scope->first;
  scope->first = this;
  ++scope->count_;
}

// Frees the cell but does not leave the scope's list or lower its count; ScriptScope::Clear does
// that, so deleting a variable elsewhere would leave a dangling link.
ScriptVariable::~ScriptVariable() {
  if (value) value->Free();
}

void ScriptVariable::SetName(const char* text) {
  const char* source = text ? text : "";
  SetSymbol(scope_->engine->Intern(source, std::strlen(source)));
}

void ScriptVariable::SetSymbol(int32_t id) {
  symbol = id;
  // The text comes from the engine's symbol table; the variable does not free it.
  name = scope_->engine->SymbolName(id);
  // Once an index exists each named variable must enter it; before that, reaching kIndexedSize is
  // what starts one.
  if (scope_->index_ || scope_->count_ >= ScriptScope::kIndexedSize) scope_->Index(this);
}

ScriptScope::ScriptScope(CScriptEngine* owner, ScriptScope* outer) : enclosing(outer), engine(owner) {}

// Besides emptying the scope this makes the enclosing scope current, so it ends the scope's use
// even when the object itself is kept.
void ScriptScope::Clear() {
  while (first) {
    ScriptVariable* variable = first;
    // The head moves on before the variable is deleted, so the list holds no dead entry while its
    // value is released.
    first = variable->next;
    delete variable;
  }
  count_ = 0;
  if (index_) {
    std::free(index_);
    index_ = nullptr;
    indexSize_ = 0;
  }
  engine->currentScope = enclosing;
}

void ScriptScope::Free() {
  Clear();
  delete this;
}

void ScriptScope::Index(ScriptVariable* variable) {
  if (variable->symbol < 0) return;
  // Small scopes (a call's parameters and locals) are searched; large ones get an index.
  if (!index_ && count_ < kIndexedSize) return;
  if (variable->symbol >= indexSize_) {
    // The index is addressed by symbol number, so the largest symbol sets its size, not the count
    // of variables: symbol 200 takes it from 64 through 128 to 256.
    int32_t size = indexSize_ ? indexSize_ : 64;
    while (size <= variable->symbol) size *= 2;
    void* grown = std::realloc(index_, sizeof(ScriptVariable*) * static_cast<size_t>(size));
    if (!grown) {
      // Without an index lookups walk the list, which is always complete.
      std::free(index_);
      index_ = nullptr;
      indexSize_ = 0;
      return;
    }
    index_ = static_cast<ScriptVariable**>(grown);
    // realloc does not clear the added part, and an unset entry must read as null.
    for (int32_t i = indexSize_; i < size; ++i) index_[i] = nullptr;
    // Must be noted before indexSize_ changes, as it tells a first build from a mere enlargement.
    const bool fresh = indexSize_ == 0;
    indexSize_ = size;
    if (fresh) {
      // Oldest first, so the newest variable of each name ends up in the index.
      std::vector<ScriptVariable*> all;
      for (ScriptVariable* v = first; v; v = v->next) all.push_back(v);
      for (size_t i = all.size(); i-- > 0;)
        if (all[i]->symbol >= 0) index_[all[i]->symbol] = all[i];
      // The list already contains `variable`, so the full build has entered it too.
      return;
    }
  }
  // Replaces an earlier variable with the same symbol, so the latest one named wins.
  index_[variable->symbol] = variable;
}

// Compares texts along the list, newest first, without using the index; of two variables with one
// name the newer is returned.
ScriptVariable* ScriptScope::Find(const char* name) const {
  const char* text = name ? name : "";
  for (ScriptVariable* v = first; v; v = v->next)
    if (std::strcmp(v->name ? v->name : "", text) == 0) return v;
  return nullptr;
}

// Makes a new variable even if the name exists; the newer one then hides the older from Find.
ScriptVariable* ScriptScope::AddVariable(const char* name) {
  const char* text = name ? name : "";
  return AddVariableSymbol(engine->Intern(text, std::strlen(text)));
}

// Null means the variable could not be allocated. A returned variable may still lack its cell, in
// which case the error flag is set.
ScriptVariable* ScriptScope::AddVariableSymbol(int32_t symbol) {
  ScriptVariable* variable = new (std::nothrow) ScriptVariable(this);
  if (!variable) {
    engine->errorFlag = true;
    return nullptr;
  }
  variable->SetSymbol(symbol);
  return variable;
}

ScriptVariable* ScriptScope::AddVariableCell(int32_t symbol, ScriptValue* cell) {
  ScriptVariable* variable = new (std::nothrow) ScriptVariable(this, cell);
  if (!variable) {
    // The cell is taken over in every case, so it is freed here when no variable can hold it; the
    // caller must not free it again.
    cell->Free();
    engine->errorFlag = true;
    return nullptr;
  }
  variable->SetSymbol(symbol);
  return variable;
}
