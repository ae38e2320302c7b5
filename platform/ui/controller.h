// Controllers: a named state of a component with named pages. Each page shows its own set of
// children (a tab bar's panes, a dialog's login and register forms); selecting a page shows
// the children listed for it and hides the other governed ones.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/scene.h"
#include "platform/signal.h"

namespace dd::platform::ui {

class Controller {
 public:
  Controller(std::string name, std::vector<std::string> pages);

  const std::string& Name() const { return name_; }
  const std::vector<std::string>& Pages() const { return pages_; }
  int PageIndex(std::string_view page) const;
  int SelectedIndex() const { return selected_; }
  // "" when the controller has no pages.
  std::string SelectedPage() const;

  // Select a page and apply it; an unknown page or index is refused. The change handlers run
  // only when the page changes.
  bool SetSelectedPage(std::string_view page);
  bool SetSelectedIndex(int index);

  // `obj` is shown on the given pages only (unknown pages are ignored).
  void Govern(GameObject& obj, const std::vector<std::string>& pages);
  // Shows and hides the governed objects for the selected page.
  void Apply();

  // The new page index.
  Signal<int> onChanged;

 private:
  struct Gear {
    Handle<GameObject> obj;
    std::vector<int> pages;
  };
  std::string name_;
  std::vector<std::string> pages_;
  int selected_ = 0;
  std::vector<Gear> gears_;
};

// The controllers of a component, on its root object.
class Controllers : public Component {
 public:
  // Adds (or replaces) a controller.
  Controller& Add(std::string name, std::vector<std::string> pages);
  Controller* Get(std::string_view name) const;
  std::vector<std::string> Names() const;

 private:
  std::vector<std::unique_ptr<Controller>> list_;
};

// The named controller on `obj`, or null.
Controller* FindController(const GameObject& obj, std::string_view name);

}  // namespace dd::platform::ui
