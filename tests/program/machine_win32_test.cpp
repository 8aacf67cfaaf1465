// The Windows machine against the real registry and files (under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "base/codepage.h"
#include "program/machine.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

const wchar_t kKey[] = L"Software\\PimsorMachineTest";

std::wstring wide(const Text& text) {
  const std::u16string w = codepage::gbkToUtf16(text);
  return std::wstring(w.begin(), w.end());
}

void setValue(HKEY root, REGSAM view, const wchar_t* name, DWORD type, const Text& value) {
  HKEY key = nullptr;
  ASSERT_EQ(
      RegCreateKeyExW(root, kKey, 0, nullptr, 0, KEY_SET_VALUE | view, nullptr, &key, nullptr),
      ERROR_SUCCESS);
  const std::wstring w = wide(value);
  RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(w.c_str()),
                 static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
}

class RegistryViews : public ::testing::Test {
 protected:
  ~RegistryViews() override {
    for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kKey) + L"\\Sub").c_str(), view, 0);
      RegDeleteKeyExW(HKEY_LOCAL_MACHINE, kKey, view, 0);
    }
  }
};

// What this system has: 64-bit Windows keeps a 32-bit and a 64-bit view
// of HKLM\Software; 32-bit Windows has one, which either flag reads.
bool systemHasTwoViews() {
#ifdef _WIN64
  return true;
#else
  BOOL wow64 = FALSE;
  return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
#endif
}

// A 32-bit program on 64-bit Windows sees the 32-bit view by default; the
// game's installer writes there, so both views are read on purpose.
TEST_F(RegistryViews, EachViewReadsItsOwnValues) {
  const Machine& m = localMachine();
  setValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, L"InstallPath", REG_SZ, gbk("D:\\32位\\英雄联盟"));
  setValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"InstallPath", REG_SZ, "D:\\64");
  setValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"Expanded", REG_EXPAND_SZ, "%SystemRoot%\\x");
  setValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, L"Empty", REG_SZ, "");
  HKEY sub = nullptr;
  RegCreateKeyExW(HKEY_LOCAL_MACHINE, (std::wstring(kKey) + L"\\Sub").c_str(), 0, nullptr, 0,
                  KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &sub, nullptr);
  RegCloseKey(sub);

  const Text key = "Software\\PimsorMachineTest";
  if (systemHasTwoViews()) {
    EXPECT_EQ(m.registryText(Hive::LocalMachine, RegistryView::Bits32, key, "InstallPath"),
              gbk("D:\\32位\\英雄联盟"));
    EXPECT_TRUE(m.registrySubkeys(Hive::LocalMachine, RegistryView::Bits32, key, 10).empty());
  } else {
    // One key under both flags: the later value stands, and the subkey
    // made through the 64-bit flag is seen through the 32-bit one.
    EXPECT_EQ(m.registryText(Hive::LocalMachine, RegistryView::Bits32, key, "InstallPath"),
              "D:\\64");
    EXPECT_EQ(m.registrySubkeys(Hive::LocalMachine, RegistryView::Bits32, key, 10),
              std::vector<Text>{"Sub"});
  }
  EXPECT_EQ(m.registryText(Hive::LocalMachine, RegistryView::Bits64, key, "InstallPath"), "D:\\64");
  wchar_t windows[MAX_PATH];
  GetEnvironmentVariableW(L"SystemRoot", windows, MAX_PATH);
  EXPECT_EQ(m.registryText(Hive::LocalMachine, RegistryView::Bits64, key, "Expanded"),
            codepage::utf16ToGbk(std::u16string(windows, windows + wcslen(windows))) + "\\x");
  EXPECT_FALSE(m.registryText(Hive::LocalMachine, RegistryView::Bits64, key, "Empty"));
  EXPECT_FALSE(m.registryText(Hive::LocalMachine, RegistryView::Bits64, key, "Missing"));
  EXPECT_FALSE(
      m.registryText(Hive::LocalMachine, RegistryView::Bits64, key + "\\No", "InstallPath"));
  EXPECT_EQ(m.registrySubkeys(Hive::LocalMachine, RegistryView::Bits64, key, 10),
            std::vector<Text>{"Sub"});
}

TEST(Win32Machine, FilesFoldersAndTheirSpelling) {
  const Machine& m = localMachine();
  test::TempDir tmp;
  tmp.writeFile(gbk("WeGameApps\\英雄联盟\\TCLS\\Client.exe"), "MZ");
  tmp.writeFile(gbk("WeGameApps\\英雄联盟\\small.json"), "{}");
  tmp.writeFile(gbk("WeGameApps\\Other\\x"), "");

  const Text root = tmp.text(gbk("WeGameApps\\英雄联盟"));
  EXPECT_TRUE(m.isFile(root + "\\TCLS\\Client.exe"));
  EXPECT_FALSE(m.isFile(root + "\\TCLS"));
  EXPECT_TRUE(m.lastWritten(root + "\\TCLS\\Client.exe"));
  EXPECT_FALSE(m.lastWritten(root + "\\Game\\ClientZips.txt"));
  EXPECT_EQ(m.readSmallFile(root + "\\small.json", 2), "{}");
  EXPECT_FALSE(m.readSmallFile(root + "\\small.json", 1));

  auto names = m.subfolders(tmp.text("WeGameApps"), 10);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<Text>{"Other", gbk("英雄联盟")}));
  EXPECT_EQ(m.subfolders(tmp.text("WeGameApps"), 1).size(), 1u);

  // However a record spells it, the drive's spelling comes back.
  const Text spelt = m.spelling(tmp.text()) + gbk("\\WeGameApps\\英雄联盟");
  Text lower = tmp.text(gbk("wegameapps/OTHER/../英雄联盟/tcls/.."));
  lower[0] = static_cast<char>(::tolower(lower[0]));
  EXPECT_EQ(m.spelling(lower), spelt);
  EXPECT_EQ(m.spelling(root + "\\"), spelt);
  EXPECT_EQ(m.spelling(tmp.text("WeGame*")), "");
  EXPECT_EQ(m.spelling(tmp.text("gone")), "");
  EXPECT_EQ(m.spelling(root + "\\TCLS\\Client.exe"), "");  // a file is no folder
  EXPECT_EQ(m.spelling("c:\\"), "C:\\");
}

TEST(Win32Machine, DrivesAndProgramData) {
  const Machine& m = localMachine();
  auto drives = m.drives();
  auto c =
      std::find_if(drives.begin(), drives.end(), [](const Drive& d) { return d.root == "C:\\"; });
  ASSERT_NE(c, drives.end());
  EXPECT_EQ(c->kind, DriveKind::Fixed);
  EXPECT_EQ(m.spelling(m.programData()), m.programData());
  EXPECT_FALSE(m.programData().empty());

  // The kind of the drive a path lies on; a share is known by its spelling
  // alone, so no server is asked.
  EXPECT_EQ(m.driveKind(gbk("c:\\英雄联盟\\Game")), DriveKind::Fixed);
  EXPECT_EQ(m.driveKind("\\\\nowhere.invalid\\share\\LOL"), DriveKind::Network);
  EXPECT_EQ(m.driveKind("relative\\LOL"), DriveKind::Missing);
  char unused = 0;
  for (char letter = 'Z'; letter > 'C' && !unused; --letter)
    if (std::none_of(drives.begin(), drives.end(),
                     [&](const Drive& d) { return d.root[0] == letter; }))
      unused = letter;
  ASSERT_NE(unused, 0);
  EXPECT_EQ(m.driveKind(Text{unused, ':', '\\', 'x'}), DriveKind::Missing);

  // A share answers as the machine does, for as long as its keeper holds it.
  std::shared_ptr<const Machine> kept = m.share();
  EXPECT_EQ(kept->programData(), m.programData());
}

}  // namespace
