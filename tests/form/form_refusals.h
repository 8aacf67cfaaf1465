#pragma once
// What the real window refuses, as one table for both forms: each row puts
// the window into a state and tries one thing that a user or a handler
// does. The in-memory form must refuse exactly what the Win32 form
// refuses, or a native test can pass on behaviour the program lacks.
#include <vector>

#include "form/form.h"
#include "views/main_window_design.h"

namespace pimsor::test {

enum class Attempt {
  Mouse,      // a press and release of the left button over the control
  Focus,      // setFocus on the control
  PressEnter  // Enter on the champion list, which has the focus
};

struct FormRefusal {
  const char* what;
  void (*arrange)(form::Form&);
  Attempt attempt;
  design::Ctl target;
  form::Event event;  // what a Mouse attempt raises when it gets through
  bool refused;
};

inline void showSettingsPage(form::Form& f) {
  f.setVisible(design::图片框_首页, false);
  f.setVisible(design::图片框_设置, true);
}

inline void showSkinView(form::Form& f) {
  f.setVisible(design::图片框_首页, false);
  f.setVisible(design::图片框_选择英雄, true);
  f.setVisible(design::超级列表框_皮肤, false);
  f.setVisible(design::图片框_选择皮肤, true);
}

inline void showChampionList(form::Form& f) {
  f.setVisible(design::图片框_首页, false);
  f.setVisible(design::图片框_选择英雄, true);
  f.setVisible(design::图片框_选择皮肤, false);
}

inline const std::vector<FormRefusal>& formRefusals() {
  using namespace design;
  using form::Event;
  using form::Form;
  static const std::vector<FormRefusal> rows{
      {"focus to a child of the minimised window", [](Form& f) { f.minimise(); }, Attempt::Focus,
       编辑框_搜索英雄, Event::Click, true},
      {"focus to a disabled control",
       [](Form& f) {
         showSettingsPage(f);
         f.setEnabled(超级按钮_浏览, false);
       },
       Attempt::Focus, 超级按钮_浏览, Event::Click, true},
      {"focus to a control on a disabled panel", [](Form&) {}, Attempt::Focus, 编辑框_广告位,
       Event::Click, true},
      {"focus to an enabled control", [](Form&) {}, Attempt::Focus, 编辑框_搜索英雄, Event::Click,
       false},
      {"focus to a hidden control", [](Form&) {}, Attempt::Focus, 超级按钮_返回, Event::Click,
       false},

      {"a click on a disabled button",
       [](Form& f) {
         showSettingsPage(f);
         f.setEnabled(超级按钮_浏览, false);
       },
       Attempt::Mouse, 超级按钮_浏览, Event::Click, true},
      {"a click on a hidden button", showChampionList, Attempt::Mouse, 超级按钮_返回, Event::Click,
       true},
      {"a click on a button of a hidden page", [](Form&) {}, Attempt::Mouse, 图形按钮_使用皮肤,
       Event::Click, true},
      {"a click on a thumbnail of a hidden view", showChampionList, Attempt::Mouse,
       图片框_小图片框2, Event::LeftUp, true},
      {"a click on a disabled thumbnail",
       [](Form& f) {
         showSkinView(f);
         f.setEnabled(图片框_小图片框2, false);
       },
       Attempt::Mouse, 图片框_小图片框2, Event::LeftUp, true},
      {"a click in the minimised window", [](Form& f) { f.minimise(); }, Attempt::Mouse,
       图形按钮_设置, Event::Click, true},
      {"a click on a shown, enabled button", showSettingsPage, Attempt::Mouse, 超级按钮_浏览,
       Event::Click, false},
      {"a click on a shown thumbnail", showSkinView, Attempt::Mouse, 图片框_小图片框2,
       Event::LeftUp, false},

      {"Enter on the list with nothing selected", showChampionList, Attempt::PressEnter,
       超级列表框_皮肤, Event::ItemActivated, true},
      {"Enter on the list with an item selected",
       [](Form& f) {
         showChampionList(f);
         f.selectItem(超级列表框_皮肤, 3);
       },
       Attempt::PressEnter, 超级列表框_皮肤, Event::ItemActivated, false},
  };
  return rows;
}

}  // namespace pimsor::test
