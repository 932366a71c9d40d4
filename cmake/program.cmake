# The Windows program side: the engine again with the UI operations (DALV_UI), the toolkit and
# the shell, the GUI test program (run under Xvfb) and, once it exists, Dalv2023.exe.
add_library(dalv_program_core STATIC ${DALV_ENGINE_SOURCES} ${DALV_UI_ONLY_SOURCES})
target_include_directories(dalv_program_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(dalv_program_core PUBLIC DALV_UI)
target_link_libraries(dalv_program_core PUBLIC gdiplus comctl32 comdlg32 msimg32 shlwapi ole32 uuid gdi32 user32 advapi32 shell32)
dalv_project_target(dalv_program_core)

# The program's resources (icon, cursors, images, common-controls manifest). Resources in a static
# library are not linked, so every executable compiles the script itself.
set(DALV_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/resources/dalv2023.rc)
set_source_files_properties(${DALV_RESOURCE_SCRIPT} PROPERTIES
  COMPILE_OPTIONS "-I${CMAKE_SOURCE_DIR}/resources")

if(DALV_UI_TEST_SOURCES)
  add_library(dalv_gui_test_support STATIC ${DALV_TEST_SUPPORT_SOURCES})
  target_include_directories(dalv_gui_test_support PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(dalv_gui_test_support PUBLIC DALV_FIXTURES_DIR="${DALV_FIXTURES_DIR}")
  target_link_libraries(dalv_gui_test_support PUBLIC dalv_program_core gtest gmock)
  dalv_test_program(dalv_gui_test_support)

  set(DALV_TEST_RESOURCE_SCRIPT ${CMAKE_SOURCE_DIR}/tests/ui/resources/gui_test_resources.rc)
  set_source_files_properties(${DALV_TEST_RESOURCE_SCRIPT} PROPERTIES
    COMPILE_OPTIONS "-I${CMAKE_SOURCE_DIR}/tests/ui/resources")
  add_executable(gui_tests ${DALV_UI_TEST_SOURCES} ${DALV_RESOURCE_SCRIPT} ${DALV_TEST_RESOURCE_SCRIPT})
  target_link_libraries(gui_tests PRIVATE dalv_gui_test_support gtest_main)
  # Screenshots of test forms, for people to look at.
  target_compile_definitions(gui_tests PRIVATE DALV_SCREENSHOT_DIR="Z:${CMAKE_BINARY_DIR}/screenshots")
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/screenshots)
  dalv_batched_test_program(gui_tests)
  # Every test named as it runs: the log of a run that crashed shows which test the crash hit.
  add_test(NAME gui_tests_win64 COMMAND gui_tests)
endif()

# The shell's windows, tested in a program whose first form is the real MainForm.
if(DALV_APP_TEST_SOURCES)
  add_executable(app_tests ${DALV_APP_TEST_SOURCES} ${DALV_RESOURCE_SCRIPT})
  target_link_libraries(app_tests PRIVATE dalv_gui_test_support gtest)
  target_compile_definitions(app_tests PRIVATE DALV_SCREENSHOT_DIR="Z:${CMAKE_BINARY_DIR}/screenshots"
                             DALV_EXAMPLE_PATH_U=u"Z:${CMAKE_SOURCE_DIR}/examples/step_lag.dalv")
  dalv_batched_test_program(app_tests)
  # Undoes a Windows macro before the packet header names its own SetPort: an earlier file of a
  # batch would have brought that header in with the macro still on.
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tests/app/packet_test_dialog_ui_test.cpp
                              PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  # The plug-in block's dialog loads the test plug-ins from beside the program.
  add_dependencies(app_tests ${DALV_TEST_PLUGINS})
  # Two halves: tools/test.sh runs them side by side, each in a Wine session of its own, as most of
  # their time goes in waiting on windows.
  foreach(half 0 1)
    add_test(NAME app_tests_win64_${half} COMMAND app_tests --gtest_brief=1)
    set_tests_properties(app_tests_win64_${half} PROPERTIES
                         ENVIRONMENT "GTEST_TOTAL_SHARDS=2;GTEST_SHARD_INDEX=${half}")
  endforeach()
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/app/main_ui.cpp)
  add_executable(Dalv2023 WIN32 ${CMAKE_SOURCE_DIR}/app/main_ui.cpp ${DALV_RESOURCE_SCRIPT})
  target_link_options(Dalv2023 PRIVATE -municode -mwindows)
  target_link_libraries(Dalv2023 PRIVATE dalv_program_core)
  dalv_project_target(Dalv2023)
  dalv_shipped(Dalv2023)
endif()

# Starts the real program and drives it from outside.
set(DALV_WINDOW_MANAGER_PROGRAM_TESTS
    "*AWaitingOpenOverTheQuestionBringsItForwardWithTheKeyboard:*AWaitingOpenOverAWindowsOwnQuestionOpensTheFileOnceTheWindowCloses:*AWaitingStartBringsTheQuestionForwardWithTheKeyboard"
    ":*EscapeInTheWaitingWordEndsTheStart:*EscapeInTheWaitingWordGivesTheKeyboardToTheQuestion:*EscapeInTheWaitingWordOfAnOpenKeepsTheKeyboardInItsProgram:*AFileHandedToAProgramBehindAnotherComesToTheFront"
    ":*OpeningAnOpenFileBringsItsWindowToTheFront:*WithoutExcelTheExportSaysSoWithTheKeyboardThenShowsTheFile"
    ":*AWindowClosedByItsKeysLeavesTheKeyboardInTheScheme:*AProgramClosedByItsKeysLeavesTheKeyboardToTheProgramUnderIt"
    ":*CtrlF4RightAfterALongCopyClosesTheWindow:*AClickOnADocumentsCaptionLeavesTheMouseToTheProgram:*AStartWhoseOpenSaysAWordEndsWithTheKeyboard"
    ":*AClickActsAfterTheSystemsMenusAndWindowLoops:*TheMainWindowChosenInTheDesktopsListStaysUnderItsDialog"
    ":*TheCodeWindowTakesTheKeysAfterTwoGenerationsInARow:*ASecondExchangeBringsTheQuestionForwardAgain"
    ":*ThePacketTestGridKeepsTheKeysAfterEachOfItsRefusals:*EveryGridKeepsTheKeysAfterItsRefusals"
    ":*AnXProgramTheUserGoesToRightAfterAStartKeepsTheKeyboard")
string(REPLACE ";" "" DALV_WINDOW_MANAGER_PROGRAM_TESTS "${DALV_WINDOW_MANAGER_PROGRAM_TESTS}")
if(TARGET Dalv2023)
  file(GLOB DALV_PROGRAM_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/program/*_test.cpp)
  add_executable(program_tests ${DALV_PROGRAM_TEST_SOURCES})
  target_link_libraries(program_tests PRIVATE dalv_gui_test_support gtest_main)
  target_compile_definitions(program_tests PRIVATE
                             DALV_PROGRAM_PATH=L"Z:${CMAKE_BINARY_DIR}/Dalv2023.exe"
                             DALV_EXAMPLE_PATH=L"Z:${CMAKE_SOURCE_DIR}/examples/step_lag.dalv"
                             DALV_TRANSIENT_FIXTURE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/transient/step_lag.dalv"
                             DALV_TRANSIENT_TABLE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/transient/step_lag.table.txt"
                             DALV_ALIKE_FIXTURE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/transient/alike_names.dalv"
                             DALV_ALIKE_TABLE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/transient/alike_names.table.txt"
                             DALV_ALL_BLOCKS_PATH=L"Z:${CMAKE_SOURCE_DIR}/examples/all_blocks.dalv"
                             DALV_PORTRAIT_FIXTURE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/phase_portrait/oscillator_k.dalv"
                             DALV_OPTIMISATION_REFERENCE=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/optimisation/reference.txt"
                             DALV_CODEGEN_FIXTURES=L"Z:${CMAKE_SOURCE_DIR}/tests/fixtures/codegen"
                             DALV_PLOOP_PATH=L"Z:${CMAKE_SOURCE_DIR}/examples/ploop.dalv"
                             DALV_SCREENSHOT_DIR=L"Z:${CMAKE_BINARY_DIR}/screenshots"
                             DALV_SCREENSHOT_DIR_U=u"Z:${CMAKE_BINARY_DIR}/screenshots"
                             DALV_LIBRARY_PATH=L"Z:${CMAKE_BINARY_DIR}/DalvLib.dll")
  add_dependencies(program_tests Dalv2023 DalvLib ${DALV_TEST_PLUGINS})
  dalv_test_program(program_tests)
  add_test(NAME program_tests_win64 COMMAND program_tests --gtest_brief=1 --gtest_filter=-*InTheRussianLocale)
  # The ways of the keyboard between programs (a question another waits on, a file handed over, a
  # wait cancelled, a window or a program closed, a copy's end, a message after the export) and
  # within one (a grid's refusal closed) once more under a window manager, as on a desktop:
  # tools/test.sh runs this entry in a session with openbox. Their keys are the display's own
  # (xdotool), which go where the display's keyboard is.
  add_test(NAME program_tests_wm_win64 COMMAND program_tests --gtest_brief=1
           --gtest_filter=${DALV_WINDOW_MANAGER_PROGRAM_TESTS})
  # The program as tools/run.sh starts it, in the Russian locale (setup generates it): Wine takes
  # 1251 as the ANSI code page, for saved code files and copied tables, and the programs a test
  # starts inherit it. The code-generation tests run in both (the entry above gives code page 1252).
  add_test(NAME program_tests_russian_win64 COMMAND program_tests --gtest_brief=1
           --gtest_filter=*GeneratedCode*:*InTheRussianLocale)
  set_tests_properties(program_tests_russian_win64 PROPERTIES ENVIRONMENT "LC_ALL=ru_RU.UTF-8")
endif()
