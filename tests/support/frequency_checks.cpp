// Checks shared by the frequency tests.
#include "support/frequency_checks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>

#include "blocks/comment.h"
#include "model/expression.h"
#include "model/path_solver.h"
#include "model/points.h"
#include "model/root_forms.h"
#include "model/scheme.h"

// Loads each reference file once, on first use, and brings results under test into forms that can
// be compared: a copied text becomes a transfer function again, a polynomial becomes a flat list
// of ordered roots, and a scheme's chain becomes its own W(s).
const ReferenceData& FrequencyOctave() {
  static const ReferenceData data("frequency/octave.txt");
  return data;
}

const ReferenceData& FrequencyScipy() {
  static const ReferenceData data("frequency/scipy.txt");
  return data;
}

TransferFunction ParseCopiedTransferFunction(const std::u16string& text) {
  const std::u16string prefix = u"W(s) = ";
  TransferFunction w(0.0);
  if (text.compare(0, prefix.size(), prefix) != 0) return w;
  std::u16string expression;
  for (size_t i = prefix.size(); i < text.size(); ++i) {
    // Turns "0.5s" into "0.5*s"; an s after anything but a digit or a point is copied as it is.
    if (text[i] == u's' && !expression.empty() && (std::isdigit(expression.back()) || expression.back() == u'.'))
      expression += u'*';
    expression += text[i];
  }
  EvaluateExpression(w, expression.c_str(), nullptr);
  return w;
}

std::vector<double> SortedRoots(const Polynomial& p) {
  RootForm form;
  form.AssignPolynomial(p);
  std::vector<std::complex<double>> roots(form.roots, form.roots + form.count);
  std::sort(roots.begin(), roots.end(), [](auto a, auto b) {
    // Real parts within 1e-9 count as equal, so rounding cannot swap a conjugate pair: -1-2i comes
    // before -1+2i.
    return a.real() < b.real() - 1e-9 || (std::fabs(a.real() - b.real()) <= 1e-9 && a.imag() < b.imag());
  });
  std::vector<double> out;
  for (auto r : roots) {
    out.push_back(r.real());
    out.push_back(r.imag());
  }
  return out;
}

TransferFunction ChainTransferFunction(Scheme& scheme) {
  std::vector<blk::Block*> blocks;
  for (blk::Block* b = scheme.firstBlock; b; b = b->next) blocks.push_back(b);
  blk::Block *first = nullptr, *last = nullptr;
  for (blk::Block* b : blocks) {
    // A comment has no reader, so without this skip it could be taken for the chain's last block.
    if (dynamic_cast<blk::Comment*>(b)) continue;
    if (!first && !b->inputs.empty() && !b->inputs[0]->IsConnected()) first = b;
    bool read = false;
    for (blk::Block* other : blocks)
      for (blk::Input* in : other->inputs)
        if (in->connected && in->connected->block == b) read = true;
    // The last unread block in scheme order wins, while `first` keeps the earliest block with a
    // free input 0.
    if (!read) last = b;
  }
  TransferFunction w(0.0);
  if (!first || !last) return w;
  // The source and both points are made after the scan, so they are not in `blocks` and cannot
  // count as readers. Point a sees what enters the chain and b what leaves it, so the path from a
  // to b is the whole chain.
  auto* source = new blk::LinkPoint(&scheme);
  auto* a = new blk::Point(&scheme);
  auto* b = new blk::Point(&scheme);
  first->inputs[0]->connected = source->outputs[0];
  a->inputs[0]->connected = source->outputs[0];
  b->inputs[0]->connected = last->outputs[0];
  GetPathTransferFunction(w, a, b);
  return w;
}
