# Benchmarks (native only): one program with every file of bench/, run by hand or by the test script.
file(GLOB DALV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
find_package(benchmark QUIET)
if(DALV_BENCH_SOURCES AND benchmark_FOUND)
  add_executable(dalv_bench ${DALV_BENCH_SOURCES})
  target_link_libraries(dalv_bench PRIVATE dalv_engine benchmark::benchmark benchmark::benchmark_main)
  dalv_project_target(dalv_bench)
endif()
# The script runner that bench/script/compare.sh times against other interpreters (bench build).
if(DALV_NO_SANITIZERS)
  add_executable(dalv_script_run ${CMAKE_SOURCE_DIR}/bench/script/script_run.cpp)
  target_link_libraries(dalv_script_run PRIVATE dalv_engine)
  dalv_project_target(dalv_script_run)
endif()
