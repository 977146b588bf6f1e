#pragma once
// Files and folders. Paths inside the library are Windows-1251 on every system, as all its texts
// are: a folder set from 1C or kept in the settings file means the same name everywhere. Windows
// takes them as they are (its ANSI code page is 1251); on POSIX the functions here name the file
// to the system in UTF-8.
#include <cstdint>
#include <string>

namespace fs {

// The separator the library puts between folder and file names.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

// The system's name of a library path: the same bytes on Windows, UTF-8 on POSIX. Every
// Windows-1251 text has one.
std::string SystemPath(const std::string& path);

// The library's name of a path the system gives (an environment variable, the current folder):
// false when the name holds a character Windows-1251 has no byte for, or bytes that are no UTF-8
// on POSIX; `path` then holds the name with '?' for them, fit for a message only, never for a file.
bool LibraryPath(const std::string& systemPath, std::string& path);

// True for '\\' everywhere and '/' on POSIX too.
bool IsPathDelim(char c);

bool DirectoryExists(const std::string& path);
bool FileExists(const std::string& path);

// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);

// Appends bytes to the file, creating it when missing; false when it cannot be opened or written.
bool AppendToFile(const std::string& path, const std::string& bytes);

// A file kept open for appending, for a writer that adds many small pieces to one file. Others may
// read, append to, rename or remove the file while it is open (on Windows the handle shares read,
// write and delete, as the library's readers do). Every piece goes to the end of the file as it is
// then, even when another writer has appended meanwhile, and reaches the system at once: a reader
// sees it without the file being closed. Nothing is forced to the disk.
class TAppendFile {
 public:
  TAppendFile() = default;
  ~TAppendFile() { Close(); }
  TAppendFile(const TAppendFile&) = delete;
  TAppendFile& operator=(const TAppendFile&) = delete;

  // Opens the file, creating it when missing (the folder must exist); closes the one open before.
  bool Open(const std::string& path);
  bool IsOpen() const { return handle_ != kClosed; }
  // False when the file is not open or not all bytes were written.
  bool Append(const std::string& bytes);
  // True while the file still has a name in its folder: false once another program has removed
  // it (the pieces written after that would go nowhere) or it is not open.
  bool StillNamed() const;
  void Close();

 private:
  // A descriptor on POSIX, a HANDLE on Windows; -1 is "none" for both.
  static constexpr std::intptr_t kClosed = -1;
  std::intptr_t handle_ = kClosed;
};

// Reads the whole file; false (and `bytes` empty) when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Replaces the file's contents as one step: the new bytes go to a temporary file of a name of
// its own beside it, which then takes the old file's place, so a failure leaves the old contents
// whole and a reader sees the old file or the new one, never a part. Two writers at once never
// share a temporary file; which of them ends up in place is the later one (see TFileLock).
bool ReplaceFileContents(const std::string& path, const std::string& bytes);

// Removes the file; true when no file of that name is left (none was there, or it is gone).
bool RemoveFile(const std::string& path);
}  // namespace fs
