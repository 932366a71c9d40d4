# AVR simulation: the part descriptions beside the program, DalvLib and the test programs, and
# (native only) the reference harness against libsimavr, the firmware fixture check and the
# disassembler sweep against avr-objdump.
add_custom_target(avr_part_descriptions ALL
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/resources/AVR ${CMAKE_BINARY_DIR}/AVR
  COMMENT "AVR part descriptions beside the programs")

if(WIN32 OR NOT TARGET engine_tests)
  return()
endif()
add_dependencies(engine_tests avr_part_descriptions)

add_test(NAME avr_firmware_fixtures COMMAND bash ${CMAKE_SOURCE_DIR}/tools/gen_avr_firmware.sh --check)
add_test(NAME avr_timer_firmware_fixtures COMMAND bash ${CMAKE_SOURCE_DIR}/tools/gen_avr_timer_firmware.sh --check)
add_test(NAME avr_part_descriptions COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/gen_part_descriptions.py --check)
add_test(NAME avr_listing_reference COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/gen_code_listing_reference.py --check)

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(SIMAVR QUIET IMPORTED_TARGET simavr libelf)
endif()
if(NOT SIMAVR_FOUND)
  message(STATUS "libsimavr not found: the AVR reference tests are not built (run tools/setup.sh)")
  return()
endif()
file(GLOB DALV_AVR_REFERENCE_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/avr/reference/*.cpp)
add_executable(avr_reference_tests ${DALV_AVR_REFERENCE_SOURCES})
target_link_libraries(avr_reference_tests PRIVATE dalv_test_support gtest_main PkgConfig::SIMAVR)
dalv_test_program(avr_reference_tests)
add_dependencies(avr_reference_tests avr_part_descriptions)
add_test(NAME avr_reference_tests COMMAND avr_reference_tests --gtest_brief=1)
set_tests_properties(avr_reference_tests PROPERTIES
  ENVIRONMENT "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/avr/reference/lsan.supp")
