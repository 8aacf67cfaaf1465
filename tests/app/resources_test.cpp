// What Explorer, the taskbar, a file's properties and the system read from
// pimsor.exe: its first icon, its version, which must be the version the
// announcement is checked against, and its manifest.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "remote/announcement.h"

namespace {

// Turns the build's forward-slash path into a path on drive Z:. The character-by-character
// widening is correct only for ASCII paths.
std::wstring exePath() {
  std::string unix = PIMSOR_EXE;
  std::replace(unix.begin(), unix.end(), '/', '\\');
  return L"Z:" + std::wstring(unix.begin(), unix.end());
}

#pragma pack(push, 2)
// Mirrors the icon group's directory entry. Packing to 2 bytes makes it 14 bytes, and the entries
// sit right after the 6-byte header.
struct GroupIconEntry {
  BYTE width, height, colours, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct GroupIconHeader {
  WORD reserved, type, count;
};
#pragma pack(pop)

// Keeps the first name and returns FALSE to end the enumeration there. The call then reports
// failure, which the test ignores.
BOOL CALLBACK takeFirstName(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) {
  *reinterpret_cast<LPWSTR*>(found) = name;
  return FALSE;
}

TEST(ProgramResources, TheFirstIconHoldsEverySizeIn32Bits) {
  HMODULE exe = LoadLibraryExW(exePath().c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(exe, nullptr);
  LPWSTR first = nullptr;
  EnumResourceNamesW(exe, RT_GROUP_ICON, takeFirstName, reinterpret_cast<LONG_PTR>(&first));
  // The group enumerated first must have a numeric id, and that id must be 1.
  ASSERT_TRUE(first && IS_INTRESOURCE(first));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(first), 1u);

  HRSRC res = FindResourceW(exe, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(res, nullptr);
  auto* header = static_cast<const GroupIconHeader*>(LockResource(LoadResource(exe, res)));
  ASSERT_NE(header, nullptr);
  auto* entries = reinterpret_cast<const GroupIconEntry*>(header + 1);
  std::vector<int> sizes;
  for (WORD i = 0; i < header->count; ++i) {
    // A width byte of 0 stands for 256 pixels in an icon directory.
    sizes.push_back(entries[i].width ? entries[i].width : 256);
    EXPECT_EQ(entries[i].bitCount, 32) << sizes.back();
  }
  std::sort(sizes.begin(), sizes.end());
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 256}));

  // Each size loads as an icon of that size.
  for (int side : {16, 32, 256}) {
    auto icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, side, side, 0));
    ASSERT_NE(icon, nullptr) << side;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, side);
    // GetIconInfo hands back bitmaps that the caller must delete, besides the icon itself.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }
  FreeLibrary(exe);
}

std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* name) {
  wchar_t* value = nullptr;
  UINT length = 0;
  // The string table for language 0804 with code page 04B0, that is 1200, UTF-16.
  std::wstring path = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
  if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) ||
      !value)
    return L"<missing>";
  // The reported length counts the terminating null, which is dropped here.
  return std::wstring(value, length ? length - 1 : 0);
}

TEST(ProgramResources, TheVersionIsTheOneTheAnnouncementMustPublish) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeW(exePath().c_str(), &ignored);
  ASSERT_GT(size, 0u);
  std::vector<BYTE> block(size);
  ASSERT_TRUE(GetFileVersionInfoW(exePath().c_str(), 0, size, block.data()));

  const std::string v(pimsor::remote::kProgramVersion);
  const std::wstring version(v.begin(), v.end());
  EXPECT_EQ(versionString(block, L"ProductVersion"), version);
  EXPECT_EQ(versionString(block, L"FileVersion"), version);
  EXPECT_EQ(versionString(block, L"ProductName"), L"Pimsor助手");
  EXPECT_EQ(versionString(block, L"CompanyName"), L"");
  EXPECT_NE(versionString(block, L"FileDescription"), L"<missing>");
  EXPECT_NE(versionString(block, L"FileDescription"), L"");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  unsigned major = 0, minor = 0;
  // The version is read as major.minor. MAKELONG puts major in the high word, so "3.2" must appear
  // as 0x00030002 in the fixed info.
  ASSERT_EQ(sscanf(v.c_str(), "%u.%u", &major, &minor), 2);
  EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
  EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(minor, major));
  // The low word pair, the build and revision numbers, must both be zero.
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
}

TEST(ProgramResources, TheManifestDeclaresPerMonitorAwarenessWithItsFallbacks) {
  HMODULE exe = LoadLibraryExW(exePath().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(exe, nullptr);
  HRSRC found = FindResourceW(exe, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24) /* RT_MANIFEST */);
  ASSERT_NE(found, nullptr);
  const auto* data = static_cast<const char*>(LockResource(LoadResource(exe, found)));
  // The resource is not null-terminated, so its size comes from SizeofResource. It is copied
  // before FreeLibrary because `data` points into the loaded module.
  const std::string manifest(data, SizeofResource(exe, found));
  FreeLibrary(exe);
  // Windows 10 1703 and later, then 1607; Windows 8.1 per monitor, Windows 7
  // the system's DPI.
  EXPECT_NE(manifest.find(">PerMonitorV2, PerMonitor</dpiAwareness>"), std::string::npos);
  EXPECT_NE(manifest.find(">true/pm</dpiAware>"), std::string::npos);
}

}  // namespace
