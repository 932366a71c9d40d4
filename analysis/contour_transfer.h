// W(s) of a contour as the transfer-function window computes and copies it: the computation from
// the two points' names, the factored form, and the two copy texts.
#pragma once
#include "analysis/circuit.h"
#include "model/factor_forms.h"
#include "model/transfer_function.h"

class CStream;

// "Вывести": checks the root scheme (a failing block is shown), finds the points by name (a null
// name is an empty selection), aligns the step with the root and computes W(s) from `fromName`
// to `toName`. Refusals are shown through the notifier; the focus answers name the list to focus.
// A failed computation leaves result unchanged.
ContourAnswer CalculateContourTransferFunction(Scheme* root, const char16_t* fromName, const char16_t* toName,
                                               TransferFunction& result);

// The factored form of w, by the one route of the system (FactoredTransferFunction::
// InitFromTransferFunction): roots, common roots cancelled, factors, Simplify.
void PrepareFactoredForm(const TransferFunction& w, FactoredTransferFunction& factored);

// "W(s) = " and the polynomial form: N, " / " D unless D is constant and N0/D0 is 1 within 1e-11,
// parentheses around multi-term sides where needed, " * exp(-s * τ)" for a positive delay.
bool WriteTransferFunctionCopyText(CStream* stream, const TransferFunction& w);
// "W(s) = " and the factored form, the denominator left out when it is the bare gain 1.
bool WriteFactoredCopyText(CStream* stream, const FactoredTransferFunction& f);
