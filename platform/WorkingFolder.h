#pragma once
// The process's current folder, which a host call may change for its own duration.
#include <string>

namespace fs {

// The current folder as a library path (Windows-1251); empty when the system cannot tell it, or
// when its name has a character Windows-1251 cannot hold.
std::string WorkingFolder();

// Makes `path` (a library path) the current folder; false (and the folder unchanged) when it cannot.
bool SetWorkingFolder(const std::string& path);

// The same in the system's own bytes (see fs::SystemPath): the host's folder comes back whatever
// its name.
std::string SystemWorkingFolder();
bool SetSystemWorkingFolder(const std::string& systemPath);

// Keeps the current folder of its construction and brings it back when it goes, however the
// scope is left.
class TWorkingFolderKeeper {
 public:
  TWorkingFolderKeeper() : saved_(SystemWorkingFolder()) {}
  ~TWorkingFolderKeeper() {
    if (!saved_.empty()) SetSystemWorkingFolder(saved_);
  }
  TWorkingFolderKeeper(const TWorkingFolderKeeper&) = delete;
  TWorkingFolderKeeper& operator=(const TWorkingFolderKeeper&) = delete;

 private:
  std::string saved_;
};

}  // namespace fs
