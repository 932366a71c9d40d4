// The numbers of the analysis windows' tables, each copied and exported by one writer: a table
// keeps the text it has always written for a number where that text reads back to the number
// exactly, and writes the shortest text that does where its form would round the number away
// (1e-7 is "1e-07", never "0"; 1/3 is "0.3333333333333333").
#pragma once
#include <initializer_list>
#include <string>

// "%.<decimals>f": the log frequency table ("1.500000").
std::u16string FixedTableNumber(double value, int decimals);
// "%.<decimals>f" with its trailing zeros, then a trailing point, cut: the transient table
// ("2.5", "0").
std::u16string TrimmedTableNumber(double value, int decimals);
// "%g": the hodograph and phase-portrait tables ("0.5", "1e+300").
std::u16string GeneralTableNumber(double value);
// The numbers as "%g" cells with a TAB between them (a row's "%g\t%g\t%g").
std::u16string GeneralTableCells(std::initializer_list<double> values);
