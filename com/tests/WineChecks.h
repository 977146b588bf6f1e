#pragma once
// What the Windows test programs under Wine share: the "ok"/"FAIL" lines and their count, texts
// for printing, and what the registry and the file say about the library.
#include <windows.h>
#include <oleauto.h>

#include <string>

// Prints "ok   what" or "FAIL what" and counts it.
void Check(bool ok, const std::string& what);
// "N passed, N failed"; 0 when nothing failed, else 1.
int Summary();

std::string Utf8(const wchar_t* text, size_t length);
std::string Utf8(const std::wstring& text);
std::string Utf8(BSTR text);

// The whole file, or "" when it cannot be read.
std::string ReadFileBytes(const std::string& path);
// The file version of a program or library as "%u.%u.%u.%u"; "" without one.
std::string FileVersion(const std::string& path);
// The library file registered for the receipt-online object (HKEY_CLASSES_ROOT); "" when none.
std::string RegisteredPath();
// The receipt-online object's data folder: Norvel\pelarcom in the user's application data.
std::string DataFolder();
// Every trace file of the library, one after the other (a run may pass midnight).
std::string AllTraces();
