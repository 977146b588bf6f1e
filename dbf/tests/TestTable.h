#pragma once
// Small dBase files built byte by byte for the tests, and a scratch folder to put them in.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace dbftest {

struct TField {
  std::string name;
  char type;
  int length;
  int decimals = 0;
};

// A table in the layout the accounting configuration writes: version 3, the descriptor
// terminator, records, and the end-of-file mark.
class TTable {
 public:
  explicit TTable(std::vector<TField> fields) : fields_(std::move(fields)) {}

  // Adds a record from one text per field: C, L and D are padded on the right, N and F are
  // right-aligned; a text longer than the field is cut. `flag` is the deletion flag.
  TTable& Add(const std::vector<std::string>& values, char flag = ' ') {
    std::string rec(1, flag);
    for (std::size_t i = 0; i < fields_.size(); ++i) {
      std::string v = i < values.size() ? values[i] : "";
      const std::size_t len = static_cast<std::size_t>(fields_[i].length);
      if (v.size() > len) v.resize(len);
      const bool right = fields_[i].type == 'N' || fields_[i].type == 'F';
      rec += right ? std::string(len - v.size(), ' ') + v : v + std::string(len - v.size(), ' ');
    }
    records_.push_back(rec);
    return *this;
  }
  TTable& AddDeleted(const std::vector<std::string>& values) { return Add(values, '*'); }

  int RecordSize() const {
    int s = 1;
    for (const TField& f : fields_) s += f.length;
    return s;
  }
  int HeaderSize() const { return 32 + 32 * static_cast<int>(fields_.size()) + 1; }

  std::string Bytes() const {
    std::string b(32, '\0');
    b[0] = 0x03;
    b[1] = 124;  // 2024-03-15
    b[2] = 3;
    b[3] = 15;
    Put(b, 4, static_cast<std::uint32_t>(records_.size()), 4);
    Put(b, 8, static_cast<std::uint32_t>(HeaderSize()), 2);
    Put(b, 10, static_cast<std::uint32_t>(RecordSize()), 2);
    for (const TField& f : fields_) {
      std::string d(32, '\0');
      d.replace(0, f.name.size() < 11 ? f.name.size() : 11, f.name.substr(0, 11));
      d[11] = f.type;
      d[16] = static_cast<char>(f.length);
      d[17] = static_cast<char>(f.decimals);
      b += d;
    }
    b += '\x0D';
    for (const std::string& r : records_) b += r;
    b += '\x1A';
    return b;
  }

  static void Put(std::string& b, std::size_t at, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>(v >> (8 * i));
  }

 private:
  std::vector<TField> fields_;
  std::vector<std::string> records_;
};

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A fresh folder per test, removed afterwards.
class TScratch : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "dbftest.XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
  std::string Put(const std::string& name, const std::string& bytes) const {
    WriteFile(Path(name), bytes);
    return Path(name);
  }

  std::string dir_;
};

}  // namespace dbftest
