/*
 * Runs a technician's list of register commands through the driver and reports the results either
 * as Russian text lines or as the members of one JSON object. ParseSteps turns command-line words
 * into steps, taking the next word as the argument of slot and print and checking it. Run builds a
 * TRun, which wraps the context's port opener so that every opened port reports its address bytes
 * as progress. The run then does any parity steps on a port of their own, opens the register once,
 * and runs the other steps in order, stopping at the first failure. That failure becomes one error
 * line and an "error" member, and the opener is put back before the outcome is returned.
 */
#include "TechCommand.h"

#include "ParityCheck.h"
#include "ProgressPort.h"
#include "driver/DeviceErrors.h"
#include "driver/DriverContext.h"
#include "driver/Journal.h"
#include "driver/PurchaseBuffer.h"
#include "driver/RegisterLine.h"
#include "driver/ZTV100KClass.h"
#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tech {

namespace {

// Journal slots are numbered from 1, and ParseSteps rejects a slot word outside
// kSlotMin..kSlotMax.
constexpr int kSlotMin = 1;
constexpr int kSlotMax = JournalSlots;
constexpr int kPrintMax = 200;  // the register prints no more of one text

std::string Utf8(const std::string& text1251) { return cp::Win1251ToUtf8(text1251); }

std::string JsonText(const std::string& utf8) {
  std::string out = "\"";
  for (unsigned char c : utf8) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Rounds to a fixed number of decimals, so Fixed(12.5, 2) gives "12.50" and Fixed(2, 3) gives
// "2.000".
std::string Fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  return buf;
}

// Zero-pads to two digits, so 7 becomes "07"; wider values keep all their digits.
std::string Two(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

// What the run prints: text lines, or the members of one JSON object.
class TReport {
 public:
  explicit TReport(bool json) : json_(json) {}
  void Line(const std::string& text) { text_ += text + "\n"; }
  void Member(const std::string& key, const std::string& rawJson) { members_.push_back(JsonText(key) + ": " + rawJson); }
  void Slot(const std::string& rawJson) { slots_.push_back(rawJson); }
  // Text mode returns only the lines and drops the members; JSON mode drops the lines, puts "ok"
  // first, and gathers the slots into one "slots" member after all others.
  std::string Finish(bool ok) {
    if (!json_) return text_;
    if (!slots_.empty()) {
      std::string list;
      for (const std::string& s : slots_) list += (list.empty() ? "" : ", ") + s;
      Member("slots", "[" + list + "]");
    }
    std::string out = "{\"ok\": " + std::string(ok ? "true" : "false");
    for (const std::string& m : members_) out += ",\n  " + m;
    return out + "}\n";
  }

 private:
  bool json_;
  std::string text_;
  std::vector<std::string> members_;
  std::vector<std::string> slots_;
};

// Values go in as raw JSON, so callers pass strings through JsonText and numbers as they are;
// {{"a","1"},{"b","2"}} gives {"a": 1, "b": 2}. The size check skips the comma before the first
// member, since out starts as "{".
std::string Object(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string out = "{";
  for (const auto& m : members) out += (out.size() > 1 ? ", " : "") + JsonText(m.first) + ": " + m.second;
  return out + "}";
}

class TRun {
 public:
  // The driver is built on the same context, so it opens ports through ctx_.PortOpener and sets
  // ctx_.LastErrorCode, which Fail reads.
  TRun(TDriverContext& ctx, const TRunOptions& o) : ctx_(ctx), o_(o), driver_(ctx), report_(o.Json) {}

  TOutcome Go(const std::vector<TStep>& steps) {
    // Progress: the driver's address bytes tell how far the search or a series of reads has got.
    const auto opener = ctx_.PortOpener;
    // Opens through the saved opener, or the system's serial port when none is set; on failure it
    // keeps the system's reason so that Fail can add it to a port-init error.
    ctx_.PortOpener = [this, opener](std::int32_t number, std::string& error) -> std::unique_ptr<ISerialPort> {
      std::unique_ptr<ISerialPort> port = opener ? opener(number, error) : OpenSerialPort(number, error);
      if (!port) {
        systemError_ = error;
        return nullptr;
      }
      return std::make_unique<TProgressPort>(std::move(port), [this](std::uint8_t a) { OnAddress(a); });
    };
    driver_.ComNumber = o_.ComNumber;
    // A negative option leaves the driver's own number; when that number is 255, Open reports the
    // address bytes as a search.
    if (o_.NetworkNumber >= 0) driver_.NetworkNumber = static_cast<std::uint8_t>(o_.NetworkNumber);
    report_.Member("port", std::to_string(o_.ComNumber));

    // The parity check needs the port, not the register: it comes first, on a port of its own,
    // and the register is opened only for the commands that talk to it.
    std::vector<TStep> registerSteps;
    bool ok = true;
    // Parity steps run first, in their own order, wherever they stand in the list, so "status
    // parity" checks parity and then reads the status; a failed check skips later parity steps and
    // the whole register part.
    for (const TStep& s : steps) {
      if (s.Name != "parity") registerSteps.push_back(s);
      else if (ok) ok = Parity();
    }
    // The register is opened only when some step needs it, so a run of parity checks alone never
    // talks to the register.
    if (ok && !registerSteps.empty()) ok = Open();
    for (std::size_t i = 0; ok && i < registerSteps.size(); ++i) ok = Do(registerSteps[i]);
    // Closes even when Open never ran or failed, and then restores the opener, because the wrapper
    // points back to this run.
    driver_.CloseDevice();
    ctx_.PortOpener = opener;

    TOutcome r;
    // The exit code is 0 only when every step succeeded.
    r.ExitCode = ok ? 0 : 1;
    r.Out = report_.Finish(ok);
    r.Err = error_;
    return r;
  }

 private:
  // Only the low four bits of an address byte are shown, so a byte of 0x2B reports number 11.
  // Search progress ends once 15 has been probed. Bytes after that count as reads only while
  // Purchases has set readsTotal_, and never beyond it.
  void OnAddress(std::uint8_t address) {
    if (!o_.Progress) return;
    if (searching_) {
      // The search probes every number up to 15, then the register found is selected as usual.
      o_.Progress(u8"Поиск ККМ на линии: номер " + std::to_string(address & 0x0F) + u8" из 0–15");
      searching_ = (address & 0x0F) != 15;
    } else if (readsTotal_ > 0 && readsDone_ < readsTotal_) {
      ++readsDone_;
      o_.Progress(u8"Чтение покупок: " + std::to_string(readsDone_) + u8" из " + std::to_string(readsTotal_));
    }
  }

  // The failure of a command: the driver's code and text (an operation that sets no code failed
  // on the line, so it counts as the interface error).
  bool Fail(const std::string& command, bool hasCode = true, const std::string& textUtf8 = "") {
    // Clears any progress line before the error is reported.
    if (o_.Progress) o_.Progress("");
    // When a failing call left no code, it counts as err::Interface, so an error line always
    // carries a nonzero code when hasCode is set.
    const std::int32_t code = hasCode && ctx_.LastErrorCode == err::Ok ? err::Interface : ctx_.LastErrorCode;
    std::string text = hasCode ? Utf8(ErrorMessage(code)) : textUtf8;
    // Why the system refused the port (no such device, no permission) is what the technician needs.
    if (hasCode && code == err::PortInit && !systemError_.empty()) text += " " + Utf8(systemError_);
    // The stderr line has line breaks turned into spaces, so it stays on one line, while the JSON
    // text keeps the original.
    std::string oneLine = text;
    for (char& c : oneLine)
      if (c == '\r' || c == '\n') c = ' ';
    error_ = command + ": " + (hasCode ? "(" + std::to_string(code) + ") " : "") + oneLine;
    std::vector<std::pair<std::string, std::string>> members = {{"command", JsonText(command)}};
    if (hasCode) members.push_back({"code", std::to_string(code)});
    members.push_back({"text", JsonText(text)});
    report_.Member("error", Object(members));
    return false;
  }

  bool Open() {
    // Reset before each operation so that a code left from an earlier step is not reported for
    // this one.
    ctx_.LastErrorCode = err::Ok;
    // searching_ is true only for the duration of OpenDevice, so OnAddress treats only those bytes
    // as search probes.
    searching_ = driver_.NetworkNumber == 255;
    const bool ok = driver_.OpenDevice();
    searching_ = false;
    if (o_.Progress) o_.Progress("");
    if (!ok) return Fail("open");
    report_.Member("net", std::to_string(driver_.NetworkNumber));
    report_.Member("model", JsonText(Utf8(driver_.ModelName)));
    if (!o_.Json) report_.Line(u8"ККМ на порту " + std::to_string(o_.ComNumber) + u8", сетевой номер " +
                               std::to_string(driver_.NetworkNumber) + ": " + Utf8(driver_.ModelName));
    return true;
  }

  // What a technician needs to know of a USB adapter before anything else: whether the register's
  // ninth bit gets through it at all.
  bool Parity() {
    ctx_.LastErrorCode = err::Ok;
    std::string error;
    // Goes through the wrapped opener, so a refusal fills systemError_ and the reason reaches the
    // error text.
    std::unique_ptr<ISerialPort> port = ctx_.PortOpener(o_.ComNumber, error);
    if (!port) {
      // The opener sets no driver code, so PortInit is set here for Fail to report it together
      // with the system's reason.
      ctx_.LastErrorCode = err::PortInit;
      return Fail("parity");
    }
    // The check starts from the register's line settings, and CheckMarkSpaceParity puts those
    // settings back before the port closes.
    SetUpRegisterLine(*port);
    const TParityCheck c = CheckMarkSpaceParity(*port);
    port->Close();
    // Causes are tested in order: unreadable settings, then a parity missing from the driver's
    // list, then one the port did not keep. A parity that is declared but not kept therefore reads
    // "нет, порт её не принимает".
    const auto state = [&c](bool kept, bool declared) -> std::string {
      if (!c.LineRead) return u8"неизвестно: настройки порта не читаются";
      if (!declared) return u8"нет, драйвер порта её не предлагает";
      if (!kept) return u8"нет, порт её не принимает";
      return u8"есть";
    };
    report_.Member("parity", Object({{"mark", c.Mark() ? "true" : "false"},
                                     {"space", c.Space() ? "true" : "false"},
                                     {"suitable", c.Supported() ? "true" : "false"}}));
    report_.Line(u8"Порт " + std::to_string(o_.ComNumber) + u8": проверка чётности «mark» и «space»");
    report_.Line(u8"Чётность «mark» (ею ККМ узнаёт свой адрес): " + state(c.MarkKept, c.MarkDeclared));
    report_.Line(u8"Чётность «space» (ею идут команды и данные): " + state(c.SpaceKept, c.SpaceDeclared));
    if (c.Supported()) {
      report_.Line(u8"Порт подходит для ККМ.");
      return true;
    }
    report_.Line(u8"Порт не подходит для ККМ: без этих двух видов чётности ККМ не услышит компьютер. "
                 u8"Возьмите другой переходник USB–COM или драйвер, в котором они есть.");
    // Fails without a code, so the error line carries no number and the run stops before opening
    // the register.
    return Fail("parity", false, u8"порт не поддерживает чётность «mark» и «space», нужную ККМ");
  }

  // Dispatches by name; the last branch covers names that ParseSteps would have rejected, for
  // steps built some other way.
  bool Do(const TStep& s) {
    ctx_.LastErrorCode = err::Ok;
    if (s.Name == "status") return Status();
    if (s.Name == "clock") return Clock();
    if (s.Name == "serial") {
      std::int64_t number = 0;
      if (!driver_.GetSerialNumber(number)) return Fail(s.Name);
      report_.Member("serial", std::to_string(number));
      report_.Line(u8"Заводской номер: " + std::to_string(number));
      return true;
    }
    if (s.Name == "counters") {
      std::int32_t shift = 0, receipt = 0;
      // If the shift number fails the receipt number is not read, and either failure is reported
      // under "counters".
      if (!driver_.GetShiftNumber(shift) || !driver_.GetCheckNumber(receipt)) return Fail(s.Name);
      report_.Member("counters", Object({{"shift", std::to_string(shift)}, {"receipt", std::to_string(receipt)}}));
      report_.Line(u8"Номер смены: " + std::to_string(shift));
      report_.Line(u8"Номер чека: " + std::to_string(receipt));
      return true;
    }
    if (s.Name == "cash") {
      double sum = 0;
      if (!driver_.GetCashInDrawer(sum)) return Fail(s.Name);
      report_.Member("cash", Fixed(sum, 2));
      report_.Line(u8"Наличные в ящике: " + Fixed(sum, 2));
      return true;
    }
    if (s.Name == "slot") return Slot(s.Slot);
    if (s.Name == "purchases") return Purchases();
    if (s.Name == "print") {
      bool accepted = false;
      // There are two ways to fail: the call itself, reported with the driver's code, or a
      // register that refused the line, reported without a code.
      if (!driver_.PrintText(cp::Utf8ToWin1251(s.Text), accepted)) return Fail(s.Name);
      if (!accepted) return Fail(s.Name, false, u8"ККМ не приняла строку для печати");
      report_.Member("print", JsonText(s.Text));
      report_.Line(u8"Напечатано: " + s.Text);
      return true;
    }
    if (s.Name == "lock" || s.Name == "unlock") {
      const bool lock = s.Name == "lock";
      if (!(lock ? driver_.LockRegister() : driver_.UnlockRegister())) return Fail(s.Name);
      report_.Member(s.Name, "true");
      report_.Line(lock ? u8"Клавиатура ККМ заблокирована" : u8"Блокировка клавиатуры ККМ снята");
      return true;
    }
    return Fail(s.Name, false, u8"неизвестная команда");
  }

  bool Status() {
    TKKMStatus status;
    if (!driver_.GetKKMStatus(status)) return Fail("status");
    std::vector<std::uint8_t> mode;
    if (!driver_.ReadOZU(ctx_.MemoryMap.ModeAddr, 1, mode)) return Fail("status");
    char firmware[8];
    // Four uppercase hex digits, so a FirmwareId of 0x1A2 shows as "01A2".
    std::snprintf(firmware, sizeof firmware, "%04X", driver_.FirmwareId);
    report_.Member("status", Object({{"model", JsonText(Utf8(driver_.ModelName))},
                                     {"model_code", std::to_string(driver_.ModelCode)},
                                     {"firmware", JsonText(firmware)},
                                     {"net", std::to_string(driver_.NetworkNumber)},
                                     {"state", std::to_string(status.State)},
                                     {"mode", std::to_string(mode[0])},
                                     {"discount_allowed", driver_.DiscountMode ? "true" : "false"},
                                     {"max_purchase_cost", std::to_string(driver_.MaxPurchaseCost)}}));
    report_.Line(u8"Модель: " + Utf8(driver_.ModelName) + u8" (код " + std::to_string(driver_.ModelCode) +
                 u8", прошивка " + firmware + ")");
    report_.Line(u8"Состояние ККМ: " + std::to_string(status.State));
    // Only mode 5 gets an explanatory note; other modes show just the number.
    report_.Line(u8"Режим ККМ: " + std::to_string(mode[0]) + (mode[0] == 5 ? u8" (исходное состояние «Касса»)" : ""));
    report_.Line(std::string(u8"Разрешение скидки: ") + (driver_.DiscountMode ? u8"да" : u8"нет"));
    report_.Line(u8"Предельная стоимость покупки: " + std::to_string(driver_.MaxPurchaseCost));
    return true;
  }

  bool Clock() {
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    if (!driver_.ReadClock(y, mo, d, h, mi, s)) return Fail("clock");
    const int year = 2000 + y;  // the register keeps two digits, as GetTimeKKM reports them
    const std::string text = std::to_string(year) + "-" + Two(mo) + "-" + Two(d) + " " + Two(h) + ":" + Two(mi) + ":" + Two(s);
    report_.Member("clock", Object({{"year", std::to_string(year)},
                                    {"month", std::to_string(mo)},
                                    {"day", std::to_string(d)},
                                    {"hour", std::to_string(h)},
                                    {"minute", std::to_string(mi)},
                                    {"second", std::to_string(s)},
                                    {"text", JsonText(text)}}));
    report_.Line(u8"Часы ККМ: " + text);
    return true;
  }

  bool Slot(int number) {
    TSlotEJ slot;
    // The failure names the slot, for example "slot 3", so the error line tells which read failed.
    if (!driver_.ReadSlotEJ(number, slot)) return Fail("slot " + std::to_string(number));
    const std::string time = Two(slot.Hour) + ":" + Two(slot.Minute);
    // Slots are kept apart from other members, so several slot steps end up in one JSON array.
    report_.Slot(Object({{"number", std::to_string(number)},
                         {"time", JsonText(time)},
                         {"oper", std::to_string(slot.Oper)},
                         {"cashier", std::to_string(slot.Cashier)},
                         {"credit", std::to_string(slot.Credit)},
                         {"section", std::to_string(slot.Section)},
                         {"disc", std::to_string(slot.Disc)},
                         {"sum", Fixed(slot.Sum, 2)}}));
    report_.Line(u8"Запись журнала " + std::to_string(number) + ": " + time + u8", операция " + std::to_string(slot.Oper) +
                 u8", кассир " + std::to_string(slot.Cashier) + u8", безнал " + std::to_string(slot.Credit) + u8", отдел " +
                 std::to_string(slot.Section) + u8", скидка " + std::to_string(slot.Disc) + u8", сумма " + Fixed(slot.Sum, 2));
    return true;
  }

  bool Purchases() {
    int count = 0;
    if (!driver_.ReadPurchaseCount(count)) return Fail("purchases");
    std::vector<TPurchaseRecord> records;
    readsDone_ = 0;
    // Rounds up to whole chunk reads, so 25 records in chunks of 10 would give 3 reads; a count of
    // 0 gives 0, and OnAddress then reports no reads.
    readsTotal_ = (count + PurchaseChunkRecords - 1) / PurchaseChunkRecords;
    const bool ok = driver_.ReadPurchaseRecords(count, records);
    // Reset straight after the read, so address bytes from later steps are not counted as purchase
    // reads.
    readsTotal_ = 0;
    if (o_.Progress) o_.Progress("");
    if (!ok) return Fail("purchases");
    std::string list;
    report_.Line(u8"Покупок в памяти ККМ: " + std::to_string(count));
    for (std::size_t i = 0; i < records.size(); ++i) {
      // Price and quantity are kept scaled by 10000, so a price of 125000 shows as 12.50 and a
      // quantity of 15000 as 1.500.
      const double price = records[i].Price / 10000.0, quantity = records[i].Quantity / 10000.0;
      list += std::string(list.empty() ? "" : ", ") + Object({{"price", Fixed(price, 2)}, {"quantity", Fixed(quantity, 3)}});
      report_.Line("  " + std::to_string(i + 1) + ": " + Fixed(quantity, 3) + " x " + Fixed(price, 2));
    }
    report_.Member("purchases", "[" + list + "]");
    return true;
  }

  TDriverContext& ctx_;
  TRunOptions o_;
  TZTV100K driver_;
  TReport report_;
  std::string error_;
  std::string systemError_;  // Windows-1251
  // These three fields tell OnAddress what an address byte means: a search probe, a chunk of a
  // purchase read, or neither.
  bool searching_ = false;
  int readsDone_ = 0, readsTotal_ = 0;
};

}  // namespace

// The same command may appear more than once, and each occurrence becomes its own step in the
// order given.
bool ParseSteps(const std::vector<std::string>& words, std::vector<TStep>& steps, std::string& error) {
  steps.clear();
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    TStep s;
    s.Name = w;
    if (w == "slot") {
      char* end = nullptr;
      // When slot is the last word, end stays null; the condition below tests the word count
      // before it dereferences end. *end rejects trailing characters, so "3x" fails, and the range
      // check rejects "0".
      const long n = i + 1 < words.size() ? std::strtol(words[i + 1].c_str(), &end, 10) : 0;
      if (i + 1 >= words.size() || words[i + 1].empty() || *end || n < kSlotMin || n > kSlotMax) {
        error = "slot needs a journal slot number 1.." + std::to_string(kSlotMax);
        return false;
      }
      s.Slot = static_cast<int>(n);
      ++i;
    } else if (w == "print") {
      if (i + 1 >= words.size() || words[i + 1].empty()) {
        error = "print needs the text to print";
        return false;
      }
      s.Text = words[++i];
      // The limit counts Windows-1251 bytes, one per Cyrillic letter, although UTF-8 uses two for
      // each.
      if (cp::Utf8ToWin1251(s.Text).size() > kPrintMax) {
        error = "print takes at most " + std::to_string(kPrintMax) + " characters";
        return false;
      }
    } else if (w != "parity" && w != "status" && w != "clock" && w != "serial" && w != "counters" && w != "cash" && w != "purchases" &&
               w != "lock" && w != "unlock") {
      error = "unknown command: " + w;
      return false;
    }
    steps.push_back(s);
  }
  // An empty word list, or one that produced no steps, is an error, so Run never gets an empty
  // list from here.
  if (steps.empty()) {
    error = "no command given";
    return false;
  }
  return true;
}

// A fresh TRun for each call means the report, the progress counters and the error text never
// carry over from one run to the next.
TOutcome Run(TDriverContext& ctx, const TRunOptions& options, const std::vector<TStep>& steps) {
  return TRun(ctx, options).Go(steps);
}

}  // namespace tech
