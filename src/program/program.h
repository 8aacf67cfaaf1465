#pragma once
// The program-wide state and the things every handler reaches: the main
// window's form, the folder the program keeps its files in, and the
// start-up steps that other subsystems provide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "form/form.h"
#include "program/machine.h"
#include "program/main_window_design.h"
#include "program/skin_catalogue.h"
#include "program/skin_choice.h"

namespace pimsor {

// What the status overlay tells of the installer's work.
enum class JobStatus {
  none,             // no overlay
  waiting,          // "请稍等": a check, a resolve or a probe under way
  noPicture,        // the preview holds no picture of the selected skin
  notInCatalogue,   // the catalogue has no share for it
  defaultRestored,  // the champion's skin 0: its line removed
  downloading,      // with `received` and `total`
  done,             // listed; with what it displaced and what was left out
  failed,           // with `refusal`
  cancelled,        // the × stopped it
};

// Why a use of a skin, 重新使用 or a restore did not succeed.
enum class Refusal {
  failed,            // a transfer or a step that failed for no reason of the package's
  damaged,           // a cut or damaged archive
  expired,           // no archive at all: an expired share answers with a web page
  unsupported,       // a compression method or an encryption the game cannot read
  tooLarge,          // above max_package_bytes, max_inflated_bytes or the free space
  listNotWritable,   // ClientZips.txt cannot be replaced
  listUnrecognised,  // ClientZips.txt is not ANSI text
  listUnreadable,    // ClientZips.txt is there but cannot be read
  listChanging,      // ClientZips.txt kept changing while it was written
  listNotBackedUp,   // the copy of ClientZips.txt made before the first change failed
  network,           // the download failed for the network: a part failed every try
};

// The installer's job as the window shows it.
struct JobState {
  JobStatus status = JobStatus::none;
  bool running = false;   // a job's thread or download is under way
  int64_t received = 0;   // bytes of the download
  int64_t total = 0;      // its size; 0 when unknown
  bool retrying = false;  // a part of the download is being tried again
  Refusal refusal = Refusal::failed;
  bool listedAny = false;  // done: a package was listed
  SkinList displaced;      // skins of other champions whose packages the new one overlaps
  SkinList unavailable;    // skins 重新使用 left out: their packages are gone or damaged
};

// After a game update rewrote the client's list: the skins it no longer
// names that ini.ini records. No notice while `lost` is empty.
struct UpdateNotice {
  SkinList lost;
  bool reusable = false;  // some of their packages are sound: 重新使用 is offered
};

// What is true, held in one place: the pages, the skin view and the overlay
// show it and pass clicks to it; no widget is read back for a value.
struct ProgramState {
  // The game client in use, where the list is written: the folder settled
  // at start or by 浏览, stored and shown on the settings page.
  Text clientDirectory;
  Text clientZipsPath;
  // What the path box says, as settled or typed: where pictures are looked
  // for. Typing there does not move the list.
  Text pictureFolder;
  Text championImageDir;
  Text currentChampion;
  int32_t thumbnailPage = 0;  // page n shows skins 7(n - 1) to 7n - 1
  int32_t splashCount = 0;
  int thumbnailsFilled = 0;   // thumbnails of the page shown that hold a portrait
  bool previewShown = false;  // the preview holds the selected skin's splash
  // The skin the preview and the marker show, which 使用皮肤 installs.
  SkinChoice selectedSkin;
  SkinCatalogue skinCatalogue;
  // What the client's list names, as read at start and after every write
  // of the list.
  SkinList skinsInUse;
  UpdateNotice updateNotice;
  JobState job;
};

// What a change of the state concerns, for the views that show it.
enum class Change { skinsInUse, updateNotice };

// Every path the program writes outside the client derives from the skin
// folder, "C:\Skin" in the product; tests point it at a folder of their own.
struct Paths {
  Text skinFolder = "C:\\Skin";
  Text iniFile() const { return skinFolder + "\\ini.ini"; }
  Text markerFile() const;
  Text package(const SkinChoice& skin) const { return packagePath(skinFolder, skin); }
};

// Creates the skin folder and writes the marker file when it is missing.
void ensureMarkerFile(const Paths& paths);

class Program;

// Start-up steps that live in other subsystems or need the platform; an
// empty step is skipped.
struct StartupSteps {
  std::function<void()> openWaitWindow;
  std::function<void()> closeWaitWindow;
  std::function<void()> startDressing;  // starts the button-dressing thread
  std::function<void()> attachShadow;
  std::function<void()> offerReuse;  // the skin an update undid, once the client is known
  std::function<void(Program&)> loadAnnouncement;  // ends in the version gate
  std::function<void(Program&)> fetchSkinCatalogue;
};

// The pauses the user sees after a status message; tests shorten them.
struct Timing {
  int statusPauseMs = 2500;    // a status shown before the overlay closes
  int doneHideMs = 2000;       // "修改完成" after a download
  int cancelledHideMs = 1500;  // "已取消" after the × stopped a download
  // How long start-up waits for the look for the game before it goes on
  // without it: a sleeping disk or share must not keep the window away.
  int gameLookMs = 3000;
};

class Program {
 public:
  // `machine` is where the game is looked for; tests give one in memory.
  explicit Program(form::Form& form, const Machine& machine = localMachine())
      : form(form), machine(machine) {}
  form::ControlRef c(design::Ctl id) { return form::ControlRef(form, id); }
  // Runs `handler` with this program when the control raises `event`.
  void bind(design::Ctl id, form::Event event, void (*handler)(Program&)) {
    form.on(id, event, [this, handler] { handler(*this); });
  }

  ProgramState state;
  form::Form& form;
  const Machine& machine;
  Paths paths;
  StartupSteps steps;
  Timing timing;
  // The views that show part of the state; each runs on every change.
  void watch(std::function<void(Change)> view) { views_.push_back(std::move(view)); }
  void changed(Change what) {
    for (const auto& view : views_) view(what);
  }

 private:
  std::vector<std::function<void(Change)>> views_;
};

}  // namespace pimsor
