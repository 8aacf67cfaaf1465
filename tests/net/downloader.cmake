# Multi-connection downloader, against the emulator's package host.
pimsor_native_test(downloader_test
  downloader_test.cpp downloader_answer_test.cpp
  downloader_host.cpp downloader_host_posix.cpp)
pimsor_wine_test(downloader_wine_test
  downloader_test.cpp downloader_host.cpp downloader_host_win32.cpp)
