// Schemes stored with names alike, as files of an older program hold them: the scheme of a script
// whose two inputs are both "x", and random schemes of every block kind that names its ports or
// is a named view point, each read as stored and read renamed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

class Scheme;

// A script block whose inputs are both "x" (a sine into the first, the constant 5 into the
// second) and whose outputs "a" = x * 2 + 1 and "b" = x_2 * 10 - x feed the view points "a" and
// "b"; the view points "y" on the constant 1, "y" on the constant 2 and Cyrillic "у" on the
// constant 3. Read as stored, the script reads the later "x" and no "x_2": a = 11, b = -5.
void BuildAlikeNamesScheme(Scheme& scheme);

// The file bytes of a random scheme drawn from `seed` with names alike: script blocks whose ports
// take names from a small set of alike ones (Latin and Cyrillic "x", "x" with an invisible
// character, the numbered form the renaming gives, none) under a text that reads names of the same
// set in its code, comments and strings, some shadowing a scheme variable; view points named alike
// on the scripts' outputs and on the sources; and now and then a macro block, a UART pair and an
// AVR block running firmware, each with ports named alike.
std::string RandomAlikeSchemeFile(uint32_t seed);

// The step and the ticks a random scheme runs for.
constexpr double kAlikeSchemeStep = 1e-5;
constexpr int kAlikeSchemeTicks = 100;

// The run of a scheme as it stands: check, reset, then after each tick the value of every view
// point of the tree (Scheme::CollectPoints order), one row a tick; empty when the check or the
// reset refuses.
std::vector<std::vector<double>> PointRows(Scheme& root);
