#include "net/deployment.h"
#include "net/http_request.h"
#include "net/page_fetch.h"
#include "remote/announcement.h"

namespace pimsor::remote {

std::string homePageUrl() {
  return "http://" + deployment::homePageHost();
}

std::string announcementUrl() {
  return "http://" + deployment::announcementHost() + std::string(kAnnouncementPath);
}

Announcement loadAnnouncement() {
  return loadAnnouncement(homePageUrl(), announcementUrl());
}

Announcement loadAnnouncement(const std::string& homeUrl, const std::string& pageUrl) {
  // The home page is only visited (it may set cookies the site expects);
  // its answer and any failure are of no interest.
  httpRequest({.url = homeUrl});
  return readAnnouncement(fetchPage({.url = pageUrl}).body);
}

}  // namespace pimsor::remote
