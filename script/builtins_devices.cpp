// Built-in library: the device built-ins OpenUART, Read, Write and Close. A device is named by its
// id and looked up again after every tick a wait makes: code run by the tick may close it.
#include <algorithm>
#include <new>
#include <string>

#include "script/builtins.h"
#include "script/devices.h"
#include "script/typed_values.h"

using script_builtins::NewResult;
using script_builtins::TextCopy;

namespace {

// The widest type of the table ("hex16").
constexpr int kMaxTypeWidth = 16;

IScriptDevice* FindDevice(CScriptEngine* engine, int32_t id) {
  for (IScriptDevice* device = engine->devices; device; device = device->next)
    if (device->id == id) return device;
  return nullptr;
}

IScriptDevice* DeviceArgument(CScriptEngine* engine, ScriptValue** arguments, int count) {
  return count > 0 ? FindDevice(engine, arguments[0]->ToInt()) : nullptr;
}

// Ticks the engine until device `id` holds `wanted` received bytes. The device then, or null when
// the script stopped or the device is gone. An engine without a synchronisation callback runs in
// no simulation (a test or fuzzing harness): there a tick that brings no byte ends the wait, which
// could otherwise never end.
IScriptDevice* WaitFor(CScriptEngine* engine, int32_t id, int64_t wanted) {
  for (int32_t waiting = -1;;) {
    IScriptDevice* device = FindDevice(engine, id);
    if (!device || engine->errorFlag) return nullptr;
    if (device->GetReceiveCount() >= wanted) return device;
    if (!engine->syncCallback && device->GetReceiveCount() == waiting) return nullptr;
    waiting = device->GetReceiveCount();
    engine->Tick();
  }
}

bool EqualsIgnoringAsciiCase(const std::string& text, const char* word) {
  size_t i = 0;
  for (; i < text.size() && word[i]; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  return i == text.size() && !word[i];
}

int32_t ParityArgument(const ScriptValue* value) {
  if (value->kind == SCRIPT_STRING) {
    const std::string text = TextCopy(value);
    if (EqualsIgnoringAsciiCase(text, "none")) return 0;
    if (EqualsIgnoringAsciiCase(text, "even")) return 1;
    if (EqualsIgnoringAsciiCase(text, "odd")) return 2;
  }
  return value->ToInt();
}

ScriptValue* OpenUART(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (!result || count < 2) return result;
  std::string receiveName = TextCopy(arguments[0]);
  std::string transmitName = TextCopy(arguments[1]);
  receiveName.resize(std::min(receiveName.size(), script_limits::kMaxDevicePortName));
  transmitName.resize(std::min(transmitName.size(), script_limits::kMaxDevicePortName));
  auto intArgument = [&](int index, int32_t fallback) { return count > index ? arguments[index]->ToInt() : fallback; };
  auto floatArgument = [&](int index, double fallback) { return count > index ? arguments[index]->ToDouble() : fallback; };
  IScriptUART* uart = new (std::nothrow)
      IScriptUART(engine, receiveName.c_str(), transmitName.c_str(), intArgument(2, 9600), intArgument(3, 8),
                  intArgument(4, 1), count > 5 ? ParityArgument(arguments[5]) : 0, floatArgument(6, 0.0),
                  floatArgument(7, 5.0));
  if (!uart) {
    engine->errorFlag = true;
    return result;
  }
  result->SetInt(uart->id);
  return result;
}

ScriptValue* Close(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  if (result) delete DeviceArgument(engine, arguments, count);
  return result;
}

ScriptValue* Write(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  IScriptDevice* device = DeviceArgument(engine, arguments, count);
  if (!result || !device) return result;
  if (count == 1) {
    result->SetInt(device->GetSendCount());
    return result;
  }
  std::string bytes;
  try {
    if (!script_builtins::DataBytes(arguments, count, 1, bytes)) return result;
  } catch (const std::bad_alloc&) {
    engine->errorFlag = true;
    return result;
  }
  result->SetInt(bytes.empty() ? 0 : device->Write(bytes.data(), int32_t(bytes.size())));
  return result;
}

// Read into a binary or an array: n = min(waiting, size) bytes from the queue's front, stored
// from `offset` on. The storage is reached through the argument after the wait, never before.
void ReadInto(CScriptEngine* engine, ScriptValue** arguments, int count, int32_t id, ScriptValue* result) {
  const int64_t offset = count > 2 ? arguments[2]->ToInt() : 0;
  if (offset < 0) return;
  IScriptDevice* device = FindDevice(engine, id);
  int64_t size = device->GetReceiveCount();
  if (count > 3) {
    size = arguments[3]->ToInt();
    device = WaitFor(engine, id, size);
    if (!device) return;
  }
  const int32_t n = int32_t(std::max<int64_t>(0, std::min<int64_t>(device->GetReceiveCount(), size)));
  const ScriptValue* target = arguments[1];
  if (n > 0 && target->kind == SCRIPT_BINARY) {
    ScriptBinary* binary = target->payload.binary;
    if (!script_builtins::GrowTo(engine, binary, offset + n)) return;
    device->Read(binary->data + offset, n);
  } else if (n > 0 && target->kind == SCRIPT_ARRAY) {
    ScriptArray* array = target->payload.array;
    if (offset + n > array->length && !array->SetLength(script_builtins::ArrayLengthRequest(offset + n))) {
      engine->errorFlag = true;
      return;
    }
    std::string bytes(size_t(n), '\0');
    device->Read(&bytes[0], n);
    for (int32_t i = 0; i < n; ++i) {
      ScriptValue*& cell = array->slots[offset + i];
      if (!cell) cell = new (std::nothrow) ScriptValue(engine);
      if (!cell) {
        engine->errorFlag = true;
        return;
      }
      cell->SetInt(uint8_t(bytes[size_t(i)]));
    }
  }
  result->SetInt(n);
}

// Read of a string: `length` bytes when given, else a line ended by CR (taken, not stored).
void ReadString(CScriptEngine* engine, ScriptValue** arguments, int count, int32_t id, ScriptValue* result) {
  std::string text;
  if (count > 2) {
    const int32_t length = arguments[2]->ToInt();
    if (length <= 0) {
      result->SetString(nullptr);
      return;
    }
    IScriptDevice* device = WaitFor(engine, id, length);
    if (!device) return;
    text.resize(size_t(length));
    device->Read(&text[0], length);
  } else {
    while (int32_t(text.size()) < script_limits::kMaxReadLine) {
      IScriptDevice* device = WaitFor(engine, id, 1);
      if (!device) return;
      char c = 0;
      device->Read(&c, 1);
      if (c == '\r') break;
      text += c;
    }
  }
  if (!result->SetStringBytes(text.data(), text.size())) engine->Error("Can't alloc memory for string!");
}

ScriptValue* Read(CScriptEngine* engine, ScriptValue** arguments, int count) {
  ScriptValue* result = NewResult(engine);
  IScriptDevice* device = DeviceArgument(engine, arguments, count);
  if (!result || !device) return result;
  const int32_t id = device->id;
  if (count == 1) {
    result->SetInt(device->GetReceiveCount());
    return result;
  }
  const ScriptValue* second = arguments[1];
  if (second->kind == SCRIPT_BINARY || second->kind == SCRIPT_ARRAY) {
    ReadInto(engine, arguments, count, id, result);
    return result;
  }
  ScriptTypeInfo info;
  if (!FindScriptType(TextCopy(second).c_str(), info)) return result;
  if (info.type == SCRIPT_TYPE_STRING) {
    ReadString(engine, arguments, count, id, result);
    return result;
  }
  device = WaitFor(engine, id, info.width);
  if (!device) return result;
  uint8_t bytes[kMaxTypeWidth];
  device->Read(bytes, info.width);
  DecodeScriptValue(info, bytes, result);
  return result;
}

}  // namespace

namespace script_builtins {

void RegisterDevices(CScriptEngine& engine) {
  engine.RegisterBuiltin("OpenUART", OpenUART);
  engine.RegisterBuiltin("Read", Read);
  engine.RegisterBuiltin("Write", Write);
  engine.RegisterBuiltin("Close", Close);
}

}  // namespace script_builtins
