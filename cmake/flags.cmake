# Compiler flags shared by every build, and the warnings applied to the project's own targets.
add_compile_options(-ffp-contract=off)
if(WIN32)
  add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601)
  add_link_options(-static)
  if(DALV_BUILD STREQUAL "win32")
    add_compile_options(-msse2 -mfpmath=sse)
  endif()
elseif(DALV_BUILD STREQUAL "native" AND NOT DALV_NO_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
elseif(DALV_BUILD STREQUAL "fuzz")
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()

# Warnings are errors only in the project's own code, never in googletest.
function(dalv_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A GoogleTest program: GoogleTest's headers are parsed once per program, not once per test file.
# Test code is compiled for compile speed, the code under test keeps its flags: the Windows test
# programs carry no debug information (under Wine it only doubled their compile time), the native
# ones are not optimised (under the sanitizers optimising them cost four times the compile time).
function(dalv_test_program target)
  dalv_project_target(${target})
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  if(WIN32)
    target_compile_options(${target} PRIVATE -g0)
  elseif(DALV_BUILD STREQUAL "native")
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()
