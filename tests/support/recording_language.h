// A code generator for tests: logs every call as one line ("Comment Сумматор", "MulConstant 2",
// "DeclareGlobal sum1 0 2 comment") and keeps the depth of the temporaries' stack, failing a call
// that would pop the input element; `failAtCall` makes the call with that index fail.
#pragma once
#include <string>
#include <vector>

#include "codegen/language.h"

class RecordingLanguage : public codegen::Language {
 public:
  const char16_t* GetName() override { return u"Recording"; }
  const char16_t* GetFileExtension() override { return u"txt"; }
  bool Begin() override;
  // The log as UTF-8 lines.
  CMemoryStream* Finish() override;

  bool DeclareGlobal(const char* name, double initialValue, int32_t size, const char* comment) override;
  bool Comment(const char* text) override;
  bool StorePoint(const char* name) override;
  bool PushConstant(double value) override;
  bool PushVariable(const char* name) override;
  bool AddConstant(double value) override;
  bool AddVariable(const char* name) override;
  bool AccumulateLimited(const char* variable, double limit) override;
  bool AccumulateLimitedPerDT(const char* variable, double limit) override;
  bool AddPop() override;
  bool SubConstant(double value) override;
  bool SubVariable(const char* name) override;
  bool SubPop() override;
  bool MulConstant(double factor) override;
  bool MulConstantDT(double factor) override;
  bool MulConstantPerDT(double factor) override;
  bool Negate() override;
  bool Widen() override;
  bool Saturate(double upper, double lower) override;
  bool DeadZone(double lower, double upper) override;
  bool StepCharacteristic(int32_t count, const POINT2D* points) override;
  bool StoreTop(const char* variable) override;
  bool AssignVariable(const char* destination, const char* source) override;
  bool DropSecond() override;
  bool StoreTopAndPop(const char* variable) override;

  std::vector<std::u16string> calls;
  int depth = 1;        // the input element is always there
  int failAtCall = -1;  // index into calls of a call that must fail

 private:
  // Logs the call and applies the stack change; false when it fails on purpose or underflows.
  bool Record(const std::u16string& line, int pops, int pushes);
};
