/*
 * Turns token bytes into text and checks text against the token, with no system calls. TokenDigits
 * writes each byte as two lowercase hexadecimal digits and wipes its input. TokenFromFile strips
 * trailing line breaks and accepts exactly 2*kTokenBytes lowercase digits. TokenMatches compares a
 * header with "Bearer " followed by the token.
 */
#include "TokenText.h"

#include "Token.h"

#include <cstring>

namespace svc {
namespace {

bool IsHexToken(const std::string& t) {
  if (t.size() != 2 * kTokenBytes) return false;
  for (char c : t)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

std::string TokenDigits(unsigned char* raw) {
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t k = 0; k < kTokenBytes; ++k) {
    // High nibble first: byte 0xA7 gives digits[10] then digits[7], that is "a7".
    text += digits[raw[k] >> 4];
    text += digits[raw[k] & 15];
  }
  std::memset(raw, 0, kTokenBytes);
  return text;
}

bool TokenFromFile(std::string text, const std::string& path, std::string& token, std::string& error) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  if (!IsHexToken(text)) {
    error = path + ": holds no token (64 lowercase hexadecimal digits)";
    return false;
  }
  token = text;
  return true;
}

bool TokenMatches(std::string_view authorization, std::string_view token) {
  constexpr std::string_view kScheme = "Bearer ";
  // Only the lengths can end the check early. An empty token never matches, so an empty header can
  // never pass.
  if (token.empty() || authorization.size() != kScheme.size() + token.size()) return false;
  unsigned char diff = 0;
  // OR-ing the XOR of each pair gathers any difference without branching on it, so the time does
  // not depend on where the first mismatch lies.
  for (std::size_t k = 0; k < kScheme.size(); ++k) diff |= static_cast<unsigned char>(authorization[k] ^ kScheme[k]);
  const std::string_view given = authorization.substr(kScheme.size());
  for (std::size_t k = 0; k < token.size(); ++k) diff |= static_cast<unsigned char>(given[k] ^ token[k]);
  // Read through a volatile so the compiler keeps the whole loop rather than stop at a difference.
  volatile unsigned char result = diff;
  return result == 0;
}

}  // namespace svc
