#pragma once
// The register's side of the serial line, as a state machine fed one byte at a time: the
// address phase (network number, busy, refusal), frames with their check byte, the echo, and a
// handler per command that produces the reply. The memories (ROM with the identification
// block, external RAM laid out per firmware, the EEPROM journal), the clock, the status and
// the paper tape are the register's state. Transports (in-process on a virtual clock, or a
// pseudo-terminal in real time) decide when the bytes travel.
#include "Faults.h"
#include "PaperTape.h"
#include "ReceiptDialogue.h"
#include "RegisterProfile.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class IClock;

struct TJournalEntry {
  std::uint8_t Kind = 0;      // operation kind, low four bits of byte 0
  bool Credit = false;
  int Cashier = 1;            // 1..16
  int Section = 1;            // 0..15
  int Disc = 0;               // -127..127
  std::uint32_t Cents = 0;
  std::uint8_t Hour = 0x09;   // packed BCD
  std::uint8_t Minute = 0x05; // packed BCD
};

// What a command handler makes of a frame: whether the register accepts it (and echoes its
// check byte) and the reply bytes that follow the echo.
struct TCommandOutcome {
  bool Accept = true;
  std::vector<std::uint8_t> Reply;
};

class TRegisterModel {
 public:
  using TMemory = std::array<std::uint8_t, 0x10000>;
  using THandler = std::function<TCommandOutcome(TRegisterModel&, const std::vector<std::uint8_t>& payload)>;

  // A register of the profile with network number 0, its settings on (departments, discount,
  // network), mode 5 (the initial state of "Касса"), an empty journal and an erased EEPROM.
  explicit TRegisterModel(IClock& clock, const TRegisterProfile& profile = FindProfile("100K-1001"));

  // The register hears one byte off the line with its ninth bit; its answer (if any) is
  // appended to `answer`.
  void Hear(std::uint8_t byte, bool mark, std::vector<std::uint8_t>& answer);

  // ---- Link behaviour ----
  // The number the register answers to. It takes it from its EEPROM when it starts (see
  // Restart); writing the EEPROM does not change it while the register runs.
  std::uint8_t NetworkNumber = 0;
  std::uint32_t ReactionUs = 1000;  // from the last byte heard to the first byte sent
  int BusyAnswers = 0;              // answer the next K address bytes with "busy"
  bool Refuse = false;              // answer every address byte with "refused"
  bool Silent = false;              // answer nothing at all
  int ForeignAnswer = -1;           // 0..255: answer own address bytes with this byte instead
  int RefusedAnswers = 0;           // answer the next K own address bytes with "refused"
  std::vector<TFault> Faults;
  // The register stops answering, or starts again as after a power cut, at the frame numbered
  // AtFrame (FramesTaken counts every frame it accepted), once.
  struct TOutage {
    enum class TKind {
      SilentAfter,   // it takes and echoes the frame, then answers nothing for ForMs
      SilentBefore,  // it neither takes nor echoes the frame, and answers nothing for ForMs
      Restart,       // it takes and echoes the frame, then restarts: the receipt being built is
                     // lost, the online mode is off, and it answers nothing for ForMs
    } Kind = TKind::SilentAfter;
    std::uint64_t AtFrame = 1;
    std::uint64_t ForMs = 0;  // 0: for ever
    // Not 0: the outage strikes at the first frame of this command from AtFrame on instead.
    std::uint8_t Command = 0;
    bool Struck = false;
  };
  std::vector<TOutage> Outages;
  std::uint64_t FramesTaken = 0;

  // ---- State ----
  const TRegisterProfile& Profile() const { return profile_; }
  const TRegisterLayout& Layout() const { return layout_; }
  TMemory Rom{}, Ram{}, Eeprom{};
  std::vector<std::uint8_t> StatusData{0};  // data bytes of the status reply, state first
  bool Locked = false;
  std::uint8_t LinkMode = 0;
  int Sanctions = 0;
  TPaperTape Tape;
  // The receipt-online dialogue; while the clock is before DeafUntilMs (printing) the register
  // does not answer its address byte.
  TReceiptDialogue Dialogue;
  std::uint64_t DeafUntilMs = 0;
  IClock& Clock() const { return clock_; }

  // ---- Network number in the EEPROM ----
  static constexpr std::uint16_t kNetNumberAt = 0x0133;  // the number; its complement follows
  // Sets the number the register answers to and stores it with its complement in the EEPROM.
  void SetNetworkNumber(std::uint8_t number);
  // Switching the register off and on, as after a power cut: online mode off, status idle, no
  // receipt being built, a half-heard frame and the selection forgotten; the network number is
  // taken from the EEPROM when the byte at 0x0133 is 0..15 and 0x0134 holds its complement,
  // otherwise the register keeps the number it had.
  void Restart();
  // Called after every EEPROM write the computer makes (the pty program keeps the EEPROM in a file).
  std::function<void()> EepromWritten;

  // ---- Setters in the register's own formats ----
  void SetSerial(std::uint32_t number);         // 8 BCD digits
  void SetShift(std::uint16_t number);
  void SetReceiptNumber(std::uint16_t number);
  void SetMode(std::uint8_t mode);
  void SetCashCents(std::uint64_t cents);       // 20 decimal digits, one per byte
  void SetSetting(int offset, std::uint8_t value);  // settings byte +offset
  void SetLimit(std::uint64_t value);           // 4 or 5 bytes, as the model keeps it
  void WriteSlot(int slot, const TJournalEntry& entry);  // with its checksum
  void SetState(std::uint8_t state);            // a status reply of the state's usual length
  // Replaces the 7 clock bytes the register reports (BCD as given); empty uses the clock.
  std::vector<std::uint8_t> ClockBytes;

  // Adds or replaces the handler of a command byte.
  void SetHandler(std::uint8_t command, THandler handler) { handlers_[command] = std::move(handler); }

  // ---- What the register saw ----
  struct THeard {
    std::uint8_t Command;
    std::vector<std::uint8_t> Payload;
  };
  std::vector<THeard> Frames;  // every frame accepted, in order
  int AddressBytes = 0;        // mark bytes heard
  int DataBytes = 0;           // space bytes heard
  int FramesOf(std::uint8_t command) const;
  // Called with a short description of every byte heard and answer sent (for the pty program).
  std::function<void(const std::string&)> Log;

  // A sized reply: length byte, the data, check byte.
  static std::vector<std::uint8_t> Reply(const std::vector<std::uint8_t>& data);

 private:
  void HearAddress(std::uint8_t byte, std::vector<std::uint8_t>& answer);
  void HearData(std::uint8_t byte, std::vector<std::uint8_t>& answer);
  void Dispatch(std::vector<std::uint8_t>& answer);
  void ApplyFaults(std::uint8_t command, std::uint8_t check, TCommandOutcome& outcome, std::vector<std::uint8_t>& answer);
  void InstallHandlers();

  IClock& clock_;
  TRegisterProfile profile_;
  TRegisterLayout layout_;
  std::map<std::uint8_t, THandler> handlers_;
  std::map<std::uint8_t, int> occurrences_;
  bool selected_ = false;
  std::vector<std::uint8_t> frame_;
};
