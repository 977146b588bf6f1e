#pragma once
// The exceptions of the table and of the dataset framework under it. All messages are
// Windows-1251 text, like every other text inside the library.
#include <stdexcept>
#include <string>

// A fault of the dBase table itself: missing or damaged file, bookmark out of range, a record
// that cannot be read or written.
class EDBFError : public std::runtime_error {
 public:
  explicit EDBFError(const std::string& message) : std::runtime_error(message) {}
};

// A misuse of the dataset: closed dataset, wrong state, unknown field, field of an unknown type.
class EDatabaseError : public std::runtime_error {
 public:
  explicit EDatabaseError(const std::string& message) : std::runtime_error(message) {}
};

// A value that cannot be converted: a stored date that is no date, a text that is no number.
class EConvertError : public std::runtime_error {
 public:
  explicit EConvertError(const std::string& message) : std::runtime_error(message) {}
};
