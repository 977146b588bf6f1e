#pragma once
// A settings file with the semantics of the Windows private-profile functions, implemented here
// so that it behaves the same on every OS: sections and keys match without regard to case (Latin
// and Cyrillic), values are trimmed and lose one pair of surrounding quotes, an absent key gives
// the caller's default, and the file is re-read on every call so that edits by hand or by another
// object are seen at once. Texts are Windows-1251 bytes, stored as they are.
#include <cstdint>
#include <string>

class TIniFile {
 public:
  explicit TIniFile(std::string fileName) : fileName_(std::move(fileName)) {}
  const std::string& FileName() const { return fileName_; }

  // The value of the key, or `def` when the file, the section or the key is absent.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;

  // The value read as a decimal integer: optional sign, then the leading digits ("12abc" is 12).
  // A key that is absent, has no leading digits, or does not fit 32 bits gives `def`.
  std::int32_t ReadInteger(const std::string& section, const std::string& key, std::int32_t def) const;

  // ReadInteger(...) != 0, with the default read as 1 or 0.
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;

  // Writes the key, creating the file and the section when missing. A section, key or value that
  // holds a line break or a NUL (or a key with '=' or a section with ']') would change other keys
  // of the file: it is refused and false returned. False too when the file cannot be written.
  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, std::int32_t value);

 private:
  std::string fileName_;
};
