// Builds the skill screen, the run's skill HUD and the skill field effects, and wires the skill
// manager and controller to the hub.
#include "progression/skill_screens.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "game/game_hub.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/skill_controller.h"
#include "progression/skill_manager.h"

namespace dd::game {

namespace {

namespace sui = skill_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

constexpr const char* kPackage = "Skill";
constexpr double kWindowTweenSeconds = 0.3;
constexpr double kBannerTweenSeconds = 0.5;

// The prefix is shared by the nodes and by the row that holds them: adding an index gives
// "AttackSkillNode0", adding "s" gives "AttackSkillNodes". The row name must match the layout
// package.
const char* CatePrefix(SkillCate cate) {
  switch (cate) {
    case SkillCate::Attack: return "AttackSkillNode";
    case SkillCate::Buff: return "BuffSkillNode";
    case SkillCate::Skip: return "SkipSkillNode";
  }
  return "SkillNode";
}

// Each call adds another animation component, so call it once per object. The reference is
// returned for callers that want to adjust the animation further.
platform::OneShotAnimation& Animate(GameObject& o, double seconds, bool hideWhenDone) {
  auto& a = o.AddComponent<platform::OneShotAnimation>();
  a.duration = seconds;
  a.hideWhenDone = hideWhenDone;
  return a;
}

// The root limits the search, which matters for names that occur under several parents. A child
// that the layout does not contain is skipped.
void AnimateChild(World& w, const std::string& root, const std::string& name, double seconds, bool hideWhenDone) {
  if (GameObject* o = FindObjectUnder(w, root, name)) Animate(*o, seconds, hideWhenDone);
}

// A plain effect object the view draws while it is active (or while its tween plays).
GameObject& Effect(World& w, GameObject& parent, const std::string& name) {
  GameObject& o = w.CreateObject(name, &parent);
  // Starts inactive and carries no tween, so whoever switches it on must also switch it off.
  o.SetActive(false);
  return o;
}

// For effects of a fixed length. The tween is set to hide the object when it is done, so a user
// only has to start it.
void Tweened(World& w, GameObject& parent, const std::string& name, double seconds) {
  GameObject& o = w.CreateObject(name, &parent);
  Animate(o, seconds, true);
  o.SetActive(false);
}

void BuildSkillWindow(World& w) {
  GameObject* window = CreateScreen(w, kPackage, sui::kSkillWindow);
  // Stopping here also leaves out the menu button, which would have no window to open.
  if (window == nullptr) return;
  Animate(*window, kWindowTweenSeconds, false);
  // The window is inactive from here on, so the lookups by name, including those in
  // SkillManager::Awake, have to reach inactive objects.
  window->SetActive(false);
  // The node rows are made from the node template, named as the manager looks them up.
  for (SkillCate cate : {SkillCate::Attack, SkillCate::Buff, SkillCate::Skip}) {
    const std::string rowName = std::string(CatePrefix(cate)) + "s";
    GameObject* row = window->FindDescendant(rowName);
    auto* list = row ? row->GetComponent<ui::List>() : nullptr;
    // A row missing from the layout, or one that is not a list, costs only that tree its nodes.
    // The other trees are still built.
    if (list == nullptr) continue;
    for (int i = 0; i < kSkillNodeCnt; ++i)
      if (GameObject* node = list->AddItem()) node->SetName(sui::NodeName(cate, i));
  }
  AnimateChild(w, sui::kSkillWindow, sui::kSkillLearnEF, 0.8, true);
  // The menu entry sits on the menu's board (or on the window when the scene has no menu).
  GameObject* menu = w.FindAny(presentation_ui::kMenuPopUp);
  // The menu has to exist before this runs for the button to land on it.
  ui::CreateWidget<ui::Button>(w, sui::kMenuSkillBtn, menu ? menu : window).label = "Skills";
}

void BuildSkillHud(World& w) {
  // This lookup may give null, which is passed on to CreateScreen as the parent.
  GameObject* hud = w.FindAny("PlayHUD");
  GameObject* root = CreateScreen(w, kPackage, "SkillHUD", hud);
  if (root == nullptr) return;
  for (int g = 0; g < kSkillGradeCnt; ++g) {
    const std::string name = sui::GradeIntroName(g);
    // The bar and the character are not hidden when their tween ends, because the banner must stay
    // readable after the slide. It goes away as a whole when its window is hidden.
    AnimateChild(w, name, sui::kGradeIntroMsgBar, kBannerTweenSeconds, false);
    AnimateChild(w, name, sui::kGradeIntroChara, kBannerTweenSeconds, false);
    // Each grade's banner wears the grade's colour.
    const ui::Color c = sui::GradeColor(g);
    if (auto* bar = FindUnder<ui::Panel>(w, name, sui::kGradeIntroMsgBar)) {
      bar->style.border = c;
      bar->style.borderWidth = 3.0f;
      // A quarter of the grade colour at 85% opacity gives a dark ground for the bright border and
      // title. Grade 5, for example, turns 1.0, 0.28, 0.25 into 0.25, 0.07, 0.0625.
      bar->style.fill = {c.r * 0.25f, c.g * 0.25f, c.b * 0.25f, 0.85f};
    }
    if (auto* t = FindUnder<ui::Text>(w, name, sui::kGradeIntroTitleTxt)) t->color = c;
    if (auto* img = FindUnder<ui::Image>(w, name, sui::kGradeIntroChara)) img->color = c;
  }
  if (GameObject* o = root->FindDescendant(sui::kAllClearBonusBanner)) Animate(*o, kBannerTweenSeconds, false);
  // Unlike the banners, the two loss texts hide themselves, and they use the same length as the
  // matching bursts in BuildSkillEffects so that both end together.
  for (const char* name : {sui::kSkipTimerLossTxt, sui::kSkipCoolTimeLossTxt})
    if (GameObject* o = root->FindDescendant(name)) Animate(*o, sui::kLossTextSeconds, true);
}

// Effects whose length depends on the skill are made with Effect, and those with a set length with
// Tweened. The dark fade, the emitter and the chest shower share one constant, so changing it
// changes all three.
void BuildSkillEffects(World& w) {
  GameObject& fx = w.CreateObject(sui::kSkillEffects);
  Tweened(w, fx, sui::kSkillCameraShake, sui::kCameraShakeSeconds);
  for (int g = 0; g < kSkillGradeCnt; ++g) Effect(w, fx, sui::EarthQuakeEFName(g));
  Effect(w, fx, sui::kMeteoEF);
  Tweened(w, fx, sui::kMeteoStrikeEF, sui::kMeteoStrikeSeconds);
  Tweened(w, fx, sui::kSkipDarkFade, sui::kSkipDarkFadeSeconds);
  Tweened(w, fx, sui::kSkipEmitter, sui::kSkipDarkFadeSeconds);
  for (int g = 0; g < kSkillGradeCnt; ++g) Effect(w, fx, sui::SkipPortalEFName(g));
  Tweened(w, fx, sui::kSkipFallIn, sui::kSkipFallInSeconds);
  Tweened(w, fx, sui::kSkipChestShowerEF, sui::kSkipDarkFadeSeconds);
  Tweened(w, fx, sui::kSkipTimerLossEF, sui::kLossTextSeconds);
  Tweened(w, fx, sui::kSkipCoolTimeLossEF, sui::kLossTextSeconds);
}

// An empty handle stands for a missing object, so callers need only one check, on Get.
template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

namespace skill_ui {

// SkillManager::BindNodes looks the nodes up with this same function, so a change of scheme here
// reaches both sides.
std::string NodeName(SkillCate cate, int idx) { return CatePrefix(cate) + std::to_string(idx); }

const char* CateIconSprite(SkillCate cate) {
  switch (cate) {
    case SkillCate::Attack: return "skill_attack";
    case SkillCate::Buff: return "skill_buff";
    case SkillCate::Skip: return "skill_skip";
  }
  return "";
}

platform::ui::Color GradeColor(int grade) {
  // The table is sized by the grade count. If that count grows, the added entries compile without
  // a colour of their own until they are filled in.
  static constexpr std::array<platform::ui::Color, kSkillGradeCnt> kColors{{
      {0.93f, 0.93f, 0.89f, 1.0f}, {0.38f, 0.86f, 0.47f, 1.0f}, {0.35f, 0.59f, 1.0f, 1.0f},
      {0.73f, 0.43f, 1.0f, 1.0f},  {1.0f, 0.64f, 0.19f, 1.0f},  {1.0f, 0.28f, 0.25f, 1.0f},
  }};
  // Clamped, so -1 uses the first colour and 9 the last instead of reading outside the table.
  return kColors[static_cast<std::size_t>(std::clamp(grade, 0, kSkillGradeCnt - 1))];
}

std::string GradeIntroName(int grade) { return "SkillGradeIntro" + std::to_string(grade); }
std::string EarthQuakeEFName(int grade) { return "EarthQuakeEF" + std::to_string(grade); }
std::string SkipPortalEFName(int grade) { return "SkipPortalEF" + std::to_string(grade); }

}  // namespace skill_ui

// Must run before SkillManager::Awake, which binds to these objects by name and does not search
// again later.
void BuildSkillWidgets(World& world) {
  BuildSkillWindow(world);
  BuildSkillHud(world);
  BuildSkillEffects(world);
}

void AttachSkills(GM& gm) {
  // The hub gets both handles even if one of them is empty. The events and bonuses are connected
  // only when both components exist.
  gm.skm = ManagerHandle<SkillManager>(gm.world(), "SkillManager");
  gm.skc = ManagerHandle<SkillController>(gm.world(), "SkillController");
  SkillController* skc = gm.skc.Get();
  SkillManager* skm = gm.skm.Get();
  if (skc == nullptr || skm == nullptr) return;
  const auto c = gm.skc;
  // The run's skills start with a run outside the challenge mine and end with any run.
  gm.events.runStarted.Subscribe(*skc, [c](const RunStart& run) {
    // The handle is resolved at every event, so an event that arrives after the controller is gone
    // is ignored.
    if (SkillController* s = c.Get(); s != nullptr && !run.challenge) s->ActiveSkill();
  });
  gm.events.runEnded.Subscribe(*skc, [c](const RunEnd&) {
    if (SkillController* s = c.Get()) s->StopActiveSkill();
  });
  gm.events.nextFloorStarted.Subscribe(*skc, [c](int) {
    if (SkillController* s = c.Get()) s->OnNextFloorStarted();
  });
  // The buff raises the totals while it lasts.
  const auto m = gm.skm;
  // The hub is given functions instead of numbers. Each query reads the buff state, grade and tree
  // level of that moment, so nothing has to be added or removed when the buff starts or ends.
  gm.bonuses.Add(*skm, Bonus::MoveSpeedPer, [m] {
    const SkillManager* s = m.Get();
    return s ? s->buffSkill.ExtraMoveSpeedPer() : 0.0f;
  });
  gm.bonuses.Add(*skm, Bonus::AttackSpeedPer, [m] {
    const SkillManager* s = m.Get();
    return s ? s->buffSkill.ExtraAttackSpeedPer() : 0.0f;
  });
  gm.bonuses.Add(*skm, Bonus::AttackPer, [m] {
    const SkillManager* s = m.Get();
    return s ? s->buffSkill.ExtraAttackPer() : 0.0f;
  });
}

std::string SkillsFiredLine() {
  // GM::_ is null when no hub is live, so it is tested before the controller handle is read.
  const SkillController* skc = GM::_ ? GM::_->skc.Get() : nullptr;
  if (skc == nullptr) return "skills fired: none (no skill controller)";
  const int a = skc->FiredCount(SkillCate::Attack), b = skc->FiredCount(SkillCate::Buff),
            s = skc->FiredCount(SkillCate::Skip);
  char line[256];
  // snprintf cuts the text at the buffer size instead of writing past it. The two casts make the
  // arguments match %lld whatever integer type the controller returns.
  std::snprintf(line, sizeof line,
                "skills fired: %d (attack %d, buff %d, skip %d); earthquakes %d, floors skipped %lld, run seconds "
                "spent on skips %lld",
                a + b + s, a, b, s, skc->Earthquakes(), static_cast<long long>(skc->FloorsSkipped()),
                static_cast<long long>(skc->SecondsSpentBySkips()));
  return line;
}

}  // namespace dd::game
