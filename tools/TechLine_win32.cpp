// Windows: only the machine's COM ports; the emulator lives on Linux.
#include "TechLine.h"

#include "platform/CodePage.h"

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

std::unique_ptr<TTechLine> OpenTechLine(const TLineOptions& o, const std::string&, std::string& error) {
  if (o.Emulator || o.Pty) {
    error = "the register emulator runs on Linux only";
    return nullptr;
  }
  std::string digits = o.Port;
  if (digits.size() > 3 && std::toupper(static_cast<unsigned char>(digits[0])) == 'C' &&
      std::toupper(static_cast<unsigned char>(digits[1])) == 'O' && std::toupper(static_cast<unsigned char>(digits[2])) == 'M')
    digits = digits.substr(3);
  char* end = nullptr;
  const long n = std::strtol(digits.c_str(), &end, 10);
  if (digits.empty() || *end || n < 1 || n > 255) {
    error = "--port takes a COM port number (1, COM1, ...): " + o.Port;
    return nullptr;
  }
  return MakePortLine(static_cast<std::int32_t>(n));
}

void WriteText(bool toError, const std::string& utf8) {
  std::FILE* f = toError ? stderr : stdout;
  const HANDLE h = GetStdHandle(toError ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(h, &mode)) {
    // A console shows UTF-16 whatever its code page; a file or a pipe gets the UTF-8 bytes.
    std::fflush(f);
    const std::u16string w = cp::Utf8ToUtf16(utf8);
    DWORD written = 0;
    WriteConsoleW(h, reinterpret_cast<const wchar_t*>(w.data()), static_cast<DWORD>(w.size()), &written, nullptr);
    return;
  }
  std::fwrite(utf8.data(), 1, utf8.size(), f);
  std::fflush(f);
}

bool ErrorIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

void ShowProgress(const std::string& utf8) {
  // The Windows 7 console knows no escape sequences: the old line is covered with blanks.
  static std::size_t shown = 0;
  const std::size_t length = cp::Utf8ToUtf16(utf8).size();
  WriteText(true, "\r" + utf8 + (length < shown ? std::string(shown - length, ' ') : std::string()) + (utf8.empty() ? "\r" : ""));
  shown = length;
}
