#pragma once
#include <string>

namespace fiscal {

// A new random identifier in the usual text form of a GUID, with braces and upper-case digits:
// "{3F2504E0-4F89-41D3-9A0C-0305E82C3301}".
std::string NewDeviceId();

}  // namespace fiscal
