// The start-up fetches against the local service emulator, natively
// (libcurl) and under Wine (WinInet). The emulator is started by the
// remote_emulator CTest fixture.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "base/files.h"
#include "net/deployment.h"
#include "remote/announcement.h"
#include "remote/catalogue.h"
#include "remote/codec.h"
#include "support/fixture_emulator.h"

using namespace pimsor;
using namespace pimsor::remote;

namespace {

// A loopback URL for one of the emulator's services. The port comes from its ports file and is 0
// when the emulator is down.
Text at(const char* service, const Text& path) {
  return "http://127.0.0.1:" + std::to_string(test::servicePort(service)) + path;
}

// The whole request log; tests note its size first and keep only what was added after.
Text emulatorLog() {
  return files::readAll(test::emulatorFile("log.jsonl"));
}

// A share whose link points at the emulator's share service under `id`. Link and code are
// scrambled with fixed keys, in the field order SetUp writes out.
CatalogueShare shareOf(const Text& id, const Text& code) {
  return {scrambleText(at("share", "/" + id), "Lk4z"), "Lk4z", scrambleText(code, "Cd#8pQ2w"),
          "Cd#8pQ2w"};
}

class Fetch : public ::testing::Test {
 protected:
  // An ASSERT here stops the test before it talks to a port of 0.
  void SetUp() override {
    ASSERT_NE(test::servicePort("share"), 0) << "the emulator is not running";
    // The program finds the share service, and the catalogue share, through
    // its deployment file.
    CatalogueShare share = shareOf("c0cat", "k9q2");
    // The default fetchSkinCatalogue() reads this file, so every test gets the emulator's "c0cat"
    // share with code "k9q2". Lines end in CR LF.
    files::replaceAtomically(deployment::executableFolder() + "\\deployment.ini",
                    "[deployment]\r\nshare_host=127.0.0.1:" + std::to_string(test::servicePort("share")) +
                        "\r\ncatalogue_link=" + share.linkScrambled + "\r\ncatalogue_link_key=" +
                        share.linkKey + "\r\ncatalogue_code=" + share.codeScrambled +
                        "\r\ncatalogue_code_key=" + share.codeKey + "\r\n");
  }
};

}  // namespace

TEST_F(Fetch, AnnouncementAfterTheHomePage) {
  const size_t logBefore = emulatorLog().size();
  Announcement a =
      loadAnnouncement(at("home", ""), at("announcement", std::string(kAnnouncementPath)));
  EXPECT_EQ(a.version(), "0.1");
  EXPECT_EQ(a.text, gbk("公告：第一行\r\n第二行"));
  EXPECT_NE(a.page.find(gbk("版本公告")), Text::npos);  // the raw UTF-8 part, converted too

  const Text log = emulatorLog().substr(logBefore);
  const size_t home = log.find("\"service\": \"home\"");
  // The announcement page's own path. Its log entry must come after the home page's entry.
  const size_t page = log.find("\"path\": \"/nd.jsp?id=5&_np=2_307\"");
  ASSERT_NE(home, Text::npos);
  ASSERT_NE(page, Text::npos);
  EXPECT_LT(home, page);
}

TEST_F(Fetch, AnnouncementUnreachable) {
  // Port 1 on the loopback refuses at once: nothing fetched, no version.
  Announcement a =
      loadAnnouncement("http://127.0.0.1:1", "http://127.0.0.1:1/nd.jsp?id=5&_np=2_307");
  EXPECT_EQ(a.version(), std::nullopt);
  EXPECT_EQ(a.text, "");
}

TEST_F(Fetch, CatalogueThroughTheShare) {
  const size_t logBefore = emulatorLog().size();
  const Bytes file = files::readAll(test::emulatorFile("files/catalogue.txt"));
  // The served file holds a NUL, and the catalogue is expected to end just before it.
  ASSERT_NE(file.find('\0'), Bytes::npos);
  EXPECT_EQ(fetchSkinCatalogue(), file.substr(0, file.find('\0')));  // the deployment's share

  const Text log = emulatorLog().substr(logBefore);
  // The share flow is checked by its requests: password check, download link, then the file
  // itself.
  EXPECT_NE(log.find("share/verifyPassword"), Text::npos);
  EXPECT_NE(log.find("share/downloadfile/"), Text::npos);
  EXPECT_NE(log.find("\"path\": \"/files/catalogue.txt\""), Text::npos);
}

TEST_F(Fetch, CatalogueFailuresLeaveItEmpty) {
  CatalogueShare wrongKey = shareOf("c0cat", "k9q2");
  // The scrambled link is still correct, but its key differs in the case of one letter, so the
  // link cannot be unscrambled.
  wrongKey.linkKey = "Lk4Z";
  EXPECT_EQ(fetchSkinCatalogue(wrongKey), "");
  EXPECT_EQ(fetchSkinCatalogue(shareOf("c0cat", "wrong")), "");
  // Share ids the emulator answers without a download address, or not at all.
  EXPECT_EQ(fetchSkinCatalogue(shareOf("c0nourl", "k9q2")), "");
  EXPECT_EQ(fetchSkinCatalogue(shareOf("c0missing", "k9q2")), "");
}

TEST_F(Fetch, FreshGetReportsFailuresAsEmpty) {
  // Unlike the catalogue fetch, fetchFresh returns the whole body, NUL included.
  EXPECT_EQ(fetchFresh(at("packages", "/files/catalogue.txt")),
            files::readAll(test::emulatorFile("files/catalogue.txt")));
  EXPECT_EQ(fetchFresh(at("packages", "/files/catalogue.txt?fault=not_found")), "");
  EXPECT_EQ(fetchFresh(at("packages", "/files/nothing-here.txt")), "");
  // Port 1 refuses the connection. Both this and an empty URL give an empty string, not an error.
  EXPECT_EQ(fetchFresh("http://127.0.0.1:1/x"), "");
  EXPECT_EQ(fetchFresh(""), "");
}
