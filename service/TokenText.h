#pragma once
// The token's text, apart from the system calls that make its random bytes and keep its file:
// 32 bytes as 64 lowercase hexadecimal digits, one line in the file.
#include <cstddef>
#include <string>

namespace svc {

constexpr std::size_t kTokenBytes = 32;

// The bytes as the token's digits; `raw` holds kTokenBytes bytes and is wiped afterwards.
std::string TokenDigits(unsigned char* raw);

// The token of the file's contents (the digits, with or without a final line break). False with
// a message naming `path` when they are no token.
bool TokenFromFile(std::string text, const std::string& path, std::string& token, std::string& error);

}  // namespace svc
