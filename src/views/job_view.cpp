#include "views/job_view.h"

#include "views/overlay.h"

namespace pimsor {

using namespace design;

JobView::JobView(Program& p) : p_(p) {
  // The model may outlive the view: a report after the view went is not
  // drawn.
  p.watch([this, alive = alive_](Change what) {
    if (*alive) draw(what);
  });
}

void JobView::bind() {
  Model& m = p_.model;
  p_.form.on(图形按钮_使用皮肤, form::Event::Click, [&m] { m.use(); });
  p_.form.on(超级按钮_恢复默认, form::Event::Click, [&m] { m.restore(); });
  p_.form.on(透明标签_关闭, form::Event::LeftDown, [&m] { m.cancel(); });
  p_.form.on(图形按钮_重新使用, form::Event::Click, [&m] { m.reuse(); });
}

void JobView::draw(Change what) {
  switch (what) {
    case Change::overlayOpened:
      makeBlurredBackdrop(p_);
      return;
    case Change::job: {
      const JobState& job = p_.state.job;
      // The button comes back up once its job has ended or its download
      // shows its progress.
      if (!p_.model.busy() || job.status == JobStatus::downloading)
        p_.form.setChecked(图形按钮_使用皮肤, false);
      showJob(p_);
      return;
    }
    case Change::message:
    case Change::question:
      postBoxes();
      return;
    default:
      return;
  }
}

void JobView::postBoxes() {
  if (boxesPosted_) return;
  boxesPosted_ = true;
  p_.model.ports.post([this, alive = alive_] {
    if (!*alive) return;
    boxesPosted_ = false;
    showBoxes();
  });
}

void JobView::showBoxes() {
  Model& m = p_.model;
  for (;;) {
    if (std::optional<Box> message = m.takeMessage()) {
      p_.form.messageBox(message->text, message->caption);
      continue;
    }
    if (const std::optional<Box>& question = m.question()) {
      const Box asked = *question;
      m.answer(p_.form.askYesNo(asked.text, asked.caption));
      continue;
    }
    return;
  }
}

}  // namespace pimsor
