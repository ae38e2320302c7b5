// The alchemy screen: turns held items into materials, consumables (tickets, mushroom boxes,
// chests), ore (100 a unit) and eight one-off decorations that give lasting bonuses and stand in
// the home scene. The first mushroom box opens the mushroom dictionary; the third decoration
// opens transcend.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/enums.h"
#include "platform/ui/widgets.h"
#include "progression/alchemy_data.h"
#include "progression/upgrade_screen.h"

namespace dd::game {

// One ingredient row on screen: its object and its count text.
struct NeedItemUIFormat {
  platform::Handle<platform::GameObject> obj;
  platform::Handle<platform::ui::Text> cntTxt;
};

class AlchemyManager : public UpgradeScreen {
 public:
  static constexpr int kCateCnt = 4;
  // The decoration whose making opens transcend.
  static constexpr int kTranscendDecoId = 2;
  static constexpr platform::ui::Color kSelectedCateColor{0.66f, 0.33f, 0.0f, 1};
  static constexpr platform::ui::Color kUnselectedCateColor{0.24f, 0.30f, 0.44f, 1};
  static constexpr platform::ui::Color kSelectedItemColor{1.0f, 0.93f, 0.70f, 1};
  static constexpr platform::ui::Color kUnselectedItemColor{1, 1, 1, 1};
  static constexpr platform::ui::Color kDisabledCreateColor{0.08f, 0.09f, 0.11f, 1};

  AlchemyManager();

  Enum::ALCHEMY_CATE cateIdx = Enum::ALCHEMY_CATE::MATERIAL;
  int itemBtnIdx = 0;
  // Units the player can afford of the selected recipe, and the units chosen.
  int creatableMax = 0;
  int createCnt = 1;

  const AlchemyRecipes& Recipes() const { return *recipes_; }

  // Widgets, found by name when the manager wakes.
  std::array<platform::Handle<platform::ui::Button>, kCateCnt> cateTabs;
  std::array<platform::Handle<platform::GameObject>, kCateCnt> cateLists;
  std::array<std::vector<platform::Handle<platform::ui::Button>>, kCateCnt> itemBtns;
  std::array<platform::Handle<platform::GameObject>, Enum::DECO_CNT> decoObjArr;
  platform::Handle<platform::ui::Image> targetImg;
  platform::Handle<platform::ui::Text> infoTxt;
  std::vector<NeedItemUIFormat> needItemUIArr;
  platform::Handle<platform::ui::Slider> slider;
  platform::Handle<platform::ui::Text> amountTxt;
  platform::Handle<platform::ui::Button> createBtn;
  // The create button's own fill and gradient, put back when it can be pressed again.
  std::optional<std::pair<platform::ui::Color, platform::ui::Color>> createFill_;

  void OnClickCategoryBtn(int cate);
  void OnClickScrollItemBtn(int idx);
  void OnSliderValueChanged();
  void OnClickCreateBtn();
  void SetCreateEnabled(bool on);

  // What one unit's ingredient of `needItemVal` costs in `cate` under the live discounts.
  static int ApplyDecValPer(Enum::ALCHEMY_CATE cate, int needItemVal);
  // Writes ingredient row `idx` for `cnt` units of `recipe` and returns the units it allows.
  int UpdateNeedItem(const AlchemyDataSO& recipe, int idx, int cnt);
  void SetSlider();
  void SetCatetory();
  // Opens the mushroom dictionary on the first mushroom box made.
  void PurchaseMushBoxAtFirst();
  void UpdateUI(int idx);
  void UpdateDataAndUI() override { UpdateUI(itemBtnIdx); }

  // For a strategy: makes `units` of recipe `idx` of `cate` (1 for a decoration), at most what
  // is affordable. Returns the units made.
  int Create(Enum::ALCHEMY_CATE cate, int idx, int units);
  // The lasting bonus of decoration `id` (0 until it is made).
  float DecoAbilityVal(int id) const;
  bool IsDecoBuyed(int id) const;
  // Shows each home-scene decoration exactly when it is made.
  void ShowOwnedDecorations();

 protected:
  void Awake() override;
  void Start() override;
  void OnShowPopUp() override { SetCatetory(); }

 private:
  platform::Routine CoStart();
  const AlchemyDataSO* Selected() const { return recipes_->Recipe(cateIdx, itemBtnIdx); }
  // The player's count of what the selected recipe makes.
  int MadeCount() const;
  void WriteInfo(const AlchemyDataSO& recipe);
  void OnDecoPopUpClosed(int id);

  const AlchemyRecipes* recipes_;
};

}  // namespace dd::game
