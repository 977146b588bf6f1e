#pragma once
#include <string>

// The file version of a program or library file as "%d.%d.%d.%d" (major, minor, release, build),
// from its version resource; empty when the file has none, cannot be read, or the path is empty.
std::string FileVersionText(const std::string& path);
