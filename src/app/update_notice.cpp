#include <string>

#include "app/shell.h"
#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "browser/browser.h"
#include "install/client_zips.h"
#include "install/ini_record.h"
#include "install/restore.h"
#include "install/zip_check.h"
#include "net/deployment.h"
#include "program/champions.h"

namespace pimsor {

using namespace design;

namespace {

constexpr size_t kNamedInLine = 3;

Text skinName(const SkinChoice& skin) {
  return championName(skin.champion) + gbk(" 第 ") + std::to_string(skin.number + 1) +
         gbk(" 个皮肤");
}

// The recorded skins the list no longer names.
SkinList lostSkins(const Program& p) {
  SkinList lost = readIniRecord(p.paths);
  std::erase_if(lost, [&](const SkinChoice& s) {
    const SkinChoice* listed = skinOf(p.state.skinsInUse, s.champion);
    return listed && *listed == s;
  });
  return lost;
}

}  // namespace

void readSkinsInUse(Program& p) {
  adoptOlderPackages(localDisk(), p.paths, p.state.clientZipsPath, readIniRecord(p.paths));
  p.state.skinsInUse = skinsInList(localDisk(), {p.state.clientZipsPath, p.paths.skinFolder});
  p.changed(Change::skinsInUse);
}

Text skinsInUseLine(const SkinList& skins) {
  Text line = gbk("当前使用：");
  if (skins.empty()) return line + gbk("默认皮肤");
  for (size_t i = 0; i < skins.size() && i < kNamedInLine; ++i)
    line += (i ? gbk("、") : Text()) + skinName(skins[i]);
  if (skins.size() > kNamedInLine)
    line += gbk("等 ") + std::to_string(skins.size()) + gbk(" 个英雄的皮肤");
  return line;
}

void showSkinsInUse(Program& p) {
  p.c(透明标签_当前使用).setText(skinsInUseLine(p.state.skinsInUse));
  placeInUseMark(p);
}

Text updateNoticeText(const UpdateNotice& notice) {
  if (notice.lost.empty()) return {};
  Text whose = championName(notice.lost.front().champion);
  if (notice.lost.size() > 1)
    whose += gbk("等 ") + std::to_string(notice.lost.size()) + gbk(" 个英雄");
  return gbk("游戏更新后，") + whose +
         gbk(notice.reusable ? "的皮肤已失效。" : "的皮肤已失效，请重新选择。");
}

// The notice takes the advert box's place. Its button lies in a panel that
// is disabled to keep the advert box from taking input: the panel takes
// input only while the button is there.
void showUpdateNotice(Program& p) {
  const UpdateNotice& notice = p.state.updateNotice;
  const bool shown = !notice.lost.empty(), reusable = shown && notice.reusable;
  p.c(透明标签_失效提示).setText(updateNoticeText(notice));
  p.form.setVisible(透明标签_失效提示, shown);
  p.form.setVisible(编辑框_广告位, !shown);
  p.form.setVisible(图形按钮_重新使用, reusable);
  p.c(图片框_更新文档背景1).enable(reusable);
}

ReuseOffer::ReuseOffer(Program& p, Installer& installer) : p_(p), installer_(installer) {
  p.form.on(图形按钮_重新使用, form::Event::Click, [this] {
    if (p_.state.updateNotice.reusable) installer_.reapply(p_.state.updateNotice.lost);
  });
}

ReuseOffer::~ReuseOffer() {
  *alive_ = false;
  cancelled_ = true;
  if (check_.joinable()) check_.join();
}

void ReuseOffer::start() {
  if (check_.joinable()) return;  // once a run
  const SkinList lost = lostSkins(p_);
  if (lost.empty()) return;
  std::vector<Text> packages;
  for (const SkinChoice& s : lost) packages.push_back(p_.paths.package(s));
  // A package of gigabytes takes seconds to check: the window does not
  // wait for it, and the notice comes when the check is done.
  auto check = [this, packages, lost, alive = alive_] {
    bool anySound = false;
    try {
      for (const Text& package : packages) {
        if (cancelled_) break;
        anySound = anySound || (files::exists(package) &&
                                zip::checkFile(package, {deployment::maxInflatedBytes(),
                                                         &cancelled_}) == zip::Verdict::sound);
      }
    } catch (...) {
    }
    pump::post([this, lost, anySound, alive] {
      if (!*alive) return;
      // The player may have applied a skin meanwhile.
      if (lostSkins(p_) != lost) return;
      p_.state.updateNotice = {lost, anySound};
      p_.changed(Change::updateNotice);
    });
  };
  try {
    check_ = std::thread(check);
  } catch (...) {
    failures::record("start: cannot start a thread");
  }
}

}  // namespace pimsor
