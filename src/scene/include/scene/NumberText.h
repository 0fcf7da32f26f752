#pragma once

// The texts of numbers: the general format with a fixed number of digits that the parameter
// boxes show, and the shortest form the load-failure reasons quote. Both write the caller's
// decimal separator whatever the process locale is.

#include <string>

// Decimal text of `value` with up to `significantDigits` significant digits, no trailing zeros,
// no separator for whole numbers, `decimalSeparator` as the decimal separator. Values below
// 0.0001 or with more whole digits than `significantDigits` are written with an exponent
// ("1E-05", "1.5E+20").
std::string NumberText(double value, int significantDigits, char decimalSeparator);
// The text of a value computed in double precision (15 significant digits).
std::string DoubleText(double value, char decimalSeparator);
// The text of a single (7 significant digits).
std::string SingleText(float value, char decimalSeparator);

// A number's text without the minus sign of a value that rounded to zero: "-0.0" and "-0,00"
// become "0.0" and "0,00"; every other text is returned as it is. A rounded text has no use
// for a sign its digits cannot show.
std::string WithoutNegativeZero(std::string text);

// The shortest text of a single that reads back as the same value, with `decimalSeparator` as
// the decimal separator: written out in full from 0.0001 to below 1E+15 ("1000000"), with an
// upper-case exponent outside ("1E+30", "-2,5E-07"); "NaN", "+∞" and "-∞" for the values that
// are no number.
std::string ShortestText(float value, char decimalSeparator);
