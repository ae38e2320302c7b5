// Toasts on the top overlay layer, animated by the toolkit's tweens.
#include "account/login_tips.h"

#include <algorithm>

#include "framework/dialog.h"
#include "framework/dialog_widgets.h"
#include "framework/load_manager.h"
#include "platform/log.h"
#include "platform/ui/layout.h"
#include "platform/ui/package.h"
#include "platform/ui/tween.h"
#include "platform/ui/widgets.h"

namespace dd::account {

namespace ui = platform::ui;

namespace {

// The one list shared by both toast kinds, oldest first, so they count against the same limit of
// two. It holds handles because a toast's object is destroyed by its own animation while its entry
// may still be here.
std::vector<platform::Handle<platform::GameObject>>& Live() {
  static std::vector<platform::Handle<platform::GameObject>> list;
  return list;
}

// Drops entries whose object is gone, has lost its TipsData or has a tag other than 1. Code that
// counts or walks the list calls this first, since clearing a tag does not by itself remove the
// entry.
void Prune() {
  auto& l = Live();
  l.erase(std::remove_if(l.begin(), l.end(),
                         [](const auto& h) {
                           auto* o = h.Get();
                           TipsData* d = o ? o->template GetComponent<TipsData>() : nullptr;
                           return d == nullptr || d->tag != 1;
                         }),
          l.end());
}

ui::TweenSpec Tween(ui::TweenProperty property, float to, float duration, float delay = 0.0f,
                    ui::Easing easing = ui::Easing::Linear) {
  ui::TweenSpec t;
  t.property = property;
  t.to = to;
  t.duration = duration;
  t.delay = delay;
  t.easing = easing;
  t.unscaled = true;
  return t;
}

bool Show(const std::string& package, const std::string& component, const std::string& msg, float heightFraction) {
  framework::SDialogManager& dm = framework::SDialogManager::instance();
  platform::GameObject* root = dm.root();
  if (root == nullptr) return false;
  framework::STopUILayer* top = framework::STopUILayer::instance(*root);
  if (top == nullptr) return false;
  Prune();
  auto& live = Live();
  // Entries are added only below, one per call, so after this block at most one older toast is
  // left.
  if (live.size() >= 2) {
    // The newest live toast goes at once.
    platform::GameObject* newest = live.back().Get();
    // The entry leaves the list here, so the pushed-out toast stops counting before its fade has
    // ended.
    live.pop_back();
    if (newest != nullptr) {
      // Needs no null check: Prune has just kept only entries that have a TipsData.
      newest->GetComponent<TipsData>()->tag = 0;
      if (auto* t = newest->GetComponent<ui::Transitions>()) {
        t->Set("out", {Tween(ui::TweenProperty::Alpha, 0.0f, 0.1f)});
        auto h = newest->GetHandle();
        // The callback holds a handle instead of a pointer, because the object may already be gone
        // when the fade ends.
        t->Play("out", [h] {
          if (auto* o = h.Get()) o->GetWorld().Destroy(*o);
        });
      }
    }
  }
  platform::GameObject& layer = top->GetLayer("tips");
  platform::GameObject* tip = ui::CreateComponent(root->GetWorld(), package, component, &layer);
  if (tip == nullptr) {
    platform::Logger::Get().Error("tips", "no toast component " + package + "/" + component);
    return false;
  }
  if (auto* title = tip->FindDescendant("title"))
    if (auto* text = title->GetComponent<ui::Text>()) text->SetText(msg);
  tip->AddComponent<TipsData>();
  // Taken before the new toast is added, so it counts only the older ones: 0 or 1 here.
  const std::size_t n = live.size();
  live.push_back(tip->GetHandle());
  auto* w = ui::WidgetOf(*tip);
  if (w != nullptr) {
    w->touchable = false;
    w->opaque = false;
    w->rect = ui::Placement{};
    w->rect.anchorMin = w->rect.anchorMax = {0.5f, heightFraction};
    w->rect.pivot = {0.5f, 0.5f};
    w->rect.size = {480.0f, 60.0f};
    // Alpha 0 and the flat Y scale of 0.1 are the starting values from which the "show" tweens
    // bring the toast in.
    w->alpha = 0.0f;
    w->rect.scale = {1.0f, 0.1f};
  }
  // The first toast moves to -96 (-0.1 x 960); one shown while another is live moves to -96 + 20 =
  // -76, so the two do not end on the same spot.
  const float rise = -0.1f * 960.0f + static_cast<float>(std::min<std::size_t>(n, 15)) * 20.0f;
  auto& tr = tip->GetComponent<ui::Transitions>() ? *tip->GetComponent<ui::Transitions>() : tip->AddComponent<ui::Transitions>();
  // Timeline in seconds: fade in 0 to 0.1, unfold 0 to 0.2, move 0.3 to 1.5, fade out 1.5 to 1.7.
  // The last delay must stay equal to the end of the move, or the fade overlaps it.
  tr.Set("show", {Tween(ui::TweenProperty::Alpha, 1.0f, 0.1f), Tween(ui::TweenProperty::ScaleY, 1.0f, 0.2f, 0.0f, ui::Easing::OutBack),
                  Tween(ui::TweenProperty::Y, rise, 1.2f, 0.3f, ui::Easing::InOutSine), Tween(ui::TweenProperty::Alpha, 0.0f, 0.2f, 1.5f)});
  auto h = tip->GetHandle();
  tr.Play("show", [h] {
    if (auto* o = h.Get()) o->GetWorld().Destroy(*o);
  });
  // After a second it no longer counts as live.
  if (auto* d = tip->GetComponent<TipsData>()) {
    // The handle is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures would die with this temporary lambda at the first
    // suspension.
    d->StartRoutine([](platform::Handle<platform::GameObject> self) -> platform::Routine {
      co_await platform::WaitForSecondsRealtime(1.0);
      // The toast is still on screen for about 0.7 s after this, but a new one no longer pushes it
      // out.
      if (auto* o = self.Get())
        if (auto* data = o->GetComponent<TipsData>()) data->tag = 0;
      Prune();
    }(h));
  }
  return true;
}

}  // namespace

void LoginBigTips::ShowTips(const std::string& msg) { Show("UserLogin", TipsConst::TipsComponent, msg, 0.45f); }

std::vector<platform::GameObject*> LoginBigTips::LiveTips() {
  // The returned pointers are valid only until a toast is destroyed, so use them at once and do
  // not store them.
  Prune();
  std::vector<platform::GameObject*> out;
  for (const auto& h : Live())
    if (auto* o = h.Get()) out.push_back(o);
  return out;
}

bool BigTips::ShowTips(const std::string& msg) {
  const ui::Package* common = ui::PackageLibrary::Shared().Load(TipsConst::TipsPackage);
  // Checked before Show so that a missing package or component is logged here and no live toast is
  // pushed out for a toast that cannot be built.
  if (common == nullptr || !common->HasComponent(TipsConst::TipsComponent)) {
    platform::Logger::Get().Error("tips", "需要适配tips的路径");
    return false;
  }
  return Show(TipsConst::TipsPackage, TipsConst::TipsComponent, msg, TipsConst::TipsHeightPercent);
}

}  // namespace dd::account
