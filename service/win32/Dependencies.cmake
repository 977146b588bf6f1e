# The service's two libraries for the MinGW builds, the same versions the Linux build takes from
# Debian 12.
#
# cpp-httplib: the single header of Debian's source package (third_party/cpp-httplib/README.md),
# checked here against its SHA-256: a changed copy is a different library, so the build stops.
set(ZTV_HTTPLIB_DIR ${PROJECT_SOURCE_DIR}/third_party/cpp-httplib)
set(ZTV_HTTPLIB_SHA256 2bcaaeb62b3fee7beed69aa51e14f811f4d0bac3a0c1d6f0f095b02655d80a4e)
file(SHA256 ${ZTV_HTTPLIB_DIR}/httplib.h httplib_sha256)
if(NOT httplib_sha256 STREQUAL ZTV_HTTPLIB_SHA256)
  message(FATAL_ERROR "third_party/cpp-httplib/httplib.h has SHA-256 ${httplib_sha256}, not the pinned "
                      "${ZTV_HTTPLIB_SHA256} of cpp-httplib 0.11.4+ds-1+deb12u1: restore the file")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ZTV_HTTPLIB_DIR}/httplib.h)
add_library(ztv_httplib INTERFACE)
# As a system header: its own warnings are not ours to fix.
target_include_directories(ztv_httplib SYSTEM INTERFACE ${ZTV_HTTPLIB_DIR})
target_link_libraries(ztv_httplib INTERFACE ws2_32)
# The token's random bytes (BCryptGenRandom), the service control manager and the command line.
set(ZTV_SERVICE_WIN32_LIBS bcrypt advapi32 shell32)

# nlohmann-json is headers only, and Debian's nlohmann-json3-dev (the Linux build's copy) is
# plain C++: its folder nlohmann/ is copied into the build, so that the cross compiler sees that
# folder and none of the machine's other headers.
find_path(ZTV_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT ZTV_NLOHMANN_INCLUDE)
  message(FATAL_ERROR "nlohmann/json.hpp not found: install nlohmann-json3-dev (scripts/install-deps.sh)")
endif()
file(STRINGS ${ZTV_NLOHMANN_INCLUDE}/nlohmann/detail/abi_macros.hpp nlohmann_version
     REGEX "^#define NLOHMANN_JSON_VERSION_(MAJOR|MINOR) [0-9]+")
string(REGEX REPLACE ".*MAJOR ([0-9]+).*MINOR ([0-9]+).*" "\\1.\\2" nlohmann_version "${nlohmann_version}")
if(nlohmann_version VERSION_LESS 3.10)
  message(FATAL_ERROR "nlohmann-json ${nlohmann_version} is older than 3.10, the version the service needs")
endif()
set(nlohmann_copy ${CMAKE_BINARY_DIR}/nlohmann-json)
file(REMOVE_RECURSE ${nlohmann_copy})
file(COPY ${ZTV_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${nlohmann_copy})
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${nlohmann_copy})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)
