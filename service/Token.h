#pragma once
// The service's secret: 32 random bytes written as 64 hexadecimal digits in a file only its owner
// may read. Made at the first start; never logged or shown. Requests prove it with
// "Authorization: Bearer <token>", compared in time that does not depend on where they differ.
#include <string>
#include <string_view>

namespace svc {

// Reads the token from `path`, or makes one there when the file does not exist (mode 0600, created
// exclusively so that two starts never write two tokens). False with a message when the file
// cannot be made or read, holds no token, or may be read by others than its owner.
bool LoadOrCreateToken(const std::string& path, std::string& token, std::string& error);

// Whether the Authorization header carries the token. The time taken depends on the lengths only.
bool TokenMatches(std::string_view authorization, std::string_view token);

}  // namespace svc
