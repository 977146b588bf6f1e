#pragma once
// The system's own text for an error code: GetLastError's codes on Windows (FormatMessage, in the
// ANSI code page), errno's on POSIX (strerror). No final line break; "Error N" when the system
// has no text for the code.
#include <string>

std::string SystemMessage(unsigned long code);
