// The crash handler at work: a probe program installs it and crashes on
// purpose; the report must be a minidump of the crashing thread, the log
// must name the exception and where it struck, and only the newest
// reports stay.
#include <windows.h>
// After <windows.h>, which it needs.
#include <dbghelp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/crash_report.h"
#include "base/win32/handles.h"
#include "pimsor_version.h"
#include "support/temp_dir.h"

namespace pimsor {
namespace {

// Beside this test: the build puts both in one folder.
std::wstring probe() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return (std::filesystem::path(self).parent_path() / L"crash_probe.exe").native();
}

// The probe's process; none when it could not start.
win32::UniqueHandle startProbe(const std::filesystem::path& folder, const std::wstring& how,
                               const std::wstring& together = L"") {
  std::wstring command = L"\"" + probe() + L"\" \"" + folder.native() + L"\" " + how;
  if (!together.empty()) command += L" " + together;
  STARTUPINFOW startup{sizeof startup};
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process))
    return {};
  win32::UniqueHandle thread(process.hThread);
  return win32::UniqueHandle(process.hProcess);
}

// Its exit code, once it has ended; it is ended after `limitMs`.
DWORD endOf(const win32::UniqueHandle& process, DWORD limitMs) {
  if (!process) return 0;
  if (WaitForSingleObject(process.get(), limitMs) != WAIT_OBJECT_0)
    TerminateProcess(process.get(), 1);
  DWORD code = 0;
  GetExitCodeProcess(process.get(), &code);
  return code;
}

DWORD runProbe(const std::filesystem::path& folder, const std::wstring& how,
               DWORD limitMs = 60000) {
  return endOf(startProbe(folder, how), limitMs);
}

std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// What the test reads out of a minidump: its streams by type.
class Minidump {
 public:
  explicit Minidump(std::string bytes) : bytes_(std::move(bytes)) {}
  bool hasSignature() const { return bytes_.compare(0, 4, "MDMP") == 0; }
  template <typename T>
  T at(size_t offset) const {
    T value{};
    if (offset + sizeof(T) <= bytes_.size()) std::memcpy(&value, bytes_.data() + offset, sizeof(T));
    return value;
  }
  // The offset of the stream, 0 when the dump has none.
  size_t stream(ULONG32 type) const {
    auto header = at<MINIDUMP_HEADER>(0);
    for (ULONG32 i = 0; i < header.NumberOfStreams; ++i) {
      auto entry =
          at<MINIDUMP_DIRECTORY>(header.StreamDirectoryRva + i * sizeof(MINIDUMP_DIRECTORY));
      if (entry.StreamType == type) return entry.Location.Rva;
    }
    return 0;
  }
  // The process the dump is of; 0 when the dump does not say.
  ULONG32 processId() const {
    size_t misc = stream(MiscInfoStream);
    if (!misc) return 0;
    auto info = at<MINIDUMP_MISC_INFO>(misc);
    return info.Flags1 & MINIDUMP_MISC1_PROCESS_ID ? info.ProcessId : 0;
  }
  std::set<ULONG32> threadIds() const {
    std::set<ULONG32> ids;
    size_t list = stream(ThreadListStream);
    if (!list) return ids;
    for (ULONG32 i = 0, n = at<ULONG32>(list); i < n && i < 10000; ++i)
      ids.insert(at<MINIDUMP_THREAD>(list + 4 + i * sizeof(MINIDUMP_THREAD)).ThreadId);
    return ids;
  }
  std::vector<std::wstring> moduleNames() const {
    std::vector<std::wstring> names;
    size_t list = stream(ModuleListStream);
    if (!list) return names;
    for (ULONG32 i = 0, n = at<ULONG32>(list); i < n && i < 10000; ++i) {
      auto module = at<MINIDUMP_MODULE>(list + 4 + i * sizeof(MINIDUMP_MODULE));
      std::wstring name(at<ULONG32>(module.ModuleNameRva) / 2, L'\0');
      for (size_t c = 0; c < name.size(); ++c)
        name[c] = at<wchar_t>(module.ModuleNameRva + 4 + 2 * c);
      names.push_back(std::filesystem::path(name).filename().native());
    }
    return names;
  }

 private:
  std::string bytes_;
};

struct Crash {
  const wchar_t* how;  // the probe's argument
  DWORD code;
  const char* hex;  // the code as the log writes it
};

void PrintTo(const Crash& c, std::ostream* out) {
  *out << std::filesystem::path(c.how).string();
}

class CrashReport : public ::testing::TestWithParam<Crash> {};

TEST_P(CrashReport, LeavesADumpOfTheCrashedThreadAndALogLine) {
  const Crash& c = GetParam();
  test::TempDir tmp;
  // Older reports: the two highest stay beside the new one, which counts
  // on from the last number even though its report is gone.
  const char* older[] = {"crash-000001.dmp", "crash-000002.dmp", "crash-000003.dmp"};
  for (const char* name : older) std::ofstream(tmp.path() / name) << "MDMP";
  std::ofstream(tmp.path() / crash::kLastNumberFile) << "41";

  const DWORD exitCode = runProbe(tmp.path(), c.how);
  if (c.code != EXCEPTION_STACK_OVERFLOW) {  // Wine ends an overflow with 0
    EXPECT_EQ(exitCode, c.code);
  }

  std::vector<std::string> reports;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
    if (crash::isReportName(entry.path().filename().string()))
      reports.push_back(entry.path().filename().string());
  std::sort(reports.begin(), reports.end());
  ASSERT_EQ(reports.size(), size_t(crash::kKeptReports));
  EXPECT_EQ(reports[0], older[1]);
  EXPECT_EQ(reports[1], older[2]);
  const std::string report = reports[2];
  EXPECT_EQ(report, "crash-000042.dmp");
  EXPECT_EQ(readAll(tmp.path() / crash::kLastNumberFile), "42");

  Minidump dump(readAll(tmp.path() / report));
  ASSERT_TRUE(dump.hasSignature());
  ULONG32 crashed = 0;
  std::istringstream(readAll(tmp.path() / "thread.txt")) >> crashed;
  size_t exception = dump.stream(ExceptionStream);
  ASSERT_NE(exception, 0u);
  EXPECT_EQ(dump.at<MINIDUMP_EXCEPTION_STREAM>(exception).ThreadId, crashed);
  EXPECT_EQ(dump.at<MINIDUMP_EXCEPTION_STREAM>(exception).ExceptionRecord.ExceptionCode, c.code);
  EXPECT_TRUE(dump.threadIds().count(crashed));
  auto modules = dump.moduleNames();
  EXPECT_NE(std::find(modules.begin(), modules.end(), L"crash_probe.exe"), modules.end());

  // One line in the failure log's form: time, then what.
  std::string log = readAll(tmp.path() / "pimsor.log");
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_EQ(log.find(" crash: Pimsor助手 " PIMSOR_VERSION " on Windows "), 19u) << log;
  EXPECT_NE(log.find(std::string("exception 0x") + c.hex + " at crash_probe.exe+0x"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(", report " + report + "\r\n"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    OnAnyThread, CrashReport,
    ::testing::Values(Crash{L"main", EXCEPTION_ACCESS_VIOLATION, "C0000005"},
                      Crash{L"worker", EXCEPTION_ACCESS_VIOLATION, "C0000005"},
                      // std::terminate and abort
                      Crash{L"throw", 0xE0000001, "E0000001"},
                      Crash{L"abort", 0xE0000002, "E0000002"},
                      Crash{L"overflow", EXCEPTION_STACK_OVERFLOW, "C00000FD"}),
    [](const auto& info) { return std::filesystem::path(info.param.how).string(); });

// Two processes of one user took the same number at their start; the
// second crashes while the first one's dump is being written. Each report
// keeps a name of its own, and the log names both.
TEST(CrashReports, TwoWithOneNumberKeepBoth) {
  test::TempDir tmp;
  std::ofstream(tmp.path() / crash::kLastNumberFile) << "41";
  const std::wstring together =
      L"Local\\PimsorCrashTogether." + std::to_wstring(GetCurrentProcessId());
  win32::UniqueHandle ready(CreateSemaphoreW(nullptr, 0, 2, (together + L".ready").c_str()));
  // Each SetEvent lets one probe crash.
  win32::UniqueHandle go(CreateEventW(nullptr, FALSE, FALSE, (together + L".go").c_str()));
  ASSERT_TRUE(ready && go);
  win32::UniqueHandle probes[] = {startProbe(tmp.path(), L"main", together),
                                  startProbe(tmp.path(), L"main", together)};
  // Both have taken their number before either crashes.
  int readyCount = 0;
  while (readyCount < 2 && WaitForSingleObject(ready.get(), 30000) == WAIT_OBJECT_0) ++readyCount;
  // The second once the first has named its report: lines written at one
  // instant may land on one spot under Wine, whose appends are not atomic.
  SetEvent(go.get());
  auto lines = [&] {
    std::string log = readAll(tmp.path() / "pimsor.log");
    return std::count(log.begin(), log.end(), '\n');
  };
  for (int i = 0; i < 300 && lines() == 0; ++i) Sleep(100);
  SetEvent(go.get());
  std::set<ULONG32> processes;
  for (const auto& p : probes) {
    processes.insert(GetProcessId(p.get()));
    EXPECT_EQ(endOf(p, 120000), DWORD(EXCEPTION_ACCESS_VIOLATION));
  }
  ASSERT_EQ(readyCount, 2);

  std::set<ULONG32> dumped;
  for (const char* name : {"crash-000042.dmp", "crash-000043.dmp"}) {
    Minidump dump(readAll(tmp.path() / name));
    EXPECT_TRUE(dump.hasSignature()) << name;
    dumped.insert(dump.processId());
  }
  EXPECT_EQ(dumped, processes);
  EXPECT_EQ(crash::nextReportNumber(tmp.path()), 44u);
  std::string log = readAll(tmp.path() / "pimsor.log");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
  EXPECT_NE(log.find(", report crash-000042.dmp\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find(", report crash-000043.dmp\r\n"), std::string::npos) << log;
}

// A crash while the crashed thread holds the loader's or the heap's lock:
// the report thread may wait for it for ever, yet the log line comes, once,
// and the process ends within a few seconds.
class CrashUnderALock : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(CrashUnderALock, StillLeavesTheLogLine) {
  test::TempDir tmp;
  const auto began = GetTickCount64();
  const DWORD exitCode = runProbe(tmp.path(), GetParam(), 10000);
  EXPECT_LT(GetTickCount64() - began, 10000u);
  EXPECT_EQ(exitCode, DWORD(EXCEPTION_ACCESS_VIOLATION));
  std::string log = readAll(tmp.path() / "pimsor.log");
  ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  EXPECT_NE(log.find("exception 0xC0000005 at crash_probe.exe+0x"), std::string::npos) << log;
  EXPECT_NE(log.find(", report crash-000001.dmp\r\n"), std::string::npos) << log;
  // A dump cut off by the end of the process is no report to tell of.
  if (std::filesystem::exists(tmp.path() / "crash-000001.dmp")) {
    EXPECT_TRUE(Minidump(readAll(tmp.path() / "crash-000001.dmp")).hasSignature());
  }
}

INSTANTIATE_TEST_SUITE_P(HeapOrLoader, CrashUnderALock,
                         ::testing::Values(L"heaplock", L"loaderlock"), [](const auto& info) {
                           return std::filesystem::path(info.param).string();
                         });

}  // namespace
}  // namespace pimsor
