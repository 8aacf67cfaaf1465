# Multi-connection downloader: its bookkeeping and its scheduling over a
# source in memory, then against the emulator's package host.
set(DOWNLOADER_OFFLINE_TESTS download_ledger_test.cpp downloader_fake_test.cpp)
pimsor_native_test(downloader_test
  downloader_test.cpp downloader_answer_test.cpp ${DOWNLOADER_OFFLINE_TESTS}
  downloader_host.cpp downloader_host_posix.cpp)
pimsor_wine_test(downloader_wine_test
  downloader_test.cpp ${DOWNLOADER_OFFLINE_TESTS} downloader_host.cpp downloader_host_win32.cpp)
