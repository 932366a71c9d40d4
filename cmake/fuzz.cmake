# libFuzzer targets: every tests/fuzz/*_fuzz.cpp becomes a program over the engine; ctest runs each
# for DALV_FUZZ_SECONDS (longer runs are for people: run the program by hand).
set(DALV_FUZZ_SECONDS 30 CACHE STRING "Seconds each fuzz target runs under ctest")
add_library(dalv_engine STATIC ${DALV_ENGINE_SOURCES})
target_include_directories(dalv_engine PUBLIC ${CMAKE_SOURCE_DIR})
dalv_project_target(dalv_engine)

file(GLOB DALV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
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
  # The fuzzy engine's target shares the block-record target's time (its records are block records).
  set(seconds ${DALV_FUZZ_SECONDS})
  if(name STREQUAL "block_record_fuzz" OR name STREQUAL "fuzzy_fuzz")
    math(EXPR seconds "${DALV_FUZZ_SECONDS} / 2")
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${seconds} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 ${corpus} ${seeds})
endforeach()
