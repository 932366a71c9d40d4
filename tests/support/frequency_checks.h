// What the engine's and the program's frequency tests share: the committed references, a copied
// W(s) text evaluated back, a polynomial's roots in the reference script's order, and the W(s) of a
// synthesised chain.
#pragma once
#include <string>
#include <vector>

#include "model/transfer_function.h"
#include "support/reference_data.h"

class Scheme;

// tests/fixtures/frequency/octave.txt and scipy.txt (tools/gen_frequency_reference.m and .py).
const ReferenceData& FrequencyOctave();
const ReferenceData& FrequencyScipy();

// The text after "W(s) = " evaluated back into a transfer function. The factored text writes a
// time constant against its s ("0.5s"); the expression language wants the product spelled out.
// A text without the prefix gives the constant 0.
TransferFunction ParseCopiedTransferFunction(const std::u16string& text);
// The roots of p as (re, im) pairs sorted as the reference script sorts them.
std::vector<double> SortedRoots(const Polynomial& p);
// The chain's own W(s): a source feeds the block whose input 0 is free, a point reads it, a second
// point reads the block nobody reads (comments skipped). The constant 0 when either end is missing.
TransferFunction ChainTransferFunction(Scheme& scheme);
