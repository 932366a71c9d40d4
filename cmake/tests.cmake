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
dalv_project_target(dalv_test_support)

add_executable(engine_tests ${DALV_ENGINE_TEST_SOURCES})
target_link_libraries(engine_tests PRIVATE dalv_test_support gtest_main)
dalv_project_target(engine_tests)
add_test(NAME engine_tests_${DALV_BUILD} COMMAND engine_tests --gtest_brief=1)

# Test plug-ins for the plug-in loader and block tests.
include(cmake/plugins.cmake)
