#pragma once
// Files and folders. Paths are narrow byte strings: ANSI (Windows-1251) on Windows, the file
// system's own bytes on POSIX.
#include <string>

namespace fs {

// The separator the library puts between folder and file names.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

// True for '\\' everywhere and '/' on POSIX too.
bool IsPathDelim(char c);

bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);

// Appends bytes to the file, creating it when missing; false when it cannot be opened or written.
bool AppendToFile(const std::string& path, const std::string& bytes);

// Reads the whole file; false (and `bytes` empty) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file's contents as one step: the new bytes go to a temporary file of a name of
// its own beside it, which then takes the old file's place, so a failure leaves the old contents
// whole and a reader sees the old file or the new one, never a part. Two writers at once never
// share a temporary file; which of them ends up in place is the later one (see TFileLock).
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

}  // namespace fs
