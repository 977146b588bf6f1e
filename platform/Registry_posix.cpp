/*
 * There is no registry to read, so every key's default value is empty.
 */
#include "Registry.h"

std::string ReadClassesRootDefault(const std::string&) { return {}; }
