# Native command-line tools built from the engine: dalvrun, the transient process without windows.
add_executable(dalvrun ${CMAKE_SOURCE_DIR}/tools/dalvrun.cpp)
target_link_libraries(dalvrun PRIVATE dalv_engine)
dalv_project_target(dalvrun)

# dalvrun's samples against scipy's simulation of the same recurrences.
add_test(NAME dalvrun_reference_${DALV_BUILD}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/check_dalvrun.py $<TARGET_FILE:dalvrun> ${CMAKE_SOURCE_DIR}/tests/fixtures/transient)

# The optimisation reference data, recomputed with scipy and compared with the committed file.
add_test(NAME optimisation_reference_${DALV_BUILD}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_optimisation_reference.py --check ${CMAKE_SOURCE_DIR}/tests/fixtures/optimisation)

# The frequency reference data, recomputed with scipy and Octave and compared with the committed files.
add_test(NAME frequency_reference_${DALV_BUILD}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_frequency_reference.py --check ${CMAKE_SOURCE_DIR}/tests/fixtures/frequency)

# The sine, cosine and tangent reference table, recomputed with mpmath and compared with the committed file.
add_test(NAME trig_reference_${DALV_BUILD}
  COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tools/gen_trig_reference.py --check)
