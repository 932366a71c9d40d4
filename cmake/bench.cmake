# Benchmarks: one program with every file of bench/, run by hand, in the build without sanitizers
# (`tools/build.sh bench`; sanitized timings mean nothing). The test run builds it and lists its
# benchmarks, so that one that no longer compiles or links fails there; it times none.
file(GLOB DALV_BENCH_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
find_package(benchmark QUIET)
if(DALV_NO_SANITIZERS AND DALV_BENCH_SOURCES AND benchmark_FOUND)
  # The library's loader is measured too (file against memory load).
  add_executable(dalv_bench ${DALV_BENCH_SOURCES} ${CMAKE_SOURCE_DIR}/lib/loader.cpp)
  target_link_libraries(dalv_bench PRIVATE dalv_engine benchmark::benchmark benchmark::benchmark_main)
  dalv_project_target(dalv_bench)
endif()

# The AVR benchmark compares with libsimavr on the same firmware when it is installed.
if(TARGET dalv_bench)
  target_compile_definitions(dalv_bench PRIVATE DALV_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  add_dependencies(dalv_bench avr_part_descriptions)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(DALV_BENCH_SIMAVR QUIET IMPORTED_TARGET simavr libelf)
  endif()
  if(DALV_BENCH_SIMAVR_FOUND)
    target_compile_definitions(dalv_bench PRIVATE DALV_BENCH_SIMAVR)
    target_link_libraries(dalv_bench PRIVATE PkgConfig::DALV_BENCH_SIMAVR)
  endif()
endif()

# The script runner that bench/script/compare.sh times against other interpreters (bench build).
if(DALV_NO_SANITIZERS)
  add_executable(dalv_script_run ${CMAKE_SOURCE_DIR}/bench/script/script_run.cpp)
  target_link_libraries(dalv_script_run PRIVATE dalv_engine)
  dalv_project_target(dalv_script_run)
endif()

# The fuzzy benchmark measures against fuzzylite when it is installed (found by tests.cmake).
if(TARGET dalv_bench AND DALV_FUZZYLITE_LIBRARY AND DALV_FUZZYLITE_INCLUDE)
  target_sources(dalv_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/support/fuzzy_systems.cpp)
  target_include_directories(dalv_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_include_directories(dalv_bench SYSTEM PRIVATE ${DALV_FUZZYLITE_INCLUDE})
  target_link_libraries(dalv_bench PRIVATE ${DALV_FUZZYLITE_LIBRARY})
  target_compile_definitions(dalv_bench PRIVATE DALV_BENCH_FUZZYLITE)
endif()
