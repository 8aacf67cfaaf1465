#pragma once
// The announcement page read at start-up and the version gate. The page
// carries the published version and the text shown on the home page; a
// version other than the program's own ends the program.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/text.h"
#include "pimsor_version.h"

namespace pimsor::remote {

// The version the announcement must publish; the version resource says the
// same, both from the project version.
inline constexpr std::string_view kProgramVersion = PIMSOR_VERSION;
inline constexpr std::string_view kAnnouncementPath = "/nd.jsp?id=5&_np=2_307";

struct Announcement {
  Text page;              // announcementPage: the whole page, decoded
  Text publishedVersion;  // between "[Current version]" and "[Current version/]"
  Text text;              // announcementText: between "[Content]" and "[Content/]"
  // The page carries both version markers. Without them nothing was read:
  // the site did not answer, or answered with an error page.
  bool versionFound = false;
  std::optional<Text> version() const {
    return versionFound ? std::optional<Text>(publishedVersion) : std::nullopt;
  }
};

// The addresses, from the deployment's host names.
std::string homePageUrl();
std::string announcementUrl();

// Requests the home page (answer ignored), fetches the announcement page and
// reads it. Runs on the GUI thread; the page fetch handles pending events.
Announcement loadAnnouncement();
Announcement loadAnnouncement(const std::string& homeUrl, const std::string& pageUrl);

// Decodes a fetched page and cuts the two values out of it.
Announcement readAnnouncement(const Text& fetchedPage);

// Percent escapes undone ("+" stays), then UTF-8 to a program text.
Text decodePageText(const Text& page);

// What the gate does to the windows; the shell supplies them.
struct VersionGateActions {
  std::function<void(const Text& message, const Text& title)> showMessage;  // modal, OK only
  std::function<void()> destroyMainWindow;
  std::function<void()> revealMainWindow;
};

Text outdatedVersionMessage();
Text unreachableMessage();
Text outdatedVersionTitle();

// No version read (the page could not be fetched or lacks the markers)
// shows the connection message; a version other than "0.1" (byte for byte,
// empty included) the outdated message. Either then destroys the main
// window; otherwise the main window is revealed. Returns whether the
// version was accepted.
bool checkVersion(const std::optional<Text>& publishedVersion, const VersionGateActions& actions);

}  // namespace pimsor::remote
