// Fuzz target: a W(s) text through the factored form into the structure and controller syntheses;
// whatever they build must save, and the saved scheme must load into a fresh one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/circuit.h"
#include "analysis/synthesis.h"
#include "model/expression.h"
#include "model/factor_forms.h"
#include "model/scheme.h"
#include "model/stream.h"

namespace {

// Degrees above this only make the run slower, not different.
constexpr int kMaxFuzzedDegree = 12;

void SaveAndLoad(Scheme& built) {
  CMemoryStream stream;
  if (!built.Save(&stream, false)) std::abort();
  stream.Seek(0, 0);
  Scheme loaded;
  if (!loaded.Load(&stream)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // The first byte picks the mode (plain, ask, controller); the rest is the text, byte by byte.
  const double times[] = {-1.0, 0.0, 0.5};
  const double time = times[data[0] % 3];
  std::u16string text;
  for (size_t i = 1; i < size; ++i) text.push_back(static_cast<char16_t>(data[i]));
  TransferFunction w;
  EvaluateExpression(w, text.c_str(), nullptr);
  if (w.numerator.degree > kMaxFuzzedDegree || w.denominator.degree > kMaxFuzzedDegree) return 0;

  FactoredTransferFunction factored;
  factored.InitFromTransferFunction(w);
  Scheme structure;
  SynthesizeStructure(&structure, factored, time);  // a null question answers No
  SaveAndLoad(structure);

  g_controllerTime = time > 0 ? time : 0.1;
  Scheme controller;
  SynthesizeController(&controller, w);
  SaveAndLoad(controller);
  return 0;
}
