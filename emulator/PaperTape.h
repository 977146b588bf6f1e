#pragma once
// What the register has printed, line by line: the receipt the customer holds in their hand.
#include <string>
#include <vector>

class TPaperTape {
 public:
  void Print(const std::string& line) { lines_.push_back(line); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The tape as text, one line per printed line.
  std::string Text() const {
    std::string out;
    for (const std::string& line : lines_) out += line + "\n";
    return out;
  }
  void Clear() { lines_.clear(); }

 private:
  std::vector<std::string> lines_;
};
