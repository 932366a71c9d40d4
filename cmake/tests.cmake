# GoogleTest from Debian's sources, built for this target, and the engine test program.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Fixtures are read in place; Wine sees the Linux root as drive Z:.
if(WIN32)
  set(DALV_FIXTURES_DIR "Z:${CMAKE_SOURCE_DIR}/tests/fixtures")
else()
  set(DALV_FIXTURES_DIR "${CMAKE_SOURCE_DIR}/tests/fixtures")
endif()

add_library(dalv_test_support STATIC ${DALV_TEST_SUPPORT_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/fixtures.h)
target_include_directories(dalv_test_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
target_compile_definitions(dalv_test_support PUBLIC DALV_FIXTURES_DIR="${DALV_FIXTURES_DIR}")
target_link_libraries(dalv_test_support PUBLIC dalv_engine gtest gmock)
dalv_test_program(dalv_test_support)

add_executable(engine_tests ${DALV_ENGINE_TEST_SOURCES})
target_link_libraries(engine_tests PRIVATE dalv_test_support gtest_main)
dalv_batched_test_program(engine_tests)
# Compiled alone: their Windows header turns GetClassName into a macro, which would rename the block
# classes' own GetClassName in the files after them in a batch.
set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/codegen/code_file_test.cpp
                            ${CMAKE_SOURCE_DIR}/tests/platform/fiber_test.cpp
                            ${CMAKE_SOURCE_DIR}/tests/platform/file_test.cpp
                            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
add_test(NAME engine_tests_${DALV_BUILD} COMMAND engine_tests --gtest_brief=1)

# The engine's layering (tools/check_layers.sh), once per test run: in the native build.
if(DALV_BUILD STREQUAL "native")
  add_test(NAME engine_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_layers.sh ${CMAKE_SOURCE_DIR})
endif()

# Generated controller code compiled and run by outside tools (g++, mcs and mono, avra and simavr):
# one native test program, since those tools are Linux programs.
if(DALV_BUILD STREQUAL "native")
  file(GLOB DALV_CODEGEN_CHECK_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/codegen/external/*.cpp)
  add_executable(codegen_checks ${DALV_CODEGEN_CHECK_SOURCES})
  target_link_libraries(codegen_checks PRIVATE dalv_test_support gtest_main)
  dalv_batched_test_program(codegen_checks)
  add_test(NAME codegen_checks COMMAND codegen_checks --gtest_brief=1)
endif()

# The fuzzylite comparison: native and test-only, built when Debian's libfuzzylite-dev is installed.
if(NOT WIN32)
  find_library(DALV_FUZZYLITE_LIBRARY fuzzylite)
  find_path(DALV_FUZZYLITE_INCLUDE fl/Headers.h)
  if(DALV_FUZZYLITE_LIBRARY AND DALV_FUZZYLITE_INCLUDE)
    add_executable(fuzzylite_compare ${CMAKE_SOURCE_DIR}/tests/reference/fuzzylite_compare.cpp)
    target_include_directories(fuzzylite_compare SYSTEM PRIVATE ${DALV_FUZZYLITE_INCLUDE})
    target_link_libraries(fuzzylite_compare PRIVATE dalv_test_support ${DALV_FUZZYLITE_LIBRARY})
    dalv_test_program(fuzzylite_compare)
    add_test(NAME fuzzylite_compare_${DALV_BUILD} COMMAND fuzzylite_compare --gtest_brief=1)
  endif()
endif()

# Test plug-ins for the plug-in loader and block tests.
include(cmake/plugins.cmake)
