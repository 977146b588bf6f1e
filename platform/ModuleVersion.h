#pragma once
#include <string>

// The file version of a program or library file as "%d.%d.%d.%d" (major, minor, release, build),
// from its version resource; empty when the file has none, cannot be read, or the path is empty.
std::string FileVersionText(const std::string& path);

// The version the add-in objects report for their library, given the file registered for their
// class: on Windows that file's version resource (FileVersionText); on Linux, where nothing is
// registered and files carry no version resource, the version this library was built as, the
// project version.
std::string ClassLibraryVersionText(const std::string& registeredFile);
