#pragma once
// lineaddr's serial routines on the in-process emulated line, in virtual time, with one register
// (network number 0 unless a test says otherwise).
#include "emulator/EmulatedLine.h"
#include "emulator/RegisterModel.h"
#include "lineaddr/LineAddrLink.h"

#include <cstdint>
#include <string>
#include <vector>

struct TLineAddrFixture {
  TVirtualClock clock;
  TEmulatedLine line{clock};
  TRegisterModel reg{clock};
  std::vector<int> opened;  // port numbers the link asked for
  TLineAddrLink link{clock, [this](std::int32_t number, std::string& error) {
                       opened.push_back(number);
                       return line.Open(error);
                     }};

  TLineAddrFixture() { line.Attach(reg); }

  // The address bytes (ninth bit mark) sent from index `from` of line.Sent on.
  std::vector<std::uint8_t> AddressesSent(std::size_t from = 0) const {
    std::vector<std::uint8_t> out;
    for (std::size_t i = from; i < line.Sent.size(); ++i)
      if (line.Sent[i].Mark) out.push_back(line.Sent[i].Byte);
    return out;
  }
};
