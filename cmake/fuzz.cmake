# libFuzzer targets: every tests/fuzz/*_fuzz.cpp becomes a program over the engine; ctest shares
# DALV_FUZZ_BUDGET seconds among them, each at least 10 (longer runs are for people: run the
# program by hand).
set(DALV_FUZZ_BUDGET 240 CACHE STRING "Seconds of fuzzing that ctest shares among the targets")
add_library(dalv_engine STATIC ${DALV_ENGINE_SOURCES})
target_include_directories(dalv_engine PUBLIC ${CMAKE_SOURCE_DIR})
dalv_project_target(dalv_engine)

file(GLOB DALV_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*_fuzz.cpp)
list(LENGTH DALV_FUZZ_SOURCES fuzz_targets)
if(fuzz_targets EQUAL 0)
  set(fuzz_targets 1)
endif()
math(EXPR fuzz_seconds "${DALV_FUZZ_BUDGET} / ${fuzz_targets}")
if(fuzz_seconds LESS 10)
  set(fuzz_seconds 10)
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
  # Targets that read AVR part descriptions find them in the source tree.
  target_compile_definitions(${name} PRIVATE DALV_AVR_FOLDER=u"${CMAKE_SOURCE_DIR}/resources/AVR/")
  dalv_project_target(${name})
  set(corpus ${CMAKE_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  set(seeds ${CMAKE_SOURCE_DIR}/tests/fuzz/seeds/${name})
  if(NOT EXISTS ${seeds})
    set(seeds)
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${fuzz_seconds} -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 ${corpus} ${seeds})
endforeach()
