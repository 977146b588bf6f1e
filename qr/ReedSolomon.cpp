#include "qr/ReedSolomon.h"

#include <array>

namespace qr {
namespace {

struct Field {
  std::array<std::uint8_t, 512> exp{};  // doubled so a product needs no modulo
  std::array<int, 256> log{};

  Field() {
    int x = 1;
    for (int i = 0; i < 255; ++i) {
      exp[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(x);
      log[static_cast<std::size_t>(x)] = i;
      x <<= 1;
      if (x & 0x100) x ^= 0x11D;
    }
    for (int i = 255; i < 512; ++i) exp[static_cast<std::size_t>(i)] = exp[static_cast<std::size_t>(i - 255)];
  }

  std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) const {
    if (a == 0 || b == 0) return 0;
    return exp[static_cast<std::size_t>(log[a] + log[b])];
  }
};

const Field& Gf() {
  static const Field field;
  return field;
}

// Coefficients of prod (x - alpha^i), i < degree, highest power first without its leading 1.
std::vector<std::uint8_t> Generator(int degree) {
  const Field& f = Gf();
  std::vector<std::uint8_t> g(static_cast<std::size_t>(degree), 0);
  g[static_cast<std::size_t>(degree - 1)] = 1;  // start from the polynomial 1
  std::uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    for (std::size_t j = 0; j < g.size(); ++j) {
      g[j] = f.Multiply(g[j], root);
      if (j + 1 < g.size()) g[j] ^= g[j + 1];
    }
    root = f.Multiply(root, 2);
  }
  return g;
}

}  // namespace

std::vector<std::uint8_t> ReedSolomonRemainder(const std::vector<std::uint8_t>& data, int ecCount) {
  if (ecCount < 1 || ecCount > 68) return {};
  const Field& f = Gf();
  const std::vector<std::uint8_t> g = Generator(ecCount);
  std::vector<std::uint8_t> r(static_cast<std::size_t>(ecCount), 0);
  for (std::uint8_t byte : data) {
    const std::uint8_t factor = byte ^ r[0];
    for (std::size_t i = 0; i + 1 < r.size(); ++i) r[i] = r[i + 1];
    r.back() = 0;
    for (std::size_t i = 0; i < r.size(); ++i) r[i] ^= f.Multiply(g[i], factor);
  }
  return r;
}

}  // namespace qr
