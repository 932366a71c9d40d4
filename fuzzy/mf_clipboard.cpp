// The clipboard block of one membership function, written and read without any window.
#include "fuzzy/mf_clipboard.h"

#include <cmath>
#include <cstring>

namespace fuzzy {

namespace {

constexpr size_t kRowBytes = 8;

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

}  // namespace

std::vector<uint8_t> WriteMFClipboardBlock(const MembershipFunction& function) {
  const char* type = function.GetTypeName();
  std::vector<uint8_t> out(type, type + std::strlen(type));
  out.push_back(0);
  for (int32_t k = 0; k < function.parameterCount; ++k) PutDouble(out, *function.parameters[k].value);
  return out;
}

MembershipFunction* ReadMFClipboardBlock(const uint8_t* data, size_t size, const FuzzySystem& system) {
  if (!data) return nullptr;
  size_t reach = size < static_cast<size_t>(kFisTypeNameLength) + 1 ? size : kFisTypeNameLength + 1;
  const void* end = std::memchr(data, 0, reach);
  if (!end) return nullptr;
  size_t nameLength = static_cast<const uint8_t*>(end) - data;
  MembershipFunction* f = CreateMembershipFunction(reinterpret_cast<const char*>(data));
  if (!f) return nullptr;
  if (!f->AdaptToInputs(system)) {
    delete f;
    return nullptr;
  }
  size_t rows = (size - nameLength - 1) / kRowBytes;
  if (rows > static_cast<size_t>(f->parameterCount)) rows = static_cast<size_t>(f->parameterCount);
  for (size_t k = 0; k < rows; ++k) {
    double value = GetDouble(data + nameLength + 1 + kRowBytes * k);
    if (!std::isfinite(value)) {
      delete f;
      return nullptr;
    }
    *f->parameters[k].value = value;
  }
  return f;
}

}  // namespace fuzzy
