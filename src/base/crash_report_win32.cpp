#include <windows.h>
// After <windows.h>, which it needs.
#include <dbghelp.h>

#include <csignal>
#include <cstdint>
#include <exception>
#include <system_error>

#include "base/crash_report.h"
#include "base/failures.h"
#include "base/win32/handles.h"
#include "pimsor_version.h"

namespace pimsor::crash {
namespace {

using WriteDump = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE,
                                PMINIDUMP_EXCEPTION_INFORMATION, PMINIDUMP_USER_STREAM_INFORMATION,
                                PMINIDUMP_CALLBACK_INFORMATION);
using GetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
using GetCallbackPolicy = BOOL(WINAPI*)(DWORD*);
using SetCallbackPolicy = BOOL(WINAPI*)(DWORD);

// Codes of our own for the ends that raise no exception.
constexpr DWORD kTerminateCode = 0xE0000001;   // std::terminate
constexpr DWORD kAbortCode = 0xE0000002;       // abort()
constexpr DWORD kCallbackFilterEnabled = 0x1;  // PROCESS_CALLBACK_FILTER_ENABLED

constexpr size_t kPathChars = 1024;
constexpr size_t kNameChars = 32;  // "crash-YYYYMMDD-HHMMSS.dmp" and room
constexpr int kMaxScanned = 64;

// Everything the handler uses, made at installation. Static storage: the
// crash path takes nothing from a heap that may be what broke.
struct Prepared {
  WriteDump writeDump = nullptr;
  wchar_t logFile[kPathChars] = L"";
  wchar_t path[kPathChars] = L"";  // the folder with a backslash; the handler appends a name
  size_t folderChars = 0;
  char system[64] = "Windows ?";
  char line[2048] = "";
  wchar_t module[kPathChars] = L"";
  char moduleName[kPathChars] = "";
  wchar_t scanned[kMaxScanned][kNameChars] = {};
  volatile LONG crashed = 0;  // the thread whose crash is reported, once one crashes
  EXCEPTION_POINTERS* crash = nullptr;
};
Prepared g;

// The thread that writes the report while the crashed thread waits: its
// stack is whole whatever befell the crashed thread's (a stack overflow
// leaves too little for the minidump). Started by installHandler; an
// orderly end of the program stops it.
struct ReportThread {
  win32::UniqueHandle request{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win32::UniqueHandle done{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win32::UniqueHandle thread;
  DWORD id = 0;
  volatile bool stopping = false;
  ~ReportThread() {
    if (!thread) return;
    stopping = true;
    SetEvent(request.get());
    WaitForSingleObject(thread.get(), INFINITE);
  }
};
ReportThread reporter;
// How long the crashed thread waits for the report before it ends the
// process without one.
constexpr DWORD kReportWaitMs = 120000;

// Appends to a fixed buffer, cutting what does not fit; always terminated.
template <typename Char>
class Writer {
 public:
  Writer(Char* buffer, size_t size) : begin_(buffer), at_(buffer), end_(buffer + size - 1) {
    *at_ = 0;
  }
  Writer& text(const Char* s) {
    while (*s && at_ < end_) *at_++ = *s++;
    *at_ = 0;
    return *this;
  }
  Writer& number(uint64_t value, int width = 1, unsigned base = 10) {
    char digits[24];
    int n = 0;
    do {
      digits[n++] = "0123456789ABCDEF"[value % base];
      value /= base;
    } while ((value || n < width) && n < 24);
    while (n && at_ < end_) *at_++ = static_cast<Char>(digits[--n]);
    *at_ = 0;
    return *this;
  }
  size_t length() const { return static_cast<size_t>(at_ - begin_); }

 private:
  Char* begin_;
  Char* at_;
  Char* end_;
};

bool copyPath(const std::filesystem::path& from, wchar_t* to, size_t size) {
  const std::wstring& text = from.native();
  if (text.size() + 2 > size) return false;
  Writer<wchar_t>(to, size).text(text.c_str());
  return true;
}

// Points g.path at `name` in the report folder.
void nameInFolder(const wchar_t* name) {
  Writer<wchar_t>(g.path + g.folderChars, kPathChars - g.folderChars).text(name);
}

DWORD writeDump(EXCEPTION_POINTERS* info) {
  if (!g.writeDump) return ERROR_MOD_NOT_FOUND;
  win32::UniqueFile file(CreateFileW(g.path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return GetLastError();
  MINIDUMP_EXCEPTION_INFORMATION exception{static_cast<DWORD>(g.crashed), info, FALSE};
  // The threads' stacks and modules, and the memory the stacks point at:
  // enough to see where and why, small enough to mail.
  auto type =
      static_cast<MINIDUMP_TYPE>(MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo);
  if (g.writeDump(GetCurrentProcess(), GetCurrentProcessId(), file.get(), type, &exception, nullptr,
                  nullptr))
    return 0;
  DWORD error = GetLastError();
  file.reset();
  DeleteFileW(g.path);
  return error ? error : ERROR_GEN_FAILURE;
}

// "where": the module's file name and the offset in it, which survive the
// module's relocation; the bare address when no module holds it.
void writePlace(Writer<char>& line, void* address) {
  HMODULE module = nullptr;
  const auto at = reinterpret_cast<uintptr_t>(address);
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &module) &&
      GetModuleFileNameW(module, g.module, kPathChars)) {
    const wchar_t* name = g.module;
    for (const wchar_t* c = g.module; *c; ++c)
      if (*c == L'\\' || *c == L'/') name = c + 1;
    if (WideCharToMultiByte(CP_UTF8, 0, name, -1, g.moduleName, sizeof g.moduleName, nullptr,
                            nullptr)) {
      line.text(g.moduleName).text("+0x").number(at - reinterpret_cast<uintptr_t>(module), 1, 16);
      return;
    }
  }
  line.text("0x").number(at, 2 * sizeof(void*), 16);
}

// One line of the failure log, in its format (local time, then what).
void writeLogLine(const SYSTEMTIME& now, const EXCEPTION_RECORD& record, DWORD dumpError) {
  Writer<char> line(g.line, sizeof g.line);
  line.number(now.wYear, 4).text("-").number(now.wMonth, 2).text("-").number(now.wDay, 2).text(" ");
  line.number(now.wHour, 2).text(":").number(now.wMinute, 2).text(":").number(now.wSecond, 2);
  line.text(" crash: Pimsor助手 " PIMSOR_VERSION " on ").text(g.system);
  line.text(", exception 0x").number(record.ExceptionCode, 8, 16).text(" at ");
  writePlace(line, record.ExceptionAddress);
  if (dumpError) {
    line.text(", no report (error 0x").number(dumpError, 8, 16).text(")");
  } else {
    line.text(", report ");
    char name[kNameChars] = "";
    WideCharToMultiByte(CP_UTF8, 0, g.path + g.folderChars, -1, name, sizeof name, nullptr,
                        nullptr);
    line.text(name);
  }
  line.text("\r\n");
  win32::UniqueFile log(CreateFileW(g.logFile, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  DWORD written = 0;
  if (log) WriteFile(log.get(), g.line, static_cast<DWORD>(line.length()), &written, nullptr);
}

bool isReportNameWide(const wchar_t* name) {
  char ascii[kNameChars];
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n + 1 >= kNameChars || name[n] > 0x7F) return false;
    ascii[n] = static_cast<char>(name[n]);
  }
  return isReportName(std::string_view(ascii, n));
}

// Keeps the newest reports. Their names sort by time.
void pruneReports() {
  nameInFolder(L"crash-*.dmp");
  WIN32_FIND_DATAW found;
  win32::UniqueFind search(FindFirstFileW(g.path, &found));
  if (!search) return;
  int count = 0;
  do {
    if (count < kMaxScanned && isReportNameWide(found.cFileName))
      Writer<wchar_t>(g.scanned[count++], kNameChars).text(found.cFileName);
  } while (FindNextFileW(search.get(), &found));
  search.reset();
  for (int i = 0; i < count; ++i) {
    int newer = 0;
    for (int j = 0; j < count; ++j)
      if (lstrcmpW(g.scanned[j], g.scanned[i]) > 0) ++newer;
    if (newer < kKeptReports) continue;
    nameInFolder(g.scanned[i]);
    DeleteFileW(g.path);
  }
}

void writeReportNow(EXCEPTION_POINTERS* info) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  Writer<wchar_t> name(g.path + g.folderChars, kPathChars - g.folderChars);
  name.text(L"crash-").number(now.wYear, 4).number(now.wMonth, 2).number(now.wDay, 2);
  name.text(L"-").number(now.wHour, 2).number(now.wMinute, 2).number(now.wSecond, 2).text(L".dmp");
  const DWORD dumpError = writeDump(info);
  writeLogLine(now, *info->ExceptionRecord, dumpError);
  pruneReports();
}

DWORD WINAPI runReportThread(void*) {
  if (WaitForSingleObject(reporter.request.get(), INFINITE) != WAIT_OBJECT_0 || reporter.stopping)
    return 0;
  writeReportNow(g.crash);
  SetEvent(reporter.done.get());
  return 0;
}

// The first crash is reported; a thread that crashes while that goes on
// waits for the end of the process.
void writeReport(EXCEPTION_POINTERS* info) {
  const DWORD self = GetCurrentThreadId();
  const LONG crashed = InterlockedCompareExchange(&g.crashed, static_cast<LONG>(self), 0);
  // The report itself failed: the process ends without one.
  if (static_cast<DWORD>(crashed) == self || self == reporter.id) return;
  if (crashed != 0) Sleep(INFINITE);
  g.crash = info;
  if (reporter.thread && SetEvent(reporter.request.get()))
    WaitForSingleObject(reporter.done.get(), kReportWaitMs);
  else
    writeReportNow(info);
}

LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
  writeReport(info);
  return EXCEPTION_EXECUTE_HANDLER;  // the process ends, with the exception's code
}

// std::terminate and abort raise no exception: the report gets one made
// up, at the place they were called from.
[[noreturn]] void reportAndEnd(DWORD code) {
  CONTEXT context{};
  RtlCaptureContext(&context);
  EXCEPTION_RECORD record{};
  record.ExceptionCode = code;
  record.ExceptionFlags = EXCEPTION_NONCONTINUABLE;
#ifdef _WIN64
  record.ExceptionAddress = reinterpret_cast<void*>(context.Rip);
#else
  record.ExceptionAddress = reinterpret_cast<void*>(context.Eip);
#endif
  EXCEPTION_POINTERS pointers{&record, &context};
  writeReport(&pointers);
  TerminateProcess(GetCurrentProcess(), code);
  for (;;) Sleep(INFINITE);
}

void onTerminate() {
  reportAndEnd(kTerminateCode);
}
void onAbort(int) {
  reportAndEnd(kAbortCode);
}

template <typename F>
F procedure(HMODULE module, const char* name) {
  return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)))
                : nullptr;
}

void describeSystem() {
  // The system's own numbers, which GetVersionEx bends for compatibility.
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  auto get = procedure<GetVersion>(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion");
  if (!get || get(&version) != 0) return;
  Writer<char> text(g.system, sizeof g.system);
  text.text("Windows ").number(version.dwMajorVersion).text(".").number(version.dwMinorVersion);
  text.text(".").number(version.dwBuildNumber);
#ifndef _WIN64
  BOOL wow64 = FALSE;
  if (IsWow64Process(GetCurrentProcess(), &wow64) && wow64) text.text(" 64-bit");
#endif
}

}  // namespace

void installHandler() {
  const std::filesystem::path log = failures::file();
  if (log.empty() || !copyPath(log, g.logFile, kPathChars)) return;
  const std::filesystem::path folder = log.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (!copyPath(folder / L"x", g.path, kPathChars - kNameChars)) return;
  g.folderChars = folder.native().size() + 1;

  // Loaded now, so that the crash path need not load anything; from the
  // system folder, never a dbghelp.dll placed beside the program. It stays
  // loaded for the life of the process. Without it the log line is still
  // written.
  wchar_t dbghelp[MAX_PATH];
  UINT systemChars = GetSystemDirectoryW(dbghelp, MAX_PATH);
  if (systemChars && systemChars + 14 < MAX_PATH) {
    Writer<wchar_t>(dbghelp + systemChars, MAX_PATH - systemChars).text(L"\\dbghelp.dll");
    g.writeDump = procedure<WriteDump>(LoadLibraryW(dbghelp), "MiniDumpWriteDump");
  }
  describeSystem();

  if (reporter.request && reporter.done)
    reporter.thread.reset(CreateThread(nullptr, 0, &runReportThread, nullptr, 0, &reporter.id));
  SetUnhandledExceptionFilter(&onUnhandledException);
  std::set_terminate(&onTerminate);
  std::signal(SIGABRT, &onAbort);
  // 64-bit Windows 7 swallows an exception that leaves a window procedure
  // of a 32-bit program; it must reach the handler instead.
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto getPolicy = procedure<GetCallbackPolicy>(kernel, "GetProcessUserModeExceptionPolicy");
  auto setPolicy = procedure<SetCallbackPolicy>(kernel, "SetProcessUserModeExceptionPolicy");
  DWORD policy = 0;
  if (getPolicy && setPolicy && getPolicy(&policy)) setPolicy(policy & ~kCallbackFilterEnabled);
}

}  // namespace pimsor::crash
