// An ore block: hit points, damaged look, HP bar, and what breaking it gives.
#include "game/ore.h"

#include <cstdint>

#include "game/game_events.h"
#include "game/mine_manager.h"
#include "game/miner_debug.h"
#include "game/numeric.h"
#include "game/play_manager.h"
#include "game/run_links.h"
#include "game/save/db.h"

namespace dd::game {

// Builds a block and takes it from full hit points to its break. Create assembles the object and
// ends in Setup, which restores the hit points, look and counts; DecreaseHp applies each hit and
// hands over to Break once none are left. IsDestroied marks a broken block, so later hits do
// nothing and miners pass it over. The look follows the share of hit points left: above 60% large,
// above 30% medium, otherwise small, so 50 of 100 shows medium.
int Ore::SpriteIndexFor(int hp, int maxHp) {
  float h = static_cast<float>(hp);
  float m = static_cast<float>(maxHp);
  if (h > 0.6f * m) return OreLarge;
  if (h > 0.3f * m) return OreMedium;
  return OreSmall;
}

// The object name from the template decides this, so renaming the object changes what breaking it
// gives.
bool Ore::IsTreasureChest() const { return gameObject().Name() == Enum::TRASURECHEST_OBJNAME; }

Ore& Ore::Create(platform::World& world, const OreTemplate& tpl, platform::GameObject* parent, platform::Vec3 pos,
                 int maxHp) {
  platform::GameObject& obj = world.CreateObject(tpl.objectName, parent);
  obj.SetWorldPosition({pos.x, pos.y, 0.0f});
  obj.AddComponent<platform::SpriteRenderer>();

  platform::GameObject& hit = world.CreateObject("HitEF", &obj);
  auto& hitAnim = hit.AddComponent<platform::OneShotAnimation>();
  hitAnim.duration = 0.3;
  hit.SetActive(false);

  auto& slider = platform::ui::CreateWidget<platform::ui::Slider>(world, "HpSlider", &obj);
  auto& sliderTxt = platform::ui::CreateWidget<platform::ui::Text>(world, "HpSliderTxt", &slider.gameObject());

  Ore& ore = obj.AddComponent<Ore>();
  ore.OreType = tpl.oreType;
  ore.OreSprs = tpl.sprites;
  ore.spr = obj.GetComponentHandle<platform::SpriteRenderer>();
  ore.hitEF = hit.GetComponentHandle<platform::OneShotAnimation>();
  ore.HpSlider = slider.gameObject().GetComponentHandle<platform::ui::Slider>();
  ore.HpSliderTxt = sliderTxt.gameObject().GetComponentHandle<platform::ui::Text>();
  // Setup works through the handles stored above, so it comes last.
  ore.Setup(maxHp);
  return ore;
}

void Ore::Setup(int maxHp) {
  MaxHp = maxHp;
  colliderEnabled = true;
  if (auto* s = spr.Get()) {
    s->sprite = OreSprs[OreLarge];
    s->visible = true;
    // Lower blocks are drawn over higher ones.
    s->sortingOrder = -RoundHalfEven(gameObject().WorldPosition().y);
  }
  if (auto* bar = HpSlider.Get()) {
    bar->SetVisible(false);
    bar->SetValueWithoutNotify(1.0f);
  }
  Hp = MaxHp;
  if (auto* t = HpSliderTxt.Get()) t->SetText(std::to_string(MaxHp));
  // The shared CurTotalMiningCnt is not adjusted here, so Setup expects a block that no miner has
  // claimed.
  MiningCnt = 0;
  IsDestroied = false;
}

void Ore::DecreaseHp(int dmg, bool isNoSFX) {
  if (IsDestroied) return;
  // Subtracted in 64 bits and clamped, so a huge hit cannot wrap round to positive hit points.
  Hp = SaturateToInt(static_cast<std::int64_t>(Hp) - static_cast<std::int64_t>(dmg));
  platform::Vec3 pos = gameObject().WorldPosition();
  // Shows the full damage, even when fewer hit points were left.
  runlink::DamageNumber(pos, dmg);
  if (Hp > 0) {
    if (!isNoSFX) runlink::RandomSfx(runlink::SFX::Metal1SFX, runlink::SFX::Metal3SFX);
    if (auto* fx = hitEF.Get()) fx->Restart();
    if (auto* bar = HpSlider.Get())
      bar->SetValueWithoutNotify(MaxHp > 0 ? static_cast<float>(Hp) / static_cast<float>(MaxHp) : 0.0f);
    if (auto* t = HpSliderTxt.Get()) t->SetText(std::to_string(Hp));
    if (auto* s = spr.Get()) s->sprite = OreSprs[SpriteIndexFor(Hp, MaxHp)];
    return;
  }
  Break();
}

void Ore::Break() {
  // Set first, because the object may outlive this call and must no longer count as standing.
  IsDestroied = true;
  // Releases the claims of all miners on this block at once: a total of 7 with 3 of them here
  // drops to 4.
  if (MineManager* mnm = runlink::Mine()) mnm->CurTotalMiningCnt = SaturatingAdd(mnm->CurTotalMiningCnt, -MiningCnt);

  if (IsTreasureChest()) {
    runlink::Sfx(runlink::SFX::TreasureChestOrePickSFX);
    // One chest plus the bonus: an extra of 2 gives 3, added alike to tally and inventory.
    int k = SaturatingAdd(runlink::ExtraTreasureChest(), 1);
    if (PlayManager* pm = runlink::Play()) pm->AddTally(Enum::RWD::TREASURE_CHEST, k);
    if (StatusDB* stt = runlink::Status()) stt->SetInventoryItemVal(Enum::INV::TREASURE_CHEST, k);
    MinerDebug::Log("Treasure chest broken: show the chest effect");
    runlink::ChestAttraction();
  } else {
    runlink::Sfx(runlink::SFX::BrokenOreSFX);
  }
  // The fame missions and the ore proficiency count the break in their subscribers.
  if (auto* ev = runlink::Events()) ev->oreBroken.Emit(OreBroken{OreType, IsTreasureChest()});

  runlink::DropBonusItem();
  runlink::BreakEffect(ToInt(OreType), gameObject().WorldPosition());
  // Hidden at once, since the object itself may only go later in the frame.
  if (auto* s = spr.Get()) s->visible = false;
  colliderEnabled = false;
  if (auto* bar = HpSlider.Get()) bar->SetVisible(false);
  // Kept last: outside a frame the block is gone immediately, so no member may be used afterwards.
  world().Destroy(gameObject());
}

}  // namespace dd::game
