#pragma once
// What the register has printed, line by line: the receipt the customer holds in their hand.
#include "platform/CodePage.h"

#include <cstdint>
#include <string>
#include <vector>

// A picture on the tape: a QR symbol of Modules x Modules, 6 bitmap bytes per row as the
// register received it; Line is the tape line that stands for it.
struct TTapePicture {
  int Modules = 0;
  std::vector<std::uint8_t> Bitmap;
  std::size_t Line = 0;
  bool IsDark(int row, int column) const {
    return (Bitmap[static_cast<std::size_t>(row * 6 + column / 8)] >> (7 - column % 8)) & 1;
  }
};

class TPaperTape {
 public:
  void Print(const std::string& line) { lines_.push_back(line); }
  void PrintPicture(int modules, const std::vector<std::uint8_t>& bitmap) {
    pictures_.push_back(TTapePicture{modules, bitmap, lines_.size()});
    lines_.push_back("[QR " + std::to_string(modules) + "x" + std::to_string(modules) + "]");
  }
  const std::vector<std::string>& Lines() const { return lines_; }
  const std::vector<TTapePicture>& Pictures() const { return pictures_; }
  // The tape as text, one line per printed line.
  std::string Text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
  }
  // The same in UTF-8, for people and tests to read.
  std::vector<std::string> Utf8Lines() const {
    std::vector<std::string> out;
    for (const std::string& line : lines_) out.push_back(cp::Win1251ToUtf8(line));
    return out;
  }
  std::string Utf8Text() const { return cp::Win1251ToUtf8(Text()); }
  void Clear() {
    lines_.clear();
    pictures_.clear();
  }

 private:
  std::vector<std::string> lines_;
  std::vector<TTapePicture> pictures_;
};
