// Library paths are Windows-1251; on Linux the files behind them carry UTF-8 names, and names the
// system gives come back in Windows-1251 or not at all.
#include "platform/CodePage.h"
#include "platform/FileLock.h"
#include "platform/FileSystem.h"
#include "platform/ShellFolders.h"
#include "platform/WorkingFolder.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// Sets an environment variable for one test and puts back what was there.
class TEnvironment {
 public:
  TEnvironment(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~TEnvironment() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }
  TEnvironment(const TEnvironment&) = delete;
  TEnvironment& operator=(const TEnvironment&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

struct SystemPath : ::testing::Test {
  TTempDir dir;  // an ASCII name: the same bytes in both code pages
};

TEST_F(SystemPath, FilesOfCyrillicLibraryPathsHaveUtf8Names) {
  const std::string folder = dir.Path() + A("/Кассир/Чеки");
  const std::string file = folder + A("/Настройки.ini");
  const stdfs::path onDisk = stdfs::path(dir.Path()) / "Кассир" / "Чеки";

  ASSERT_TRUE(fs::ForceDirectories(folder));
  EXPECT_TRUE(stdfs::is_directory(onDisk));
  EXPECT_TRUE(fs::DirectoryExists(folder));
  ASSERT_TRUE(fs::ReplaceFileContents(file, "first"));
  ASSERT_TRUE(fs::AppendToFile(file, " second"));
  EXPECT_TRUE(fs::FileExists(file));
  EXPECT_TRUE(stdfs::is_regular_file(onDisk / "Настройки.ini"));
  std::string bytes;
  ASSERT_TRUE(fs::ReadWholeFile(file, bytes));
  EXPECT_EQ(bytes, "first second");
  {
    TFileLock lock(file, 1000);
    EXPECT_TRUE(lock.Held());
    EXPECT_TRUE(stdfs::is_regular_file(onDisk / "Настройки.ini.lock"));
  }
  // Nothing under the Windows-1251 bytes of the names.
  for (const auto& entry : stdfs::recursive_directory_iterator(dir.Path())) {
    std::string name;
    EXPECT_TRUE(fs::LibraryPath(entry.path().filename().string(), name)) << entry.path();
  }
}

TEST_F(SystemPath, CurrentFolderComesBackInWindows1251AndIsKeptWhateverItsName) {
  const std::string library = dir.Path() + A("/Смена");
  const std::string foreign = dir.Path() + "/日本";
  ASSERT_TRUE(fs::ForceDirectories(library));
  stdfs::create_directory(foreign);
  fs::TWorkingFolderKeeper outer;
  ASSERT_TRUE(fs::SetWorkingFolder(library));
  EXPECT_EQ(fs::WorkingFolder(), library);
  EXPECT_EQ(fs::SystemWorkingFolder(), dir.Path() + "/Смена");

  ASSERT_EQ(chdir(foreign.c_str()), 0);
  EXPECT_EQ(fs::WorkingFolder(), "");  // no Windows-1251 name, so no name at all
  {
    fs::TWorkingFolderKeeper keeper;
    ASSERT_TRUE(fs::SetWorkingFolder(library));
  }
  EXPECT_EQ(fs::SystemWorkingFolder(), foreign);  // the host's folder came back all the same
}

TEST_F(SystemPath, DataFolderFromTheEnvironment) {
  struct Case {
    const char* xdg;  // nullptr: not set, HOME decides
    const char* home;
    std::int32_t rc;
    std::string folder;
  } cases[] = {
      {"/home/кассир/.config", "/home/x", kShellOk, A("/home/кассир/.config")},
      {nullptr, "/home/кассир", kShellOk, A("/home/кассир/.config")},
      {"/home/日本/.config", "/home/x", kShellNoMapping, "/home/?\?/.config"},
      {nullptr, "/home/\xFF", kShellNoMapping, "/home/?/.config"},
  };
  for (const auto& c : cases) {
    TEnvironment home("HOME", c.home);
    TEnvironment xdg("XDG_CONFIG_HOME", c.xdg ? c.xdg : "");
    std::string folder;
    EXPECT_EQ(AppDataFolder(nullptr, folder), c.rc) << c.home;
    EXPECT_EQ(folder, c.folder) << c.home;
  }
}

}  // namespace
