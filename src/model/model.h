#pragma once
// What is true, held in one place, and the commands that change it. The
// views show it and turn the player's clicks into its commands; no widget
// is read back for a value. Every change is reported through one observer.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/text.h"
#include "model/ports.h"
#include "program/skin_catalogue.h"
#include "program/skin_choice.h"
#include "program/state.h"

namespace pimsor {

// What the installer's job is at, as the status overlay tells it.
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

// The installer's job.
struct JobState {
  JobStatus status = JobStatus::none;
  int64_t received = 0;   // bytes of the download
  int64_t total = 0;      // its size; 0 when unknown
  bool retrying = false;  // a part of the download is being tried again
  Refusal refusal = Refusal::failed;
  SpaceShortfall space;    // failed for noSpace: what the drive lacks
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

struct ProgramState {
  // The game client in use, where the list is written: the folder settled
  // at start or by 浏览, stored and shown on the settings page.
  Text clientDirectory;
  Text clientZipsPath;
  // Where pictures are looked for: the client folder as settled, or what
  // the player typed in the path box. Typing there does not move the list.
  Text pictureFolder;
  // The champion list's search: the text typed and the item it finds, -1
  // for none.
  Text searchText;
  int searchFound = 0;
  // The champion page: the champion opened, its pictures' folder, the page
  // of thumbnails shown and the skins counted up to it.
  Text championImageDir;
  Text currentChampion;
  int32_t thumbnailPage = 0;  // page n shows skins 7(n - 1) to 7n - 1
  int32_t splashCount = 0;
  // The page's portraits, in the thumbnails' order: a portrait that cannot
  // be read leaves no gap.
  std::vector<Bytes> thumbnails;
  int thumbnailsFilled() const { return static_cast<int>(thumbnails.size()); }
  int selectedThumbnail = 0;  // 1 to 7; 0 before a champion is opened
  Bytes preview;              // the selected skin's splash
  bool previewShown() const { return !preview.empty(); }
  // The skin the preview and the marker show, which 使用皮肤 installs.
  SkinChoice selectedSkin;
  SkinCatalogue skinCatalogue;
  // What the client's list names, as read at start and by every write of
  // the list.
  SkinList skinsInUse;
  UpdateNotice updateNotice;
  JobState job;
};

// What a change concerns, for the views that show it.
enum class Change {
  clientFolder,    // the client in use, and where pictures are looked for
  catalogue,       // the catalogue arrived
  search,          // the search's text or what it found
  championOpened,  // a champion was opened: the skin view replaces the list
  thumbnails,      // the page of thumbnails, its count and paging
  selectedSkin,    // the selected thumbnail and its preview
  skinsInUse,
  updateNotice,
  overlayOpened,  // a job's overlay opens: the window as it looks now goes behind it
  job,
  message,   // a message waits to be shown (takeMessage)
  question,  // a yes/no question waits for an answer
};

// A message box or a question, in the player's words (GBK).
struct Box {
  Text text;
  Text caption;
};

// How long a restore and the program's end wait for a download to stop.
inline constexpr std::chrono::milliseconds kStopWait{5000};
// How long the overlay's × waits for a job to end before it lets the job
// end by itself: a stop reaches every request within about that.
inline constexpr std::chrono::milliseconds kCancelWait{1000};

// Thumbnail pages: seven skins each.
constexpr int kThumbnailsPerPage = 7;
int pageCount(int skins);  // at least 1
int firstSkinOfPage(int page);
// The splash picture of skin n of the champion opened.
Text splashPath(const ProgramState& s, int n);

class JobRunner;
class ReuseCheck;

class Model {
 public:
  explicit Model(Ports ports = realPorts());
  ~Model();
  Model(const Model&) = delete;
  Model& operator=(const Model&) = delete;

  ProgramState state;
  Paths paths;
  Timing timing;
  const Ports ports;

  // The views that show part of the state; each runs on every change, in
  // the order they came. A view may watch from inside a report.
  void watch(std::function<void(Change)> view) { views_.push_back(std::move(view)); }
  void changed(Change what) {
    for (size_t i = 0; i < views_.size(); ++i) views_[i](what);
  }

  // The client folder chosen at start or by 浏览: the list follows it at
  // once, and pictures are looked for there.
  void chooseClientFolder(const Text& folder);
  // What the path box says: where pictures are looked for; the list stays.
  void typePictureFolder(const Text& text);
  void setCatalogue(SkinCatalogue catalogue);

  // The champion page. search: what the search box says now; enterSearch
  // opens what it found; openChampion: an item of the champion list.
  void search(const Text& text);
  void enterSearch();
  void openChampion(int index);
  void selectThumbnail(int k);  // k = 1 to 7; an empty slot is a stray click
  void nextPage();
  void previousPage();

  // 使用皮肤: lists the selected skin's package, downloading it first
  // where the skin folder lacks a sound one. One job runs at a time: a use
  // while one runs changes nothing.
  void use();
  // The overlay's ×: stops the job under way and says so for a moment;
  // otherwise closes the overlay.
  void cancel();
  // 删除所有文件: asks first (`question`); answer(true) stops a job,
  // takes the program's lines out of every recorded list and deletes the
  // program's files.
  void restore();
  void answer(bool yes);
  // 重新使用: lists the skins an update undid again, never downloading.
  void reuse();
  // Lists these skins' packages again, as 使用皮肤 lists one already
  // there; a package gone or damaged meanwhile is left out and named.
  void reapply(const SkinList& skins);

  // Reads what the client's list names, taking over an older version's
  // packages first: when the client folder is settled or changed.
  void readSkinsInUse();
  // At start: the skins ini.ini records that the list no longer names get
  // a notice, once their packages are checked (off the GUI thread).
  void checkLostSkins();

  // Cancels the job under way and waits at most `limit` for its threads
  // to end; then deletes its partial file and forgets it. ClientZips.txt
  // is not touched. True when no job runs any more.
  bool endJob(std::chrono::milliseconds limit);
  bool busy() const;
  // Whether a download runs, the job's or one still ending after a ×.
  bool downloading() const;

  // The question waiting for an answer, if any.
  const std::optional<Box>& question() const { return question_; }
  // The next message to show, taken off the queue.
  std::optional<Box> takeMessage();
  void tell(Box message);
  void ask(Box question);

 private:
  void probePortraits();
  void select(int k);
  void showPage(int page);

  std::vector<std::function<void(Change)>> views_;
  std::deque<Box> messages_;
  std::optional<Box> question_;
  std::unique_ptr<JobRunner> runner_;
  std::unique_ptr<ReuseCheck> reuseCheck_;
};

}  // namespace pimsor
