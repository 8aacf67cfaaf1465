/*
 * Maps each cause of failure (a package check's verdict, a download that did not begin, a list
 * that was not written) to a Refusal, and each Refusal to what the player reads. refusalText
 * returns UTF-8 literals, while noSpaceText builds GBK through gbk() with the missing amount
 * worked out. A cause with no refusal of its own falls to the generic failed, or to
 * listNotWritable for lists.
 */
#include "install/refusal.h"

namespace pimsor {

const char* refusalText(Refusal refusal) {
  switch (refusal) {
    case Refusal::failed:
      return "修改失败，请到官群反馈该问题。";
    case Refusal::damaged:
      return "皮肤包已损坏，请稍后重试。";
    case Refusal::expired:
      return "皮肤包已失效，请到官群反馈该问题。";
    case Refusal::unsupported:
      return "皮肤包的格式不受支持，请到官群反馈该问题。";
    case Refusal::tooLarge:
      return "皮肤包太大，无法使用。";
    case Refusal::noSpace:
      return "磁盘空间不足，请清理后重试。";
    case Refusal::listNotWritable:
      return "修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。";
    case Refusal::listUnrecognised:
      return "修改失败：无法识别 ClientZips.txt 的格式，请到官群反馈该问题。";
    case Refusal::listUnreadable:
      return "修改失败：无法读取 ClientZips.txt，请关闭游戏后重试。";
    case Refusal::listChanging:
      return "修改失败：ClientZips.txt 正在被游戏更新，请更新完成后重试。";
    case Refusal::listNotBackedUp:
      return "修改失败：无法备份 ClientZips.txt，请到官群反馈该问题。";
    case Refusal::network:
      return "网络不稳定，下载失败，请稍后重试。";
  }
  // Reached only by a value outside the enumerators, which gets the same generic text as failed.
  return "修改失败，请到官群反馈该问题。";
}

Text driveLetter(const Text& folder) {
  // Needs "X:" at the start, so "\\server\share" or a relative path gives empty.
  if (folder.size() < 2 || folder[1] != ':') return {};
  const char letter = folder[0];
  // A lower-case letter is raised: "c:\Skin" gives "C".
  if (letter >= 'a' && letter <= 'z') return Text(1, char(letter - 'a' + 'A'));
  return letter >= 'A' && letter <= 'Z' ? Text(1, letter) : Text();
}

Text noSpaceText(const SpaceShortfall& space) {
  // A shortfall of zero or less gives the plain noSpace text, with no amount.
  if (space.bytes <= 0) return gbk(refusalText(Refusal::noSpace));
  constexpr int64_t kMiB = int64_t(1) << 20;
  // Rounds up to a tenth of a MiB: 524288 bytes gives (5242880 + 1048575) / 1048576 = 5, so "0.5
  // MB"; a single byte still gives 1, so "0.1 MB".
  const int64_t tenths = (space.bytes * 10 + kMiB - 1) / kMiB;
  const Text amount = std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " MB";
  // Without a drive letter, the drive part is left out of the text.
  const Text where = space.drive.empty() ? Text() : space.drive + gbk(" 盘");
  return gbk("磁盘空间不足：") + where + gbk("还需要 ") + amount + gbk("，请清理后重试。");
}

Refusal refusalOf(zip::Verdict verdict) {
  using zip::Verdict;
  switch (verdict) {
    // A file without an end record that does not start like an archive either.
    case Verdict::notAnArchive:
      return Refusal::expired;
    case Verdict::cutShort:
    case Verdict::badDirectory:
    case Verdict::headerMismatch:
    case Verdict::badData:
      return Refusal::damaged;
    case Verdict::unsupported:
      return Refusal::unsupported;
    case Verdict::tooLarge:
      return Refusal::tooLarge;
    // The header asks only for verdicts that are not sound; these three get the generic failed.
    case Verdict::sound:
    case Verdict::unreadable:
    case Verdict::cancelled:
      break;
  }
  return Refusal::failed;
}

Refusal refusalOf(net::DownloadStart start) {
  switch (start) {
    case net::DownloadStart::aboveMaxPackage:
      return Refusal::tooLarge;
    case net::DownloadStart::aboveFreeSpace:
      return Refusal::noSpace;
    // A download that began, or failed for another reason, has no refusal of its own.
    case net::DownloadStart::began:
    case net::DownloadStart::emptyFile:
    case net::DownloadStart::refused:
    case net::DownloadStart::failed:
      break;
  }
  return Refusal::failed;
}

Refusal refusalOf(ListWrite write) {
  switch (write) {
    case ListWrite::unrecognised:
      return Refusal::listUnrecognised;
    case ListWrite::unreadable:
      return Refusal::listUnreadable;
    case ListWrite::changing:
      return Refusal::listChanging;
    case ListWrite::notBackedUp:
      return Refusal::listNotBackedUp;
    // These, and any value outside the enumerators, fall through to listNotWritable.
    case ListWrite::written:
    case ListWrite::notWritable:
      break;
  }
  return Refusal::listNotWritable;
}

}  // namespace pimsor
