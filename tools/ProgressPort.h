#pragma once
// A serial port that tells what the driver is doing on the line without changing any of it: each
// address byte it sends (a single byte in mark parity) is reported, so that a program can show
// how far a search or a long series of reads has got.
#include "platform/SerialPort.h"

#include <cstdint>
#include <functional>
#include <memory>

class TProgressPort final : public ISerialPort {
 public:
  TProgressPort(std::unique_ptr<ISerialPort> inner, std::function<void(std::uint8_t address)> onAddress)
      : inner_(std::move(inner)), onAddress_(std::move(onAddress)) {}

  bool SetQueueSizes(std::uint32_t input, std::uint32_t output) override { return inner_->SetQueueSizes(input, output); }
  bool GetLine(TLineSettings& line) override { return inner_->GetLine(line); }
  bool SetLine(const TLineSettings& line) override {
    parity_ = line.Parity;
    return inner_->SetLine(line);
  }
  bool GetTimeouts(TPortTimeouts& timeouts) override { return inner_->GetTimeouts(timeouts); }
  bool SetTimeouts(const TPortTimeouts& timeouts) override { return inner_->SetTimeouts(timeouts); }
  bool Purge(bool abort) override { return inner_->Purge(abort); }
  bool ClearDtr() override { return inner_->ClearDtr(); }
  std::uint32_t InputCount() override { return inner_->InputCount(); }
  std::uint32_t WaitInput(std::uint32_t count, std::uint32_t timeoutMs) override { return inner_->WaitInput(count, timeoutMs); }
  std::size_t Read(std::uint8_t* data, std::size_t size) override { return inner_->Read(data, size); }
  std::size_t Write(const std::uint8_t* data, std::size_t size) override {
    if (size == 1 && parity_ == TParity::Mark && onAddress_) onAddress_(data[0]);
    return inner_->Write(data, size);
  }
  bool Close() override { return inner_->Close(); }
  std::uint32_t DeclaredParities() override { return inner_->DeclaredParities(); }

 private:
  std::unique_ptr<ISerialPort> inner_;
  std::function<void(std::uint8_t)> onAddress_;
  TParity parity_ = TParity::None;
};
