// The job's workflow as tables: the model's commands against fake ports,
// with no network and no window. Each row sets what the share service,
// the host, the package and the client's list do, and checks the status
// and refusal the player reads, the list's bytes and the files left.
#include <gtest/gtest.h>

#include <optional>

#include "base/failures.h"
#include "base/files.h"
#include "install/record.h"
#include "model/model.h"
#include "support/fake_ports.h"
#include "support/list_bytes.h"
#include "support/temp_dir.h"

using namespace pimsor;
using Resolve = test::FakeWorld::Resolve;
using End = test::FakeWorld::End;
using Start = net::DownloadStart;

namespace {

const SkinChoice ahri3{"Ahri", 3}, garen2{"Garen", 2};
const Bytes kPrevious = "previous list";
const Bytes kUtf16(
    "\xFF\xFE"
    "A\0z\0i\0r\0.\0z\0i\0p\0",
    18);

enum class List { ansi, notWritable, notAnsi, unreadable, changing };

// A client, a skin folder and a model over fake ports, all of a test's own.
struct Scene {
  Scene() : model(world.ports()) {
    model.paths.skinFolder = tmp.text("Skin");
    model.timing = {100, 200, 300};
    tmp.writeFile("client\\Game\\ClientZips.txt", kPrevious);
    model.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
    for (const char* id : {"Ahri3", "Garen2"})
      catalogue += Text(id) + "http://share/s/" + id + gbk("访问密码") + "code" + id + "\r\n";
    model.state.skinCatalogue = SkinCatalogue::parse(catalogue);
    failures::useFile(files::toNative(tmp.text("pimsor.log")));
    model.watch([this](Change what) {
      // Each status once: progress reports repeat the one shown.
      if (what == Change::job && (statuses.empty() || statuses.back() != model.state.job.status))
        statuses.push_back(model.state.job.status);
    });
  }
  ~Scene() {
    model.endJob(kStopWait);
    failures::useFile({});
  }

  void setList(List list) {
    const Text path = model.state.clientZipsPath;
    switch (list) {
      case List::ansi:
        break;
      case List::notWritable:
        world.disk.unwritable.insert(path);
        break;
      case List::notAnsi:
        files::writeAll(path, kUtf16);
        break;
      case List::unreadable:
        world.disk.unreadable.insert(path);
        break;
      case List::changing:
        // A patcher that rewrites it between every read and the replace.
        world.disk.beforeRead = [path](const Text& read, int n) {
          if (read == path) files::writeAll(path, kPrevious + std::to_string(n));
        };
        break;
    }
  }
  // A package in the skin folder; `ours`: the program's record holds it.
  void onDisk(const SkinChoice& skin, const Bytes& bytes, bool ours) {
    tmp.writeFile("Skin\\" + skin.id() + ".zip", bytes);
    if (!ours) return;
    Record record = loadRecord(world.disk, model.paths.skinFolder).value();
    record.addPackage({skin.id() + ".zip", static_cast<int64_t>(bytes.size()), "00"});
    EXPECT_TRUE(saveRecord(world.disk, model.paths.skinFolder, record));
  }
  // 使用皮肤 on a skin whose splash the preview shows.
  void use(const SkinChoice& skin, bool preview = true) {
    model.state.selectedSkin = skin;
    model.state.preview = preview ? Bytes("splash") : Bytes();
    model.use();
  }
  void settle() {
    EXPECT_TRUE(world.until([&] { return !model.busy(); }));
    world.runPosted();
  }
  Bytes list() const { return files::readAll(model.state.clientZipsPath); }
  Bytes listOf(const SkinList& skins) const {
    return test::listBytes({kPrevious}, skins, model.paths.skinFolder);
  }
  bool exists(const Text& path) const { return files::exists(path); }
  std::vector<Text> messages() {
    std::vector<Text> texts;
    while (auto box = model.takeMessage()) texts.push_back(box->text);
    return texts;
  }
  const JobState& job() const { return model.state.job; }

  test::TempDir tmp;
  test::FakeWorld world;
  Model model;
  Text catalogue;
  std::vector<JobStatus> statuses;
};

// 使用皮肤 of a skin the catalogue names: what is on the disk, the share
// service, the host, the package it sends and the list decide the end.
TEST(Workflow, UseEndsAsThePackageAndTheListDecide) {
  const Bytes sound = test::soundPackage("DATA/Ahri.dds");
  struct Row {
    const char* name;
    Bytes onDisk;  // empty: none
    bool ours;
    Resolve resolve;
    Start start;
    End end;
    Bytes downloaded;
    List list;
    JobStatus status;
    Refusal refusal;               // where it failed
    bool listed;                   // the list names the skin afterwards
    std::optional<Bytes> package;  // what the skin folder holds under its name
    int downloads;
    bool toldFailed;  // the resolver's "失败" box
  } rows[] = {
      {"downloaded",
       "",
       false,
       Resolve::address,
       Start::began,
       End::finished,
       sound,
       List::ansi,
       JobStatus::done,
       {},
       true,
       sound,
       1,
       false},
      {"ours on disk",
       sound,
       true,
       Resolve::noAddress,
       Start::failed,
       End::failed,
       "",
       List::ansi,
       JobStatus::done,
       {},
       true,
       sound,
       0,
       false},
      {"the player's, sound",
       sound,
       false,
       Resolve::noAddress,
       Start::failed,
       End::failed,
       "",
       List::ansi,
       JobStatus::done,
       {},
       true,
       sound,
       0,
       false},
      {"ours, damaged: fetched again",
       "cut",
       true,
       Resolve::address,
       Start::began,
       End::finished,
       sound,
       List::ansi,
       JobStatus::done,
       {},
       true,
       sound,
       1,
       false},
      {"the player's, unsound: never replaced", "<html>mine", false, Resolve::address, Start::began,
       End::finished, sound, List::ansi, JobStatus::failed, Refusal::expired, false, "<html>mine",
       0, false},
      {"no address", "", false, Resolve::noAddress, Start::began, End::finished, sound, List::ansi,
       JobStatus::failed, Refusal::failed, false, std::nullopt, 0, true},
      {"the start failed", "", false, Resolve::address, Start::failed, End::finished, sound,
       List::ansi, JobStatus::failed, Refusal::failed, false, std::nullopt, 1, false},
      {"above max_package_bytes", "", false, Resolve::address, Start::aboveMaxPackage,
       End::finished, sound, List::ansi, JobStatus::failed, Refusal::tooLarge, false, std::nullopt,
       1, false},
      {"above the free space", "", false, Resolve::address, Start::aboveFreeSpace, End::finished,
       sound, List::ansi, JobStatus::failed, Refusal::noSpace, false, std::nullopt, 1, false},
      {"an empty file", "", false, Resolve::address, Start::emptyFile, End::finished, sound,
       List::ansi, JobStatus::failed, Refusal::expired, false, std::nullopt, 1, false},
      {"a part failed every try", "", false, Resolve::address, Start::began, End::failed, sound,
       List::ansi, JobStatus::failed, Refusal::network, false, std::nullopt, 1, false},
      {"a web page", "", false, Resolve::address, Start::began, End::finished, "<html>expired",
       List::ansi, JobStatus::failed, Refusal::expired, false, std::nullopt, 1, false},
      {"cut short", "", false, Resolve::address, Start::began, End::finished, "cut", List::ansi,
       JobStatus::failed, Refusal::damaged, false, std::nullopt, 1, false},
      {"a method the game cannot read", "", false, Resolve::address, Start::began, End::finished,
       "method", List::ansi, JobStatus::failed, Refusal::unsupported, false, std::nullopt, 1,
       false},
      {"inflates too far", "", false, Resolve::address, Start::began, End::finished, "huge",
       List::ansi, JobStatus::failed, Refusal::tooLarge, false, std::nullopt, 1, false},
      {"list not writable: the download stays", "", false, Resolve::address, Start::began,
       End::finished, sound, List::notWritable, JobStatus::failed, Refusal::listNotWritable, false,
       sound, 1, false},
      {"list not ANSI", sound, true, Resolve::address, Start::began, End::finished, sound,
       List::notAnsi, JobStatus::failed, Refusal::listUnrecognised, false, sound, 0, false},
      {"list unreadable", sound, true, Resolve::address, Start::began, End::finished, sound,
       List::unreadable, JobStatus::failed, Refusal::listUnreadable, false, sound, 0, false},
      {"list kept changing", sound, true, Resolve::address, Start::began, End::finished, sound,
       List::changing, JobStatus::failed, Refusal::listChanging, false, sound, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    s.setList(row.list);
    const Bytes before = s.list();
    if (!row.onDisk.empty()) s.onDisk(ahri3, row.onDisk, row.ours);
    s.world.resolve = row.resolve;
    s.world.start = row.start;
    s.world.end = row.end;
    s.world.bytes = row.downloaded;
    s.use(ahri3);
    EXPECT_EQ(s.job().status, JobStatus::waiting);  // the rest comes from the job's thread
    s.settle();
    EXPECT_EQ(s.job().status, row.status);
    if (row.status == JobStatus::failed) {
      EXPECT_EQ(s.job().refusal, row.refusal);
      // The player is told how much to free, and nothing of it elsewhere.
      EXPECT_EQ(s.job().space.bytes, row.refusal == Refusal::noSpace ? s.world.shortfall : 0);
    }
    EXPECT_FALSE(s.model.busy());
    if (row.listed) {
      EXPECT_EQ(s.list(), s.listOf({ahri3}));
      EXPECT_EQ(s.model.state.skinsInUse, SkinList{ahri3});
      // Recorded, whoever put it there: a restore takes it.
      EXPECT_TRUE(loadRecord(s.world.disk, s.model.paths.skinFolder)->owns("Ahri3.zip"));
    } else if (row.list == List::changing) {
      EXPECT_EQ(s.list().find("Ahri3"), Bytes::npos);
    } else {
      EXPECT_EQ(s.list(), before);
      EXPECT_TRUE(s.model.state.skinsInUse.empty());
    }
    const Text package = s.model.paths.package(ahri3);
    EXPECT_EQ(s.exists(package), row.package.has_value());
    if (row.package) {
      EXPECT_EQ(files::readAll(package), *row.package);
    }
    EXPECT_FALSE(s.exists(package + ".part"));
    EXPECT_EQ(s.world.downloads, row.downloads);
    EXPECT_EQ(s.messages(), row.toldFailed ? std::vector<Text>{gbk("失败")} : std::vector<Text>{});
  }
}

// What is settled before any job starts: no picture, no share, the
// default look.
TEST(Workflow, UseWithoutAJob) {
  struct Row {
    const char* name;
    SkinChoice skin;
    bool preview;
    List list;
    JobStatus status;
    Refusal refusal;
    bool closes;  // the overlay closes by itself after the status pause
  } rows[] = {
      {"no picture", ahri3, false, List::ansi, JobStatus::noPicture, {}, false},
      {"not in the catalogue", {"Zed", 4}, true, List::ansi, JobStatus::notInCatalogue, {}, false},
      {"skin 0", {"Ahri", 0}, true, List::ansi, JobStatus::defaultRestored, {}, true},
      {"no skin selected", {}, true, List::ansi, JobStatus::defaultRestored, {}, true},
      {"skin 0, list not writable",
       {"Ahri", 0},
       true,
       List::notWritable,
       JobStatus::failed,
       Refusal::listNotWritable,
       false},
      {"skin 0, list not ANSI",
       {"Ahri", 0},
       true,
       List::notAnsi,
       JobStatus::failed,
       Refusal::listUnrecognised,
       false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    s.onDisk(garen2, test::soundPackage("DATA/Garen.dds"), true);
    s.onDisk({"Ahri", 5}, test::soundPackage("DATA/Ahri.dds"), true);
    files::writeAll(s.model.state.clientZipsPath, s.listOf({{"Ahri", 5}, garen2}));
    s.setList(row.list);
    const Bytes before = s.list();
    s.use(row.skin, row.preview);
    EXPECT_EQ(s.job().status, row.status);
    if (row.status == JobStatus::failed) {
      EXPECT_EQ(s.job().refusal, row.refusal);
      // The player is told how much to free, and nothing of it elsewhere.
      EXPECT_EQ(s.job().space.bytes, row.refusal == Refusal::noSpace ? s.world.shortfall : 0);
    }
    EXPECT_FALSE(s.model.busy());
    EXPECT_EQ(s.world.resolves, 0);
    // Only the champion's own line goes.
    EXPECT_EQ(s.list(), row.status == JobStatus::defaultRestored && !row.skin.champion.empty()
                            ? s.listOf({garen2})
                            : before);
    EXPECT_TRUE(s.exists(s.model.paths.package(garen2)));
    s.world.advance(s.model.timing.statusPauseMs);
    EXPECT_EQ(s.job().status, row.closes ? JobStatus::none : row.status);
  }
}

// The overlay says "修改完成" for its pause, then closes; a failure stays
// until the ×, which then only closes it.
TEST(Workflow, TheOverlayClosesAfterItsPause) {
  Scene s;
  s.use(ahri3);
  s.settle();
  EXPECT_EQ(s.statuses,
            (std::vector<JobStatus>{JobStatus::waiting, JobStatus::downloading, JobStatus::done}));
  s.world.advance(s.model.timing.doneHideMs - 1);
  EXPECT_EQ(s.job().status, JobStatus::done);
  s.world.advance(1);
  EXPECT_EQ(s.job().status, JobStatus::none);

  s.world.bytes = "cut";
  s.onDisk(ahri3, "cut", true);
  s.use(ahri3);
  s.settle();
  s.world.advance(60000);
  EXPECT_EQ(s.job().status, JobStatus::failed);
  s.model.cancel();
  EXPECT_EQ(s.job().status, JobStatus::none);
}

// The × while the share is resolved or the package downloads: the job
// stops, its partial file goes, the list stays, "已取消" shows for its pause;
// nothing of the job comes back, and the next use works.
TEST(Workflow, TheCrossCancelsAtEveryStep) {
  for (bool downloading : {false, true}) {
    SCOPED_TRACE(downloading ? "downloading" : "resolving");
    Scene s;
    s.world.resolve = downloading ? Resolve::address : Resolve::hangs;
    s.world.end = End::hangs;
    s.use(ahri3);
    ASSERT_TRUE(s.world.until([&] {
      return downloading ? s.job().status == JobStatus::downloading : s.world.resolves == 1;
    }));
    if (downloading) {
      EXPECT_TRUE(s.model.downloading());
    }
    s.model.cancel();
    EXPECT_EQ(s.job().status, JobStatus::cancelled);
    EXPECT_FALSE(s.model.busy());
    EXPECT_FALSE(s.model.downloading());
    s.world.advance(s.model.timing.cancelledHideMs);
    EXPECT_EQ(s.job().status, JobStatus::none);
    EXPECT_FALSE(s.exists(s.model.paths.package(ahri3) + ".part"));
    EXPECT_FALSE(s.exists(s.model.paths.package(ahri3)));
    EXPECT_EQ(s.list(), kPrevious);
    EXPECT_TRUE(s.messages().empty());

    s.world.resolve = Resolve::address;
    s.world.end = End::finished;
    s.use(ahri3);
    s.settle();
    EXPECT_EQ(s.job().status, JobStatus::done);
    EXPECT_EQ(s.list(), s.listOf({ahri3}));
  }
}

// One job at a time: a use while one runs changes nothing.
TEST(Workflow, ASecondUseWhileAJobRunsChangesNothing) {
  Scene s;
  s.world.end = End::hangs;
  s.use(ahri3);
  ASSERT_TRUE(s.world.until([&] { return s.job().status == JobStatus::downloading; }));
  s.use(garen2);
  s.world.runPosted();
  EXPECT_EQ(s.job().status, JobStatus::downloading);
  EXPECT_EQ(s.world.downloads, 1);
  EXPECT_FALSE(s.exists(s.model.paths.package(garen2) + ".part"));
  s.model.cancel();
}

// A share whose package the game cannot read gives the same package every
// time: the next use refuses at once and asks no service.
TEST(Workflow, AnUnsupportedShareIsRememberedForTheRun) {
  Scene s;
  s.world.bytes = "method";
  s.use(ahri3);
  s.settle();
  EXPECT_EQ(s.job().refusal, Refusal::unsupported);
  s.model.cancel();
  s.use(ahri3);
  EXPECT_FALSE(s.model.busy());
  EXPECT_EQ(s.job().status, JobStatus::failed);
  EXPECT_EQ(s.job().refusal, Refusal::unsupported);
  EXPECT_EQ(s.world.resolves, 1);
}

// 删除所有文件 asks first; only yes stops a job and restores. A list that
// cannot be written keeps every package, and the player reads why.
TEST(Workflow, RestoreAsksAndTheAnswerAndTheListDecide) {
  struct Row {
    const char* name;
    bool jobRuns;
    bool yes;
    List list;
    const char* message;  // UTF-8; null: none
    bool restored;
  } rows[] = {
      {"yes", false, true, List::ansi, "英雄联盟变成了新的一样", true},
      {"yes during a download", true, true, List::ansi, "英雄联盟变成了新的一样", true},
      {"no", false, false, List::ansi, nullptr, false},
      {"no during a download", true, false, List::ansi, nullptr, false},
      {"yes, list not writable", false, true, List::notWritable,
       "修改失败：无法写入 ClientZips.txt，请关闭游戏，并确认该文件不是只读的。", false},
      {"yes, list not ANSI", false, true, List::notAnsi,
       "修改失败：无法识别 ClientZips.txt 的格式，请到官群反馈该问题。", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Scene s;
    s.onDisk(garen2, test::soundPackage("DATA/Garen.dds"), true);
    s.use(garen2);
    s.settle();
    ensureMarkerFile(s.model.paths);
    s.setList(row.list);
    const Bytes before = s.list();
    if (row.jobRuns) {
      s.world.end = End::hangs;
      s.use(ahri3);
      ASSERT_TRUE(s.world.until([&] { return s.job().status == JobStatus::downloading; }));
    }
    s.model.restore();
    ASSERT_TRUE(s.model.question());
    EXPECT_EQ(s.model.question()->text,
              gbk("将删除 ") + s.model.paths.skinFolder +
                  gbk(" 里下载的全部皮肤包，并让客户端恢复默认文件。确定吗？"));
    EXPECT_EQ(s.model.question()->caption, gbk("提示"));
    EXPECT_TRUE(s.list() == before);  // nothing before the answer
    s.model.answer(row.yes);
    EXPECT_FALSE(s.model.question());
    EXPECT_EQ(s.model.busy(), row.jobRuns && !row.yes);
    EXPECT_EQ(s.messages(),
              row.message ? std::vector<Text>{gbk(row.message)} : std::vector<Text>{});
    EXPECT_EQ(s.exists(s.model.paths.package(garen2)), !row.restored);
    EXPECT_EQ(s.exists(s.model.paths.skinFolder), !row.restored);
    EXPECT_FALSE(s.exists(s.model.paths.package(ahri3) + ".part") && row.yes);
    if (row.restored) {
      EXPECT_EQ(s.list(), s.listOf({}));
      EXPECT_TRUE(s.model.state.skinsInUse.empty());
    } else {
      EXPECT_EQ(s.list(), before);
    }
    if (s.model.busy()) s.model.cancel();
  }
}

// 重新使用 lists every recorded package still sound, never downloading,
// and names those gone or damaged.
TEST(Workflow, ReuseListsWhatIsStillSound) {
  Scene s;
  s.onDisk(ahri3, test::soundPackage("DATA/Ahri.dds"), true);
  s.onDisk(garen2, "cut", true);
  s.model.state.updateNotice = {{ahri3, garen2, {"Zed", 1}}, true};
  s.model.reuse();
  s.settle();
  EXPECT_EQ(s.job().status, JobStatus::done);
  EXPECT_TRUE(s.job().listedAny);
  EXPECT_EQ(s.job().unavailable, (SkinList{garen2, {"Zed", 1}}));
  EXPECT_EQ(s.list(), s.listOf({ahri3}));
  EXPECT_TRUE(s.model.state.updateNotice.lost.empty());
  EXPECT_FALSE(s.exists(s.model.paths.package(garen2)));  // ours and damaged: gone
  EXPECT_EQ(s.world.resolves + s.world.downloads, 0);

  // Nothing left to list: the notice asks for a new choice instead.
  Scene t;
  t.model.state.updateNotice = {{garen2}, true};
  t.model.reuse();
  t.settle();
  EXPECT_FALSE(t.job().listedAny);
  EXPECT_FALSE(t.model.state.updateNotice.reusable);
  EXPECT_EQ(t.list(), kPrevious);
}

}  // namespace
