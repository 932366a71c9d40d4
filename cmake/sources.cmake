# Source lists by globbing, so each subsystem's files join the build by lying in their folder.
# Engine code is every .cpp of the engine folders except the *_ui.cpp files of the program.
# app/: the shell; its files without "_ui" build natively like the engine.
set(DALV_ENGINE_DIRS platform model blocks analysis script fuzzy avr comm codegen app)
set(DALV_UI_DIRS ui)

set(DALV_ENGINE_SOURCES)
set(DALV_UI_ONLY_SOURCES)
foreach(dir ${DALV_ENGINE_DIRS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(f ${found})
    if(f MATCHES "_ui\\.cpp$")
      list(APPEND DALV_UI_ONLY_SOURCES ${f})
    else()
      list(APPEND DALV_ENGINE_SOURCES ${f})
    endif()
  endforeach()
endforeach()
foreach(dir ${DALV_UI_DIRS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  list(APPEND DALV_UI_ONLY_SOURCES ${found})
endforeach()
# The program's entry point is not part of the library the GUI tests link.
list(FILTER DALV_UI_ONLY_SOURCES EXCLUDE REGEX "/app/main_ui\\.cpp$")

# Engine tests: every test source under tests/<engine folder>, except *_ui_test.cpp.
set(DALV_ENGINE_TEST_SOURCES)
set(DALV_UI_TEST_SOURCES)
foreach(dir ${DALV_ENGINE_DIRS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  foreach(f ${found})
    if(f MATCHES "_ui_test\\.cpp$")
      list(APPEND DALV_UI_TEST_SOURCES ${f})
    else()
      list(APPEND DALV_ENGINE_TEST_SOURCES ${f})
    endif()
  endforeach()
endforeach()
foreach(dir ${DALV_UI_DIRS})
  file(GLOB found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  list(APPEND DALV_UI_TEST_SOURCES ${found})
endforeach()
# The shell's window tests run in a program of their own (app_tests), whose first form is MainForm.
set(DALV_APP_TEST_SOURCES ${DALV_UI_TEST_SOURCES})
list(FILTER DALV_APP_TEST_SOURCES INCLUDE REGEX "/tests/app/")
list(FILTER DALV_UI_TEST_SOURCES EXCLUDE REGEX "/tests/app/")
file(GLOB DALV_TEST_SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)

# One function that builds a constant table of some hundred nested lists, run once per program:
# optimising it took most of a minute under the sanitizers and gains nothing.
set_source_files_properties(${CMAKE_SOURCE_DIR}/script/language_reference.cpp PROPERTIES COMPILE_OPTIONS -O0)
