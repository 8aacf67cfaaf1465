# Shared by the MinGW-w64 toolchain files, which set PIMSOR_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first.
set(CMAKE_SYSTEM_NAME Windows)
# The posix thread model: the win32 one has no std::thread with GCC 12.
set(CMAKE_C_COMPILER ${PIMSOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${PIMSOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${PIMSOR_MINGW_TRIPLE}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${PIMSOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Fully static: otherwise the exe needs libwinpthread-1.dll beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
