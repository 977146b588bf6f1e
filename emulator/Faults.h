#pragma once
// Misbehaviour the emulated register shows on purpose, chosen by command and occurrence.
#include <cstdint>

enum class TFaultKind {
  NoEcho,        // accept the frame but answer nothing
  WrongEcho,     // echo a byte other than the check byte, then nothing
  NoReply,       // echo, then no reply
  BadChecksum,   // the reply's check byte is off by one
  ShortReply,    // the reply loses its last Value bytes
  LengthByte,    // the reply's length byte says Value; the data is cut or zero-padded to Value
                 // bytes, checked correctly, and the reply keeps at least its honest length
  Ignored,       // echo the frame as taken and do nothing with it (no reply either)
  ReplyData,     // every data byte of the reply becomes Value, checked correctly (the register
                 // did the work and says otherwise)
};

struct TFault {
  std::uint8_t Command;  // command byte of the frames it hits
  int First = 1;         // the first occurrence of that command it hits (1-based)
  int Count = 1;         // how many consecutive occurrences
  TFaultKind Kind = TFaultKind::NoEcho;
  int Value = 0;
};
