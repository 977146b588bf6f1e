/*
 * Gives strerror's text for an errno code, or "Error N" when strerror gives none.
 */
#include "SystemMessage.h"

#include <cstring>

std::string SystemMessage(unsigned long code) {
  const char* text = std::strerror(static_cast<int>(code));
  return text && *text ? std::string(text) : "Error " + std::to_string(code);
}
