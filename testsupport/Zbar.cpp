/*
 * Reads a symbol back by saving a picture as a fresh temporary PNG, running zbarimg on it through
 * the shell and collecting what it prints. DecodePng writes bytes it is given, and DecodeMatrix
 * draws a QR matrix with libpng. Both hand the file to DecodeFile, which removes the file
 * afterwards. A failure comes back as a Decoded with ok false and a reason saying what was missing
 * or failed.
 */
#include "testsupport/Zbar.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#ifdef ZTV_HAVE_PNG
#include <png.h>
#endif

namespace zbar {
namespace {

constexpr int kScale = 4;
constexpr int kMargin = 4;

std::filesystem::path FreshPngPath() {
  // The process id keeps names apart across test processes, and the counter keeps them apart
  // within one process.
  static int counter = 0;
  return std::filesystem::temp_directory_path() /
         ("ztv-zbar-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".png");
}

Decoded DecodeFile(const std::filesystem::path& path) {
  Decoded d;
  // The path is single-quoted for the shell; --raw prints only the symbol's data.
  const std::string command = "zbarimg --nodbus --raw -q '" + path.string() + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    d.reason = "cannot run " + command;
  } else {
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) d.text.append(buffer, n);
    const int status = pclose(pipe);
    // The shell exits with 127 when it cannot find the command.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) {
      d.reason = "zbarimg is not installed (Debian package zbar-tools); the symbol cannot be read back";
    } else if (status != 0) {
      d.reason = "zbarimg found no symbol (wait status " + std::to_string(status) + ")";
    } else {
      // Only the one final line break is stripped.
      if (!d.text.empty() && d.text.back() == '\n') d.text.pop_back();
      d.ok = true;
    }
  }
  // The picture is removed whatever the outcome.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return d;
}

#ifdef ZTV_HAVE_PNG
bool WritePng(const qr::Matrix& m, const std::string& path) {
  // For example, a 21-module matrix gives (21 + 8) * 4 = 116 pixels a side.
  const int side = (m.size + 2 * kMargin) * kScale;
  std::vector<png_byte> pixels(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // The module under the pixel; margin pixels fall outside 0..size-1 and stay light.
      const int r = y / kScale - kMargin, c = x / kScale - kMargin;
      const bool dark = r >= 0 && c >= 0 && r < m.size && c < m.size && m.IsDark(r, c);
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) + static_cast<std::size_t>(x)] =
          dark ? 0 : 255;
    }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(side);
  image.height = static_cast<png_uint_32>(side);
  image.format = PNG_FORMAT_GRAY;
  // A row stride of 0 lets libpng take the row length from the width.
  const bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
#endif

}  // namespace

Decoded DecodePng(const std::string& png) {
  const std::filesystem::path path = FreshPngPath();
  // The stream's state after the write decides failure.
  if (!(std::ofstream(path, std::ios::binary) << png)) {
    Decoded d;
    d.reason = "cannot write " + path.string();
    return d;
  }
  return DecodeFile(path);
}

Decoded DecodeMatrix(const qr::Matrix& m) {
#if !defined(ZTV_HAVE_PNG)
  (void)m;
  Decoded d;
  d.reason = "libpng is not installed (Debian package libpng-dev); the symbol cannot be drawn for zbarimg";
  return d;
#else
  const std::filesystem::path path = FreshPngPath();
  if (!WritePng(m, path.string())) {
    Decoded d;
    d.reason = "cannot write " + path.string();
    return d;
  }
  return DecodeFile(path);
#endif
}

}  // namespace zbar
