# Multi-connection downloader, against the emulator's package host.
pimsor_native_test(downloader_test
  downloader_test.cpp downloader_answer_test.cpp
  downloader_host.cpp downloader_host_posix.cpp)
pimsor_wine_test(downloader_wine_test
  downloader_test.cpp downloader_host.cpp downloader_host_win32.cpp)
if(NOT WIN32)
  add_test(NAME downloader_cli
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/downloader_cli_test.sh $<TARGET_FILE:pimsor-cli> ${PROJECT_SOURCE_DIR})
  set_tests_properties(downloader_cli PROPERTIES LABELS native TIMEOUT 120)
endif()
