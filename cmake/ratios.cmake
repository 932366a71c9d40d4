# dalv_ratios: the benchmarks as timed runs printed as ratios, in the builds without sanitizers
# (the Windows build has no Google Benchmark; run it under Wine by hand, not in the test run).
if(WIN32 OR DALV_NO_SANITIZERS)
  add_executable(dalv_ratios ${CMAKE_SOURCE_DIR}/bench/timed/ratios.cpp ${CMAKE_SOURCE_DIR}/bench/measurements.cpp)
  target_link_libraries(dalv_ratios PRIVATE dalv_engine)
  dalv_project_target(dalv_ratios)
endif()
