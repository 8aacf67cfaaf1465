# Project-wide helpers. Subsystem folders use these instead of raw CMake so
# that the platform split and the test kinds stay the same everywhere.

function(pimsor_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers
    # GCC 12 reports std::string concatenation falsely (GCC bug 105329).
    $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
  if(PIMSOR_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=${PIMSOR_SANITIZE} -fno-omit-frame-pointer -g)
    target_link_options(${target} PUBLIC -fsanitize=${PIMSOR_SANITIZE})
  endif()
endfunction()

# pimsor_sources(file...): portable sources of the core.
function(pimsor_sources)
  list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  target_sources(pimsor PRIVATE ${ARGN})
endfunction()

# pimsor_adapters(name...): adds name_win32.cpp or name_posix.cpp.
function(pimsor_adapters)
  foreach(name IN LISTS ARGN)
    if(WIN32)
      target_sources(pimsor PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${name}_win32.cpp")
    else()
      target_sources(pimsor PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${name}_posix.cpp")
    endif()
  endforeach()
endfunction()

# pimsor_win32_sources(file...): Windows-only sources (the GUI layer).
function(pimsor_win32_sources)
  if(WIN32)
    list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    target_sources(pimsor PRIVATE ${ARGN})
  endif()
endfunction()

function(_pimsor_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE pimsor GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  pimsor_warnings(${name})
  target_compile_definitions(${name} PRIVATE PIMSOR_SOURCE_DIR="${PROJECT_SOURCE_DIR}" PIMSOR_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120
    PROPERTIES LABELS "${T_LABELS}" ${T_PROPERTIES})
endfunction()

# Tests of the portable core and the Linux adapters: native build only.
function(pimsor_native_test name)
  if(NOT WIN32)
    _pimsor_gtest(${name} SOURCES ${ARGN} LABELS native)
  endif()
endfunction()

# Tests of the Windows adapters that need no window: run under Wine.
function(pimsor_wine_test name)
  if(WIN32)
    _pimsor_gtest(${name} SOURCES ${ARGN} LABELS wine)
  endif()
endfunction()

# Tests that open windows: under Wine on the test display, one at a time.
function(pimsor_gui_test name)
  if(WIN32)
    _pimsor_gtest(${name} SOURCES ${ARGN} LABELS gui PROPERTIES RESOURCE_LOCK display)
  endif()
endfunction()

# End-to-end scripts against the real program (Windows build, Wine, display).
function(pimsor_e2e_test name script)
  if(WIN32)
    add_test(NAME ${name} COMMAND bash ${script} $<TARGET_FILE:pimsor_exe> ${PROJECT_SOURCE_DIR})
    set_tests_properties(${name} PROPERTIES LABELS "e2e" RESOURCE_LOCK display TIMEOUT 300)
  endif()
endfunction()

# pimsor_cli_sources(file...): subcommand files linked into pimsor-cli
# (directly, so that their self-registration is never dropped).
function(pimsor_cli_sources)
  list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  target_sources(pimsor-cli PRIVATE ${ARGN})
endfunction()

# pimsor_emulator_fixture(NAME CONTENT_SCRIPT): one emulator for the tests
# of this folder, started once per test run (a CTest fixture) with the
# services and files that CONTENT_SCRIPT writes. Sets PIMSOR_EMULATOR_DIR
# and PIMSOR_TEST_KIND (native or wine) for the tests that use it.
function(pimsor_emulator_fixture name content)
  if(WIN32)
    set(kind wine)
  else()
    set(kind native)
  endif()
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/emulator)
  set(script ${PROJECT_SOURCE_DIR}/tests/support/emulator_fixture.sh)
  add_test(NAME ${name}_start COMMAND sh ${script} start ${dir} ${PROJECT_SOURCE_DIR} ${content})
  add_test(NAME ${name}_stop COMMAND sh ${script} stop ${dir})
  set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name} LABELS ${kind})
  set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name} LABELS ${kind})
  set(PIMSOR_EMULATOR_DIR ${dir} PARENT_SCOPE)
  set(PIMSOR_TEST_KIND ${kind} PARENT_SCOPE)
endfunction()

# pimsor_emulator_test(NAME FIXTURE sources...): a test program of either
# build that talks to the fixture's emulator (tests/support/fixture_emulator.h).
function(pimsor_emulator_test name fixture)
  _pimsor_gtest(${name} SOURCES ${ARGN} LABELS ${PIMSOR_TEST_KIND}
    PROPERTIES FIXTURES_REQUIRED ${fixture})
  target_compile_definitions(${name} PRIVATE EMULATOR_DIR="${PIMSOR_EMULATOR_DIR}")
endfunction()

# pimsor_emulator_cli_test(NAME FIXTURE SCRIPT): a shell test of pimsor-cli
# against the fixture's emulator: SCRIPT CLI EMULATOR_DIR.
function(pimsor_emulator_cli_test name fixture script)
  add_test(NAME ${name} COMMAND sh ${script} $<TARGET_FILE:pimsor-cli> ${PIMSOR_EMULATOR_DIR})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture} LABELS ${PIMSOR_TEST_KIND})
endfunction()
