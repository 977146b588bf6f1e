# The Wine test of the Windows serial port: a small x64 program opens COM1, which Wine maps to
# the pseudo-terminal of ztv-emulator, identifies the register and makes one status exchange.
# The emulator runs on this machine, so it is built here with the machine's own compiler.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8 OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
find_program(ZTV_HOST_CXX NAMES g++ c++)
if(NOT ZTV_HOST_CXX)
  message(STATUS "No compiler for this machine: the Wine COM test is left out")
  return()
endif()

# Every source of the emulator folder, so that new command handlers join without a list to keep.
file(GLOB ZTV_HOST_EMULATOR_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
include(${CMAKE_CURRENT_SOURCE_DIR}/TapeFont.cmake)
list(APPEND ZTV_HOST_EMULATOR_SOURCES
  ${ZTV_TAPE_FONT_SOURCE}
  ${CMAKE_SOURCE_DIR}/platform/Clock.cpp
  ${CMAKE_SOURCE_DIR}/platform/CodePage.cpp
  ${CMAKE_SOURCE_DIR}/platform/Hex.cpp
  ${CMAKE_SOURCE_DIR}/platform/Clock_posix.cpp)
file(GLOB ZTV_HOST_EMULATOR_HEADERS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_SOURCE_DIR}/platform/Clock.h)
set(ZTV_HOST_EMULATOR ${CMAKE_CURRENT_BINARY_DIR}/native/ztv-emulator CACHE INTERNAL "ztv-emulator built for this machine")
add_custom_command(OUTPUT ${ZTV_HOST_EMULATOR}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/native
  COMMAND ${ZTV_HOST_CXX} -std=c++17 -O2 -Wall -Wextra -Wno-unused-parameter -Werror -I${CMAKE_SOURCE_DIR}
          ${ZTV_HOST_EMULATOR_SOURCES} -o ${ZTV_HOST_EMULATOR}
  DEPENDS ${ZTV_HOST_EMULATOR_SOURCES} ${ZTV_HOST_EMULATOR_HEADERS}
  COMMENT "Building ztv-emulator for this machine (the register of the Wine COM test)"
  VERBATIM)
add_custom_target(ztv-emulator-host ALL DEPENDS ${ZTV_HOST_EMULATOR})

add_executable(wine-com-probe tests/WineComProbe.cpp)
target_link_libraries(wine-com-probe PRIVATE ztv_driver)

add_test(NAME WineCom1StatusExchange
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine_com1_test.sh
          ${ZTV_HOST_EMULATOR} $<TARGET_FILE:wine-com-probe> ${CMAKE_CROSSCOMPILING_EMULATOR}
          ${CMAKE_CURRENT_BINARY_DIR}/wine-com-prefix)
set_tests_properties(WineCom1StatusExchange PROPERTIES TIMEOUT 300 RESOURCE_LOCK realtime)
