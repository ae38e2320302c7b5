// Builds the shop screen and its icon, and wires the shop into the game scene.
#include "progression/shop_screens.h"

#include "game/game_hub.h"
#include "game/localize_hook.h"
#include "game/presentation_screens.h"
#include "game/reward_ui_manager.h"
#include "game/view/art_shapes.h"
#include "platform/sprite.h"
#include "platform/ui/widgets.h"
#include "progression/fame_manager.h"
#include "progression/progression_screens.h"
#include "progression/shop_manager.h"

namespace dd::game {

namespace {

namespace sui = shop_ui;
namespace pui = progression_ui;
namespace ui = platform::ui;
using platform::GameObject;
using platform::World;

// Gives a text (or a button's caption) its localised text when the scene starts.
class LocalizedText : public platform::Component {
 public:
  std::string key;

 protected:
  // The key is looked up here and not while the screen is built. It happens once per component, so
  // a caption does not follow later changes by itself. An object that is neither a text nor a
  // button is left alone.
  void Start() override {
    if (auto* t = gameObject().GetComponent<ui::Text>()) t->SetText(Localize(key));
    if (auto* b = gameObject().GetComponent<ui::Button>()) b->label = Localize(key);
  }
};

// Accepts null so that a FindDescendant result can be passed straight in; a label absent from the
// layout is then skipped.
void LocalizeLater(GameObject* o, std::string key) {
  if (o != nullptr) o->AddComponent<LocalizedText>().key = std::move(key);
}

// Null means either that no descendant has this name or that the one found has no List; callers
// treat both as nothing to fill.
ui::List* ListUnder(GameObject& window, const char* name) {
  GameObject* o = window.FindDescendant(name);
  return o ? o->GetComponent<ui::List>() : nullptr;
}

void NormalItems(GameObject& window) {
  ui::List* list = ListUnder(window, sui::kNormalItemList);
  if (list == nullptr) return;
  // The texts are written once, from the table, while the screen is built. Reading the table for
  // the first time can throw GameDataError, which is not caught here.
  const auto& items = ShopItems().normalItems;
  for (std::size_t i = 0; i < items.size(); ++i) {
    GameObject* item = list->AddItem();
    if (item == nullptr) continue;
    // The name carries the table index, so button i stays tied to item i even when an earlier
    // AddItem returned nothing.
    item->SetName(sui::NormalItemName(static_cast<int>(i)));
    if (GameObject* t = item->FindDescendant(sui::kItemTxt))
      if (auto* txt = t->GetComponent<ui::Text>())
        txt->SetText("<size=220%><sprite name=" + std::string(RewardEnumName(items[i].rwdType)) + "></size>\n" +
                     std::to_string(items[i].rwdCnt));
    if (GameObject* t = item->FindDescendant(sui::kPriceTxt))
      if (auto* txt = t->GetComponent<ui::Text>())
        txt->SetText("<sprite name=GOLDCOIN> " + std::to_string(items[i].goldPrice));
  }
}

// Clones the list's template `count` times and puts a Btn on each clone. The components keep their
// default values here: a RebornSupplyBtn has threshold 0 and reward NONE until its Init is called.
template <typename Btn>
void SupplyButtons(GameObject& window, const char* listName, int count, std::string (*name)(int)) {
  ui::List* list = ListUnder(window, listName);
  if (list == nullptr) return;
  for (int i = 0; i < count; ++i)
    if (GameObject* b = list->AddItem()) {
      b->SetName(name(i));
      b->AddComponent<Btn>();
    }
}

template <typename T>
platform::Handle<T> ManagerHandle(const World& w, const char* name) {
  GameObject* o = w.FindAny(name);
  return o ? o->GetComponentHandle<T>() : platform::Handle<T>{};
}

}  // namespace

ui::SpriteImage ShopIconPicture() {
  using namespace view;
  using namespace view::art;
  const Color ink = Rgb(30, 22, 28);
  // Every main shape is filled twice: first grown by 2 in ink, then at its own size in colour,
  // which leaves a dark outline. Later shapes cover earlier ones, so the order posts, counter,
  // awning, gem sets the depth.
  Canvas c(96, 96);
  // The stall: a wooden counter under a striped awning on two posts.
  c.Fill(RoundBox(14, 34, 8, 50, 2).Grown(2), ink);
  c.Fill(RoundBox(74, 34, 8, 50, 2).Grown(2), ink);
  c.Gradient(RoundBox(14, 34, 8, 50, 2), Rgb(170, 112, 64), Rgb(120, 76, 40));
  c.Gradient(RoundBox(74, 34, 8, 50, 2), Rgb(170, 112, 64), Rgb(120, 76, 40));
  const Shape counter = RoundBox(8, 60, 80, 26, 4);
  c.Fill(counter.Grown(2), ink);
  c.Gradient(counter, Rgb(196, 138, 82), Rgb(140, 90, 48));
  const Shape awning = Polygon({{6, 34}, {16, 10}, {80, 10}, {90, 34}});
  c.Fill(awning.Grown(2), ink);
  for (int i = 0; i < 6; ++i) {
    // Six stripes, 14 wide at the bottom, run from x = 6 to 90, the awning's full lower edge. At
    // the top each is only 10 wide, so wedges of ink separate them, and the intersection trims the
    // outer stripes to the slanted sides.
    const float x0 = 6.0f + 14.0f * static_cast<float>(i);
    const Shape stripe = Polygon({{x0, 34}, {x0 + 14, 34}, {x0 + 12, 10}, {x0 + 2, 10}}).Intersect(awning);
    c.Gradient(stripe, i % 2 == 0 ? Rgb(232, 72, 60) : Rgb(250, 244, 230), i % 2 == 0 ? Rgb(180, 44, 36) : Rgb(220, 210, 190));
  }
  // A gem on the counter.
  const Shape gem = Polygon({{48, 42}, {60, 52}, {48, 68}, {36, 52}});
  c.Fill(gem.Grown(2), ink);
  c.Gradient(gem, Rgb(120, 220, 250), Rgb(40, 120, 210));
  c.Fill(Circle(44, 50, 2.5f), Color::White().Faded(0.9f));
  return c.Render();
}

void RegisterShopIcon(ui::SpriteLibrary& library) {
  // Registers the drawing function rather than a finished picture. The check keeps an icon that is
  // already there, so building the screen again does not add it twice.
  if (!library.Contains(sui::kShopIconSprite)) library.AddLazy(sui::kShopIconSprite, ShopIconPicture);
}

void BuildShopScreen(World& w) {
  // Done before the window is made, so the icon is registered even when the layout yields no
  // window and the function returns early.
  RegisterShopIcon(ui::SpriteLibrary::Shared());
  GameObject* window = CreateScreen(w, sui::kPackage, sui::kShopWindow);
  if (window == nullptr) return;
  auto& tween = window->AddComponent<platform::OneShotAnimation>();
  tween.duration = pui::kWindowTweenSeconds;
  // The tween plays the opening, so the window has to stay visible when it ends.
  tween.hideWhenDone = false;
  window->SetActive(false);

  // Without a menu board the entry is placed inside the shop window instead, and so shares that
  // window's hidden state.
  GameObject* menu = w.FindAny(pui::kMenuPopUp);
  GameObject& entry = ui::CreateWidget<ui::Button>(w, sui::kMenuShopBtn, menu ? menu : window).gameObject();
  LocalizeLater(&entry, "UI_Shop");
  // The dot comes from the Progression package's AlertDot template, and the new name lets it be
  // found apart from other dots made from it. It stays hidden until something activates it.
  if (GameObject* dot = CreateScreen(w, "Progression", "AlertDot", &entry)) {
    dot->SetName(sui::kShopAlertRedDot);
    dot->SetActive(false);
  }

  static constexpr const char* kCateKeys[] = {"UI_ShopCateNormal", "UI_ShopCateFameSupply", "UI_ShopCateRebornSupply",
                                              "UI_ShopCateInApp"};
  // Position c in the key list labels tab c, so the keys must stay in the order of SHOP_CATE.
  for (int c = 0; c < 4; ++c) LocalizeLater(window->FindDescendant(sui::CateTxtName(c)), kCateKeys[c]);
  LocalizeLater(window->FindDescendant(sui::kShopLockTxt), "UI_ShopLockedMsg");
  LocalizeLater(window->FindDescendant("ShopTitleTxt"), "UI_Shop");

  NormalItems(*window);
  // The counts are those of the ShopDB arrays, which gives each claim flag a button of its own.
  SupplyButtons<FameSupplyBtn>(*window, sui::kFameSupplyList, ShopDB::FAME_SUPPLY_ARRCNT, &sui::FameSupplyBtnName);
  SupplyButtons<RebornSupplyBtn>(*window, sui::kRebornSupplyList, ShopDB::REBORN_SUPPLY_ARRCNT,
                                 &sui::RebornSupplyBtnName);

  // Created last, so the window, the menu entry and the list buttons already exist under their
  // names when the manager comes to life.
  w.CreateObject("ShopManager").AddComponent<ShopManager>();
}

void AttachShop(GM& gm) {
  // Needs BuildShopScreen to have run on this world. Otherwise the hub gets an empty handle and
  // nothing is subscribed.
  gm.spm = ManagerHandle<ShopManager>(gm.world(), "ShopManager");
  ShopManager* spm = gm.spm.Get();
  if (spm == nullptr) return;
  // The callbacks hold this handle by value and resolve it on each event, so an event that arrives
  // after the shop is gone does nothing instead of using a dead pointer.
  const platform::Handle<ShopManager> h = gm.spm;
  // After the fame system's subscription: the timer shows the second just ticked.
  gm.events.realSecond.Subscribe(*spm, [h] {
    if (auto* m = h.Get()) m->SetFameSupplyTimer();
  });
  // The amount passed with the event is ignored; the whole shop is refreshed instead.
  gm.events.goldCoinChanged.Subscribe(*spm, [h](int) {
    if (auto* m = h.Get()) m->UpdateUI();
  });
  gm.events.itemsChanged.Subscribe(*spm, [h] {
    if (auto* m = h.Get()) m->UpdateUI();
  });
  gm.events.homeShown.Subscribe(*spm, [h] {
    if (auto* m = h.Get()) m->UpdateUI();
  });
  // The hub must already have its fame manager at this point. If the handle is empty, these two
  // subscriptions are left out, and level-ups and supply resets do not refresh the shop.
  if (FameManager* fm = gm.fm.Get()) {
    fm->levelUp.Subscribe(*spm, [h](int) {
      if (auto* m = h.Get()) m->UpdateUI();
    });
    fm->fameSupplyReset.Subscribe(*spm, [h] {
      if (auto* m = h.Get()) m->UpdateUI();
    });
  }
}

}  // namespace dd::game
