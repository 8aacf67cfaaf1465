#pragma once
// The main window as the views see it: its form, the model it shows, and
// the start-up steps that other subsystems provide.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <memory>

#include "base/text.h"
#include "form/form.h"
#include "model/model.h"
#include "program/machine.h"
#include "views/main_window_design.h"

namespace pimsor {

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

class Program {
 public:
  // `machine` is where the game is looked for; tests give one in memory.
  // Without a model of its own the program makes one with the real ports.
  explicit Program(form::Form& form, const Machine& machine = localMachine())
      : Program(form, *new Model, machine, true) {}
  Program(form::Form& form, Model& model, const Machine& machine = localMachine())
      : Program(form, model, machine, false) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  form::ControlRef c(design::Ctl id) { return form::ControlRef(form, id); }
  // Runs `handler` with this program when the control raises `event`.
  void bind(design::Ctl id, form::Event event, void (*handler)(Program&)) {
    form.on(id, event, [this, handler] { handler(*this); });
  }

 private:
  Program(form::Form& form, Model& model, const Machine& machine, bool owned)
      : owned_(owned ? &model : nullptr),
        model(model),
        state(model.state),
        paths(model.paths),
        timing(model.timing),
        form(form),
        machine(machine) {}
  std::unique_ptr<Model> owned_;

 public:
  Model& model;
  ProgramState& state;
  Paths& paths;
  Timing& timing;
  form::Form& form;
  const Machine& machine;
  StartupSteps steps;
  void watch(std::function<void(Change)> view) { model.watch(std::move(view)); }
  void changed(Change what) { model.changed(what); }
};

}  // namespace pimsor
