# libFuzzer targets: every tests/fuzz/*_fuzz.cpp becomes a program over the engine; ctest runs each
# for DALV_FUZZ_SECONDS (longer runs are for people: run the program by hand).
set(DALV_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs under ctest")
add_library(dalv_engine STATIC ${DALV_ENGINE_SOURCES})
target_include_directories(dalv_engine PUBLIC ${CMAKE_SOURCE_DIR})
dalv_project_target(dalv_engine)

file(GLOB DALV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
# DALV_FUZZ_SECONDS was sized for the first six targets: targets added since share that total.
list(LENGTH DALV_FUZZ_SOURCES DALV_FUZZ_TARGET_COUNT)
math(EXPR DALV_FUZZ_TARGET_SECONDS "${DALV_FUZZ_SECONDS} * 6 / ${DALV_FUZZ_TARGET_COUNT}")
if(DALV_FUZZ_TARGET_SECONDS LESS 5)
  set(DALV_FUZZ_TARGET_SECONDS 5)
endif()
# Targets of the engine library (dalvlib_*) also compile its sources.
file(GLOB DALV_LIB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/lib/*.cpp)
foreach(src ${DALV_FUZZ_SOURCES})
  get_filename_component(name ${src} NAME_WE)
  add_executable(${name} ${src})
  if(name MATCHES "^dalvlib_")
    target_sources(${name} PRIVATE ${DALV_LIB_SOURCES})
  endif()
  target_link_libraries(${name} PRIVATE dalv_engine)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  dalv_project_target(${name})
  set(corpus ${CMAKE_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
  if(NOT EXISTS ${seeds})
    set(seeds)
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${DALV_FUZZ_TARGET_SECONDS} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 ${corpus} ${seeds})
endforeach()
