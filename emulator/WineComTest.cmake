# The Wine test of the Windows serial port: a small x64 program opens COM1, which Wine maps to
# the pseudo-terminal of ztv-emulator, identifies the register and makes one status exchange.
# The emulator runs on this machine, so this same source tree is also built natively, with the
# machine's own compilers and ZTV_EMULATOR_ONLY (the platform layer and the emulator, no tests),
# as an external project of this build; ZTV_HOST_EMULATOR names the ztv-emulator it makes, for
# every Wine test that needs a register.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8 OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
find_program(ZTV_HOST_CC NAMES gcc cc)
find_program(ZTV_HOST_CXX NAMES g++ c++)
if(NOT ZTV_HOST_CC OR NOT ZTV_HOST_CXX)
  message(STATUS "No compiler for this machine: the Wine tests that need the emulator are left out")
  return()
endif()

include(ExternalProject)
set(ZTV_HOST_BUILD ${CMAKE_BINARY_DIR}/host-emulator)
set(ZTV_HOST_EMULATOR ${ZTV_HOST_BUILD}/emulator/ztv-emulator CACHE INTERNAL "ztv-emulator built for this machine")
ExternalProject_Add(ztv-emulator-host
  SOURCE_DIR ${CMAKE_SOURCE_DIR}
  BINARY_DIR ${ZTV_HOST_BUILD}
  CMAKE_ARGS
    -DZTV_EMULATOR_ONLY=ON
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_C_COMPILER=${ZTV_HOST_CC}
    -DCMAKE_CXX_COMPILER=${ZTV_HOST_CXX}
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${ZTV_HOST_BUILD} --target ztv-emulator
  INSTALL_COMMAND ""
  # The sources change under it: its own build decides each time what is out of date.
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${ZTV_HOST_EMULATOR})

add_executable(wine-com-probe tests/WineComProbe.cpp)
target_link_libraries(wine-com-probe PRIVATE ztv_driver)

add_test(NAME WineCom1StatusExchange
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine_com1_test.sh
          ${ZTV_HOST_EMULATOR} $<TARGET_FILE:wine-com-probe> ${CMAKE_CROSSCOMPILING_EMULATOR}
          ${CMAKE_CURRENT_BINARY_DIR}/wine-com-prefix)
set_tests_properties(WineCom1StatusExchange PROPERTIES TIMEOUT 300 RESOURCE_LOCK realtime)
