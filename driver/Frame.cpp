/*
 * Builds the register's outgoing frame and computes the check byte that replies are also verified
 * with.
 */
#include "Frame.h"

std::uint8_t FrameChecksum(const std::uint8_t* bytes, std::size_t count) {
  unsigned sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
  return static_cast<std::uint8_t>(0xFF - (sum & 0xFF));
}

std::vector<std::uint8_t> BuildFrame(std::uint8_t command, const std::vector<std::uint8_t>& payload) {
  if (payload.size() > 254) return {};
  std::vector<std::uint8_t> frame;
  frame.reserve(payload.size() + 3);
  // N counts the command byte plus the payload, so a 254-byte payload gives N = 255.
  frame.push_back(static_cast<std::uint8_t>(payload.size() + 1));
  frame.push_back(command);
  frame.insert(frame.end(), payload.begin(), payload.end());
  frame.push_back(FrameChecksum(frame));
  return frame;
}
