#pragma once
// How the receipt methods read their parameters. Values convert as the host converts them: an
// empty value is 0, false or an empty text.
#include "hostapi/AddInValue.h"

#include <cstdint>
#include <string>

namespace fiscal {

// A number; NaN for a value that is none (the receipt refuses NaN with its own code).
double NumberParam(const IParams& params, int index);
// An integer; 0 for a value that is none (no department has that number).
std::int32_t IntegerParam(const IParams& params, int index);
// A flag: a Boolean, a number (non-zero is true) or the text "true"/"false" in any case.
// Throws EParamError for anything else.
bool FlagParam(const IParams& params, int index);
// A text in Windows-1251; numbers as their decimal text. Throws EParamError for an array or an
// object.
std::string TextParam(const IParams& params, int index);

}  // namespace fiscal
