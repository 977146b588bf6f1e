#pragma once
// lineaddr's own pictures: the four tool bar images (connect, read, write, exit) and the window
// icon, drawn by code into 32 x 32 pixels. Pixels are 0x00RRGGBB; kTransparent marks the
// background, which the image list turns into its mask.
#include <array>
#include <cstdint>

namespace lineaddr {

constexpr int kImageSize = 32;
constexpr std::uint32_t kTransparent = 0x00FF00FF;
using TImage = std::array<std::uint32_t, kImageSize * kImageSize>;

// Image `index` of the tool bar: 0 connect, 1 read, 2 write, 3 exit.
TImage ToolImage(int index);
// The window icon: the register with its network number.
TImage IconImage();

}  // namespace lineaddr
