#pragma once
// The program-wide state and the things every handler reaches: the main
// window's form, the folder the program keeps its files in, and the
// start-up steps that other subsystems provide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/text.h"
#include "form/form.h"
#include "program/machine.h"
#include "program/main_window_design.h"

namespace pimsor {

// A skin of a champion. Its id, "Ahri3", keys the catalogue and names the
// package.
struct SkinChoice {
  Text champion;   // empty before a champion is opened
  int number = 0;  // 0 is the champion's default look
  Text id() const { return champion + std::to_string(number); }
  bool operator==(const SkinChoice&) const = default;
};

struct ProgramState {
  // The game client in use: checked, stored and shown on the settings page.
  Text clientDirectory;
  Text championImageDir;
  Text currentChampion;
  // The skin the preview and the marker show, which 使用皮肤 installs.
  SkinChoice selectedSkin;
  Text clientZipsPath;
  Text skinCatalogue;
  int32_t thumbnailPage = 0;  // page n shows skins 7(n - 1) to 7n - 1
  int32_t splashCount = 0;
  // The skin whose package the client's list names, as read at start and
  // after every write of the list; none for the client's default look.
  std::optional<SkinChoice> skinInUse;
};

// Every path the program writes outside the client derives from the skin
// folder, "C:\Skin" in the product; tests point it at a folder of their own.
struct Paths {
  Text skinFolder = "C:\\Skin";
  Text iniFile() const { return skinFolder + "\\ini.ini"; }
  Text markerFile() const;
  Text package(const Text& skinId) const { return skinFolder + "\\" + skinId + ".zip"; }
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
  int statusPauseMs = 2500;  // a status shown before the overlay closes
  int doneHideMs = 2000;     // "修改完成" after a download
  int cancelledHideMs = 1500;  // "已取消" after the × stopped a download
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
  // Runs after every write of the client's list, so that what the window
  // shows of the skin in use follows the list; set by the app.
  std::function<void(Program&)> listWritten;
  // Whether the catalogue names a skin (by its id, "Ahri3"); set by the app.
  std::function<bool(const Text& skinId)> catalogueLists;
};

}  // namespace pimsor
