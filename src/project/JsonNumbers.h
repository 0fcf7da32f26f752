#pragma once

// Numbers in JSON text, always in the C notation: the window runs with the user's locale, and a
// Russian one would make the C library write and read "0,5".

#include <string>
#include <string_view>

// The shortest of %.6g to %.9g that reads back to the same single ("-0" for -0). Finite values
// only.
std::string SingleJsonText(float value);

// A JSON number's text as a single, rounded once from the decimal; false when it does not fit a
// single (beyond its largest finite value).
bool ReadJsonSingle(std::string_view text, float& value);

// A JSON number's text as a double; false beyond the largest finite double.
bool ReadJsonDouble(std::string_view text, double& value);

// A JSON number's text as a whole number within lo .. hi; false for a fraction or a value out of
// range.
bool ReadJsonWhole(std::string_view text, long long lo, long long hi, long long& value);
