#include <string>

#include "app/shell.h"
#include "base/event_pump.h"
#include "base/failures.h"
#include "base/files.h"
#include "browser/browser.h"
#include "browser/champions.h"
#include "install/skin_in_use.h"
#include "install/zip_check.h"
#include "net/deployment.h"

namespace pimsor {

using namespace design;

namespace {

std::optional<SkinChoice> recordedSkin(const Program& p) {
  return skinOfPackageId(recordedSkinId(p.paths));
}

void hideNotice(Program& p) {
  p.c(图片框_更新文档背景1).enable(false);
  p.c(图形按钮_重新使用).hide();
  p.c(透明标签_失效提示).hide();
  p.c(编辑框_广告位).show();
}

}  // namespace

void showSkinInUse(Program& p) {
  p.state.skinInUse = skinOfPackageId(listedSkinId(p));
  Text line = gbk("当前使用：");
  if (const auto& skin = p.state.skinInUse)
    line += championName(skin->champion) + gbk(" 第 ") + std::to_string(skin->number + 1) +
            gbk(" 个皮肤");
  else
    line += gbk("默认皮肤");
  p.c(透明标签_当前使用).setText(line);
  placeInUseMark(p);
}

void onListWritten(Program& p) {
  showSkinInUse(p);
  // Whatever was written answers the notice: the recorded skin is in use
  // again, or another one or the default look was chosen since.
  if (p.c(透明标签_失效提示).visible()) {
    auto recorded = recordedSkin(p);
    if (!recorded || recorded == p.state.skinInUse) hideNotice(p);
  }
}

ReuseOffer::ReuseOffer(Program& p, Installer& installer) : p_(p), installer_(installer) {
  p.form.on(图形按钮_重新使用, form::Event::Click, [this] {
    if (!offered_) return;
    // Gone or damaged since start: nothing to list, and nothing to offer.
    installer_.reapply(*offered_, [this, skin = *offered_] {
      offered_.reset();
      show(skin, false);
    });
  });
}

// The notice takes the advert box's place. Its button lies in a panel that
// is disabled to keep the advert box from taking input: the panel takes
// input only while the button is there.
void ReuseOffer::show(const SkinChoice& skin, bool sound) {
  if (sound) offered_ = skin;
  p_.c(编辑框_广告位).hide();
  p_.c(透明标签_失效提示)
      .setText(gbk("游戏更新后，") + championName(skin.champion) +
               gbk(sound ? "的皮肤已失效。" : "的皮肤已失效，请重新选择。"));
  p_.c(透明标签_失效提示).show();
  p_.form.setVisible(图形按钮_重新使用, sound);
  p_.c(图片框_更新文档背景1).enable(sound);
}

ReuseOffer::~ReuseOffer() {
  *alive_ = false;
  cancelled_ = true;
  if (check_.joinable()) check_.join();
}

void ReuseOffer::start() {
  if (check_.joinable()) return;  // once a run
  auto recorded = recordedSkin(p_);
  if (!recorded || recorded == p_.state.skinInUse) return;
  Text package = p_.paths.package(recorded->id());
  // A package of gigabytes takes seconds to check: the window does not
  // wait for it, and the notice comes when the check is done.
  auto check = [this, package, skin = *recorded, alive = alive_] {
    bool sound = false;
    try {
      sound = files::exists(package) &&
              zip::checkFile(package, {deployment::maxInflatedBytes(), &cancelled_}) ==
                  zip::Verdict::sound;
    } catch (...) {
    }
    pump::post([this, skin, sound, alive] {
      if (!*alive) return;
      // The player may have applied a skin meanwhile.
      if (recordedSkin(p_) == skin && p_.state.skinInUse != skin) show(skin, sound);
    });
  };
  try {
    check_ = std::thread(check);
  } catch (...) {
    failures::record("start: cannot start a thread");
  }
}

}  // namespace pimsor
