// libpelarcom.so is built on Debian 12 but loads into 1C clients on older systems too (Debian 10
// and 11, Astra Linux 1.7, glibc 2.28 and later). The C++ runtime is linked in; what it and our
// code take from glibc is, with five exceptions, as old as glibc 2.17. The five are defined here,
// inside the library (the version script keeps them local), on top of functions every glibc has:
//   stat, fstat               glibc 2.33 made them functions; before, they were __xstat, __fxstat
//   pow                       glibc 2.29 gave it a new version; the old one computes the same
//   __libc_single_threaded    glibc 2.32; our copy says "maybe threads", so atomics are always used
//   arc4random                glibc 2.36; std::random_device (the fiscal object's device
//                             identifiers) asks it, our copy asks the kernel's getrandom (2.25)
// native_library_shape checks that no newer glibc symbol slips in.
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>

#include <cstdint>

extern "C" {

int pelarcom_xstat(int version, const char* path, struct stat* buf);
int pelarcom_fxstat(int version, int fd, struct stat* buf);
double pelarcom_pow(double x, double y);
__asm__(".symver pelarcom_xstat, __xstat@GLIBC_2.2.5");
__asm__(".symver pelarcom_fxstat, __fxstat@GLIBC_2.2.5");
__asm__(".symver pelarcom_pow, pow@GLIBC_2.2.5");

// The layout version of struct stat that __xstat fills on x86-64.
constexpr int kStatVersion = 1;

int stat(const char* __restrict path, struct stat* __restrict buf) noexcept {
  return pelarcom_xstat(kStatVersion, path, buf);
}

int fstat(int fd, struct stat* buf) noexcept { return pelarcom_fxstat(kStatVersion, fd, buf); }

double pow(double x, double y) noexcept { return pelarcom_pow(x, y); }

char __libc_single_threaded = 0;

std::uint32_t arc4random() noexcept {
  std::uint32_t value = 0;
  // getrandom waits only until the kernel's pool is first ready, long before a desktop session
  // starts; a signal may cut a call short, so a few tries.
  for (int attempt = 0; attempt < 4; ++attempt)
    if (getrandom(&value, sizeof value, 0) == static_cast<ssize_t>(sizeof value)) return value;
  // A kernel without getrandom: the clock still keeps two identifiers of one host apart.
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  static std::uint32_t counter = 0;
  return static_cast<std::uint32_t>(now.tv_nsec) ^ static_cast<std::uint32_t>(now.tv_sec) * 2654435761u ^ ++counter;
}

}  // extern "C"
