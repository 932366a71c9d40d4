# Timed runs printed as ratios, run by hand and never by the test run (which builds them all): in
# the bench build they are built with the rest; in the Windows build by
# `cmake --build build/win64 --target ratios`.
# dalv_ratios: the benchmarks as timed runs, in the builds without sanitizers (the Windows build has
# no Google Benchmark; run it under Wine).
if(WIN32 OR DALV_NO_SANITIZERS)
  add_executable(dalv_ratios ${CMAKE_SOURCE_DIR}/bench/timed/ratios.cpp ${CMAKE_SOURCE_DIR}/bench/measurements.cpp)
  target_link_libraries(dalv_ratios PRIVATE dalv_engine)
  dalv_project_target(dalv_ratios)
  add_custom_target(ratios DEPENDS dalv_ratios)
endif()
# dalv_editor_ratios: the script editor's keystrokes with their paints, timed under Wine.
if(TARGET dalv_program_core)
  add_executable(dalv_editor_ratios ${CMAKE_SOURCE_DIR}/bench/timed/editor_ratios_ui.cpp)
  target_link_libraries(dalv_editor_ratios PRIVATE dalv_program_core)
  dalv_project_target(dalv_editor_ratios)
  add_dependencies(ratios dalv_editor_ratios)
endif()
# dalv_console_ratios: a script printing a line per step into the console window, timed under Wine.
if(TARGET dalv_program_core)
  add_executable(dalv_console_ratios ${CMAKE_SOURCE_DIR}/bench/timed/console_ratios_ui.cpp)
  target_link_libraries(dalv_console_ratios PRIVATE dalv_program_core)
  dalv_project_target(dalv_console_ratios)
  add_dependencies(ratios dalv_console_ratios)
endif()
if(WIN32)
  set_target_properties(dalv_ratios dalv_editor_ratios dalv_console_ratios PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
