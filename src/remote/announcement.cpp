#include "remote/announcement.h"

#include "base/text_between.h"

namespace pimsor::remote {
namespace {

int hexPlace(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

Text decodePageText(const Text& page) {
  Bytes bytes;
  bytes.reserve(page.size());
  const size_t length = page.size();
  for (size_t i = 0; i < length; ++i) {
    int high = -1;
    int low = -1;
    if (page[i] == '%' && i + 2 < length) {
      high = hexPlace(page[i + 1]);
      low = hexPlace(page[i + 2]);
    }
    if (high < 0 || low < 0) {
      // A "%" without two hex digits after it has no escape value: it is
      // kept as it stands, so a stray percent sign loses nothing.
      bytes += page[i];
      continue;
    }
    if (char b = static_cast<char>(high * 16 + low); b != '\0') bytes += b;
    i += 2;
  }
  // A NUL the page holds itself ends the text.
  return gbk(std::string_view(bytes).substr(0, bytes.find('\0')));
}

Announcement readAnnouncement(const Text& fetchedPage) {
  Announcement a;
  a.page = decodePageText(fetchedPage);
  a.publishedVersion = textBetween(a.page, "[Current version]", "[Current version/]");
  const int opening = findMarker(a.page, "[Current version]", 1, false);
  a.versionFound = opening > 0 && findMarker(a.page, "[Current version/]", opening, false) > 0;
  a.text = textBetween(a.page, "[Content]", "[Content/]");
  return a;
}

Text outdatedVersionMessage() {
  return gbk(
      "当前版本已过期，请到测试群下载最新版本！\r\n23：00-"
      "7：00无法接受加群处理\r\n测试群号：580314926");
}

Text unreachableMessage() {
  return gbk("无法连接服务器，请检查网络后重新打开程序。");
}

Text outdatedVersionTitle() {
  return gbk("提示");
}

// Telling a player whose network is down that the program is out of date
// would send them after a new version that fails the same way.
bool checkVersion(const std::optional<Text>& publishedVersion, const VersionGateActions& actions) {
  if (publishedVersion != kProgramVersion) {
    const Text message = publishedVersion ? outdatedVersionMessage() : unreachableMessage();
    if (actions.showMessage) actions.showMessage(message, outdatedVersionTitle());
    if (actions.destroyMainWindow) actions.destroyMainWindow();
    return false;
  }
  if (actions.revealMainWindow) actions.revealMainWindow();
  return true;
}

}  // namespace pimsor::remote
