#include <windows.h>
// After <windows.h>, which they need.
#include <dbghelp.h>
#include <winternl.h>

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
using CreateFileNt = NTSTATUS(NTAPI*)(PHANDLE, ACCESS_MASK, POBJECT_ATTRIBUTES, PIO_STATUS_BLOCK,
                                      PLARGE_INTEGER, ULONG, ULONG, ULONG, ULONG, PVOID, ULONG);
using EnumModules = BOOL(WINAPI*)(HANDLE, HMODULE*, DWORD, DWORD*);

// What the loader tells of a module that comes or goes.
struct DllNotification {
  ULONG flags;
  const UNICODE_STRING* fullName;
  const UNICODE_STRING* baseName;
  void* base;
  ULONG size;
};
using DllNotify = VOID(CALLBACK*)(ULONG, const DllNotification*, PVOID);
using RegisterDllNotification = NTSTATUS(NTAPI*)(ULONG, DllNotify, PVOID, PVOID*);
constexpr ULONG kDllLoaded = 1;
constexpr ULONG kDllUnloaded = 2;

// Codes of our own for the ends that raise no exception.
constexpr DWORD kTerminateCode = 0xE0000001;   // std::terminate
constexpr DWORD kAbortCode = 0xE0000002;       // abort()
constexpr DWORD kCallbackFilterEnabled = 0x1;  // PROCESS_CALLBACK_FILTER_ENABLED

// NtCreateFile's dispositions and options.
constexpr ULONG kCreate = 2;
constexpr ULONG kOpenIf = 3;
constexpr ULONG kOverwriteIf = 5;
constexpr ULONG kSynchronousNonDirectory = 0x20 | 0x40;
// What it says when the name is taken: by a file, or by one on its way out.
constexpr NTSTATUS kNameCollision = static_cast<NTSTATUS>(0xC0000035);
constexpr NTSTATUS kDeletePending = static_cast<NTSTATUS>(0xC0000056);
// Numbers tried past the one taken at start before the report is given
// up: each taken one is another process's report of the same moment.
constexpr int kMaxNumberTries = 64;

constexpr size_t kPathChars = 1024;
constexpr size_t kNameChars = 40;  // "crash-000123.dmp" and room
constexpr int kMaxScanned = 64;
constexpr int kMaxModules = 512;
constexpr size_t kModuleNameChars = 64;

// A module's place, with its file name in UTF-8: what the log line names,
// found at crash time without asking the loader.
struct Module {
  uintptr_t base;
  uintptr_t size;
  char name[kModuleNameChars];
};

// A path in NT form ("\??\C:\..."): NtCreateFile opens it without taking
// anything from the process heap. `win32` is the same path without the
// prefix.
struct NtPath {
  wchar_t text[kPathChars + 8] = L"";
  const wchar_t* win32 = nullptr;
  UNICODE_STRING name{};
};

// Everything the handler uses, made at installation. Static storage: the
// crash path takes nothing from a heap that may be what broke, and asks
// nothing of a loader whose lock may be held.
struct Prepared {
  WriteDump writeDump = nullptr;
  CreateFileNt createFile = nullptr;
  NtPath log;
  NtPath dump;                 // crash-000123.dmp, named at crash time
  size_t dumpFolderChars = 0;  // its folder and backslash, in NT form
  uint64_t firstNumber = 0;
  NtPath counter;  // crash-last.txt
  char number[24] = "";
  char dumpName[kNameChars] = "";
  wchar_t search[kPathChars] = L"";  // the folder with a backslash, a name appended
  size_t folderChars = 0;
  char system[64] = "Windows ?";
  char line[2048] = "";         // the report thread's
  char crashedLine[2048] = "";  // the crashed thread's own, when it writes the line
  wchar_t scanned[kMaxScanned][kNameChars] = {};
  Module modules[kMaxModules] = {};
  volatile LONG moduleCount = 0;
  volatile LONG crashed = 0;      // the thread whose crash is reported, once one crashes
  volatile LONG lineClaimed = 0;  // one line per crash, by whichever thread gets there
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
  win32::UniqueHandle lineWritten{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
  win32::UniqueHandle ready{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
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
// How long the crashed thread waits for the report thread's log line. The
// report thread may wait for a lock the crashed thread holds (the
// loader's, the heap's): the line comes first, and the dump only if it can.
constexpr DWORD kReportWaitMs = 5000;
// How long it waits for a line the report thread has begun to write.
constexpr DWORD kLineWaitMs = 1000;
// The dump may take long (half a minute under Wine): it is waited for
// while the report thread works on it, and given up once that thread has
// used no processor time for a second (it waits for a lock), or at most
// two minutes.
constexpr DWORD kDumpSliceMs = 250;
constexpr DWORD kDumpStallMs = 1000;
constexpr DWORD kDumpWaitMs = 120000;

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

// `path` in both forms; a network path takes "\??\UNC\".
bool makeNtPath(const std::filesystem::path& path, NtPath& out) {
  const std::wstring& text = path.native();
  if (text.size() + 8 > kPathChars) return false;
  const bool network = text.size() > 2 && text[0] == L'\\' && text[1] == L'\\';
  Writer<wchar_t> w(out.text, kPathChars + 8);
  w.text(network ? L"\\??\\UNC" : L"\\??\\").text(text.c_str() + (network ? 1 : 0));
  out.win32 = network ? nullptr : out.text + 4;
  out.name.Buffer = out.text;
  out.name.Length = static_cast<USHORT>(w.length() * sizeof(wchar_t));
  out.name.MaximumLength = out.name.Length;
  return true;
}

// Opens a prepared path; nothing from the heap, no loader lock.
HANDLE openNt(NtPath& path, ACCESS_MASK access, ULONG share, ULONG disposition,
              NTSTATUS* outcome = nullptr) {
  if (!g.createFile || !path.name.Length) return INVALID_HANDLE_VALUE;
  OBJECT_ATTRIBUTES attributes{};
  attributes.Length = sizeof attributes;
  attributes.ObjectName = &path.name;
  attributes.Attributes = OBJ_CASE_INSENSITIVE;
  IO_STATUS_BLOCK status{};
  HANDLE file = nullptr;
  const NTSTATUS result =
      g.createFile(&file, access | SYNCHRONIZE, &attributes, &status, nullptr,
                   FILE_ATTRIBUTE_NORMAL, share, disposition, kSynchronousNonDirectory, nullptr, 0);
  if (outcome) *outcome = result;
  return result < 0 ? INVALID_HANDLE_VALUE : file;
}

void rememberModule(uintptr_t base, uintptr_t size, const wchar_t* name, size_t chars) {
  const LONG at = g.moduleCount;
  if (at >= kMaxModules) return;
  Module& m = g.modules[at];
  m.base = base;
  m.size = size;
  const int written = WideCharToMultiByte(CP_UTF8, 0, name, static_cast<int>(chars), m.name,
                                          kModuleNameChars - 1, nullptr, nullptr);
  m.name[written > 0 ? written : 0] = 0;
  InterlockedExchange(&g.moduleCount, at + 1);  // published once whole
}

// Under the loader's lock, which serialises the calls.
VOID CALLBACK onDllNotification(ULONG reason, const DllNotification* data, PVOID) {
  if (!data) return;
  const auto base = reinterpret_cast<uintptr_t>(data->base);
  if (reason == kDllLoaded && data->baseName) {
    rememberModule(base, data->size, data->baseName->Buffer,
                   data->baseName->Length / sizeof(wchar_t));
  } else if (reason == kDllUnloaded) {
    for (LONG i = 0; i < g.moduleCount; ++i)
      if (g.modules[i].base == base) g.modules[i].size = 0;
  }
}

// The modules loaded now, and from here on every one the loader loads.
void resolveModules() {
  HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  auto enumerate = reinterpret_cast<EnumModules>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "K32EnumProcessModules")));
  HMODULE loaded[kMaxModules];
  DWORD bytes = 0;
  if (enumerate && enumerate(GetCurrentProcess(), loaded, sizeof loaded, &bytes)) {
    wchar_t path[kPathChars];
    for (DWORD i = 0; i < bytes / sizeof(HMODULE) && i < kMaxModules; ++i) {
      const DWORD chars = GetModuleFileNameW(loaded[i], path, kPathChars);
      if (!chars || chars >= kPathChars) continue;
      const wchar_t* name = path;
      for (const wchar_t* c = path; *c; ++c)
        if (*c == L'\\' || *c == L'/') name = c + 1;
      auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(loaded[i]);
      auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(dos) +
                                                          dos->e_lfanew);
      rememberModule(reinterpret_cast<uintptr_t>(loaded[i]), nt->OptionalHeader.SizeOfImage, name,
                     static_cast<size_t>(path + chars - name));
    }
  }
  auto subscribe = reinterpret_cast<RegisterDllNotification>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "LdrRegisterDllNotification")));
  void* cookie = nullptr;
  if (subscribe) subscribe(0, &onDllNotification, nullptr, &cookie);
}

// "where": the module's file name and the offset in it, which survive the
// module's relocation; the bare address when no known module holds it.
void writePlace(Writer<char>& line, void* address) {
  const auto at = reinterpret_cast<uintptr_t>(address);
  for (LONG i = 0; i < g.moduleCount; ++i) {
    const Module& m = g.modules[i];
    if (at < m.base || at - m.base >= m.size) continue;
    line.text(m.name).text("+0x").number(at - m.base, 1, 16);
    return;
  }
  line.text("0x").number(at, 2 * sizeof(void*), 16);
}

// One line of the failure log, in its format (local time, then what),
// written by whichever thread claims it first: one line per crash. From
// `buffer`, which the calling thread owns.
void writeLogLine(char* buffer, size_t size, const EXCEPTION_RECORD& record, const char* report) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  Writer<char> line(buffer, size);
  line.number(now.wYear, 4).text("-").number(now.wMonth, 2).text("-").number(now.wDay, 2).text(" ");
  line.number(now.wHour, 2).text(":").number(now.wMinute, 2).text(":").number(now.wSecond, 2);
  line.text(" crash: Pimsor助手 " PIMSOR_VERSION " on ").text(g.system);
  line.text(", exception 0x").number(record.ExceptionCode, 8, 16).text(" at ");
  writePlace(line, record.ExceptionAddress);
  line.text(report).text("\r\n");
  win32::UniqueFile log(openNt(g.log, FILE_APPEND_DATA,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, kOpenIf));
  if (!log || InterlockedCompareExchange(&g.lineClaimed, 1, 0) != 0) return;
  DWORD written = 0;
  WriteFile(log.get(), buffer, static_cast<DWORD>(line.length()), &written, nullptr);
  if (reporter.lineWritten) SetEvent(reporter.lineWritten.get());
}

// Marks the file to go when its handle closes, or keeps it.
bool deleteOnClose(HANDLE file, bool gone) {
  FILE_DISPOSITION_INFO disposition{gone};
  return SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition);
}

// Names the dump after `number`, in the path and in the log line's words.
void nameDump(uint64_t number) {
  Writer<wchar_t> path(g.dump.text + g.dumpFolderChars, kPathChars + 8 - g.dumpFolderChars);
  path.text(L"crash-").number(number, kNumberDigits).text(L".dmp");
  g.dump.name.Length = static_cast<USHORT>((g.dumpFolderChars + path.length()) * sizeof(wchar_t));
  g.dump.name.MaximumLength = g.dump.name.Length;
  Writer<char>(g.dumpName, kNameChars).text("crash-").number(number, kNumberDigits).text(".dmp");
  Writer<char>(g.number, sizeof g.number).number(number);
}

// A report file of its own, never one that exists: another process of
// this user that crashes at the same moment took the same number at its
// start, so a taken name passes on to the next number. The file goes
// with the process until the dump in it is whole.
HANDLE createDump() {
  for (int i = 0; i < kMaxNumberTries; ++i) {
    nameDump(g.firstNumber + static_cast<uint64_t>(i));
    NTSTATUS outcome = 0;
    HANDLE file = openNt(g.dump, GENERIC_READ | GENERIC_WRITE | DELETE, 0, kCreate, &outcome);
    if (file != INVALID_HANDLE_VALUE) {
      deleteOnClose(file, true);
      return file;
    }
    if (outcome != kNameCollision && outcome != kDeletePending) break;
  }
  return INVALID_HANDLE_VALUE;
}

// One that waits for a lock the crashed thread holds is cut off when the
// process ends, and its file goes with it.
DWORD writeDump(HANDLE file, EXCEPTION_POINTERS* info) {
  MINIDUMP_EXCEPTION_INFORMATION exception{static_cast<DWORD>(g.crashed), info, FALSE};
  // The threads' stacks and modules, and the memory the stacks point at:
  // enough to see where and why, small enough to mail.
  auto type =
      static_cast<MINIDUMP_TYPE>(MiniDumpWithIndirectlyReferencedMemory | MiniDumpWithThreadInfo);
  if (g.writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, type, &exception, nullptr,
                  nullptr) &&
      deleteOnClose(file, false))
    return 0;
  const DWORD error = GetLastError();
  return error ? error : ERROR_GEN_FAILURE;
}

// The number this report took, so that the next one counts on from it
// even when every report has been deleted.
void writeNumber() {
  win32::UniqueFile file(openNt(g.counter, GENERIC_WRITE, FILE_SHARE_READ, kOverwriteIf));
  DWORD written = 0;
  if (file)
    WriteFile(file.get(), g.number, static_cast<DWORD>(lstrlenA(g.number)), &written, nullptr);
}

uint64_t numberOf(const wchar_t* name) {
  char ascii[kNameChars];
  size_t n = 0;
  for (; name[n]; ++n) {
    if (n + 1 >= kNameChars || name[n] > 0x7F) return 0;
    ascii[n] = static_cast<char>(name[n]);
  }
  return reportNumber(std::string_view(ascii, n)).value_or(0);
}

// Keeps the reports with the highest numbers.
void pruneReports() {
  Writer<wchar_t>(g.search + g.folderChars, kPathChars - g.folderChars).text(L"crash-*.dmp");
  WIN32_FIND_DATAW found;
  win32::UniqueFind search(FindFirstFileW(g.search, &found));
  if (!search) return;
  int count = 0;
  do {
    if (count < kMaxScanned && numberOf(found.cFileName))
      Writer<wchar_t>(g.scanned[count++], kNameChars).text(found.cFileName);
  } while (FindNextFileW(search.get(), &found));
  search.reset();
  for (int i = 0; i < count; ++i) {
    int higher = 0;
    for (int j = 0; j < count; ++j)
      if (numberOf(g.scanned[j]) > numberOf(g.scanned[i])) ++higher;
    if (higher < kKeptReports) continue;
    Writer<wchar_t>(g.search + g.folderChars, kPathChars - g.folderChars).text(g.scanned[i]);
    DeleteFileW(g.search);
  }
}

// The report's file first, so that the line names the number it took;
// then the line, before the dump: a dump that waits for a lock the
// crashed thread holds leaves the line all the same.
void writeReportNow(EXCEPTION_POINTERS* info) {
  char report[96];
  Writer<char> text(report, sizeof report);
  win32::UniqueFile dump;
  if (g.writeDump && g.dumpFolderChars) dump.reset(createDump());
  if (!g.writeDump)
    text.text(", no report (dbghelp.dll is missing)");
  else if (!dump)
    text.text(", no report (its file could not be made)");
  else
    text.text(", report ").text(g.dumpName);
  writeLogLine(g.line, sizeof g.line, *info->ExceptionRecord, report);
  if (!dump) return;
  writeNumber();
  writeDump(dump.get(), info);
  pruneReports();
}

DWORD WINAPI runReportThread(void*) {
  SetEvent(reporter.ready.get());
  if (WaitForSingleObject(reporter.request.get(), INFINITE) != WAIT_OBJECT_0 || reporter.stopping)
    return 0;
  writeReportNow(g.crash);
  SetEvent(reporter.done.get());
  return 0;
}

uint64_t processorTime(HANDLE thread) {
  FILETIME created, ended, kernel, user;
  if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return 0;
  auto value = [](const FILETIME& t) { return uint64_t(t.dwHighDateTime) << 32 | t.dwLowDateTime; };
  return value(kernel) + value(user);
}

void waitForDump() {
  uint64_t last = processorTime(reporter.thread.get());
  DWORD still = 0;
  for (DWORD waited = 0; waited < kDumpWaitMs; waited += kDumpSliceMs) {
    if (WaitForSingleObject(reporter.done.get(), kDumpSliceMs) == WAIT_OBJECT_0) return;
    const uint64_t now = processorTime(reporter.thread.get());
    still = now == last ? still + kDumpSliceMs : 0;
    last = now;
    if (still >= kDumpStallMs) return;
  }
}

// The first crash is reported; a thread that crashes while that goes on
// waits for the end of the process. The crashed thread waits a while for
// the report; where the report thread never got to the line, it writes the
// line itself.
void writeReport(EXCEPTION_POINTERS* info) {
  const DWORD self = GetCurrentThreadId();
  const LONG crashed = InterlockedCompareExchange(&g.crashed, static_cast<LONG>(self), 0);
  // The report itself failed: the process ends without one.
  if (static_cast<DWORD>(crashed) == self || self == reporter.id) return;
  if (crashed != 0) Sleep(INFINITE);
  g.crash = info;
  if (!reporter.thread || !SetEvent(reporter.request.get())) {
    writeReportNow(info);
    return;
  }
  if (WaitForSingleObject(reporter.lineWritten.get(), kReportWaitMs) != WAIT_OBJECT_0) {
    writeLogLine(g.crashedLine, sizeof g.crashedLine, *info->ExceptionRecord,
                 ", no report (the report thread did not answer within 5 s)");
    // A line the report thread claimed just now is still on its way.
    WaitForSingleObject(reporter.lineWritten.get(), kLineWaitMs);
    return;
  }
  waitForDump();
}

// std::terminate and abort raise no exception: they raise one with a code
// of their own, and the filter reports it like any other. The system then
// makes the context from a frame of its own on either build, where ours
// could not be trusted: on x86 RtlCaptureContext reads its caller's EBP
// frame, and code built without frame pointers keeps none. The place the
// report names is this program's, where the end was asked for, with a
// mark that tells the raise from another of the same code.
__attribute__((noinline)) void raiseForReport(DWORD code) {
  const ULONG_PTR place[] = {reinterpret_cast<ULONG_PTR>(__builtin_return_address(0)),
                             reinterpret_cast<ULONG_PTR>(&g)};
  RaiseException(code, EXCEPTION_NONCONTINUABLE, 2, place);
}

// Its place, where the exception is one that raiseForReport raised.
void* raisedFor(const EXCEPTION_RECORD& record) {
  const bool ours =
      (record.ExceptionCode == kTerminateCode || record.ExceptionCode == kAbortCode) &&
      record.NumberParameters == 2 &&
      record.ExceptionInformation[1] == reinterpret_cast<ULONG_PTR>(&g);
  return ours ? reinterpret_cast<void*>(record.ExceptionInformation[0]) : nullptr;
}

// RaiseException does not come back from an exception that cannot be
// continued; should it ever, the end that was asked for still comes.
[[noreturn]] void endWith(DWORD code) {
  TerminateProcess(GetCurrentProcess(), code);
  for (;;) Sleep(INFINITE);
}

void onTerminate() {
  raiseForReport(kTerminateCode);
  endWith(kTerminateCode);
}
void onAbort(int) {
  raiseForReport(kAbortCode);
  endWith(kAbortCode);
}

// The process ends here, with the exception's code: what would end it
// otherwise may wait for the very lock the crash left held.
LONG WINAPI onUnhandledException(EXCEPTION_POINTERS* info) {
  // RaiseException puts its own address in the record, in a system DLL;
  // the log line and the dump name the program's instead.
  if (void* place = raisedFor(*info->ExceptionRecord))
    info->ExceptionRecord->ExceptionAddress = place;
  writeReport(info);
  TerminateProcess(GetCurrentProcess(), info->ExceptionRecord->ExceptionCode);
  return EXCEPTION_EXECUTE_HANDLER;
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

// The next report's number and paths, taken now: a crash reads no folder.
// The number is where the crash starts looking for a free name.
void prepareReport(const std::filesystem::path& folder) {
  g.firstNumber = nextReportNumber(folder);
  const size_t room = reportName(g.firstNumber + kMaxNumberTries).size();
  if (room >= kNameChars || !makeNtPath(folder / L"", g.dump) ||
      g.dump.name.Length / sizeof(wchar_t) + room > kPathChars ||
      !makeNtPath(folder / kLastNumberFile, g.counter))
    return;
  g.dumpFolderChars = g.dump.name.Length / sizeof(wchar_t);
}

}  // namespace

void installHandler() {
  const std::filesystem::path log = failures::file();
  if (log.empty() || !makeNtPath(log, g.log)) return;
  const std::filesystem::path folder = log.parent_path();
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  const std::wstring& folderText = folder.native();
  if (folderText.size() + kNameChars + 2 > kPathChars) return;
  Writer<wchar_t>(g.search, kPathChars).text(folderText.c_str()).text(L"\\");
  g.folderChars = folderText.size() + 1;
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  g.createFile = procedure<CreateFileNt>(ntdll, "NtCreateFile");
  prepareReport(folder);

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
  resolveModules();

  if (reporter.request && reporter.done && reporter.lineWritten && reporter.ready) {
    reporter.thread.reset(CreateThread(nullptr, 0, &runReportThread, nullptr, 0, &reporter.id));
    // Running before anything can crash: a thread that has not started yet
    // needs the loader's lock to start, which a crash may hold.
    if (reporter.thread) WaitForSingleObject(reporter.ready.get(), kReportWaitMs);
  }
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
