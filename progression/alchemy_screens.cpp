// Builds the mushroom dictionary, alchemy and transcend screens and the home-scene decorations,
// and wires their managers into the game scene.
#include "progression/alchemy_screens.h"

#include <array>

#include "game/game_hub.h"
#include "game/item_catalogue.h"
#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/alchemy_manager.h"
#include "progression/mushroom_manager.h"
#include "progression/progression_screens.h"
#include "progression/transcend_manager.h"

namespace dd::game {

namespace {

namespace aui = alchemy_ui;
namespace pui = progression_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;
using Cate = Enum::ALCHEMY_CATE;

// Creates a window from a layout package, gives it its opening tween and leaves it inactive.
// hideWhenDone is off so that the window stays up after the tween. Returns null when CreateScreen
// gives no object, and each builder below then stops before adding anything.
GameObject* Window(World& w, const char* package, const char* name) {
  GameObject* o = CreateScreen(w, package, name);
  if (o == nullptr) return nullptr;
  auto& tween = o->AddComponent<platform::OneShotAnimation>();
  tween.duration = pui::kWindowTweenSeconds;
  tween.hideWhenDone = false;
  o->SetActive(false);
  return o;
}

// Adds the button that opens a screen. Without the menu pop-up the button goes under `fallback`,
// the screen's own window, so an entry with that name exists either way.
GameObject& MenuEntry(World& w, const char* name, GameObject& fallback) {
  GameObject* menu = w.FindAny(pui::kMenuPopUp);
  return ui::CreateWidget<ui::Button>(w, name, menu ? menu : &fallback).gameObject();
}

// Gives a text its localised text when the scene starts (the lookup is in place by then).
class LocalizedText : public platform::Component {
 public:
  // LocalizeLater fills this right after adding the component, before Start reads it.
  std::string key;

 protected:
  // Works on a text, a button, or an object that has both; with neither it does nothing.
  void Start() override {
    if (auto* t = gameObject().GetComponent<ui::Text>()) t->SetText(Localize(key));
    if (auto* b = gameObject().GetComponent<ui::Button>()) b->label = Localize(key);
  }
};

// Accepts null, so that callers can pass the result of a widget search unchecked.
void LocalizeLater(GameObject* o, std::string key) {
  if (o != nullptr) o->AddComponent<LocalizedText>().key = std::move(key);
}

void BuildMushroomScreen(World& w) {
  GameObject* window = Window(w, "Mushroom", aui::kMushroomWindow);
  if (window == nullptr) return;
  GameObject& entry = MenuEntry(w, aui::kMenuMushroomBtn, *window);
  // The alert dot is a child of the menu entry. It is renamed because the layout's name is the
  // general "AlertDot", and it starts hidden until the manager decides otherwise.
  if (GameObject* dot = CreateScreen(w, "Progression", "AlertDot", &entry)) {
    dot->SetName(aui::kMushroomAlertRedDot);
    dot->SetActive(false);
  }
  LocalizeLater(window->FindDescendant("MushLockTxt"), "UI_UnlockMushroomDicMsg");
}

// The label under a recipe's icon: what it makes.
std::string RecipeLabelKey(Cate cate, int i) {
  // The recipe index is an offset into the INV enum: material 2 is MAT1 + 2, consumable 2 is
  // ORE_TICKET + 2, and exchange item 2 is INV value 2 itself. The recipes of a category must
  // therefore stay in the order of the enum.
  switch (cate) {
    case Cate::MATERIAL: return std::string(InvNameKey(static_cast<Enum::INV>(ToInt(Enum::INV::MAT1) + i)));
    case Cate::CONSUME_ITEM: return std::string(InvNameKey(static_cast<Enum::INV>(ToInt(Enum::INV::ORE_TICKET) + i)));
    case Cate::EXCHANGE: return std::string(InvNameKey(static_cast<Enum::INV>(i)));
    case Cate::DECORATION: break;
  }
  // Decorations are not inventory items, so they leave the switch and take their name from
  // DecoName.
  return DecoName(i);
}

// `i` is used as an index without a check, so it must be below Count(cate), as it is in the loop
// of BuildAlchemyScreen.
std::string RecipeSprite(const AlchemyRecipes& r, Cate cate, int i) {
  const auto k = static_cast<std::size_t>(i);
  switch (cate) {
    case Cate::MATERIAL: return r.materialData[k].sprite;
    case Cate::CONSUME_ITEM: return r.consumeItemData[k].sprite;
    case Cate::EXCHANGE: return r.exchangeItemData[k].sprite;
    case Cate::DECORATION: break;
  }
  return r.decoItemData[k].sprite;
}

void BuildAlchemyScreen(World& w) {
  GameObject* window = Window(w, "Alchemy", aui::kAlchemyWindow);
  if (window == nullptr) return;
  MenuEntry(w, aui::kMenuAlchemyBtn, *window);
  const AlchemyRecipes& recipes = AlchemyRecipeTable();
  for (int c = 0; c < AlchemyManager::kCateCnt; ++c) {
    GameObject* o = window->FindDescendant(aui::CategoryListName(c));
    auto* list = o ? o->GetComponent<ui::List>() : nullptr;
    // A category whose list is absent from the layout is skipped; the others are still filled.
    if (list == nullptr) continue;
    for (int i = 0; i < recipes.Count(static_cast<Cate>(c)); ++i) {
      GameObject* item = list->AddItem();
      if (item == nullptr) continue;
      // The name carries both category and recipe: recipe 3 of category 1 becomes
      // "AlchemyItem1_3". That keeps equal indices in different categories apart.
      item->SetName(aui::ItemBtnName(c, i));
      if (GameObject* img = item->FindDescendant(aui::kItemImg))
        if (auto* im = img->GetComponent<ui::Image>()) im->sprite = RecipeSprite(recipes, static_cast<Cate>(c), i);
      LocalizeLater(item->FindDescendant(aui::kItemTxt), RecipeLabelKey(static_cast<Cate>(c), i));
    }
  }

  // The decorations stand in the home scene, each hidden until it is made (their pictures are
  // registered by the windowed app: a headless game draws nothing).
  GameObject* home = w.FindAny("HomeWindow");
  // Without a home scene the alchemy window above is still complete; only the decorations are left
  // out.
  if (home == nullptr) return;
  GameObject* layer = CreateScreen(w, "Alchemy", aui::kHomeDecoLayer, home);
  if (layer == nullptr) return;
  for (int id = 0; id < Enum::DECO_CNT; ++id)
    if (GameObject* d = layer->FindDescendant(aui::HomeDecoName(id))) {
      if (auto* im = d->GetComponent<ui::Image>()) im->sprite = DecoSprite(id);
      d->SetActive(false);
    }
}

// Adds one row for each entry of TranscendManager::RowDefs, so the rows and their titles follow
// that table and not the layout.
void BuildTranscendScreen(World& w) {
  GameObject* window = Window(w, "Transcend", aui::kTranscendWindow);
  if (window == nullptr) return;
  MenuEntry(w, aui::kMenuTranscendBtn, *window);
  GameObject* o = window->FindDescendant("TranscendRows");
  auto* rows = o ? o->GetComponent<ui::List>() : nullptr;
  if (rows != nullptr)
    for (const auto& d : TranscendManager::RowDefs())
      if (GameObject* row = rows->AddItem()) {
        row->SetName(d.rowName);
        LocalizeLater(row->FindChild(pui::kTitleTxt), d.titleKey);
      }
  LocalizeLater(window->FindDescendant("TranscendLockTxt"), "UI_UnlockTranscendMsg");
}

// Gives an empty handle when no object has that name, which the caller tests through Get().
template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

// The windows come first because the managers look their widgets up by name when they wake; a
// manager created earlier would find none.
void BuildAlchemyScreens(World& world) {
  BuildMushroomScreen(world);
  BuildAlchemyScreen(world);
  BuildTranscendScreen(world);
  world.CreateObject("MushroomManager").AddComponent<MushroomManager>();
  world.CreateObject("AlchemyManager").AddComponent<AlchemyManager>();
  world.CreateObject("TranscendManager").AddComponent<TranscendManager>();
}

// Must run after BuildAlchemyScreens, since the managers are found by object name. A manager that
// is not found leaves its handle empty, and its subscriptions or bonuses are not registered.
void AttachAlchemyScreens(GM& gm) {
  gm.mrm = ManagerHandle<MushroomManager>(gm.world(), "MushroomManager");
  gm.acm = ManagerHandle<AlchemyManager>(gm.world(), "AlchemyManager");
  gm.tsm = ManagerHandle<TranscendManager>(gm.world(), "TranscendManager");
  if (MushroomManager* mrm = gm.mrm.Get()) {
    // Rewards granted and runs ended: the dot follows the mushrooms.
    gm.events.itemsChanged.Subscribe(*mrm, [h = gm.mrm] {
      if (auto* m = h.Get()) m->UpdateAlertRedDotUI();
    });
  }
  if (AlchemyManager* acm = gm.acm.Get()) {
    // One provider per decoration: int totals truncate each decoration's value on its own.
    for (int id = 0; id < Enum::DECO_CNT; ++id)
      gm.bonuses.Add(*acm, DecoBonus(id), [h = gm.acm, id] {
        // The provider keeps a handle and resolves it on each call, so it contributes 0 once the
        // manager can no longer be reached.
        auto* m = h.Get();
        return m ? m->DecoAbilityVal(id) : 0.0f;
      });
  }
  if (TranscendManager* tsm = gm.tsm.Get()) {
    gm.events.homeShown.Subscribe(*tsm, [h = gm.tsm] {
      if (auto* m = h.Get()) m->RefreshLock();
    });
  }
}

}  // namespace dd::game
