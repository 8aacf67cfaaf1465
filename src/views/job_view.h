#pragma once
// The job as the window shows it: 使用皮肤, 删除所有文件, the overlay's ×
// and 重新使用 become the model's commands; the overlay, the button's look,
// the message boxes and the question are drawn from the model.
#include <chrono>
#include <memory>

#include "views/program.h"

namespace pimsor {

class JobView {
 public:
  // Watches the model from now on.
  explicit JobView(Program& p);
  JobView(const JobView&) = delete;
  JobView& operator=(const JobView&) = delete;
  // Boxes posted and not yet shown are dropped, and so are reports.
  ~JobView() { *alive_ = false; }

  void bind();  // the four controls above

 private:
  void draw(Change what);
  // Shows the messages and the question waiting, from a posted task: a box
  // runs a loop of its own, which must never run inside the model's call.
  void postBoxes();
  void showBoxes();

  Program& p_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  bool boxesPosted_ = false;
};

}  // namespace pimsor
