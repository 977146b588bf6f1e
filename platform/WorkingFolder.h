#pragma once
// The process's current folder, which a host call may change for its own duration.
#include <string>

namespace fs {

// The current folder; empty when the system cannot tell it.
std::string WorkingFolder();

// Makes `path` the current folder; false (and the folder unchanged) when it cannot.
bool SetWorkingFolder(const std::string& path);

// Keeps the current folder of its construction and brings it back when it goes, however the
// scope is left.
class TWorkingFolderKeeper {
 public:
  TWorkingFolderKeeper() : saved_(WorkingFolder()) {}
  ~TWorkingFolderKeeper() {
    if (!saved_.empty()) SetWorkingFolder(saved_);
  }
  TWorkingFolderKeeper(const TWorkingFolderKeeper&) = delete;
  TWorkingFolderKeeper& operator=(const TWorkingFolderKeeper&) = delete;

 private:
  std::string saved_;
};

}  // namespace fs
