// Typed values in bytes: the type names shared by get_bin/set_bin and the device built-ins Read and
// Write, with their widths, encodings and the script values they give and take.
#pragma once
#include <cstdint>
#include <string>

#include "script/value.h"

enum ScriptByteType : int {
  SCRIPT_TYPE_BOOL, SCRIPT_TYPE_BOOLCHAR, SCRIPT_TYPE_HEX, SCRIPT_TYPE_SHEX2, SCRIPT_TYPE_SHEX4,
  SCRIPT_TYPE_HEX16, SCRIPT_TYPE_UINT8, SCRIPT_TYPE_INT8, SCRIPT_TYPE_UINT16, SCRIPT_TYPE_INT16,
  SCRIPT_TYPE_UINT16_BE, SCRIPT_TYPE_INT16_BE, SCRIPT_TYPE_INT32_BE, SCRIPT_TYPE_INT64_BE,
  SCRIPT_TYPE_FLOAT_BE, SCRIPT_TYPE_DOUBLE_BE, SCRIPT_TYPE_INT32, SCRIPT_TYPE_INT64, SCRIPT_TYPE_FLOAT,
  SCRIPT_TYPE_DOUBLE, SCRIPT_TYPE_STRING,
};

struct ScriptTypeInfo {
  ScriptByteType type;
  int width;  // bytes; 0 for "string"
};

// The type of a name, compared without regard to ASCII case; false for a name not in the table.
bool FindScriptType(const char* name, ScriptTypeInfo& info);
// The bytes of a value written as the type (not for "string").
std::string EncodeScriptValue(const ScriptTypeInfo& info, const ScriptValue* value);
// Sets `result` to the value read from `info.width` bytes (not for "string").
void DecodeScriptValue(const ScriptTypeInfo& info, const uint8_t* bytes, ScriptValue* result);
