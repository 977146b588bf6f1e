// Any settings file and any key written into it: a write is either refused, leaving the file as
// it was, or the key reads back as written (trimmed, one pair of quotes removed) and no other key
// of the file changes. Input: the file's text, then the section, the key and the value, each
// after a NUL byte.
#include "platform/IniFile.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

std::string Trim(const std::string& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

// Latin and Windows-1251 Cyrillic letters without regard to case, as the profile functions match.
char Fold(char ch) {
  const auto b = static_cast<std::uint8_t>(ch);
  if ((b >= 'A' && b <= 'Z') || (b >= 0xC0 && b <= 0xDF)) return static_cast<char>(b + 32);
  if (b == 0xA8) return static_cast<char>(0xB8);
  return ch;
}

bool Same(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

// What a value reads back as: trimmed, and one pair of surrounding quotes removed.
std::string ReadBack(const std::string& value) {
  std::string v = Trim(value);
  if (v.size() >= 2 && (v[0] == '"' || v[0] == '\'') && v.back() == v[0]) v = v.substr(1, v.size() - 2);
  return v;
}

// The section and key names a file holds, by the file format's own rules.
std::vector<std::pair<std::string, std::string>> Keys(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> keys;
  std::string section;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string t = Trim(line);
    if (!t.empty() && t[0] == '[') {
      const std::size_t close = t.find(']');
      section = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      continue;
    }
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(line.substr(0, eq));
    if (!key.empty() && key[0] != ';') keys.emplace_back(section, key);
  }
  return keys;
}

std::string Part(const std::uint8_t* data, std::size_t size, std::size_t& at) {
  std::string s;
  while (at < size && data[at] != 0) s += static_cast<char>(data[at++]);
  ++at;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  const std::string text = Part(data, size, at);
  const std::string section = Part(data, size, at);
  const std::string key = Part(data, size, at);
  const std::string value = Part(data, size, at);

  const TIniSnapshot before(text);
  TIniSnapshot after(text);
  const std::string absent(1, '\0');  // no value can hold a NUL
  if (!after.Write(section, key, value)) {
    if (after.Text() != before.Text()) __builtin_trap();  // a refused write changed the file
    return 0;
  }
  // As the next reader of the file sees it.
  const TIniSnapshot reread(after.Text());
  if (reread.ReadString(section, key, absent) != ReadBack(value)) __builtin_trap();  // the key does not read back
  for (const auto& [s, k] : Keys(text)) {
    if (Same(s, section) && Same(k, key)) continue;
    if (reread.ReadString(s, k, absent) != before.ReadString(s, k, absent)) __builtin_trap();  // another key changed
  }
  return 0;
}
