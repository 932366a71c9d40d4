// Runs of one saved scheme by the engine itself and through the library's exports, sample by
// sample, for the tests that compare the two bit for bit.
#pragma once
#include <cmath>
#include <string>
#include <vector>

#include "lib/dalvlib.h"

class Scheme;
namespace blk {
class Point;
}

// The library's W text from the system's UTF-16 text.
const DalvWChar* W(const char16_t* text);

// A named view point appended to the scheme.
blk::Point* AddPoint(Scheme* scheme, const char16_t* name);

// The engine's own run of a ".dalv" file's bytes: check, reset, ticks, the point after each tick;
// a k that is not NaN is set into the variable "k" first.
std::vector<double> EngineSamples(const std::string& fileBytes, const char16_t* point, double dt, int ticks,
                                  double k = NAN);
// The same run through the exports: reset, ticks, the point after each tick.
std::vector<double> LibrarySamples(DalvScheme* scheme, const char16_t* point, double dt, int ticks);
// Both runs gave the same bits, and something happened.
void ExpectSameBits(const std::vector<double>& engine, const std::vector<double>& library, const char* what);
