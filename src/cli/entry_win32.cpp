#include <windows.h>

#include "base/codepage.h"
#include "cli/command.h"

namespace pimsor::cli {

// A console answers GetConsoleMode; a file, a pipe and the NUL device (which
// _isatty counts as a terminal) do not.
bool stderrIsTerminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace pimsor::cli

// Arguments arrive as UTF-16 so that Chinese paths survive any code page;
// output is UTF-8 for the same reason.
int wmain(int argc, wchar_t** argv) {
  SetConsoleOutputCP(CP_UTF8);
  pimsor::cli::Args args;
  for (int i = 1; i < argc; ++i) {
    std::wstring w(argv[i]);
    args.push_back(pimsor::codepage::utf16ToUtf8(std::u16string(w.begin(), w.end())));
  }
  return pimsor::cli::runCommand(std::move(args));
}
