// Built-in library: binaries and typed values in them. Offsets are computed on 64 bits: a negative
// offset gives null, a source count is clamped to the source.
#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "script/builtins.h"
#include "script/typed_values.h"

using script_builtins::NewResult;
using script_builtins::GrowTo;
using script_builtins::TextCopy;

namespace {

// The count is tested before arguments[0] is read. Null means too few arguments, a value that is
// not a binary, or a binary value without storage; the callers answer all three with a null
// result.
ScriptBinary* BinaryArgument(ScriptValue** arguments, int count, int minimum) {
  if (count < minimum || arguments[0]->kind != SCRIPT_BINARY) return nullptr;
  return arguments[0]->payload.binary;
}

ScriptBinary* NewBinary(CScriptEngine* engine, ScriptValue* result) {
  ScriptBinary* binary = new (std::nothrow) ScriptBinary(engine);
  if (!binary) {
    engine->errorFlag = true;
    return nullptr;
  }
  // The binary is attached while still empty, so a caller whose SetSize fails can return `result`
  // without cleaning up.
  result->SetBinary(binary);
  return binary;
}

// A single byte index (negative from the end); -1 outside the data.
int64_t ByteIndex(const ScriptBinary* binary, const ScriptValue* argument) {
  // Held in 64 bits so that adding the size cannot overflow. With 4 bytes, -1 becomes 3, while -5
  // becomes -1 and is rejected like an index of 4.
  int64_t index = argument->ToInt();
  if (index < 0) index += binary->size;
  return index >= 0 && index < binary->size ? index : -1;
}

ScriptValue* Binary(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result) return result;
  ScriptBinary* binary = NewBinary(engine, result);
  if (binary && count > 0) {
    const int32_t size = arguments[0]->ToInt();
    // A size of zero or less still gives a valid empty binary, not null.
    if (size > 0 && !binary->SetSize(size)) engine->errorFlag = true;
  }
  return result;
}

ScriptValue* SetBinSize(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* binary = BinaryArgument(arguments, count, 2);
  if (!result || !binary) return result;
  const int32_t size = arguments[1]->ToInt();
  // A negative size is taken as 0 and so empties the binary, unlike a negative byte index, which
  // counts from the end.
  if (!binary->SetSize(size < 0 ? 0 : size)) {
    engine->errorFlag = true;
    return result;
  }
  result->SetInt(binary->size);
  return result;
}

ScriptValue* GetBinByte(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* binary = BinaryArgument(arguments, count, 2);
  if (!result || !binary) return result;
  const int64_t index = ByteIndex(binary, arguments[1]);
  // The byte is read as unsigned, 0 to 255; an index outside the data leaves the result null,
  // which a script can tell from a stored 0.
  if (index >= 0) result->SetInt(binary->data[index]);
  return result;
}

ScriptValue* SetBinByte(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* binary = BinaryArgument(arguments, count, 3);
  if (!result || !binary) return result;
  const int64_t index = ByteIndex(binary, arguments[1]);
  // Only the low 8 bits are stored: 300 becomes 44 and -1 becomes 255. An index outside the data
  // is ignored and does not grow the binary as set_bin would. The result is null in either case.
  if (index >= 0) binary->data[index] = uint8_t(arguments[2]->ToInt());
  return result;
}

ScriptValue* GetBin(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* binary = BinaryArgument(arguments, count, 3);
  if (!result || !binary) return result;
  const int64_t offset = arguments[1]->ToInt();
  ScriptTypeInfo info;
  if (offset < 0 || !FindScriptType(TextCopy(arguments[2]).c_str(), info)) return result;
  if (info.type == SCRIPT_TYPE_STRING) {
    const int64_t length = count > 3 ? arguments[3]->ToInt() : 0;
    // The length is cut to the bytes left: 10 bytes, offset 8 and length 5 leave 2. A missing
    // length counts as 0, and an offset beyond the data gives a negative number; both end as a
    // string without text.
    const int64_t available = std::min<int64_t>(length, binary->size - offset);
    if (available <= 0) {
      result->SetString(nullptr);
      return result;
    }
    // Zero bytes end the text.
    const char* start = reinterpret_cast<const char*>(binary->data + offset);
    const size_t text = strnlen(start, size_t(available));
    if (!result->SetStringBytes(start, text)) engine->Error("Can't alloc memory for string!");
    return result;
  }
  // A value must lie wholly inside the data: 4 bytes wanted at offset 8 of 10 would end at 12, so
  // the result stays null and nothing is decoded past the end.
  if (offset + info.width > binary->size) return result;
  DecodeScriptValue(info, binary->data + offset, result);
  return result;
}

ScriptValue* SetBin(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* binary = BinaryArgument(arguments, count, 3);
  if (!result || !binary) return result;
  const int64_t offset = arguments[1]->ToInt();
  if (offset < 0) return result;
  std::string bytes;
  // The bytes are gathered in a separate string before the target grows. The source may be this
  // same binary, and resizing could otherwise change or move the data being read.
  if (!script_builtins::DataBytes(arguments, count, 2, bytes)) return result;
  if (bytes.empty()) {
    // Having nothing to write gives 0 and leaves the size alone, even for an offset beyond the
    // end; null is kept for refused arguments.
    result->SetInt(0);
    return result;
  }
  // The end is computed in 64 bits. An offset inside the data overwrites in place, and growth
  // happens only when the end passes the current size.
  if (!GrowTo(engine, binary, offset + int64_t(bytes.size()))) return result;
  std::memcpy(binary->data + offset, bytes.data(), bytes.size());
  result->SetInt(int32_t(bytes.size()));
  return result;
}

ScriptValue* BinSubrange(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* source = BinaryArgument(arguments, count, 2);
  if (!result || !source) return result;
  // A negative count takes the bytes before start: start 6 with count -4 gives [2, 6), a copy of
  // bytes 2 to 5.
  const script_builtins::Range range =
      script_builtins::NormaliseRange(source->size, arguments[1]->ToInt(), count > 2 ? arguments[2]->ToInt() : 0);
  const uint8_t* from = source->data;  // the source stays alive: the argument holds it
  ScriptBinary* binary = NewBinary(engine, result);
  // The new binary is already attached, so an empty range yields an empty binary, where
  // array_slice would yield null.
  if (!binary || range.lo >= range.hi) return result;
  if (!binary->SetSize(int32_t(range.hi - range.lo))) {
    engine->errorFlag = true;
    return result;
  }
  std::memcpy(binary->data, from + range.lo, size_t(range.hi - range.lo));
  return result;
}

ScriptValue* BinToArray(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  ScriptBinary* source = BinaryArgument(arguments, count, 1);
  if (!result || !source) return result;
  const script_builtins::Range range = script_builtins::NormaliseRange(
      source->size, count > 1 ? arguments[1]->ToInt() : 0, count > 2 ? arguments[2]->ToInt() : 0);
  ScriptArray* array = new (std::nothrow) ScriptArray(engine);
  if (!array) {
    engine->errorFlag = true;
    return result;
  }
  // Attached before it is filled: an empty range returns an empty array, and if memory runs out in
  // the loop the array keeps its full length with the remaining slots empty.
  result->SetArray(array);
  if (range.lo >= range.hi) return result;
  if (!array->SetLength(int32_t(range.hi - range.lo))) {
    engine->errorFlag = true;
    return result;
  }
  for (int64_t i = range.lo; i < range.hi; ++i) {
    ScriptValue* cell = new (std::nothrow) ScriptValue(engine);
    if (!cell) {
      engine->errorFlag = true;
      return result;
    }
    cell->SetInt(source->data[i]);
    array->slots[i - range.lo] = cell;
  }
  return result;
}

}  // namespace

namespace script_builtins {

bool GrowTo(CScriptEngine* engine, ScriptBinary* binary, int64_t end) {
  // Growth only: an end inside the current size leaves the binary as it is, so writing in the
  // middle does not cut off what follows.
  if (end <= binary->size) return true;
  // A size over the limit still goes through SetSize, which refuses it with its message.
  if (!binary->SetSize(int32_t(std::min<int64_t>(end, int64_t(script_limits::kMaxBinarySize) + 1)))) {
    engine->errorFlag = true;
    return false;
  }
  return true;
}

bool DataBytes(ScriptValue** arguments, int count, int dataIndex, std::string& bytes) {
  // The caller must have checked that count exceeds dataIndex. The kind of this value decides how
  // the next argument is read: as a type name for a plain value, as a source offset for a binary
  // or an array.
  const ScriptValue* data = arguments[dataIndex];
  if (data->kind != SCRIPT_BINARY && data->kind != SCRIPT_ARRAY) {
    ScriptTypeInfo info;
    const std::string name =
        count > dataIndex + 1 ? TextCopy(arguments[dataIndex + 1]) : data->kind == SCRIPT_STRING ? "string" : "byte";
    if (!FindScriptType(name.c_str(), info)) return false;
    // Type "string" takes the text reading of whatever kind the value has, so a number is stored
    // as its characters and not in a binary encoding.
    bytes = info.type == SCRIPT_TYPE_STRING ? TextCopy(data) : EncodeScriptValue(info, data);
    return true;
  }
  const int64_t sourceOffset = count > dataIndex + 1 ? arguments[dataIndex + 1]->ToInt() : 0;
  const ScriptBinary* binary = data->kind == SCRIPT_BINARY ? data->payload.binary : nullptr;
  const ScriptArray* array = data->kind == SCRIPT_ARRAY ? data->payload.array : nullptr;
  // A binary or array value without storage counts as size 0 and ends as success with no bytes.
  const int64_t size = binary ? binary->size : array ? array->length : 0;
  if (sourceOffset < 0) return false;
  int64_t length = count > dataIndex + 2 ? arguments[dataIndex + 2]->ToInt() : -1;
  if (length < 0) length = size - sourceOffset;
  // A source of 10 bytes with offset 8 and count 5 gives 2 bytes. An offset at or beyond the end
  // gives zero or less, which is reported as success with nothing taken, not as a refusal.
  length = std::min(length, size - sourceOffset);
  if (length <= 0) return true;
  bytes.resize(size_t(length));
  for (int64_t i = 0; i < length; ++i) {
    if (binary) {
      bytes[size_t(i)] = char(binary->data[sourceOffset + i]);
    } else {
      const ScriptValue* cell = array->Get(int32_t(sourceOffset + i));
      // An empty slot contributes a 0 byte, so later elements keep their positions.
      bytes[size_t(i)] = char(cell ? cell->ToInt() : 0);
    }
  }
  return true;
}

void RegisterBinaries(CScriptEngine& engine) {
  engine.RegisterBuiltin("binary", Binary);
  engine.RegisterBuiltin("set_bin_size", SetBinSize);
  // The same function as `count`, so this name also accepts strings and arrays.
  engine.RegisterBuiltin("get_bin_size", Count);
  engine.RegisterBuiltin("get_bin_byte", GetBinByte);
  engine.RegisterBuiltin("set_bin_byte", SetBinByte);
  engine.RegisterBuiltin("get_bin", GetBin);
  engine.RegisterBuiltin("set_bin", SetBin);
  engine.RegisterBuiltin("bin_subrange", BinSubrange);
  engine.RegisterBuiltin("bin_to_array", BinToArray);
}

}  // namespace script_builtins
