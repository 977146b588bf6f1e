#pragma once
// A receipt as the service sends it to the register, drawn as the register's tape would show it:
// the header, each purchase with the name cut to the register's width, its quantity, price,
// department and cost, the discount, the total, the payment, the return mark and the end lines,
// in the tape's own font. For the status page; the register's own paper is what counts.
#include "ReceiptRequest.h"

#include <string>

namespace svc {

// PNG bytes of the picture.
std::string ReceiptPicturePng(const TReceiptRequest& request);

}  // namespace svc
