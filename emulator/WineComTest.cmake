# The Wine test of the Windows serial port: a small x64 program opens COM1, which Wine maps to
# the pseudo-terminal of ztv-emulator, identifies the register and makes one status exchange.
# The emulator runs on this machine, so this same source tree is also built natively, with the
# machine's own compilers and ZTV_EMULATOR_ONLY (the platform layer and the emulator, no tests),
# as an external project of this build; ZTV_HOST_EMULATOR names the ztv-emulator it makes, for
# every Wine test that needs a register. ZTV_MACHINE_EMULATOR names one already built (the native
# build's, as scripts/test.sh passes it): then this build makes none.
if(NOT CMAKE_SIZEOF_VOID_P EQUAL 8 OR NOT CMAKE_CROSSCOMPILING_EMULATOR)
  return()
endif()
set(ZTV_MACHINE_EMULATOR "" CACHE FILEPATH "A ztv-emulator built for this machine, for the Wine tests (empty: this build makes its own)")
find_program(ZTV_HOST_CC NAMES gcc cc)
find_program(ZTV_HOST_CXX NAMES g++ c++)
if(ZTV_MACHINE_EMULATOR)
  set(ZTV_HOST_EMULATOR ${ZTV_MACHINE_EMULATOR} CACHE INTERNAL "ztv-emulator built for this machine")
  # The target's name stays, with nothing to do, for the scripts that ask for it.
  add_custom_target(ztv-emulator-host)
elseif(NOT ZTV_HOST_CC OR NOT ZTV_HOST_CXX)
  message(STATUS "No compiler for this machine: the Wine tests that need the emulator are left out")
  return()
else()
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
endif()

add_executable(wine-com-probe tests/WineComProbe.cpp)
target_link_libraries(wine-com-probe PRIVATE ztv_driver)
ztv_test_code(wine-com-probe NO_GTEST)

add_test(NAME WineCom1StatusExchange
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tests/wine_com1_test.sh
          ${ZTV_HOST_EMULATOR} $<TARGET_FILE:wine-com-probe> ${CMAKE_CROSSCOMPILING_EMULATOR}
          ${CMAKE_CURRENT_BINARY_DIR}/wine-com-prefix)
set_tests_properties(WineCom1StatusExchange PROPERTIES TIMEOUT 300 RESOURCE_LOCK ${ZTV_WINE_LOCK_A})
