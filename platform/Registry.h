#pragma once
#include <string>

// The default value of HKEY_CLASSES_ROOT\<subKey> as Windows merges it (the current user's
// classes over the machine's), opened read-only; empty when the key or the value is missing or
// unreadable (always empty where there is no registry).
std::string ReadClassesRootDefault(const std::string& subKey);
