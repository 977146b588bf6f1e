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

constexpr int kMaxEcCount = 68;

// The generators of every degree from 1 to kMaxEcCount, each from the one before by one more
// factor, worked out once. Coefficients run from the highest power down, without its leading 1.
struct Generators {
  std::array<std::vector<std::uint8_t>, kMaxEcCount + 1> ofDegree;

  Generators() {
    const Field& f = Gf();
    std::vector<std::uint8_t> g;  // degree 0: the polynomial 1
    std::uint8_t root = 1;        // alpha^degree
    for (int degree = 1; degree <= kMaxEcCount; ++degree) {
      // g * (x - root), and -root = root here: each coefficient of the product is the one of the
      // power below it in g plus root times the one of its own power in g.
      std::vector<std::uint8_t> next(g.size() + 1);
      for (std::size_t j = 0; j < next.size(); ++j) {
        const std::uint8_t samePower = j == 0 ? 1 : g[j - 1];  // the leading 1 is not stored
        const std::uint8_t powerBelow = j < g.size() ? g[j] : 0;
        next[j] = static_cast<std::uint8_t>(powerBelow ^ f.Multiply(samePower, root));
      }
      g = next;
      ofDegree[static_cast<std::size_t>(degree)] = g;
      root = f.Multiply(root, 2);
    }
  }
};

}  // namespace

std::vector<std::uint8_t> ReedSolomonRemainder(const std::vector<std::uint8_t>& data, int ecCount) {
  if (ecCount < 1 || ecCount > kMaxEcCount) return {};
  const Field& f = Gf();
  static const Generators generators;
  const std::vector<std::uint8_t>& g = generators.ofDegree[static_cast<std::size_t>(ecCount)];
  // The generator's coefficients as logarithms, so each step is one table look-up per coefficient.
  int logG[kMaxEcCount];
  for (std::size_t i = 0; i < g.size(); ++i) logG[i] = g[i] == 0 ? -1 : f.log[g[i]];

  std::vector<std::uint8_t> r(static_cast<std::size_t>(ecCount), 0);
  const std::size_t last = r.size() - 1;
  for (std::uint8_t byte : data) {
    const std::uint8_t factor = byte ^ r[0];
    for (std::size_t i = 0; i < last; ++i) r[i] = r[i + 1];
    r[last] = 0;
    if (factor == 0) continue;
    const int logFactor = f.log[factor];
    for (std::size_t i = 0; i <= last; ++i)
      if (logG[i] >= 0) r[i] ^= f.exp[static_cast<std::size_t>(logG[i] + logFactor)];
  }
  return r;
}

}  // namespace qr
