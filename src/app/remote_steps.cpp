#include "app/remote_steps.h"

#include "app/shell.h"
#include "base/failures.h"
#include "browser/browser.h"
#include "remote/announcement.h"
#include "remote/catalogue.h"

namespace pimsor {

using namespace design;

void loadAnnouncementStep(Program& p) {
  remote::Announcement a = remote::loadAnnouncement();
  if (!a.versionFound)
    failures::record("start-up: no version read from " + remote::announcementUrl() +
                     (a.page.empty() ? " (no answer)" : " (no version markers)"));
  p.c(编辑框_更新文档).setText(a.text);
  remote::checkVersion(
      a.version(),
      {[&p](const Text& message, const Text& title) { p.form.messageBox(message, title); },
       [&p] { p.form.requestDestroy(); }, [&p] { revealMainWindow(p); }});
}

// Read once, when it arrives: every lookup after that searches its entries.
// A champion opened before it arrived gets its marks now.
void fetchCatalogueStep(Program& p) {
  p.model.setCatalogue(SkinCatalogue::parse(remote::fetchSkinCatalogue()));
}

void useRemoteSteps(Program& p) {
  p.steps.loadAnnouncement = loadAnnouncementStep;
  p.steps.fetchSkinCatalogue = fetchCatalogueStep;
}

}  // namespace pimsor
