// The token on Windows: random bytes from the system's generator (BCryptGenRandom), the file
// created only when it is missing (CREATE_NEW, so that two starts never write two tokens). Who
// may read it is the folder's business: the data folder is in the profile of the user who
// installed the service, or one the administrator names and protects.
#include "service/Token.h"

#include "service/TokenText.h"
#include "platform/SystemMessage.h"

#include <windows.h>
#include <bcrypt.h>

namespace svc {
namespace {

bool CreateToken(const std::string& path, std::string& token, std::string& error, DWORD& failure) {
  unsigned char raw[kTokenBytes];
  if (BCryptGenRandom(nullptr, raw, sizeof raw, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    failure = ERROR_SUCCESS;
    error = "no random bytes from the system";
    return false;
  }
  const std::string text = TokenDigits(raw);
  const HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    failure = GetLastError();
    error = path + ": " + SystemMessage(failure);
    return false;
  }
  const std::string line = text + "\n";
  DWORD written = 0;
  const bool ok = WriteFile(h, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                  written == line.size() && FlushFileBuffers(h);
  CloseHandle(h);
  if (ok) {
    token = text;
  } else {
    DeleteFileA(path.c_str());
    failure = ERROR_SUCCESS;
    error = path + ": the token could not be written";
  }
  return ok;
}

}  // namespace

bool LoadOrCreateToken(const std::string& path, std::string& token, std::string& error) {
  // Two tries at most: a start that loses the race to create the file reads the winner's.
  for (int attempt = 0; attempt < 2; ++attempt) {
    const HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD code = GetLastError();
      if (code != ERROR_FILE_NOT_FOUND) {
        error = path + ": " + SystemMessage(code);
        return false;
      }
      DWORD failure = ERROR_SUCCESS;
      if (CreateToken(path, token, error, failure)) return true;
      if (failure != ERROR_FILE_EXISTS) return false;
      continue;
    }
    char buffer[2 * kTokenBytes + 2] = {};
    DWORD n = 0;
    const bool read = ReadFile(h, buffer, sizeof buffer, &n, nullptr);
    CloseHandle(h);
    return TokenFromFile(std::string(buffer, read ? n : 0), path, token, error);
  }
  return false;
}

}  // namespace svc
