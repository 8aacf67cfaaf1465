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

# pimsor_layer(NAME [BELOW layer...]): the library of one layer, pimsor_NAME,
# made of the files of the calling folder. It links the layers named after
# BELOW, and its files may include headers of those layers and of theirs
# alone: the build checks every include (cmake/check_includes.cmake), so
# an include that runs up the layers fails the build. The helpers below
# add files to the layer of the folder they are called from.
function(pimsor_layer name)
  cmake_parse_arguments(L "" "" "BELOW" ${ARGN})
  set(target pimsor_${name})
  add_library(${target} STATIC)
  pimsor_warnings(${target})
  set(sees ${name})
  foreach(below IN LISTS L_BELOW)
    if(NOT TARGET pimsor_${below})
      message(FATAL_ERROR "layer ${name}: layer ${below} is not defined before it")
    endif()
    target_link_libraries(${target} PUBLIC pimsor_${below})
    get_property(theirs GLOBAL PROPERTY PIMSOR_LAYER_SEES_${below})
    list(APPEND sees ${theirs})
  endforeach()
  list(REMOVE_DUPLICATES sees)
  set_property(GLOBAL PROPERTY PIMSOR_LAYER_SEES_${name} ${sees})

  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes-checked)
  string(REPLACE ";" "," sees "${sees}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src -DLAYER=${name} -DSEES=${sees}
            -DSTAMP=${stamp} -P ${script}
    DEPENDS ${files} ${script}
    COMMENT "Checking the includes of layer ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${stamp})
  set(PIMSOR_LAYER ${target} PARENT_SCOPE)
endfunction()

# pimsor_sources(file...): portable sources of the folder's layer.
function(pimsor_sources)
  list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  target_sources(${PIMSOR_LAYER} PRIVATE ${ARGN})
endfunction()

# pimsor_adapters(name...): adds name_win32.cpp or name_posix.cpp.
function(pimsor_adapters)
  foreach(name IN LISTS ARGN)
    if(WIN32)
      target_sources(${PIMSOR_LAYER} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${name}_win32.cpp")
    else()
      target_sources(${PIMSOR_LAYER} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}/${name}_posix.cpp")
    endif()
  endforeach()
endfunction()

# pimsor_win32_sources(file...): Windows-only sources (the GUI layer).
function(pimsor_win32_sources)
  if(WIN32)
    list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
    target_sources(${PIMSOR_LAYER} PRIVATE ${ARGN})
  endif()
endfunction()

# Tests link the layer of their folder (tests/net: pimsor_net); a folder
# whose tests need more names its layers in PIMSOR_TEST_LAYERS.
function(_pimsor_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LABELS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(NOT PIMSOR_TEST_LAYERS)
    get_filename_component(PIMSOR_TEST_LAYERS ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  endif()
  list(TRANSFORM PIMSOR_TEST_LAYERS PREPEND pimsor_)
  target_link_libraries(${name} PRIVATE ${PIMSOR_TEST_LAYERS} GTest::gtest GTest::gtest_main)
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

# Tests that talk to an emulator run in either build: natively, or under Wine.
if(WIN32)
  set(_pimsor_kind wine)
else()
  set(_pimsor_kind native)
endif()

# pimsor_emulator_fixture(NAME CONTENT_SCRIPT): one emulator for the tests
# of this folder, started once per test run (a CTest fixture) with the
# services and files that CONTENT_SCRIPT writes. Sets PIMSOR_EMULATOR_DIR
# for the tests of the folder that use it.
function(pimsor_emulator_fixture name content)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/emulator)
  set(script ${PROJECT_SOURCE_DIR}/tests/support/emulator_fixture.sh)
  add_test(NAME ${name}_start COMMAND sh ${script} start ${dir} ${PROJECT_SOURCE_DIR} ${content})
  add_test(NAME ${name}_stop COMMAND sh ${script} stop ${dir})
  set_tests_properties(${name}_start PROPERTIES FIXTURES_SETUP ${name} LABELS ${_pimsor_kind})
  set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${name} LABELS ${_pimsor_kind})
  set_property(GLOBAL PROPERTY PIMSOR_EMULATOR_DIR_${name} ${dir})
  set(PIMSOR_EMULATOR_DIR ${dir} PARENT_SCOPE)
endfunction()

# pimsor_emulator_test(NAME FIXTURE sources...): a test program of either
# build that talks to the fixture's emulator (tests/support/fixture_emulator.h).
function(pimsor_emulator_test name fixture)
  _pimsor_gtest(${name} SOURCES ${ARGN} LABELS ${_pimsor_kind}
    PROPERTIES FIXTURES_REQUIRED ${fixture})
  target_compile_definitions(${name} PRIVATE EMULATOR_DIR="${PIMSOR_EMULATOR_DIR}")
endfunction()

# pimsor_emulator_cli_test(NAME FIXTURE SCRIPT): a shell test of pimsor-cli
# against the emulator of a fixture made in any folder before it:
# SCRIPT CLI EMULATOR_DIR.
function(pimsor_emulator_cli_test name fixture script)
  get_property(dir GLOBAL PROPERTY PIMSOR_EMULATOR_DIR_${fixture})
  add_test(NAME ${name} COMMAND sh ${script} $<TARGET_FILE:pimsor-cli> ${dir})
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED ${fixture} LABELS ${_pimsor_kind})
endfunction()
