#include "SaleFields.h"

namespace {

// A control byte (a line feed from a name typed in two lines, a tab) would move the register's
// print head instead of printing a character: it goes as a blank.
std::uint8_t Printable(char c) {
  const auto b = static_cast<std::uint8_t>(c);
  return b < 0x20 ? ' ' : b;
}

}  // namespace

std::vector<std::uint8_t> SaleNameField(const std::string& name) {
  std::vector<std::uint8_t> field(SaleNameWidth, ' ');
  for (std::size_t i = 0; i < name.size() && i < SaleNameWidth; ++i) field[i] = Printable(name[i]);
  return field;
}

std::int64_t PriceDigits(std::int64_t price) {
  const std::int64_t whole = price / 100, rest = price % 100;
  if (rest >= 50) return whole + 1;
  if (rest <= -50) return whole - 1;
  return whole;
}

TQuantityDigits QuantityDigits(std::int64_t quantity) {
  std::int64_t thousandths = quantity / 10;
  const std::int64_t rest = quantity % 10;
  if (rest >= 5) ++thousandths;
  if (rest <= -5) --thousandths;
  if (thousandths % 10 == 0) return {thousandths / 10, 2};
  return {thousandths, 3};
}

void AppendBigEndian(std::vector<std::uint8_t>& out, std::int64_t value, int bytes) {
  const auto v = static_cast<std::uint64_t>(value);
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> TextLineField(const std::string& line, std::size_t width) {
  std::vector<std::uint8_t> field(width + 1, ' ');
  for (std::size_t i = 0; i < line.size() && i < width; ++i) field[i] = Printable(line[i]);
  return field;
}
