// Recording code generator for tests (see recording_language.h).
#include "support/recording_language.h"

#include <cstdlib>

#include "model/format.h"
#include "model/stream.h"
#include "model/text.h"
#include "support/fixtures.h"

namespace {

// 8-bit (Windows-1251) text of the generator's arguments as UTF-16.
std::u16string Wide(const char* text) {
  // A null argument logs as "-", which keeps it apart from an empty string, logged as no text at
  // all.
  if (!text) return u"-";
  // The converted text is a heap buffer owned here, so it is copied into the result before
  // std::free releases it; a null conversion result logs as empty text.
  char16_t* wide = Cp1251ToWide(text);
  std::u16string result = wide ? wide : u"";
  std::free(wide);
  return result;
}

// Sizes and point counts come through here as doubles too, and %g drops the trailing zeros, so a
// size of 2 logs as "2" and not "2.000000".
std::u16string Number(double v) { return FormatString(u"%g", v); }

}  // namespace

bool RecordingLanguage::Record(const std::u16string& line, int pops, int pushes) {
  // Compared before the line is added, so the index is the one this call is about to take in
  // calls. Begin is counted as well: when it is logged first, failAtCall = 1 fails the call right
  // after it. The default -1 matches no call.
  bool fail = static_cast<int>(calls.size()) == failAtCall;
  // Logged ahead of the checks, so a call that fails still shows up in calls.
  calls.push_back(line);
  // One element must remain after the pops: at depth 1 a call with one pop would leave 0 and
  // fails, at depth 2 it leaves 1 and passes. A failed call does not change depth.
  if (fail || depth - pops < 1) return false;
  depth += pushes - pops;
  return true;
}

bool RecordingLanguage::Begin() {
  // Only the depth starts over; calls keeps its earlier lines, so after a second Begin failAtCall
  // still counts from the first line ever logged.
  depth = 1;
  return Record(u"Begin", 0, 0);
}

// Not recorded as a call itself, and it leaves calls as it is. No pointer to the new stream is
// kept here, so releasing it falls to the caller.
CMemoryStream* RecordingLanguage::Finish() {
  auto* stream = new CMemoryStream;
  for (const std::u16string& line : calls) {
    std::string text = Utf8(line) + "\n";
    stream->WriteAll(text.data(), static_cast<int64_t>(text.size()));
  }
  return stream;
}

bool RecordingLanguage::DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) {
  return Record(u"DeclareGlobal " + Wide(name) + u" " + Number(initialValue) + u" " + Number(size) + u" " +
                    Wide(comment),
                0, 0);
}
bool RecordingLanguage::Comment(const char* text) { return Record(u"Comment " + Wide(text), 0, 0); }
bool RecordingLanguage::StorePoint(const char* name) { return Record(u"StorePoint " + Wide(name), 0, 0); }
bool RecordingLanguage::PushConstant(double value) { return Record(u"PushConstant " + Number(value), 0, 1); }
bool RecordingLanguage::PushVariable(const char* name) { return Record(u"PushVariable " + Wide(name), 0, 1); }
bool RecordingLanguage::AddConstant(double value) { return Record(u"AddConstant " + Number(value), 0, 0); }
bool RecordingLanguage::AddVariable(const char* name) { return Record(u"AddVariable " + Wide(name), 0, 0); }
bool RecordingLanguage::AccumulateLimited(const char* variable, double limit) {
  return Record(u"AccumulateLimited " + Wide(variable) + u" " + Number(limit), 0, 0);
}
bool RecordingLanguage::AccumulateLimitedPerDT(const char* variable, double limit) {
  return Record(u"AccumulateLimitedPerDT " + Wide(variable) + u" " + Number(limit), 0, 0);
}
bool RecordingLanguage::AddPop() { return Record(u"AddPop", 1, 0); }
bool RecordingLanguage::SubConstant(double value) { return Record(u"SubConstant " + Number(value), 0, 0); }
bool RecordingLanguage::SubVariable(const char* name) { return Record(u"SubVariable " + Wide(name), 0, 0); }
bool RecordingLanguage::SubPop() { return Record(u"SubPop", 1, 0); }
bool RecordingLanguage::MulConstant(double factor) { return Record(u"MulConstant " + Number(factor), 0, 0); }
bool RecordingLanguage::MulConstantDT(double factor) { return Record(u"MulConstantDT " + Number(factor), 0, 0); }
bool RecordingLanguage::MulConstantPerDT(double factor) {
  return Record(u"MulConstantPerDT " + Number(factor), 0, 0);
}
bool RecordingLanguage::Negate() { return Record(u"Negate", 0, 0); }
bool RecordingLanguage::Widen() { return Record(u"Widen", 0, 0); }
// Logged in parameter order, upper before lower, the reverse of DeadZone: limits of 5 and -5 give
// "Saturate 5 -5".
bool RecordingLanguage::Saturate(double upper, double lower) {
  return Record(u"Saturate " + Number(upper) + u" " + Number(lower), 0, 0);
}
bool RecordingLanguage::DeadZone(double lower, double upper) {
  return Record(u"DeadZone " + Number(lower) + u" " + Number(upper), 0, 0);
}
bool RecordingLanguage::StepCharacteristic(int32_t count, const POINT2D* points) {
  std::u16string line = u"StepCharacteristic " + Number(count);
  // Two points (0,1) and (2,3) log as "StepCharacteristic 2 (0,1) (2,3)"; with a count of 0 the
  // points pointer is not read.
  for (int32_t i = 0; i < count; ++i) line += u" (" + Number(points[i].x) + u"," + Number(points[i].y) + u")";
  return Record(line, 0, 0);
}
bool RecordingLanguage::StoreTop(const char* variable) { return Record(u"StoreTop " + Wide(variable), 0, 0); }
bool RecordingLanguage::AssignVariable(const char* destination, const char* source) {
  return Record(u"AssignVariable " + Wide(destination) + u" " + Wide(source), 0, 0);
}
bool RecordingLanguage::DropSecond() { return Record(u"DropSecond", 1, 0); }
// Unlike StoreTop this pops, so it needs a depth of at least 2.
bool RecordingLanguage::StoreTopAndPop(const char* variable) {
  return Record(u"StoreTopAndPop " + Wide(variable), 1, 0);
}
