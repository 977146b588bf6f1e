#pragma once
// A register as the add-in objects hold it: the driver TZTV100K and the receipt prepared for it.
// The receipt is made and freed with the driver and recomputes its total when the driver
// identifies the register again.
//
//   TCashRegister reg(ctx);
//   reg.OpenDevice();
//   reg.Receipt->AddSale(...);
#include "driver/ZTV100KClass.h"
#include "receipt/Check.h"

#include <memory>

class TCashRegister : public TZTV100K {
 public:
  explicit TCashRegister(TDriverContext& ctx) : TZTV100K(ctx), Receipt(std::make_unique<TCheck>(*this)) {
    ReceiptListener = Receipt.get();
  }

  const std::unique_ptr<TCheck> Receipt;
};
