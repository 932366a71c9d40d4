# dalv_ratios: the benchmarks as timed runs printed as ratios, in the builds without sanitizers
# (the Windows build has no Google Benchmark; run it under Wine by hand, not in the test run).
if(WIN32 OR DALV_NO_SANITIZERS)
  add_executable(dalv_ratios ${CMAKE_SOURCE_DIR}/bench/timed/ratios.cpp ${CMAKE_SOURCE_DIR}/bench/measurements.cpp)
  target_link_libraries(dalv_ratios PRIVATE dalv_engine)
  dalv_project_target(dalv_ratios)
endif()
# dalv_editor_ratios: the script editor's keystrokes with their paints, timed under Wine (by hand).
if(TARGET dalv_program_core)
  add_executable(dalv_editor_ratios ${CMAKE_SOURCE_DIR}/bench/timed/editor_ratios_ui.cpp)
  target_link_libraries(dalv_editor_ratios PRIVATE dalv_program_core)
  dalv_project_target(dalv_editor_ratios)
endif()
# dalv_console_ratios: a script printing a line per step into the console window, timed under Wine (by hand).
if(TARGET dalv_program_core)
  add_executable(dalv_console_ratios ${CMAKE_SOURCE_DIR}/bench/timed/console_ratios_ui.cpp)
  target_link_libraries(dalv_console_ratios PRIVATE dalv_program_core)
  dalv_project_target(dalv_console_ratios)
endif()
