#pragma once
// The serial line between the computer and emulated registers, in one process, on a virtual
// clock. Every byte takes 11 bit times at 9600 bit/s (start, 8 data bits, the ninth bit, stop),
// about 1.15 ms, and a register answers after its reaction time; a wait on the port advances the
// virtual clock to the moment the bytes would have arrived, so a 5-second time-out costs nothing.
#include "RegisterModel.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TEmulatedLine {
 public:
  // The line must outlive the ports opened on it.
  explicit TEmulatedLine(TVirtualClock& clock);

  // Puts a register on the line; several registers share it, each answering its own number.
  void Attach(TRegisterModel& model);

  // Opens the computer's end of the line; null with a message while it is open already.
  std::unique_ptr<ISerialPort> Open(std::string& errorText);
  // An opener for TDriverContext::PortOpener: any port number opens this line.
  std::function<std::unique_ptr<ISerialPort>(std::int32_t, std::string&)> Opener();

  // Bit times per byte and bit rate.
  std::uint32_t ByteUs = 11 * 1000000 / 9600;

  // Bytes the line loses, adds or garbles on the way, chosen by their number in their direction
  // (BytesToRegister, BytesToComputer count every byte that set out, from 0).
  struct TLineFault {
    enum class TKind {
      Lose,    // the byte never arrives
      Add,     // a byte of value Value arrives right after it
      Garble,  // it arrives with the bits of Value flipped
    } Kind = TKind::Lose;
    bool ToRegister = true;
    std::uint64_t AtByte = 0;
    std::uint8_t Value = 0x10;
  };
  std::vector<TLineFault> LineFaults;
  std::uint64_t BytesToRegister = 0;
  std::uint64_t BytesToComputer = 0;
  // Whether the computer's bytes are kept in Sent (long runs turn it off).
  bool KeepSent = true;

  // Every byte the computer sent, with its ninth bit.
  struct TSent {
    std::uint8_t Byte;
    bool Mark;
  };
  std::vector<TSent> Sent;
  // Bytes the registers sent towards the computer.
  std::size_t Received = 0;
  // The data bytes sent (ninth bit 0) from index `from` of Sent on.
  std::vector<std::uint8_t> DataSent(std::size_t from = 0) const;
  bool IsOpen() const { return open_; }
  int OpenCount = 0;

  // ---- used by the port ----
  void Transmit(const std::uint8_t* data, std::size_t size, TParity parity);
  std::uint32_t Arrived() const;
  std::uint32_t WaitFor(std::uint32_t count, std::uint32_t timeoutMs);
  std::size_t Take(std::uint8_t* data, std::size_t size);
  void DiscardArrived();
  void Closed() { open_ = false; }

 private:
  std::uint64_t NowUs() const { return clock_.TickMs() * 1000; }
  const TLineFault* FaultAt(bool toRegister, std::uint64_t index) const;

  TVirtualClock& clock_;
  std::vector<TRegisterModel*> models_;
  struct TTimed {
    std::uint64_t AtUs;
    std::uint8_t Byte;
  };
  std::deque<TTimed> incoming_;  // to the computer, in order of arrival
  std::uint64_t txFreeUs_ = 0;   // when the computer's last byte has left
  std::uint64_t rxFreeUs_ = 0;   // when the registers' last byte has arrived
  bool open_ = false;
};
