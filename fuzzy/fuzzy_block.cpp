// The fuzzy block: ports that follow the system's variables, the inference step with its rule
// callback, the default content of a new block and the record with the ".fis" text inside.
#include "fuzzy/fuzzy_block.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "fuzzy/limits.h"
#include "model/notifier.h"
#include "model/registry.h"
#include "model/stream.h"
#include "model/text.h"

namespace blk {

namespace {

// Each input's link record takes at least its int32 source id.
constexpr int64_t kSmallestInputRecordBytes = 4;
// Characters of the check's message (the captions in it are short).
constexpr size_t kMessageLength = 256;

// Appends ports until the block has `count` of them; false when memory runs out.
bool AppendInputs(Block* block, int64_t count) {
  // The new port's pointer is not kept: its constructor adds it to the block, which is what ends
  // this loop. Ports already there stay, and so do those added before a failure.
  while (block->InputCount() < count)
    if (!new (std::nothrow) Input(block, nullptr, nullptr)) return false;
  return true;
}

bool AppendOutputs(Block* block, int64_t count) {
  while (block->OutputCount() < count)
    if (!new (std::nothrow) Output(block, nullptr, nullptr)) return false;
  return true;
}

// A new variable with the range and named functions of the default content: {name, type, a, b, c}.
struct DefaultFunction {
  const char16_t* name;
  const char* type;
  // A shorter list leaves the rest 0, so {-1, 1} is held as -1, 1, 0; MakeVariable copies no more
  // of them than the function has parameters.
  double p[3];
};

// Returns null only when the variable itself cannot be allocated; a function that cannot be made
// or added is left out. The caller owns the result until the system accepts it.
fuzzy::FuzzyVariable* MakeVariable(const char16_t* name, double min, double max,
                                   std::initializer_list<DefaultFunction> functions) {
  auto* v = new (std::nothrow) fuzzy::FuzzyVariable();
  if (!v) return nullptr;
  v->SetName(name);
  v->min = min;
  v->max = max;
  for (const DefaultFunction& d : functions) {
    fuzzy::MembershipFunction* f = fuzzy::CreateMembershipFunction(d.type);
    if (!f) continue;
    f->SetName(d.name);
    for (int32_t i = 0; i < f->parameterCount && i < 3; ++i) *f->parameters[i].value = d.p[i];
    // A negative result means the variable did not take the function, so it is still ours to free.
    if (v->AddMF(f) < 0) delete f;
  }
  return v;
}

}  // namespace

Block* Fuzzy::Create(Scheme* scheme) { return new (std::nothrow) Fuzzy(scheme); }

Fuzzy::Fuzzy(Scheme* scheme) : Block(scheme) {
  width = kWidth;
  height = kHeight;
}

Fuzzy::~Fuzzy() { system.Clear(); }

// Ports are made only on a side that has none. The variables come before the rules because the
// rule texts refer to them and their functions by name.
void Fuzzy::SetDefaultContent() {
  if (InputCount() == 0) new (std::nothrow) Input(this, u"in", nullptr);
  if (OutputCount() == 0) new (std::nothrow) Output(this, u"out", nullptr);
  FitToPortNames();
  fuzzy::FuzzyVariable* in = MakeVariable(u"in", -10, 10, {{u"minus", "zmf", {-1, 1}}, {u"plus", "smf", {-1, 1}}});
  if (in && system.AddInput(in) < 0) delete in;
  // The range -11..11 holds both triangles whole. With an input of 5, "plus" is 1 and "minus" is
  // 0, so only "forward" is active and a centroid lands at about 10, the middle of 9..11.
  fuzzy::FuzzyVariable* out =
      MakeVariable(u"out", -11, 11, {{u"back", "trimf", {-11, -10, -9}}, {u"forward", "trimf", {9, 10, 11}}});
  if (out && system.AddOutput(out) < 0) delete out;
  for (const char16_t* text : {u"in==minus => out=back (1)", u"in==plus => out=forward (1)"}) {
    auto* rule = new (std::nothrow) fuzzy::FuzzyRule(&system);
    if (!rule) continue;
    rule->ParseText(text);
    if (system.AddRule(rule) < 0) delete rule;
  }
}

// Ports are dropped from the end and added at the end, so the others keep their objects and places
// and only take new names. With three inputs and a system of two, the third goes and the first two
// are renamed. The size is fitted last because it depends on those names.
void Fuzzy::UpdatePorts() {
  while (InputCount() > system.InputCount()) RemoveLastInput();
  if (AppendInputs(this, system.InputCount()))
    for (int32_t i = 0; i < system.InputCount(); ++i) inputs[i]->SetName(system.inputs[i]->name);
  // Removing an output unlinks its readers in the scheme first.
  while (OutputCount() > system.OutputCount()) RemoveLastOutput();
  if (AppendOutputs(this, system.OutputCount()))
    for (int32_t j = 0; j < system.OutputCount(); ++j) outputs[j]->SetName(system.outputs[j]->name);
  FitToPortNames();
}

bool Fuzzy::CheckParams() {
  if (!Block::CheckParams()) return false;
  const int32_t method = system.defuzzMethod;
  if (fuzzy::DefuzzMethodFitsType(system.type, method)) return true;
  // The method number may lie outside the caption table, so it is checked before it is used as an
  // index.
  const char16_t* caption =
      method >= 0 && method < fuzzy::kDefuzzMethodCount ? fuzzy::kDefuzzMethodCaptions[method] : u"?";
  char16_t text[kMessageLength];
  // The Mamdani text has a single %s and uses only the first caption; the Sugeno text uses all
  // three.
  FormatText(text, kMessageLength,
             system.type == fuzzy::TYPE_SUGENO
                 ? u"Система типа Сугено не вычисляет выход методом дефаззификации \"%s\": выберите \"%s\" или \"%s\"!"
                 : u"Система типа Мамдани не вычисляет выход методом дефаззификации \"%s\": выберите другой метод!",
             caption, fuzzy::kDefuzzMethodCaptions[fuzzy::DEFUZZ_WTAVER],
             fuzzy::kDefuzzMethodCaptions[fuzzy::DEFUZZ_WTSUM]);
  ShowError(text, u"Ошибка");
  return false;
}

// One inference step: port values go into the input variables, the rules are evaluated, each
// output variable is computed, and the results go to the ports. The outputs wait until the rule
// loop has ended, since several rules can act on the same output.
void Fuzzy::Tick(double) {
  // Ports and variables can differ in number, so only the pairs that exist on both sides are
  // copied.
  int32_t n = std::min(InputCount(), system.InputCount());
  for (int32_t i = 0; i < n; ++i) system.inputs[i]->value = InputValue(i);
  // Cleared at each step so that a function no rule reaches does not keep the activation of the
  // step before.
  for (fuzzy::FuzzyVariable* output : system.outputs)
    for (fuzzy::MembershipFunction* f : output->functions) f->activation = 0.0;
  // The callback gets the index of the rule about to run and the strength of the one before it,
  // with -1 for none yet. Two rules with strengths 0.3 and 0.8 give the calls (0, -1), (1, 0.3)
  // and, after the outputs are computed, (-1, 0.8).
  double strength = -1.0;
  // The callback may pause in a message loop in which the rules change: the index is tested
  // against the list again after every call.
  for (int32_t r = 0; r < system.RuleCount(); ++r) {
    // Read again on every pass, so a callback set or removed during a pause takes effect at the
    // next rule.
    if (FuzzyRuleCallback callback = ruleCallback) {
      callback(ruleCallbackData, r, strength);
      if (r >= system.RuleCount()) break;
    }
    if (fuzzy::FuzzyRule* rule = system.rules[r]) strength = rule->Evaluate();
  }
  // One scratch buffer serves all outputs in turn; each evaluation gets the same array.
  double samples[fuzzy::kOutputSamples];
  for (fuzzy::FuzzyVariable* output : system.outputs) system.EvaluateOutput(*output, samples);
  if (FuzzyRuleCallback callback = ruleCallback) callback(ruleCallbackData, -1, strength);
  // Counted after the last callback, which may have changed the system, and not taken from the
  // start of the step.
  int32_t m = std::min(OutputCount(), system.OutputCount());
  for (int32_t j = 0; j < m; ++j) OutputValue(j) = system.outputs[j]->value;
}

// The record is the two port counts, the common block data, an int32 text length and the ".fis"
// text. Load reads them in this order.
bool Fuzzy::Save(CStream* stream) {
  // The final zero holds the place of the text length, which is known only after the text is
  // written.
  if (!stream->WriteInt32(InputCount()) || !stream->WriteInt32(OutputCount()) || !SaveCommon(stream) ||
      !stream->WriteInt32(0))
    return false;
  int64_t start = stream->GetPosition();
  if (!system.WriteFis(stream)) return false;
  int64_t end = stream->GetPosition();
  if (end - start > INT32_MAX) return false;
  // The length goes into the four bytes before the text, then the position returns to the end for
  // whatever is written next. With start 104 and end 604, the value 500 is written at 100 and the
  // stream is left at 604.
  return stream->Seek(start - 4, 0) == start - 4 && stream->WriteInt32(static_cast<int32_t>(end - start)) &&
         stream->Seek(end, 0) == end;
}

bool Fuzzy::Load(CStream* stream) {
  int32_t inputCount = 0, outputCount = 0;
  // The count is held against the bytes left before any port is made: with 12 bytes remaining, at
  // most three inputs are accepted.
  if (!stream->ReadInt32(inputCount) || inputCount < 0 || inputCount > fuzzy::kMaxInputs ||
      inputCount > stream->GetRemaining() / kSmallestInputRecordBytes || !AppendInputs(this, inputCount))
    return false;
  if (!stream->ReadInt32(outputCount) || outputCount < 0 || outputCount > fuzzy::kMaxOutputs ||
      !AppendOutputs(this, outputCount))
    return false;
  // Comes after both sets of ports are appended, because the link records it reads belong to
  // existing inputs.
  if (!LoadCommon(stream)) return false;
  FitToPortNames();
  int32_t length = 0;
  // Checked against the rest of the stream before the allocation, so a damaged length cannot ask
  // for more memory than the record could fill.
  if (!stream->ReadInt32(length) || length < 0 || length > stream->GetRemaining()) return false;
  char* text = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
  if (!text) return false;
  if (!stream->ReadAll(text, length)) {
    std::free(text);
    return false;
  }
  text[length] = '\0';
  system.Clear();
  bool ok = system.ReadWholeFis(text, static_cast<size_t>(length));
  std::free(text);
  // A failed parse can leave variables and rules half built, so they are dropped before reporting
  // failure.
  if (!ok) {
    system.Clear();
    return false;
  }
  // The text has the last word over the counts at the head of the record: if those gave three
  // inputs and the text has two, the third port is removed here.
  UpdatePorts();
  return true;
}

}  // namespace blk

// Links the type name to Fuzzy::Create, which returns null when memory runs out.
void RegisterFuzzyBlocks() { RegisterBlockCreator("Fuzzy", &blk::Fuzzy::Create); }
