// Fuzz target: the fuzzy engine's outside input. The first byte picks the reader: a ".fis" text
// (then one step of the system read, and its names made ones the rules can name), a rule text over
// a fixed system (parsed, and read clause by clause as a rename and a deletion read it), or a fuzzy
// block record (then a reset and a few ticks).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzzy/fuzzy_block.h"
#include "fuzzy/rule_compile.h"
#include "fuzzy/system.h"
#include "fuzzy/system_editing.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

const char kRuleSystem[] =
    "[System]\nNumInputs=3\nNumOutputs=2\nNumRules=0\n"
    "[Input1]\nName='in'\nNumMFs=2\nMF1='minus':'zmf',[-1 1]\nMF2='plus':'smf',[-1 1]\n"
    "[Input2]\nName='ВХОД'\nNumMFs=2\nMF1='plus':'smf',[-1 1]\nMF2='ноль':'trimf',[-1 0 1]\n"
    "[Input3]\nName='in3'\nNumMFs=1\nMF1='zero':'trimf',[-1 0 1]\n"
    "[Output1]\nName='out'\nNumMFs=2\nMF1='back':'trimf',[-11 -10 -9]\nMF2='forward':'trimf',[9 10 11]\n"
    "[Output2]\nName='out2'\nNumMFs=1\nMF1='p':'trimf',[0 1 2]\n";

void ReadFis(const uint8_t* data, size_t size) {
  fuzzy::FuzzySystem s;
  if (!s.ReadFis(reinterpret_cast<const char*>(data), size)) return;
  for (fuzzy::FuzzyVariable* v : s.inputs) v->value = (v->min + v->max) / 2;
  double buffer[fuzzy::kOutputSamples];
  s.Evaluate(buffer);
  CMemoryStream stream;
  s.WriteFis(&stream);
  // A file load renames what the rules cannot name, and says so.
  fuzzy::NameChangesMessage(s, fuzzy::RenameUnnamable(s), fuzzy::NamesFrom::kFisFile);
}

void ParseRule(const uint8_t* data, size_t size) {
  static fuzzy::FuzzySystem* system = [] {
    auto* s = new fuzzy::FuzzySystem();
    s->ReadFis(kRuleSystem);
    return s;
  }();
  std::u16string text;
  for (size_t i = 0; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | data[i + 1] << 8);
  fuzzy::FuzzyRule rule(system);
  rule.ParseText(text.c_str());
  char16_t buffer[fuzzy::kRuleTextLength];
  for (int32_t style = 0; style < 3; ++style) {
    fuzzy::g_ruleTextStyle = style;
    rule.FormatText(buffer);
  }
  rule.Evaluate();
  // The first input's first function renamed, as the dialog's rename reads the text.
  const std::vector<fuzzy::RuleTextClause> clauses = fuzzy::ReadRuleTextClauses(*system, text);
  fuzzy::MembershipFunction* renamed = system->inputs[0]->functions[0];
  renamed->SetName(u"plus");
  fuzzy::RuleTextAfterNameChange(*system, text, clauses, nullptr, renamed);
  renamed->SetName(u"minus");
  fuzzy::RuleTextLossOnDeleting(clauses, [&](const fuzzy::RuleTextClause& c) { return c.function == renamed; });
}

void LoadRecord(const uint8_t* data, size_t size) {
  Scheme scheme;
  auto* block = new blk::Fuzzy(&scheme);
  CMemoryStream stream;
  stream.AttachReadOnly(data, static_cast<int64_t>(size));
  if (!block->Load(&stream) || !block->Reset(0.01)) return;
  for (int i = 0; i < 3; ++i) block->Tick(0.01);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  switch (data[0] % 3) {
    case 0: ReadFis(data + 1, size - 1); break;
    case 1: ParseRule(data + 1, size - 1); break;
    default: LoadRecord(data + 1, size - 1); break;
  }
  return 0;
}
