// The parser of POST /v1/receipts against any bytes: it never crashes, and whatever it accepts
// writes out as a canonical text that reads back to the same canonical text.
#include "service/ReceiptRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string body(reinterpret_cast<const char*>(data), size);
  svc::TReceiptRequest r;
  std::string why;
  if (!svc::ParseReceiptRequest(body, r, why)) {
    if (why.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  const std::string canonical = svc::CanonicalRequest(r);
  svc::TReceiptRequest again;
  if (!svc::ParseReceiptRequest(canonical, again, why) || svc::CanonicalRequest(again) != canonical) std::abort();
  return 0;
}
