# The tape picture's font: Terminus 8x16 with its Unicode table, from Debian's console fonts
# (package console-setup-linux), compiled into the emulator as bytes, so the programs need no
# font file at run time. Sets ZTV_TAPE_FONT_SOURCE, the generated source to build with.
set(ZTV_TAPE_FONT_FILE /usr/share/consolefonts/Uni2-Terminus16.psf.gz CACHE FILEPATH
    "PSF console font (gzip) of the emulator's tape picture")
if(NOT EXISTS ${ZTV_TAPE_FONT_FILE})
  message(FATAL_ERROR "No font for the tape picture at ${ZTV_TAPE_FONT_FILE}: "
                      "run scripts/install-deps.sh (Debian package console-setup-linux)")
endif()
set(ZTV_TAPE_FONT_SOURCE ${CMAKE_BINARY_DIR}/generated/TapeFontData.cpp)
set(_psf ${CMAKE_BINARY_DIR}/generated/tape-font.psf)
if(NOT EXISTS ${ZTV_TAPE_FONT_SOURCE} OR ${ZTV_TAPE_FONT_FILE} IS_NEWER_THAN ${ZTV_TAPE_FONT_SOURCE})
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/generated)
  execute_process(COMMAND gzip -dc ${ZTV_TAPE_FONT_FILE} OUTPUT_FILE ${_psf} RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Cannot unpack ${ZTV_TAPE_FONT_FILE}")
  endif()
  file(READ ${_psf} _hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," _bytes "${_hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" _bytes "${_bytes}")
  file(WRITE ${ZTV_TAPE_FONT_SOURCE}
       "// Generated from ${ZTV_TAPE_FONT_FILE} by emulator/TapeFont.cmake.\n"
       "#include \"emulator/TapeFont.h\"\n"
       "const unsigned char kTapeFontPsf[] = {\n${_bytes}};\n"
       "const std::size_t kTapeFontPsfSize = sizeof kTapeFontPsf;\n")
endif()
