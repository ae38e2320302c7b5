// Controller pages and the objects they show.
#include "platform/ui/controller.h"

#include <algorithm>

namespace dd::platform::ui {

Controller::Controller(std::string name, std::vector<std::string> pages) : name_(std::move(name)), pages_(std::move(pages)) {}

int Controller::PageIndex(std::string_view page) const {
  for (std::size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i] == page) return static_cast<int>(i);
  return -1;
}

std::string Controller::SelectedPage() const {
  return selected_ >= 0 && selected_ < static_cast<int>(pages_.size()) ? pages_[static_cast<std::size_t>(selected_)] : std::string();
}

// An unknown page gives index -1, which SetSelectedIndex refuses without touching the selection.
bool Controller::SetSelectedPage(std::string_view page) { return SetSelectedIndex(PageIndex(page)); }

bool Controller::SetSelectedIndex(int index) {
  if (index < 0 || index >= static_cast<int>(pages_.size())) return false;
  bool changed = index != selected_;
  selected_ = index;
  // Runs even when the page stays the same, so objects governed since the last call are brought
  // into line. It comes before the signal so that handlers find the new page already showing.
  Apply();
  if (changed) onChanged.Emit(selected_);
  return true;
}

void Controller::Govern(GameObject& obj, const std::vector<std::string>& pages) {
  Gear g;
  g.obj = obj.GetHandle();
  for (const auto& p : pages)
    if (int i = PageIndex(p); i >= 0) g.pages.push_back(i);
  // An object has one entry at most: governing it again replaces its pages. Its visibility does
  // not change until the next Apply, and with no known page it is then hidden.
  std::erase_if(gears_, [&obj](const Gear& e) { return e.obj.Get() == &obj; });
  gears_.push_back(std::move(g));
}

void Controller::Apply() {
  // Dropping destroyed objects first is what allows the loop below to use Get() without a null
  // check.
  std::erase_if(gears_, [](const Gear& g) { return !g.obj.IsAlive(); });
  for (const Gear& g : gears_)
    g.obj.Get()->SetActive(std::find(g.pages.begin(), g.pages.end(), selected_) != g.pages.end());
}

Controller& Controllers::Add(std::string name, std::vector<std::string> pages) {
  // Replacing a controller destroys the old one, so pointers to it from Get become invalid. The
  // others keep their addresses while the list grows.
  std::erase_if(list_, [&name](const auto& c) { return c->Name() == name; });
  list_.push_back(std::make_unique<Controller>(std::move(name), std::move(pages)));
  return *list_.back();
}

Controller* Controllers::Get(std::string_view name) const {
  for (const auto& c : list_)
    if (c->Name() == name) return c.get();
  return nullptr;
}

std::vector<std::string> Controllers::Names() const {
  std::vector<std::string> out;
  for (const auto& c : list_) out.push_back(c->Name());
  return out;
}

Controller* FindController(const GameObject& obj, std::string_view name) {
  const Controllers* cs = obj.GetComponent<Controllers>();
  return cs ? cs->Get(name) : nullptr;
}

}  // namespace dd::platform::ui
