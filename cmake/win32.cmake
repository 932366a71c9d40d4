# The 32-bit build: compiled and inspected, never run (this machine's kernel refuses 32-bit code).
add_test(NAME win32_engine_is_i686
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_pe.sh $<TARGET_FILE:dalv_engine> pe-i386)
include(cmake/plugins.cmake)
