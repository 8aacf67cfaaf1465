// The registry, the drives and the folders on them, through the wide API:
// a path spelt in Chinese reads the same on any system code page.
#include <shlobj.h>
#include <windows.h>

#include <algorithm>
#include <memory>

#include "base/codepage.h"
#include "base/win32/handles.h"
#include "program/machine.h"

namespace pimsor {

namespace {

// Registry texts beyond this are no path.
constexpr DWORD kValueBytesLimit = 64 * 1024;

std::wstring wide(const Text& text) {
  const std::u16string w = codepage::gbkToUtf16(text);
  return std::wstring(w.begin(), w.end());
}
Text narrow(std::wstring_view w) {
  return codepage::utf16ToGbk(std::u16string(w.begin(), w.end()));
}

HKEY rootKey(Hive hive) {
  return hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}
// A 32-bit program on 64-bit Windows reads the 32-bit view unless told;
// on 32-bit Windows both flags are ignored.
REGSAM viewFlag(RegistryView view) {
  return view == RegistryView::Bits32 ? KEY_WOW64_32KEY : KEY_WOW64_64KEY;
}

win32::UniqueRegistryKey openKey(Hive hive, RegistryView view, const Text& key, REGSAM access) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(rootKey(hive), wide(key).c_str(), 0, access | viewFlag(view), &opened) !=
      ERROR_SUCCESS)
    return {};
  return win32::UniqueRegistryKey(opened);
}

std::wstring expanded(const std::wstring& text) {
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (size == 0) return text;
  std::wstring out(size, L'\0');
  if (ExpandEnvironmentStringsW(text.c_str(), out.data(), size) == 0) return text;
  out.resize(wcsnlen(out.c_str(), out.size()));
  return out;
}

bool isFolderEntry(const WIN32_FIND_DATAW& found) {
  const std::wstring_view name = found.cFileName;
  return (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..";
}

// The name as the folder holding it spells it.
std::optional<std::wstring> spelt(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  win32::UniqueFind search(
      FindFirstFileExW(path.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0));
  if (!search) return std::nullopt;
  return std::wstring(found.cFileName);
}

class Win32Machine final : public Machine {
 public:
  std::optional<Text> registryText(Hive hive, RegistryView view, const Text& key,
                                   const Text& name) const override {
    auto k = openKey(hive, view, key, KEY_QUERY_VALUE);
    if (!k) return std::nullopt;
    const std::wstring valueName = wide(name);
    DWORD type = 0, bytes = 0;
    if (RegQueryValueExW(k.get(), valueName.c_str(), nullptr, &type, nullptr, &bytes) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ) || bytes > kValueBytesLimit)
      return std::nullopt;
    std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
    if (RegQueryValueExW(k.get(), valueName.c_str(), nullptr, &type,
                         reinterpret_cast<BYTE*>(value.data()), &bytes) != ERROR_SUCCESS)
      return std::nullopt;
    // A stored text need not end in a null, or may end in several.
    value.resize(wcsnlen(value.c_str(), std::min<size_t>(value.size(), bytes / sizeof(wchar_t))));
    if (type == REG_EXPAND_SZ) value = expanded(value);
    if (value.empty()) return std::nullopt;
    return narrow(value);
  }

  std::vector<Text> registrySubkeys(Hive hive, RegistryView view, const Text& key,
                                    size_t limit) const override {
    std::vector<Text> names;
    auto k = openKey(hive, view, key, KEY_ENUMERATE_SUB_KEYS);
    if (!k) return names;
    for (DWORD i = 0; names.size() < limit; ++i) {
      wchar_t name[256];  // a key's name has at most 255 characters
      DWORD length = 256;
      const LONG status =
          RegEnumKeyExW(k.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr);
      if (status == ERROR_NO_MORE_ITEMS) break;
      if (status == ERROR_SUCCESS) names.push_back(narrow({name, length}));
    }
    return names;
  }

  Text programData() const override {
    wchar_t path[MAX_PATH] = L"";
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
      return {};
    return narrow(path);
  }

  std::optional<Bytes> readSmallFile(const Text& path, size_t limit) const override {
    win32::UniqueFile file(CreateFileW(wide(path).c_str(), GENERIC_READ,
                                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                       nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size;
    if (!file || !GetFileSizeEx(file.get(), &size) ||
        static_cast<unsigned long long>(size.QuadPart) > limit)
      return std::nullopt;
    Bytes content(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!content.empty() && (!ReadFile(file.get(), content.data(),
                                       static_cast<DWORD>(content.size()), &read, nullptr) ||
                             read != content.size()))
      return std::nullopt;
    return content;
  }

  // Every letter is asked: GetDriveType looks at no medium, so an empty
  // card reader costs nothing, and it sees a drive mapped since the session
  // began, which the mask of GetLogicalDrives may not (Wine keeps it from
  // its start).
  std::vector<Drive> drives() const override {
    std::vector<Drive> out;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
      const Text root{letter, ':', '\\'};
      const UINT type = GetDriveTypeW(wide(root).c_str());
      if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) continue;
      out.push_back({root, kindOf(type)});
    }
    return out;
  }

  // Only the letter's root goes to GetDriveType; a share is known by its
  // spelling, since asking the server is what may take long.
  DriveKind driveKind(const Text& path) const override {
    if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') &&
        (path[1] == '\\' || path[1] == '/'))
      return path.rfind("\\\\?\\", 0) == 0 || path.rfind("\\\\.\\", 0) == 0 ? DriveKind::Missing
                                                                            : DriveKind::Network;
    const char letter = path.empty() ? '\0' : path[0];
    if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z')) ||
        path.size() < 2 || path[1] != ':')
      return DriveKind::Missing;
    const Text root{letter, ':', '\\'};
    const UINT type = GetDriveTypeW(wide(root).c_str());
    if (type == DRIVE_NO_ROOT_DIR || type == DRIVE_UNKNOWN) return DriveKind::Missing;
    return kindOf(type);
  }

  bool isFile(const Text& path) const override {
    const DWORD a = GetFileAttributesW(wide(path).c_str());
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
  }

  std::optional<int64_t> lastWritten(const Text& path) const override {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data) ||
        (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      return std::nullopt;
    return static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                                data.ftLastWriteTime.dwLowDateTime);
  }

  std::vector<Text> subfolders(const Text& folder, size_t limit) const override {
    std::vector<Text> names;
    std::wstring pattern = wide(folder);
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found;
    win32::UniqueFind search(FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                              FindExSearchLimitToDirectories, nullptr, 0));
    if (!search) return names;
    do {
      if (names.size() == limit) break;
      if (isFolderEntry(found)) names.push_back(narrow(found.cFileName));
    } while (FindNextFileW(search.get(), &found));
    return names;
  }

  // Each name looked up in its folder: a record's "d:/wegameapps/..." and a
  // short name such as PROGRA~2 come back as the player sees them.
  Text spelling(const Text& folder) const override {
    const std::wstring given = wide(folder);
    DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    full.resize(size);
    if (full.find_first_of(L"*?") != std::wstring::npos) return {};
    size_t at = rootLength(full);
    if (at == 0) return {};
    std::wstring out = full.substr(0, at);
    if (out[1] == L':' && out[0] >= L'a' && out[0] <= L'z')
      out[0] = static_cast<wchar_t>(out[0] - L'a' + L'A');
    while (at < full.size()) {
      size_t end = full.find(L'\\', at);
      if (end == std::wstring::npos) end = full.size();
      if (end > at) {
        auto name = spelt(out + full.substr(at, end - at));
        if (!name) return {};
        out += *name;
        if (end < full.size()) out += L'\\';
      }
      at = end + 1;
    }
    if (out.size() > 3 && out.back() == L'\\') out.pop_back();
    const DWORD a = GetFileAttributesW(out.c_str());
    if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY)) return {};
    return narrow(out);
  }

  // The machine holds no state: a new one answers the same.
  std::shared_ptr<const Machine> share() const override { return std::make_shared<Win32Machine>(); }

 private:
  static DriveKind kindOf(UINT type) {
    switch (type) {
      case DRIVE_FIXED:
        return DriveKind::Fixed;
      case DRIVE_REMOVABLE:
        return DriveKind::Removable;
      case DRIVE_REMOTE:
        return DriveKind::Network;
      case DRIVE_CDROM:
        return DriveKind::Optical;
      default:
        return DriveKind::Other;
    }
  }

  // "D:\" or "\\server\share\" at the start of a full path; 0 for anything
  // else (devices among them).
  static size_t rootLength(const std::wstring& full) {
    if (full.size() >= 3 && full[1] == L':' && full[2] == L'\\') return 3;
    if (full.rfind(L"\\\\", 0) != 0 || full.rfind(L"\\\\?\\", 0) == 0 ||
        full.rfind(L"\\\\.\\", 0) == 0)
      return 0;
    const size_t server = full.find(L'\\', 2);
    if (server == std::wstring::npos) return 0;
    const size_t share = full.find(L'\\', server + 1);
    return share == std::wstring::npos ? full.size() : share + 1;
  }
};

}  // namespace

const Machine& localMachine() {
  static const Win32Machine machine;
  return machine;
}

}  // namespace pimsor
