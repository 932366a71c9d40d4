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
# The native builds keep debug information for the sanitizers' and fuzzers' reports. The Windows
# builds are the product: optimised as much, with none (it was 36 of the program's 41 MB, and it
# slowed every compile).
if(NOT CMAKE_BUILD_TYPE)
  if(WIN32)
    set(CMAKE_BUILD_TYPE Release)
    set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
  else()
    set(CMAKE_BUILD_TYPE RelWithDebInfo)
    # Line tables are all the reports use; full debug information cost a fifth of every compile.
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g1 -DNDEBUG")
  endif()
endif()

# Warnings are errors only in the project's own code, never in googletest.
function(dalv_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# What ships (Dalv2023.exe, DalvLib.dll) is linked without symbols or debug sections: the C
# runtime's static libraries bring their own.
function(dalv_shipped target)
  if(WIN32)
    target_link_options(${target} PRIVATE -s)
  endif()
endfunction()

# A GoogleTest program: GoogleTest's headers are parsed once per build, into the test support's
# precompiled header, which the test programs defined after it reuse (they share its flags).
# Test code is compiled for compile speed, the code under test keeps its flags: test programs are
# not optimised (under the sanitizers optimising them cost four times the compile time, under mingw
# a fifth to two fifths more).
function(dalv_test_program target)
  dalv_project_target(${target})
  if(TARGET dalv_test_support AND NOT target STREQUAL "dalv_test_support")
    target_precompile_headers(${target} REUSE_FROM dalv_test_support)
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h>)
  endif()
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# A test program of many files: compiled in batches of files, each batch one compile, so the headers
# they share are parsed once per batch, not once per file (most of their compile time). Files of
# one batch share one anonymous namespace: helpers of different test files need different names. A
# fixture in an anonymous namespace draws a warning there only because its file counts as included.
function(dalv_batched_test_program target)
  dalv_test_program(${target})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()
