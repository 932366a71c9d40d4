# The test plug-in of the plug-in loader and block tests, from one C source (tests/comm/plugin):
# natively a Linux .so and its variants, on win64 x64 DLLs, on win32 the x86 DLL whose eight
# undecorated exports are checked. The test programs find them in the build folder.
set(DALV_PLUGIN_SOURCES ${CMAKE_SOURCE_DIR}/tests/comm/plugin)

function(dalv_test_plugin name source)
  add_library(${name} SHARED ${DALV_PLUGIN_SOURCES}/${source})
  set_target_properties(${name} PROPERTIES PREFIX "" C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_definitions(${name} PRIVATE ${ARGN})
  dalv_project_target(${name})
endfunction()

if(DALV_BUILD STREQUAL "win32")
  dalv_test_plugin(test_plugin_x86 test_plugin.c TEST_PLUGIN_NO_LOG)
  target_link_options(test_plugin_x86 PRIVATE ${DALV_PLUGIN_SOURCES}/test_plugin_x86.def)
  add_test(NAME plugin_exports_win32
    COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_exports.sh $<TARGET_FILE:test_plugin_x86>
            ${DALV_PLUGIN_SOURCES}/test_plugin_x86.def)
  return()
endif()

dalv_test_plugin(test_plugin test_plugin.c)
dalv_test_plugin(test_plugin_notick test_plugin.c TEST_PLUGIN_NO_BLOCK_TICK)
dalv_test_plugin(test_plugin_nullcreate test_plugin.c TEST_PLUGIN_NULL_CREATE)
dalv_test_plugin(test_plugin_throwing test_plugin_throwing.cpp)
dalv_test_plugin(test_plugin_negsave test_plugin.c TEST_PLUGIN_NEGATIVE_SAVE)
dalv_test_plugin(test_plugin_throwing_init test_plugin_throwing_init.cpp)
set(DALV_TEST_PLUGINS test_plugin test_plugin_notick test_plugin_nullcreate test_plugin_throwing
    test_plugin_negsave test_plugin_throwing_init)
if(WIN32)
  set(DALV_TEST_PLUGIN_DIR "Z:${CMAKE_BINARY_DIR}")
else()
  set(DALV_TEST_PLUGIN_DIR "${CMAKE_BINARY_DIR}")
endif()
foreach(host engine_tests dalvlib_host)
  add_dependencies(${host} ${DALV_TEST_PLUGINS})
endforeach()
# Only the tests' plug-in helper needs the folder: the other test sources keep their flags.
set_property(SOURCE ${CMAKE_SOURCE_DIR}/tests/comm/plugin_support.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS DALV_TEST_PLUGIN_DIR="${DALV_TEST_PLUGIN_DIR}")
