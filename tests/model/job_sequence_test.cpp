// Long random runs of the player's commands against fake ports that answer
// differently each time, with the invariants checked after every step:
// whatever happens, the list names only sound packages the record holds,
// the model's skins in use are what the list names, and no partial file
// outlives its job.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "base/failures.h"
#include "base/files.h"
#include "install/client_zips.h"
#include "install/record.h"
#include "model/model.h"
#include "support/fake_ports.h"
#include "support/temp_dir.h"

using namespace pimsor;

namespace {

const SkinChoice kSkins[] = {{"Ahri", 3}, {"Ahri", 5}, {"Garen", 2}, {"Ahri", 0}, {"Zed", 1}};
const SkinChoice kListable[] = {{"Ahri", 3}, {"Ahri", 5}, {"Garen", 2}, {"Zed", 1}};

struct Player {
  explicit Player(unsigned seed) : random(seed), model(world.ports()) {
    model.paths.skinFolder = tmp.text("Skin");
    tmp.writeFile("client\\Game\\ClientZips.txt", "Azir.zip\r\nAatrox.zip");
    model.state.clientZipsPath = tmp.text("client\\Game\\ClientZips.txt");
    Text catalogue;
    for (const char* id : {"Ahri3", "Ahri5", "Garen2"})
      catalogue += Text(id) + "http://share/s/" + id + gbk("访问密码") + "code" + id + "\r\n";
    model.state.skinCatalogue = SkinCatalogue::parse(catalogue);
    // The log, and the list's backups beside it, stay in the test's folder.
    failures::useFile(files::toNative(tmp.text("pimsor.log")));
  }
  ~Player() {
    model.endJob(kStopWait);
    failures::useFile({});
  }

  template <typename T, size_t n>
  const T& pick(const T (&options)[n]) {
    return options[std::uniform_int_distribution<size_t>(0, n - 1)(random)];
  }
  bool coin() { return std::bernoulli_distribution(0.5)(random); }

  // The world's next answers.
  void shuffleWorld() {
    using Resolve = test::FakeWorld::Resolve;
    using End = test::FakeWorld::End;
    world.resolve = pick({Resolve::address, Resolve::address, Resolve::noAddress});
    world.start = pick({net::DownloadStart::began, net::DownloadStart::began,
                        net::DownloadStart::failed, net::DownloadStart::aboveFreeSpace});
    world.end = pick({End::finished, End::finished, End::failed, End::hangs});
    world.bytes = pick({test::soundPackage("DATA/a.dds"), test::soundPackage("DATA/b.dds"),
                        Bytes("<html>"), Bytes("cut"), Bytes("method")});
  }

  void step() {
    shuffleWorld();
    const int what = std::uniform_int_distribution<int>(0, 7)(random);
    switch (what) {
      case 0:
      case 1:
      case 2:
        model.state.selectedSkin = pick(kSkins);
        model.state.preview = coin() ? Bytes("splash") : Bytes();
        model.use();
        break;
      case 3:
        model.cancel();
        break;
      case 4:
        model.restore();
        model.answer(coin());
        break;
      case 5:
        // What ini.ini records: skins the list named, never a default look.
        model.state.updateNotice = {{pick(kListable), pick(kListable)}, true};
        model.reuse();
        break;
      case 6:
        world.advance(std::uniform_int_distribution<int>(0, 3000)(random));
        break;
      case 7: {
        // The player's own file, sound or not, or damage to a package no
        // list names.
        const SkinChoice& skin = pick(kSkins);
        const SkinList listed =
            skinsInList(world.disk, {model.state.clientZipsPath, model.paths.skinFolder});
        if (!model.busy() && !skinOf(listed, skin.champion))
          tmp.writeFile("Skin\\" + skin.id() + ".zip", coin() ? "mine" : "sound:DATA/c.dds");
        break;
      }
    }
    // Until the job has ended or a download hangs.
    ASSERT_TRUE(world.until(
        [&] { return !model.busy() || model.state.job.status == JobStatus::downloading; }));
    while (model.takeMessage()) {
    }
  }

  void checkInvariants() {
    const ClientZipsFile list{model.state.clientZipsPath, model.paths.skinFolder};
    const SkinList listed = skinsInList(world.disk, list);
    EXPECT_EQ(model.state.skinsInUse, listed);
    const std::optional<Record> record = loadRecord(world.disk, model.paths.skinFolder);
    for (const SkinChoice& skin : listed) {
      EXPECT_EQ(test::fakeVerdict(model.paths.package(skin), nullptr), zip::Verdict::sound)
          << skin.id();
      EXPECT_TRUE(record && record->owns(packageName(skin))) << skin.id();
    }
    // Only one champion's skin per champion.
    for (size_t i = 0; i < listed.size(); ++i)
      for (size_t j = i + 1; j < listed.size(); ++j)
        EXPECT_NE(listed[i].champion, listed[j].champion);
    // The client's own lines stay.
    EXPECT_NE(files::readAll(model.state.clientZipsPath).find("Azir.zip"), Bytes::npos);
    if (model.busy()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(tmp.path() / "Skin", ec))
      EXPECT_NE(entry.path().extension(), ".part") << entry.path();
    EXPECT_NE(model.state.job.status, JobStatus::waiting);
    EXPECT_NE(model.state.job.status, JobStatus::downloading);
  }

  std::mt19937 random;
  test::TempDir tmp;
  test::FakeWorld world;
  Model model;
};

TEST(JobSequence, InvariantsHoldAfterEveryCommand) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    Player run(seed);
    for (int n = 0; n < 150 && !::testing::Test::HasFailure(); ++n) {
      SCOPED_TRACE(n);
      run.step();
      run.checkInvariants();
    }
  }
}

}  // namespace
