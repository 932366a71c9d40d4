// Fuzzy systems for tests (see fuzzy_systems.h).
#include "support/fuzzy_systems.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "fuzzy/fuzzy_block.h"
#include "model/scheme.h"
#include "model/stream.h"
#include "model/text.h"

using namespace fuzzy;

// Builds fuzzy systems for tests from ".fis" text, from the fuzzy block's default content or from
// a seed, and scales, samples and evaluates them. The random builders take their choices from one
// seeded generator in a fixed order, so the same seed and options rebuild the same system; an
// added or moved draw changes what follows it. Scaled twins rely on this, being built twice from
// one seed before one of them is scaled. The text form serves to copy a system and to find numbers
// that have overflowed.
std::string FisText(const FuzzySystem& system) {
  CMemoryStream stream;
  if (!system.WriteFis(&stream)) return "";
  return std::string(reinterpret_cast<const char*>(stream.GetData()), static_cast<size_t>(stream.GetSize()));
}

bool LoadFis(FuzzySystem& system, const std::string& text) {
  system.Clear();
  if (system.ReadFis(text.data(), text.size())) return true;
  // A failed read may have filled part of the system, so the caller gets a cleared one instead.
  system.Clear();
  return false;
}

void MakeDefaultSystem(FuzzySystem& system) {
  Scheme scheme;
  auto* block = new blk::Fuzzy(&scheme);
  block->SetDefaultContent();
  // The block belongs to a local scheme, so its system is carried out as text rather than by
  // pointer.
  LoadFis(system, FisText(block->system));
}

// The arguments go into the text as they are, not as doubles, so that spellings such as "1e400" or
// "nan" can reach the reader.
std::string FisSugenoText(const char* rangeEnd, const char* parameter, const char* constant, const char* weight) {
  return std::string("[System]\nName='Dalv2023Fuzzy'\nType='sugeno'\nNumInputs=1\nNumOutputs=1\nNumRules=1\n") +
         "[Input1]\nName='x'\nRange=[-10 " + rangeEnd + "]\nNumMFs=1\nMF1='near':'trimf',[-5 0 " + parameter +
         "]\n[Output1]\nName='u'\nRange=[-20 20]\nNumMFs=1\nMF1='line':'linear',[2 " + constant +
         "]\n[Rules]\n1, 1 (" + weight + ") : 1\n";
}

// Five spellings in four places give twenty cases. The arguments before the tested one are
// ordinary numbers, so a refusal points to the place named in the case: "parameter nan" has the
// range end 10 and the triangle [-5 0 nan].
std::vector<FisTextCase> FisTextsWithNumbersNoDoubleHolds() {
  std::vector<FisTextCase> cases;
  for (const char* number : {"inf", "-inf", "nan", "1e400", "-1e400"}) {
    const std::string n = number;
    cases.push_back({"range end " + n, FisSugenoText(number)});
    cases.push_back({"parameter " + n, FisSugenoText("10", number)});
    cases.push_back({"Sugeno constant " + n, FisSugenoText("10", "5", number)});
    cases.push_back({"rule weight " + n, FisSugenoText("10", "5", "0.5", number)});
  }
  return cases;
}

namespace {

// Names "<prefix><n>".
void Name(FuzzyVariable* v, const char16_t* prefix, int n) {
  char16_t text[32];
  FormatText(text, 32, u"%s%d", prefix, n);
  v->SetName(text);
}

// A function of a kind both semantics share, placed inside [lo, hi].
MembershipFunction* RandomShape(TestRandom& r, double lo, double hi) {
  // The name drawn here also picks the branch that fills the parameters. A new kind needs its own
  // branch unless it takes two ordered points, which is what the last one gives.
  static const char* const kinds[] = {"trimf", "trapmf", "gaussmf", "gauss2mf", "gbellmf", "sigmf", "dsigmf",
                                      "psigmf", "smf", "zmf", "pimmf", "linsmf", "linzmf"};
  const char* type = kinds[r.Below(static_cast<int>(std::size(kinds)))];
  MembershipFunction* f = CreateMembershipFunction(type);
  double span = hi - lo;
  // Four ordered points inside the range, distinct.
  double p[4];
  for (double& v : p) v = r.Grid(lo, hi);
  std::sort(p, p + 4);
  // Equal neighbours are pushed apart, since several shapes need distinct points. With a span of 4
  // the step is 0.0625, so 1, 1, 1, 3 becomes 1, 1.0625, 1.125, 3.
  for (int i = 1; i < 4; ++i)
    if (p[i] <= p[i - 1]) p[i] = p[i - 1] + span / 64;
  // From 1/16 to 4/16 of the range, never zero: a span of 4 gives 0.25, 0.5, 0.75 or 1.
  double width = span / 16 * (1 + r.Below(4));
  double slope = 2.0 * (1 + r.Below(8));  // integers: exact in six decimals
  std::vector<double> values;
  std::string t = type;
  if (t == "trimf") values = {p[0], p[1], p[2]};
  else if (t == "trapmf" || t == "pimmf") values = {p[0], p[1], p[2], p[3]};
  else if (t == "gaussmf") values = {width, p[1]};
  else if (t == "gauss2mf") values = {width, p[1], width / 2, p[2]};
  else if (t == "gbellmf") values = {width, 1.0 + r.Below(4), p[1]};
  else if (t == "sigmf") values = {r.Below(2) ? slope : -slope, p[1]};
  else if (t == "dsigmf") values = {slope, p[1], slope, p[2]};  // equal slopes: never negative
  else if (t == "psigmf") values = {slope, p[1], -slope, p[2]};
  else values = {p[1], p[2]};
  // The values go in by position, so each list above must follow the function's own parameter
  // order and be no longer than it.
  for (size_t i = 0; i < values.size(); ++i) *f->parameters[i].value = values[i];
  return f;
}

// Every function named "mf<k>" within its variable.
void NameFunctions(FuzzySystem& s) {
  for (auto* list : {&s.inputs, &s.outputs})
    for (FuzzyVariable* v : *list)
      for (int32_t k = 0; k < v->MFCount(); ++k) {
        char16_t text[32];
        FormatText(text, 32, u"mf%d", static_cast<int>(k + 1));
        v->functions[k]->SetName(text);
      }
}

}  // namespace

// Fills the system in the order its parts depend on: inputs, outputs, Sugeno parameters, names and
// then rules, which refer to functions by number.
void MakeRandomSystem(FuzzySystem& s, uint32_t seed, const RandomSystemOptions& options) {
  TestRandom r(seed);
  s.Clear();
  s.type = options.sugeno ? TYPE_SUGENO : TYPE_MAMDANI;
  s.andMethod = r.Below(2) ? AND_PROD : AND_MIN;
  s.orMethod = OR_MAX;
  s.implicationMethod = r.Below(2) ? IMP_PROD : IMP_MIN;
  s.aggregationMethod = AGG_MAX;
  s.defuzzMethod = options.defuzzMethod;
  int inputs = 1 + r.Below(3);
  for (int i = 0; i < inputs; ++i) {
    auto* v = new FuzzyVariable();
    Name(v, u"in", i + 1);
    // The lower end runs from -1 to -2.75 in quarters and the range is 2 to 5 wide: draws of 3 and
    // 1 give [-1.75, 1.25].
    v->min = -1 - r.Below(8) / 4.0;
    v->max = v->min + 2 + r.Below(4);
    int n = 2 + r.Below(3);
    for (int k = 0; k < n; ++k) {
      v->AddMF(RandomShape(r, v->min, v->max));
    }
    s.AddInput(v);
  }
  int outputs = 1 + r.Below(2);
  int rules = 6;
  for (int j = 0; j < outputs; ++j) {
    auto* v = new FuzzyVariable();
    Name(v, u"out", j + 1);
    v->min = -2 - r.Below(8) / 4.0;
    v->max = v->min + 4 + r.Below(4);
    int n = 3 + r.Below(3);
    for (int k = 0; k < n; ++k) {
      MembershipFunction* f;
      if (options.sugeno) {
        f = CreateMembershipFunction(r.Below(2) ? "linear" : "constant");
      } else {
        f = RandomShape(r, v->min, v->max);
      }
      v->AddMF(f);
    }
    s.AddOutput(v);
    // Each output has 3 to 5 functions, so the smallest count sets the number of rules: outputs
    // with 5 and 3 functions get 3 rules. The lookup order[j][n] below depends on this limit.
    rules = std::min(rules, n);
  }
  // Sugeno outputs: values now that the linear rows have their weights.
  for (FuzzyVariable* v : s.outputs)
    for (MembershipFunction* f : v->functions) {
      // A linear function has one weight per input, so this has to run after the inputs are added
      // and before parameterCount is read.
      f->AdaptToInputs(s);
      for (int32_t i = 0; i < f->parameterCount; ++i)
        if (options.sugeno) *f->parameters[i].value = r.Grid(-2, 2);
    }
  NameFunctions(s);
  // Rules: consequents a permutation prefix per output, so no function is named twice.
  std::vector<std::vector<int32_t>> order(outputs);
  for (int j = 0; j < outputs; ++j) {
    for (int32_t k = 1; k <= s.outputs[j]->MFCount(); ++k) order[j].push_back(k);
    // Shuffles from the end, swapping each place with itself or an earlier one, so each function
    // number stays in the list exactly once.
    for (size_t i = order[j].size(); i > 1; --i) std::swap(order[j][i - 1], order[j][r.Below(static_cast<int>(i))]);
  }
  for (int n = 0; n < rules; ++n) {
    auto* rule = new FuzzyRule(&s);
    bool any = false;
    for (int i = 0; i < inputs; ++i) {
      // 0 leaves the input out of the rule, a positive number names a function counted from 1, and
      // a negative one means "not" that function: -2 is "not the second".
      int32_t k = r.Below(3) == 0 ? 0 : 1 + r.Below(s.inputs[i]->MFCount());
      if (k && r.Below(4) == 0) k = -k;
      rule->antecedent[i] = k;
      any = any || k != 0;
    }
    // A rule that left out every input would have no condition, so it gets the first function of
    // the first input.
    if (!any) rule->antecedent[0] = 1;
    for (int j = 0; j < outputs; ++j) rule->consequent[j] = order[j][n];
    rule->connection = r.Below(3) == 0 ? CONNECT_OR : CONNECT_AND;
    // The reduced weights are 0.5, 0.625, 0.75 and 0.875, which three decimals hold exactly.
    rule->weight = r.Below(3) == 0 ? 0.5 + r.Below(4) / 8.0 : 1.0;  // fuzzylite reads three decimals
    s.AddRule(rule);
  }
}

// Stretches a function along its axis without changing its shape. Positions and widths are
// multiplied, sigmoid slopes (the even parameters) are divided, and the exponent of gbellmf stays.
// For sigmf with slope 4 and centre 1, a factor of 2 gives slope 2 and centre 2: 4*(3-1) at x = 3
// equals 2*(6-2) at x = 6.
void ScaleFunction(MembershipFunction& f, double factor) {
  const std::string type = f.GetTypeName();
  const bool sigmoid = type == "sigmf" || type == "dsigmf" || type == "psigmf";
  for (int32_t i = 0; i < f.parameterCount; ++i) {
    double& p = *f.parameters[i].value;
    if (sigmoid && i % 2 == 0)
      p /= factor;
    else if (!(type == "gbellmf" && i == 1))
      p *= factor;
  }
}

// The inputs keep their scale here, so a linear function's weights grow along with its constant:
// 2x+3 scaled by 10 becomes 20x+30.
void ScaleOutputs(FuzzySystem& s, double factor) {
  for (FuzzyVariable* v : s.outputs) {
    v->min *= factor;
    v->max *= factor;
    for (MembershipFunction* f : v->functions) ScaleFunction(*f, factor);
  }
}

void ScaleSystem(FuzzySystem& s, double factor) {
  for (FuzzyVariable* v : s.inputs) {
    v->min *= factor;
    v->max *= factor;
    for (MembershipFunction* f : v->functions) ScaleFunction(*f, factor);
  }
  for (FuzzyVariable* v : s.outputs) {
    v->min *= factor;
    v->max *= factor;
    for (MembershipFunction* f : v->functions) {
      // With the inputs scaled too, just the constant changes: 2x+3 scaled by 10 becomes 2x+30,
      // and x = 10 in place of 1 gives 50 in place of 5.
      if (auto* linear = dynamic_cast<SugenoLinearMF*>(f))
        linear->k *= factor;  // the weights meet inputs already scaled
      else
        ScaleFunction(*f, factor);
    }
  }
}

// False means the scaled system holds a number past a double. Both systems are filled even then,
// so the caller has to drop the pair itself.
bool MakeRandomSystemAndScaled(FuzzySystem& system, FuzzySystem& scaled, uint32_t seed,
                               const RandomSystemOptions& options, double factor, ScaledPart part) {
  MakeRandomSystem(system, seed, options);
  MakeRandomSystem(scaled, seed, options);
  if (part == ScaledPart::kWhole)
    ScaleSystem(scaled, factor);
  else
    ScaleOutputs(scaled, factor);
  // An overflowed range end or parameter is written as "inf". Generated names such as in1, out1
  // and mf1 do not contain that text.
  return FisText(scaled).find("inf") == std::string::npos;
}

// The layout is the type name, a zero byte, then eight bytes for each number, lowest byte first
// whatever the machine's own order. 1.0 becomes six zero bytes, then F0 and 3F.
std::string MembershipFunctionBlockBytes(const std::string& type, const std::vector<double>& rows) {
  std::string bytes = type + '\0';
  for (double row : rows) {
    uint64_t bits;
    std::memcpy(&bits, &row, sizeof bits);
    for (int i = 0; i < 8; ++i) bytes += static_cast<char>(bits >> (8 * i));
  }
  return bytes;
}

// Makes two inputs of eight triangles each and one rule for each of their 64 pairs, so the load is
// set by `functions` and `outputs`. `functions` must be above zero, as the rules divide by it.
void MakeWideSystem(FuzzySystem& s, uint32_t seed, int functions, int outputs, int32_t aggregation) {
  constexpr int kInputFunctions = 8;
  TestRandom r(seed);
  s.Clear();
  s.aggregationMethod = aggregation;
  for (int i = 0; i < 2; ++i) {
    auto* v = new FuzzyVariable();
    Name(v, u"in", i + 1);
    v->min = 0;
    v->max = kInputFunctions - 1;
    for (int k = 0; k < kInputFunctions; ++k) {
      // Peaks stand on whole numbers and feet on the neighbouring ones, so at most two functions
      // of an input fire at once: 2.25 gives 0.75 for the third and 0.25 for the fourth.
      MembershipFunction* f = CreateMembershipFunction("trimf");
      *f->parameters[0].value = k - 1;
      *f->parameters[1].value = k;
      *f->parameters[2].value = k + 1;
      v->AddMF(f);
    }
    s.AddInput(v);
  }
  for (int j = 0; j < outputs; ++j) {
    auto* v = new FuzzyVariable();
    Name(v, u"out", j + 1);
    v->min = -10;
    v->max = 10;
    for (int k = 0; k < functions; ++k) v->AddMF(RandomShape(r, v->min, v->max));
    s.AddOutput(v);
  }
  for (int n = 0; n < kInputFunctions * kInputFunctions; ++n) {
    auto* rule = new FuzzyRule(&s);
    // n is split into a pair of function numbers: rule 19 joins function 3 of the first input with
    // function 4 of the second. The consequents wrap round, so with 5 functions it names number 5.
    rule->antecedent[0] = 1 + n / kInputFunctions;
    rule->antecedent[1] = 1 + n % kInputFunctions;
    for (int j = 0; j < outputs; ++j) rule->consequent[j] = 1 + n % functions;
    s.AddRule(rule);
  }
  NameFunctions(s);
}

std::vector<std::vector<double>> RandomInputs(const FuzzySystem& s, uint32_t seed, int count) {
  TestRandom r(seed);
  std::vector<std::vector<double>> points;
  for (int n = 0; n < count; ++n) {
    std::vector<double> x;
    // Takes the middle of one of 1000 equal steps, so a point does not fall on an end of the
    // range: in [-10, 10] a draw of 250 gives -4.99.
    for (const FuzzyVariable* v : s.inputs) x.push_back(v->min + (v->max - v->min) * (r.Below(1000) + 0.5) / 1000);
    points.push_back(x);
  }
  return points;
}

std::vector<double> EvaluateSystem(FuzzySystem& s, const std::vector<double>& inputs) {
  // Surplus values are ignored, and an input without one keeps the value it already had.
  for (size_t i = 0; i < inputs.size() && i < s.inputs.size(); ++i) s.inputs[i]->value = inputs[i];
  // Working space for Evaluate; the results are read from the output variables, in their order in
  // the system.
  double buffer[kOutputSamples];
  s.Evaluate(buffer);
  std::vector<double> out;
  for (const FuzzyVariable* v : s.outputs) out.push_back(v->value);
  return out;
}
