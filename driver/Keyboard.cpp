// Keyboard emulation: the register takes each key of a list as if a cashier had pressed it,
// through a PLU request answered with the key's code.
#include "ZTV100KClass.h"

#include "DeviceErrors.h"
#include "driver/DriverContext.h"
#include "platform/CodePage.h"

#include <string>
#include <vector>

namespace {

// Marks a name that is not in the key table; no key uses code 255.
constexpr std::uint8_t kNoKey = 255;
constexpr int kCallsPerStep = 3;
constexpr std::uint32_t kRequestWaitMs = 5000;
// The state WaitForState awaits after the PLU request, before a key is sent.
constexpr std::uint8_t kRequestState = 2;

struct TKey {
  const char* NameUtf8;
  std::uint8_t Code;
};

// Names are converted through A once, on the first KeyCode call, and then compared byte for byte
// with the caller's items.
constexpr TKey kKeys[] = {
    {"0", 0},   {"1", 1},   {"2", 2},   {"3", 3},   {"4", 4},   {"5", 5},   {"6", 6},   {"7", 7},
    {"8", 8},   {"9", 9},   {"00", 10}, {".", 11},  {"1Д", 12}, {"2В", 13}, {"3Т", 14}, {"4С", 15},
    {"%", 16},  {"ВТ", 17}, {"-", 18},  {"+", 19},  {"*", 20},  {"/", 21},  {"=", 22},  {"СБ", 23},
    {"ФЦ", 24}, {"КН", 25}, {"КР", 26}, {"КЛ", 27}, {"КЧ", 28}, {"КЗ", 29}, {"НЛ", 30}, {"ВВ", 31},
};

// Items between commas, untrimmed; a comma at the very end adds no empty item.
std::vector<std::string> SplitKeys(const std::string& keys) {
  std::vector<std::string> items;
  std::size_t start = 0;
  // For example, "1,2," gives "1" and "2", while ",1" or "1,,2" yields an empty item, which
  // KeyCode then rejects.
  while (start < keys.size()) {
    std::size_t comma = keys.find(',', start);
    if (comma == std::string::npos) comma = keys.size();
    items.push_back(keys.substr(start, comma - start));
    start = comma + 1;
  }
  return items;
}

// Retries a step up to three times until it succeeds.
template <typename F>
bool UpToThree(F step) {
  for (int call = 0; call < kCallsPerStep; ++call)
    if (step()) return true;
  return false;
}

}  // namespace

std::uint8_t TZTV100K::KeyCode(const std::string& name) {
  // The table is a function-local static, so it is built once, on first use.
  static const std::vector<std::pair<std::string, std::uint8_t>> table = [] {
    std::vector<std::pair<std::string, std::uint8_t>> t;
    for (const TKey& k : kKeys) t.emplace_back(A(k.NameUtf8), k.Code);
    return t;
  }();
  for (const auto& entry : table)
    if (entry.first == name) return entry.second;
  return kNoKey;
}

// Sets link mode 0 and reports an interface error whichever step failed. It always returns false
// so callers can return its result directly.
bool TZTV100K::AbandonKeys() {
  SetLinkMode(0);
  ctx_.LastErrorCode = err::Interface;
  ReportError();
  return false;
}

// One press runs link mode 2, a PLU request, a wait of up to 5 s for state 2, and then the key
// sent through TransitPLU. Each command gets up to three tries, and any failure abandons the
// press.
bool TZTV100K::PressKey(std::uint8_t code, const std::string* next) {
  if (!UpToThree([&] { return SetLinkMode(2); })) return AbandonKeys();
  if (!UpToThree([&] { return ReturnPLU("1"); })) return AbandonKeys();
  if (!WaitForState(kRequestState, kRequestWaitMs)) return AbandonKeys();
  // With a following item, both codes go in one TransitPLUWithKeyPair. An unknown second name
  // fails with BadKey without setting link mode 0.
  if (next) {
    const std::uint8_t code2 = KeyCode(*next);
    if (code2 == kNoKey) {
      ctx_.LastErrorCode = err::BadKey;
      ReportError();
      return false;
    }
    if (!UpToThree([&] { return TransitPLUWithKeyPair(code, code2); })) return AbandonKeys();
    return true;
  }
  if (!UpToThree([&] { return TransitPLUWithKey(code); })) return AbandonKeys();
  return true;
}

bool TZTV100K::PressKeys(const std::string& keys) {
  const std::vector<std::string> items = SplitKeys(keys);
  const std::string cashKey = A("НЛ");
  for (std::size_t i = 0; i < items.size(); ++i) {
    // An unknown name stops the list at that item with BadKey, after the keys before it have
    // already been pressed.
    const std::uint8_t code = KeyCode(items[i]);
    if (code == kNoKey) {
      ctx_.LastErrorCode = err::BadKey;
      ReportError();
      return false;
    }
    // Only the НЛ key passes the item after it to PressKey, and the last item never has one.
    const std::string* next = items[i] == cashKey && i + 1 < items.size() ? &items[i + 1] : nullptr;
    if (!PressKey(code, next)) return false;
  }
  return true;
}
