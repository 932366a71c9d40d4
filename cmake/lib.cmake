# DalvLib: the engine as a shared library with exactly the 19 exports of lib/dalvlib.def
# (DalvLib.dll on Windows, libDalvLib.so natively), the check of its export table, the C test
# host that uses it through the public header, and the in-process library tests.
file(GLOB DALV_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/*.cpp)

# The library's own code, compiled once for the library and its in-process tests.
add_library(dalv_lib_objects OBJECT ${DALV_LIB_SOURCES})
target_link_libraries(dalv_lib_objects PUBLIC dalv_engine)
dalv_project_target(dalv_lib_objects)

add_library(DalvLib SHARED)
target_link_libraries(DalvLib PRIVATE dalv_lib_objects)
dalv_project_target(DalvLib)
dalv_shipped(DalvLib)
if(WIN32)
  # The .def pins the names; without it the i686 linker would also export everything.
  set_target_properties(DalvLib PROPERTIES PREFIX "" IMPORT_PREFIX "")
  target_link_options(DalvLib PRIVATE ${CMAKE_SOURCE_DIR}/lib/dalvlib.def -static-libgcc -static-libstdc++)
  set_property(TARGET DalvLib APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/lib/dalvlib.def)
else()
  set_property(TARGET dalv_engine dalv_lib_objects PROPERTY POSITION_INDEPENDENT_CODE ON)
  target_link_options(DalvLib PRIVATE -Wl,--version-script=${CMAKE_SOURCE_DIR}/lib/dalvlib.map)
  set_property(TARGET DalvLib APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/lib/dalvlib.map)
endif()

add_test(NAME dalvlib_exports_${DALV_BUILD}
  COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_exports.sh $<TARGET_FILE:DalvLib> ${CMAKE_SOURCE_DIR}/lib/dalvlib.def)

if(DALV_BUILD STREQUAL "win32")
  return()  # compiled and inspected only
endif()

# The C host: the public header and the library alone, nothing of the engine.
add_executable(dalvlib_host ${CMAKE_SOURCE_DIR}/tests/lib/host.c)
set_target_properties(dalvlib_host PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON)
target_include_directories(dalvlib_host PRIVATE ${CMAKE_SOURCE_DIR}/lib)
target_link_libraries(dalvlib_host PRIVATE DalvLib)
dalv_project_target(dalvlib_host)
if(WIN32)
  set(DALV_LIB_SCRATCH "Z:${CMAKE_BINARY_DIR}")
else()
  set(DALV_LIB_SCRATCH "${CMAKE_BINARY_DIR}")
endif()
add_test(NAME dalvlib_host_${DALV_BUILD} COMMAND dalvlib_host ${DALV_LIB_SCRATCH})

# In-process tests of the library's code over schemes the engine builds and saves.
file(GLOB DALV_LIB_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/lib/*_test.cpp)
if(DALV_LIB_TEST_SOURCES)
  add_executable(dalvlib_tests ${DALV_LIB_TEST_SOURCES} ${CMAKE_SOURCE_DIR}/tests/lib/engine_runs.cpp)
  target_link_libraries(dalvlib_tests PRIVATE dalv_lib_objects dalv_test_support gtest_main)
  dalv_test_program(dalvlib_tests)
  add_test(NAME dalvlib_tests_${DALV_BUILD} COMMAND dalvlib_tests --gtest_brief=1)
endif()

# The built library against the engine: the program's own engine copy saves and runs the schemes,
# the library's copy loads and ticks them.
add_executable(dalvlib_compare ${CMAKE_SOURCE_DIR}/tests/lib/dll_compare.cpp ${CMAKE_SOURCE_DIR}/tests/lib/engine_runs.cpp)
target_link_libraries(dalvlib_compare PRIVATE DalvLib dalv_test_support gtest_main)
dalv_project_target(dalvlib_compare)
# Test code, unoptimised as every test program's; too few files to be worth a precompiled header.
target_compile_options(dalvlib_compare PRIVATE -O0)
add_test(NAME dalvlib_compare_${DALV_BUILD} COMMAND dalvlib_compare --gtest_brief=1)
