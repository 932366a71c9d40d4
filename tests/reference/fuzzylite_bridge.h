// Our fuzzy systems in fuzzylite, for the test-only comparison and the benchmark: our ".fis"
// text with fuzzylite's names for the pi and ramp kinds, Mamdani outputs shifted by half a sample
// and integrated with our sample count, and fuzzylite's results mapped back to ours.
#pragma once
#include <fl/Headers.h>

#include <memory>
#include <string>
#include <vector>

#include "fuzzy/system.h"
#include "support/fuzzy_systems.h"

// Our ".fis" text with fuzzylite's names: pimmf -> pimf, linsmf [a b] -> rampmf [a b],
// linzmf [a b] -> rampmf [b a].
inline std::string ForFuzzylite(const std::string& fis) {
  std::string out;
  size_t start = 0;
  while (start < fis.size()) {
    size_t end = fis.find('\n', start);
    if (end == std::string::npos) end = fis.size();
    std::string line = fis.substr(start, end - start);
    start = end + 1;
    size_t type = line.find(":'");
    if (line.compare(0, 2, "MF") == 0 && type != std::string::npos) {
      size_t typeEnd = line.find('\'', type + 2);
      std::string kind = line.substr(type + 2, typeEnd - type - 2);
      size_t open = line.find('[', typeEnd), close = line.find(']', open);
      std::string params = line.substr(open + 1, close - open - 1);
      if (kind == "pimmf") kind = "pimf";
      if (kind == "linsmf") kind = "rampmf";
      if (kind == "linzmf") {
        kind = "rampmf";
        size_t blank = params.find(' ');
        params = params.substr(blank + 1) + " " + params.substr(0, blank);
      }
      line = line.substr(0, type + 2) + kind + "',[" + params + "]" + line.substr(close + 1);
    }
    out += line + "\n";
  }
  return out;
}

// fuzzylite's engine for our system, Mamdani outputs over the range shifted by half a sample and
// integrated with our sample count.
inline std::unique_ptr<fl::Engine> ToFuzzylite(const fuzzy::FuzzySystem& s) {
  std::unique_ptr<fl::Engine> engine(fl::FisImporter().fromString(ForFuzzylite(FisText(s))));
  if (s.type == fuzzy::TYPE_SUGENO) return engine;
  for (std::size_t j = 0; j < engine->numberOfOutputVariables(); ++j) {
    fl::OutputVariable* out = engine->getOutputVariable(j);
    double dx = (out->getMaximum() - out->getMinimum()) / fuzzy::kOutputSamples;
    out->setRange(out->getMinimum() - dx / 2, out->getMaximum() - dx / 2);
    if (auto* integral = dynamic_cast<fl::IntegralDefuzzifier*>(out->getDefuzzifier()))
      integral->setResolution(fuzzy::kOutputSamples);
  }
  return engine;
}

// fuzzylite's outputs mapped back to ours: centroid + dx/2, som as is, lom + dx, mom + dx/2.
inline std::vector<double> FuzzyliteOutputs(fl::Engine& engine, const fuzzy::FuzzySystem& s, const std::vector<double>& x) {
  for (size_t i = 0; i < x.size(); ++i) engine.getInputVariable(i)->setValue(x[i]);
  engine.process();
  std::vector<double> out;
  for (int32_t j = 0; j < s.OutputCount(); ++j) {
    double v = engine.getOutputVariable(j)->getValue();
    if (s.type != fuzzy::TYPE_SUGENO) {
      double dx = (s.outputs[j]->max - s.outputs[j]->min) / fuzzy::kOutputSamples;
      if (s.defuzzMethod == fuzzy::DEFUZZ_CENTROID || s.defuzzMethod == fuzzy::DEFUZZ_MOM) v += dx / 2;
      if (s.defuzzMethod == fuzzy::DEFUZZ_LOM) v += dx;
    }
    out.push_back(v);
  }
  return out;
}

