/*
 * Wraps a machine serial port number in a line object that owns its own driver context and hands
 * that number back as the port to open.
 */
#include "TechLine.h"

#include "driver/DriverContext.h"

namespace {

class TPortLine final : public TTechLine {
 public:
  explicit TPortLine(std::int32_t number) : number_(number) {}
  TDriverContext& Context() override { return ctx_; }
  std::int32_t ComNumber() const override { return number_; }

 private:
  TDriverContext ctx_;
  std::int32_t number_;
};

}  // namespace

// The caller owns the line, and the context returned by Context() lives only as long as the line
// does.
std::unique_ptr<TTechLine> MakePortLine(std::int32_t number) { return std::make_unique<TPortLine>(number); }
